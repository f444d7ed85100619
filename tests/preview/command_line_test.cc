// SPDX-License-Identifier: MIT
// kelvara-preview on the command line, with no display at all: export,
// refused files, usage.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <filesystem>
#include <utility>
#include <vector>

#include "io/files.h"
#include "model/force_model.h"
#include "preview/arguments.h"
#include "qt_app.h"
#include "truss_files.h"

namespace kelvara {
namespace {

struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs kelvara-preview with the arguments, with neither a display nor a Qt
// platform in its environment; `set` sets variables, or removes those it
// gives no value.
Outcome RunPreview(const QStringList& args, const std::vector<std::pair<QString, QString>>& set = {}) {
  testing::App();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  for (const auto& [name, value] : set) {
    if (value.isEmpty()) {
      env.remove(name);
    } else {
      env.insert(name, value);
    }
  }
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(KELVARA_PREVIEW, args);
  Outcome run;
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) return run;
  run.exit_code = process.exitCode();
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
  return run;
}

std::string Prefix(const std::string& text, std::size_t n) { return text.substr(0, n); }

// The program's own message: standard error from its first line that names
// the program (a platform may warn before it, say of a missing runtime folder).
std::string Message(const std::string& err) {
  const std::size_t at = err.find("kelvara-preview: ");
  return at == std::string::npos ? err : err.substr(at);
}

TEST(CommandLineTest, ExportsWithoutADisplay) {
  const std::string folder = testing::TempFolder();
  const std::string dat = testing::WriteAnalysisFile(testing::Truss(4, true), folder, "t");
  const struct {
    const char* name;
    const char* magic;
  } cases[] = {{"t.svg", "<?xml"}, {"t.png", "\x89PNG"}};
  for (const auto& c : cases) {
    const std::string out = folder + "/" + c.name;
    const Outcome run = RunPreview({QString::fromStdString(dat), "--export", QString::fromStdString(out)});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(Prefix(testing::FileText(out), std::string(c.magic).size()), c.magic);
  }
  // No word from the toolkit: not without a runtime folder, not with a
  // desktop's platform named but no display to reach it.
  for (const QString platform : {"", "offscreen", "xcb"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(platform.toStdString() + " " + c.name);
      const std::string out = folder + "/quiet-" + c.name;
      std::filesystem::remove(out);
      const Outcome run = RunPreview({QString::fromStdString(dat), "--export", QString::fromStdString(out)},
                                     {{"XDG_RUNTIME_DIR", ""}, {"QT_QPA_PLATFORM", platform}});
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(Prefix(testing::FileText(out), std::string(c.magic).size()), c.magic);
    }
  }
}

TEST(CommandLineTest, ReportsBadFilesAndWrongUsage) {
  const std::string folder = testing::TempFolder();
  const std::string dat = testing::WriteAnalysisFile(testing::Truss(4, false), folder, "t");
  const std::string bad = folder + "/bad.dat";
  {
    std::string text = testing::FileText(dat);
    text.replace(text.find("   2   0   4"), 12, "   3   0   4");
    QFile file(QString::fromStdString(bad));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
  }
  const std::string out = folder + "/out.svg";
  const QString q_dat = QString::fromStdString(dat);
  const QString q_out = QString::fromStdString(out);
  const struct {
    QStringList args;
    int exit_code;
    std::string err;  // the start of standard error
  } cases[] = {
      {{QString::fromStdString(bad), "--export", q_out},
       1,
       "kelvara-preview: " + bad + ":6: NDIM must be 2 (a plane model); found 3\n"},
      {{QString::fromStdString(folder + "/none.dat"), "--export", q_out},
       1,
       "kelvara-preview: " + folder + "/none.dat: cannot open: No such file or directory\n"},
      {{q_dat, "--export", QString::fromStdString(folder + "/no/out.svg")},
       1,
       "kelvara-preview: cannot write " + folder + "/no/out.svg: "},
      {{q_dat, "--export", QString::fromStdString(folder + "/out.txt")},
       2,
       "kelvara-preview: the export file must end in .svg, .png, .pdf, .dxf or .inp: '" + folder + "/out.txt'\n"},
      {{"--export", q_out}, 2, "kelvara-preview: --export needs the Analysis geometry file to draw\n"},
      {{q_dat, "--export"}, 2, "kelvara-preview: --export needs the name of the file to write\n"},
      {{q_dat, q_dat}, 2, "kelvara-preview: only one file can be shown; got 2\n"},
      {{"--colour"}, 2, "kelvara-preview: unknown option '--colour'\n"},
      // "-" names a file, not standard input and not an option.
      {{"-", "--export", q_out}, 1, "kelvara-preview: -: cannot open: No such file or directory\n"},
      // The window needs a display; without one the program says so.
      {{q_dat},
       1,
       "kelvara-preview: cannot open a window (is there a display?); --export draws to a file without one\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    // A failed export leaves what was there before.
    ASSERT_TRUE(WriteFileAtomically(out, "old").ok());
    const Outcome run = RunPreview(c.args);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(Prefix(Message(run.err), c.err.size()), c.err);
    EXPECT_EQ(testing::FileText(out), "old");
  }
}

TEST(CommandLineTest, HelpAndVersion) {
  const struct {
    const char* arg;
    const char* out;
  } cases[] = {{"--help", "Usage: kelvara-preview [FILE]\n"},
               {"-h", "Usage: kelvara-preview [FILE]\n"},
               {"--version", "kelvara-preview " KELVARA_VERSION "\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    const Outcome run = RunPreview({c.arg});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(Prefix(run.out, std::string(c.out).size()), c.out);
    EXPECT_EQ(run.err, "");
  }
  EXPECT_NE(std::string(preview::kPreviewUsage).find("\n  -h, --help     show this text\n"), std::string::npos);
  EXPECT_EQ(RunPreview({"--help"}).out, std::string(preview::kPreviewUsage) + "\n" + ForceModelHelp());
}

}  // namespace
}  // namespace kelvara
