// SPDX-License-Identifier: MIT
// The harness of the dialog tests: the real Main dialog, run modally by
// RunMainDialog, driven from inside its modal run the way a user drives it (typing
// into edits, clicking buttons and list entries) through the DialogDriver of
// the toolkit the tests are built for. Message boxes, the file chooser and
// started programs are answered through the runtime's handlers. Texts are
// UTF-8 string literals.
#ifndef KELVARA_TESTS_DIALOG_DIALOG_FIXTURE_H_
#define KELVARA_TESTS_DIALOG_DIALOG_FIXTURE_H_

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/about.h"
#include "dialog_driver.h"
#include "gtest/gtest.h"
#include "toolkit/toolkit.h"
#include "ui/main_dialog.h"

#if !defined(_WIN32)
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "toolkit/qt/toolkit_qt.h"
#endif

namespace kelvara::testing {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// The process's environment, as the program reads it with getenv.
inline void SetEnvironment(const char* name, const char* value) {
#if defined(_WIN32)
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}
inline void UnsetEnvironment(const char* name) {
#if defined(_WIN32)
  _putenv_s(name, "");
#else
  unsetenv(name);
#endif
}

// What executables end in.
#if defined(_WIN32)
inline constexpr char kExecutableSuffix[] = ".exe";
#else
inline constexpr char kExecutableSuffix[] = "";
#endif

class DialogTest : public ::testing::Test {
 protected:
  DialogTest() : runtime_(argc_, argv_), dialog_(runtime_), driver_(dialog_) {}

  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name) {
      if (c == '/') c = '-';
    }
    folder_ = fs::temp_directory_path() / ("kelvara-dialog-" + name);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    folder_ = fs::canonical(folder_);
    previous_folder_ = fs::current_path();
    fs::current_path(folder_);
    if (!records_.start_folder.TryAssign(folder_.string())) records_.start_folder.Clear();
    records_.report = &report_;
    runtime_.SetAboutText(AboutText());
    runtime_.SetMessageHandler([this](const toolkit::MessageRequest& m) { messages_.push_back(m); });
    // Questions are answered from question_answers_, Yes when it is empty.
    runtime_.SetQuestionHandler([this](const toolkit::MessageRequest& m) {
      questions_.push_back(m.text);
      if (question_answers_.empty()) return true;
      const bool yes = question_answers_.front();
      question_answers_.pop_front();
      return yes;
    });
    // Questions with Yes, No and Cancel are answered from choice_answers_, No
    // when it is empty (what the dialog did before it asked).
    runtime_.SetChoiceHandler([this](const toolkit::MessageRequest& m) {
      choices_.push_back(m.text);
      if (choice_answers_.empty()) return toolkit::Answer::kNo;
      const toolkit::Answer answer = choice_answers_.front();
      choice_answers_.pop_front();
      return answer;
    });
    runtime_.SetFileHandler([this](const toolkit::FileRequest& request) {
      requests_.push_back(request);
      if (answers_.empty()) return toolkit::FileAnswer{};
      const toolkit::FileAnswer answer = answers_.front();
      answers_.pop_front();
      return answer;
    });
    runtime_.SetProgramHandler([this](const toolkit::ProgramRequest& p) {
      programs_.push_back(p);
      return program_result_;
    });
  }

  void TearDown() override {
    std::error_code ec;
    fs::current_path(previous_folder_, ec);
    fs::remove_all(folder_, ec);
  }

  // Runs the Main dialog through RunMainDialog; the script acts once the dialog is
  // shown. A dialog the script leaves open is closed with Esc. Returns the
  // modal result.
  int Run(const std::function<void()>& script) { return RunEditing("", script); }
  // Runs the Main dialog as `kelvara --edit edit_file` does.
  int RunEditing(const std::string& edit_file, const std::function<void()>& script) {
    driver_.RunWhenShown([&] {
      script();
      question_answers_.clear();  // a Yes for the closing Esc
      if (driver_.Visible(0)) driver_.PressKey(0, Key::kEscape);
    });
    RunMainDialog(records_, dialog_, edit_file);
    return records_.modal_result;
  }

  // Types at the end of the edit's text, key by key.
  void Type(int id, std::string_view text) { ASSERT_TRUE(driver_.Type(id, text)) << id; }
  // Replaces the edit's text as a user does: select all, delete, type.
  void Retype(int id, std::string_view text) { ASSERT_TRUE(driver_.Retype(id, text)) << id; }
  void Click(int id) { ASSERT_TRUE(driver_.Click(id)) << id; }
  void SelectEntry(int k) { ASSERT_TRUE(driver_.SelectEntry(kMaterialList, k)) << k; }
  void PressKey(int id, Key key) { driver_.PressKey(id, key); }
  std::string Text(int id) { return driver_.Text(id); }
  bool Enabled(int id) { return dialog_.GetLogical(id, toolkit::Index::kEnabled); }
  // The dialog is on screen.
  bool Showing() { return driver_.Visible(0); }
  std::string EntryText(int k) { return driver_.EntryText(kMaterialList, k); }

#if !defined(_WIN32)
  // The Qt widgets, for tests about Qt itself.
  QDialog* Window() { return toolkit::DialogWidget(dialog_); }
  QLineEdit* Edit(int id) { return qobject_cast<QLineEdit*>(toolkit::ControlWidget(dialog_, id)); }
  QPushButton* Button(int id) { return qobject_cast<QPushButton*>(toolkit::ControlWidget(dialog_, id)); }
  QListWidget* List() { return qobject_cast<QListWidget*>(toolkit::ControlWidget(dialog_, kMaterialList)); }

  bool IsOpen() { return Window() != nullptr && Window()->isVisible(); }
  // Enter in an edit, Esc, and the window's close box.
  void PressEnter(int id) { QTest::keyClick(Edit(id), Qt::Key_Return); }
  void PressEscape() { QTest::keyClick(Window(), Qt::Key_Escape); }
  void CloseWindow() { Window()->close(); }
  // Tab from the control with this id to the next one; arrow down in the
  // control that has the focus.
  void TabFrom(int id) {
    QWidget* w = toolkit::ControlWidget(dialog_, id);
    ASSERT_NE(w, nullptr) << id;
    QApplication::setActiveWindow(Window());  // focus moves only in the active window
    w->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w, Qt::Key_Tab);
  }
  void PressDown() {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Down);
  }
  int SelectedEntry() { return dialog_.GetInteger(kMaterialList, toolkit::Index::kSelection); }
  std::string ToolTip(int id) { return toolkit::ControlWidget(dialog_, id)->toolTip().toStdString(); }
  // Replaces the edit's text by pasting the new text in one piece.
  void Paste(int id, const QString& text) {
    QLineEdit* edit = Edit(id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    edit->insert(text);  // as a paste: the edit reports a user's change
  }

  // Runs a program (the dialog program itself) with these arguments and
  // collects its exit status and output.
  struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
  };
  static ProgramRun RunProgramFile(const std::string& program, const std::vector<std::string>& arguments,
                                   const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    QProcess process;
    QStringList list;
    for (const std::string& a : arguments) list << QString::fromStdString(a);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : environment) {
      if (value.empty()) {
        env.remove(QString::fromStdString(name));
      } else {
        env.insert(QString::fromStdString(name), QString::fromStdString(value));
      }
    }
    process.setProcessEnvironment(env);
    process.start(QString::fromStdString(program), list);
    ProgramRun run;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) return run;
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
  }
#endif

  // Fills in a whole truss: the example deck of the README.
  void TypeDeck() {
    Retype(kTitleEdit, "Deck");
    TypeDeckValues();
  }
  // The same, leaving the title as it is.
  void TypeDeckValues() {
    Type(kNmEdit, "8");
    Type(kLmEdit, "6");
    Type(kFsEdit, "1.5");
    Type(kFiEdit, "1.2");
    Type(kHEdit, "4");
    Type(kAreaUpperEdit, "0.002");
    Type(kAreaBottomEdit, "2e-3");
    Type(kAreaHangerEdit, "0.0005");
    Type(kTypeUpperEdit, "1");
    Type(kTypeBottomEdit, "1");
    Type(kTypeHangerEdit, "2");
    Type(kH0Edit, "100");
    ApplyRow(1, "7850", "210000000", "1600000", "0");
    ApplyRow(2, "7850", "2e8", "500000", "0");
    Type(kUnitLengthEdit, "m");
    Type(kUnitAreaEdit, "m2");
    Type(kUnitForceEdit, "kN");
  }
  void ApplyRow(int k, std::string_view mass, std::string_view elasticity, std::string_view tension,
                std::string_view compression) {
    SelectEntry(k);
    Retype(kMassDensityEdit, mass);
    Retype(kElasticityEdit, elasticity);
    Retype(kTensionEdit, tension);
    Retype(kCompressionEdit, compression);
    Click(kApplyButton);
  }
  // Names the Geom file by typing it (enables CREATE).
  void NameGeomFile(const std::string& name) { Retype(kGeomFileEdit, name); }

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const toolkit::MessageRequest& m : messages_) texts.push_back(m.text);
    return texts;
  }

  static inline int argc_ = 1;
  static inline char arg0_[] = "dialog_tests";
  static inline char* argv_[] = {arg0_, nullptr};

  toolkit::Runtime runtime_;
  toolkit::Dialog dialog_;
  DialogDriver driver_;
  ProgramRecords records_;
  std::ostringstream report_;
  fs::path folder_;
  fs::path previous_folder_;
  std::vector<toolkit::MessageRequest> messages_;
  std::vector<toolkit::FileRequest> requests_;
  std::deque<toolkit::FileAnswer> answers_;
  std::vector<toolkit::ProgramRequest> programs_;
  std::vector<std::string> questions_;
  std::deque<bool> question_answers_;
  std::vector<std::string> choices_;
  std::deque<toolkit::Answer> choice_answers_;
  toolkit::ProgramResult program_result_{true, 0, false, {}};
};

}  // namespace kelvara::testing

#endif  // KELVARA_TESTS_DIALOG_DIALOG_FIXTURE_H_
