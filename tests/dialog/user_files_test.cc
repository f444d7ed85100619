// SPDX-License-Identifier: MIT
// What the user sees is what is saved, and nothing typed or on disk is lost
// silently: typed names, closing with unsaved values, the start title, the
// characters the files can hold, the chooser's extension, --edit, the text
// editor setting, read-only targets, and the dialog program's command line.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

#include "ui/command_words.h"
#include "dialog_fixture.h"

namespace kelvara::testing {
namespace {

// The example deck that most of these tests copy into the test folder, and the base text DeckWith
// edits.
const fs::path kDeck = fs::path(KELVARA_EXAMPLES) / "deck.geo";

// Keeps KELVARA_EDITOR unset around each test, so only a value a test sets itself with setenv
// reaches the View buttons. Reset lets one test run several cases in turn.
class UserFiles : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    unsetenv("KELVARA_EDITOR");
  }
  void TearDown() override {
    // Unset before the base teardown because the editor test leaves its last setting in the
    // process environment.
    unsetenv("KELVARA_EDITOR");
    DialogTest::TearDown();
  }
  // Brings the records and every recorded list (messages, questions and their answers, chooser
  // requests and answers, started programs) back to a fresh state, so each case in a loop starts
  // as a new test would.
  void Reset() {
    records_ = ProgramRecords{};
    // The fresh records must be pointed at the fixture's report again.
    records_.report = &report_;
    // When TryAssign refuses the test folder's path, the start folder is left blank rather than
    // holding something else.
    if (!records_.start_folder.TryAssign(folder_.string())) records_.start_folder.Clear();
    messages_.clear();
    questions_.clear();
    question_answers_.clear();
    requests_.clear();
    answers_.clear();
    programs_.clear();
  }
  // The example deck with its title and units replaced (bytes as given).
  std::string DeckWith(const std::string& title, const std::string& unit_area) {
    // The title is the deck's first line, everything before the first CRLF; it is replaced whole,
    // whatever its length.
    std::string text = ReadFile(kDeck);
    text.replace(0, text.find("\r\n"), title);
    // The area unit line is found by its exact text: m2 padded with blanks to 20 bytes, then CRLF.
    const std::size_t unit = text.find("m2                  \r\n");
    std::string line = unit_area;
    // resize pads with blanks or cuts, so the line keeps its width: "m\xb2" (2 bytes) gets 18
    // blanks, "m\xc2\xb2" (3 bytes) gets 17.
    line.resize(20, ' ');  // the unit line's 20 bytes
    text.replace(unit, 20, line);
    return text;
  }
};

// A name typed without a folder names the file in the folder that was
// current when it was typed, even after Select changed the current folder.
TEST_F(UserFiles, TypedRelativeNamesStayOnTheFileMeant) {
  fs::create_directory(folder_ / "Dat");
  const std::string geo = (folder_ / "rel.geo").string();
  // The only chooser answer; it is used by Select Analysis, since neither Create asks for a file.
  answers_.push_back({true, (folder_ / "Dat" / "out.dat").string()});
  Run([&] {
    TypeDeck();
    NameGeomFile("rel.geo");
    Click(kCreateGeomButton);
    EXPECT_EQ(Text(kGeomFileEdit), geo);  // the edit shows the full path
    Click(kSelectAnalysisButton);         // Dat becomes the current folder
    Retype(kNmEdit, "10");
    // The second CREATE follows the folder change: it must still write folder_/rel.geo with NM 10,
    // which the checks below read back.
    Click(kCreateGeomButton);
    Click(kCreateAnalysisButton);
  });
  EXPECT_FALSE(fs::exists(folder_ / "Dat" / "rel.geo"));
  const std::string written = ReadFile(geo);
  // The title line, then the NM line as retyped before the second CREATE.
  EXPECT_EQ(written.substr(0, 10), "Deck\r\n10\r\n");
  // One message for each of the three CREATE clicks; the last text is printed when the count
  // differs.
  ASSERT_EQ(MessageTexts().size(), 3u) << MessageTexts().back();
  EXPECT_EQ(messages_[2].caption, "Kelvara Message");
  EXPECT_NE(ReadFile(folder_ / "Dat" / "out.dat").find("\r\nDeck\r\n22   "), std::string::npos);  // NM 10
}

TEST_F(UserFiles, ClosingWithUnsavedValuesAsksFirst) {
  const std::string kAsk = "Discard the values not saved in a Geom file?";
  fs::copy_file(kDeck, folder_ / "deck.geo");
  const std::string deck = (folder_ / "deck.geo").string();
  // answers are the replies to the close questions in order; result is what Run returns (1 where
  // DONE or Enter closes the dialog, 2 where Esc or the close box does); questions are the texts
  // expected to be asked.
  const struct {
    const char* name;
    std::function<void()> act;
    std::vector<bool> answers;
    int result;
    std::vector<std::string> questions;
  } cases[] = {
      {"untouched, Esc", [&] { PressEscape(); }, {}, 2, {}},
      {"untouched, Enter", [&] { PressEnter(kNmEdit); }, {}, 1, {}},
      {"typed, Esc: No keeps the dialog, Yes closes",
       [&] {
         // The first Esc asks and the answer No keeps the dialog with the typed NM; the second Esc
         // asks again and Yes closes it.
         Type(kNmEdit, "8");
         PressEscape();
         EXPECT_TRUE(IsOpen());
         EXPECT_EQ(records_.ps.NM, 8);
         PressEscape();
       },
       {false, true},
       2,
       {kAsk, kAsk}},
      {"typed, Enter in an edit presses DONE, which asks",
       [&] {
         // Type appends to the start title. Enter in H0 presses DONE, which asks; after No, the
         // close box asks again.
         Type(kTitleEdit, "!");
         PressEnter(kH0Edit);
         EXPECT_TRUE(IsOpen());
         CloseWindow();
       },
       {false, true},
       2,
       {kAsk, kAsk}},
      {"saved in a Geom file, then DONE",
       [&] {
         TypeDeck();
         NameGeomFile("saved.geo");
         Click(kCreateGeomButton);
         Click(kDoneButton);
       },
       {},
       1,
       {}},
      {"loaded, then the close box",
       [&] {
         Click(kLoadButton);
         CloseWindow();
       },
       {},
       2,
       {}},
      {"loaded, then changed and changed back",
       [&] {
         // Changing a value and changing it back asks nothing: what counts is whether the values
         // differ from the loaded ones, not whether they were edited.
         Click(kLoadButton);
         Retype(kNmEdit, "9");
         Retype(kNmEdit, "8");
         PressEscape();
       },
       {},
       2,
       {}},
      {"an applied material row counts",
       [&] {
         // Applying a changed material row makes the values unsaved, as typing into an edit does.
         Click(kLoadButton);
         SelectEntry(2);
         Retype(kTensionEdit, "1");
         Click(kApplyButton);
         PressEscape();
         EXPECT_TRUE(IsOpen());
         PressEscape();
       },
       {false, true},
       2,
       {kAsk, kAsk}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    // Used only by the cases that press LOAD; Reset at the top of the next case drops it where it
    // was not used.
    answers_.push_back({true, deck});
    const int result = Run([&] {
      question_answers_.assign(c.answers.begin(), c.answers.end());
      c.act();
      // Every case must end with the dialog closed, or Run would not return.
      EXPECT_FALSE(IsOpen());
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(questions_, c.questions);
  }
}

TEST_F(UserFiles, TheTitleShownIsTheTitleSaved) {
  Run([&] {
    // The start title the edit shows is the one CREATE writes as the file's first line.
    EXPECT_EQ(Text(kTitleEdit), "My Problem");
    TypeDeckValues();
    NameGeomFile("untitled.geo");
    Click(kCreateGeomButton);
  });
  EXPECT_EQ(ReadFile(folder_ / "untitled.geo").substr(0, 12), "My Problem\r\n");
}

// Titles and unit names are Latin-1 in the files: what Latin-1 holds is
// stored one byte a character, what it does not is refused by name; a file
// edited in UTF-8 shows its characters, and LOAD then CREATE keeps its bytes.
TEST_F(UserFiles, CharactersTheFilesCannotHoldAreRefusedByName) {
  Run([&] {
    // The omega and the two CJK characters are outside Latin-1 and are dropped. The blanks around
    // them stay, which leaves the two trailing blanks.
    Paste(kTitleEdit, "Br\u00fccke \u03a9 \u6771\u4eac");
    EXPECT_EQ(Text(kTitleEdit), "Br\u00fccke  ");
    Retype(kUnitAreaEdit, "m\u00b2");
    EXPECT_EQ(Text(kUnitAreaEdit), "m\u00b2");
  });
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"The title cannot hold '\u03a9', '\u6771' and '\u4eac': Geom files and VESTRA "
                                     "geometry files hold Latin-1 characters only (letters such as \u00e4, \u00e9 "
                                     "or \u00df, and signs such as \u00b2, \u00b0 or \u00b5). They were left out."});
  // One byte for the u with umlaut. The literal is split because a hex escape would otherwise take
  // the following c as part of its value.
  EXPECT_EQ(records_.ps.title.Trimmed(),
            "Br\xfc"
            "cke");
  EXPECT_EQ(records_.ps.unit_area.Trimmed(), "m\xb2");

  const struct {
    const char* name;
    std::string file;
  } files[] = {
      {"Latin-1", DeckWith("Br\xfc"
                           "cke",
                           "m\xb2")},
      {"UTF-8, edited by hand", DeckWith("Br\xc3\xbc"
                                         "cke",
                                         "m\xc2\xb2")},
  };
  // Both encodings of the same file show the same characters, and LOAD then CREATE writes back
  // exactly the bytes that were loaded.
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    Reset();
    WriteFile(folder_ / "old.geo", f.file);
    answers_.push_back({true, (folder_ / "old.geo").string()});
    Run([&] {
      Click(kLoadButton);
      EXPECT_EQ(Text(kTitleEdit), "Br\u00fccke");
      EXPECT_EQ(Text(kUnitAreaEdit), "m\u00b2");
      NameGeomFile("copy.geo");
      Click(kCreateGeomButton);
    });
    EXPECT_EQ(ReadFile(folder_ / "copy.geo"), f.file);
    EXPECT_EQ(MessageTexts().size(), 1u);  // Created File
  }
}

TEST_F(UserFiles, ChooserExtensionFollowsItsFirstFilter) {
  const struct {
    int button;
    const char* name;
    const char* extension;
  } cases[] = {
      {kSelectGeomButton, "deck", "geo"},
      {kLoadButton, "old", "geo"},
      {kSelectAnalysisButton, "truss", "dat"},
  };
  for (const auto& c : cases) {
    Reset();
    // Select Analysis is only enabled once a Geom file is known, so LOAD takes the first answer
    // and the button takes the second.
    if (c.button == kSelectAnalysisButton)
      fs::copy_file(kDeck, folder_ / "deck.geo", fs::copy_options::overwrite_existing);
    if (c.button == kSelectAnalysisButton) answers_.push_back({true, (folder_ / "deck.geo").string()});
    answers_.push_back({true, (folder_ / c.name).string()});
    Run([&] {
      if (c.button == kSelectAnalysisButton) Click(kLoadButton);
      Click(c.button);
    });
    ASSERT_FALSE(requests_.empty());
    // The last request is the chooser opened by the button under test.
    EXPECT_EQ(requests_.back().default_extension, c.extension) << c.name;
  }
  // The runtime adds it to a typed name.
  Reset();
  // Answered with a name that has no extension; the stored name has .geo added.
  answers_.push_back({true, (folder_ / "deck").string()});
  Run([&] { Click(kSelectGeomButton); });
  EXPECT_EQ(records_.ps.geom_file.Trimmed(), (folder_ / "deck.geo").string());
}

TEST_F(UserFiles, EditOpensTheDialogWithTheFileLoaded) {
  fs::copy_file(kDeck, folder_ / "deck.geo");
  RunEditing("deck.geo", [&] {
    EXPECT_EQ(Text(kTitleEdit), "Deck");
    EXPECT_EQ(Text(kNmEdit), "8");
    EXPECT_EQ(Text(kUnitForceEdit), "kN");
    EXPECT_EQ(Text(kGeomFileEdit), (folder_ / "deck.geo").string());
    EXPECT_TRUE(Enabled(kSelectAnalysisButton));
  });
  EXPECT_TRUE(messages_.empty());
  // The records show that the loaded material's modulus was read from the file.
  EXPECT_TRUE(questions_.empty());  // loaded values are saved values
  EXPECT_EQ(records_.ps.Material(2)[kElasticityModulus], 2e8f);

  Reset();
  // A missing file shows one message and leaves the start values and a blank Geom file name.
  RunEditing("missing.geo", [&] {
    EXPECT_EQ(Text(kTitleEdit), "My Problem");
    EXPECT_EQ(Text(kGeomFileEdit), "");
    EXPECT_FALSE(Enabled(kSelectAnalysisButton));
  });
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{(folder_ / "missing.geo").string() + ": cannot open: No such file or directory"});
  EXPECT_TRUE(records_.ps.geom_file.IsBlank());
}

TEST_F(UserFiles, EditorSettingIsSplitLikeAShellButNoShellRunsIt) {
  const struct {
    const char* setting;
    std::vector<std::string> words;
    const char* error;
  } cases[] = {
      {"code --wait", {"code", "--wait"}, nullptr},
      {"  emacsclient   -c  ", {"emacsclient", "-c"}, nullptr},
      {"'/opt/My Editor/edit' -n", {"/opt/My Editor/edit", "-n"}, nullptr},
      {"\"/opt/My \\\"Editor\\\"\" a\\ b", {"/opt/My \"Editor\"", "a b"}, nullptr},
      {"vi '$HOME' $(rm) ; x", {"vi", "$HOME", "$(rm)", ";", "x"}, nullptr},
      {"a\"b\"'c'd \"\" ''", {"abcd", "", ""}, nullptr},
      {"\"C:\\Program Files\\ed.exe\"", {"C:\\Program Files\\ed.exe"}, nullptr},
      // Backslashes as a shell takes them: a doubled one inside double
      // quotes is one; a backslash-newline joins lines, inside double quotes
      // or outside, and is no word of its own; inside single quotes it stays.
      {"\"a\\\\b\" \"x\\\\\\\\y\" \"a\\\\\\\\\"b", {"a\\b", "x\\\\y", "a\\\\b"}, nullptr},
      {"\"c\\\nd\" e\\\nf", {"cd", "ef"}, nullptr},
      {"vi \\\n file", {"vi", "file"}, nullptr},
      {"vi \\\n", {"vi"}, nullptr},
      {"\\\n", {}, nullptr},
      {"'a\\\nb'", {"a\\\nb"}, nullptr},
      {"vi 'x", {}, "the text editor setting has a single quote that is not closed"},
      {"vi \"x", {}, "the text editor setting has a double quote that is not closed"},
      {"vi x\\", {}, "the text editor setting ends in a backslash"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words;
    std::string error;
    // SplitCommandWords returns true and fills words on success; on failure it returns false and
    // gives the error text without its final full stop, which the message below adds.
    EXPECT_EQ(SplitCommandWords(c.setting, &words, &error), c.error == nullptr) << c.setting;
    if (c.error == nullptr) {
      EXPECT_EQ(words, c.words) << c.setting;
    } else {
      EXPECT_EQ(error, c.error) << c.setting;
    }
  }

  fs::copy_file(kDeck, folder_ / "deck.geo");
  const std::string deck = (folder_ / "deck.geo").string();
  setenv("KELVARA_EDITOR", "code --wait", 1);
  answers_.push_back({true, deck});
  Run([&] {
    // Select fills in the Geom file, so View can run the editor on it. The second View, with an
    // unclosed quote, starts nothing and reports the setting instead.
    Click(kSelectGeomButton);
    Click(kViewGeomButton);
    setenv("KELVARA_EDITOR", "code 'unclosed", 1);
    Click(kViewGeomButton);
  });
  ASSERT_EQ(programs_.size(), 1u);
  EXPECT_EQ(programs_[0].program, "code");
  EXPECT_EQ(programs_[0].arguments, (std::vector<std::string>{"--wait", deck}));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{
                                deck + ": cannot open it in the text editor: the text editor setting has a single "
                                       "quote that is not closed.\nThe text editor is the program named by the "
                                       "environment variable KELVARA_EDITOR, which is set to \"code 'unclosed\"."});
}

// Makes a file unwritable for its user: by its mode, and for root, who may
// write any mode, by the immutable flag. False when it cannot.
bool MakeFileReadOnly(const fs::path& path, bool read_only) {
  std::error_code ec;
  if (read_only) fs::permissions(path, fs::perms::owner_read, ec);  // before the flag, which forbids it
  // Root may write any file regardless of its mode, so only the immutable flag stops it. The flags
  // are read first so that only that one bit changes.
  if (geteuid() == 0) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = read_only ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    if (!ok) return false;
  }
  // The mode is restored only after the flag is cleared, because an immutable file's mode cannot
  // be changed.
  if (!read_only) fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, ec);
  return !ec;
}

TEST_F(UserFiles, ReadOnlyFilesAreRefusedNotReplaced) {
  fs::copy_file(kDeck, folder_ / "deck.geo");
  WriteFile(folder_ / "locked.geo", "old geo");
  WriteFile(folder_ / "locked.dat", "old dat");
  const bool locked = MakeFileReadOnly(folder_ / "locked.geo", true) && MakeFileReadOnly(folder_ / "locked.dat", true);
  // The Geom file may already be locked when the second file fails, so it is unlocked before
  // skipping.
  if (!locked) {
    MakeFileReadOnly(folder_ / "locked.geo", false);
    GTEST_SKIP() << "cannot make a file read-only here";
  }
  Run([&] {
    TypeDeck();
    NameGeomFile("locked.geo");
    Click(kCreateGeomButton);
    NameGeomFile("deck.geo");
    Retype(kAnalysisFileEdit, "locked.dat");
    Click(kCreateAnalysisButton);
  });
  // Unlocked before any assertion, since a failing ASSERT would return and leave the files locked.
  MakeFileReadOnly(folder_ / "locked.geo", false);
  MakeFileReadOnly(folder_ / "locked.dat", false);
  // The immutable flag makes the write fail with EPERM; a read-only mode makes it fail with
  // EACCES.
  const std::string reason = geteuid() == 0 ? "Operation not permitted" : "Permission denied";
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0].caption, "Message");
  EXPECT_EQ(messages_[0].text, "cannot write " + (folder_ / "locked.geo").string() + ": " + reason);
  EXPECT_EQ(messages_[1].text, "cannot write " + (folder_ / "locked.dat").string() + ": " + reason);
  EXPECT_EQ(ReadFile(folder_ / "locked.geo"), "old geo");
  EXPECT_EQ(ReadFile(folder_ / "locked.dat"), "old dat");
}

TEST_F(UserFiles, DialogProgramAnswersItsCommandLineAsKelvaraDoes) {
  fs::copy_file(kDeck, folder_ / "deck.geo");
  const struct {
    std::vector<std::string> args;
    int status;
    const char* out_starts;
    const char* err;
  } cases[] = {
      // The help names the program it comes from.
      {{"--help"},
       0,
       "Usage: kelvara-dialog [GEOMFILE [ANALYSISFILE] [--strict]]\n       kelvara-dialog --edit GEOMFILE\n",
       ""},
      {{"-h"},
       0,
       "Usage: kelvara-dialog [GEOMFILE [ANALYSISFILE] [--strict]]\n       kelvara-dialog --edit GEOMFILE\n",
       ""},
      {{"-"}, 1, "", "kelvara: -: cannot open: No such file or directory\n"},
      {{"--version"}, 0, "Kelvara " KELVARA_VERSION "\n", ""},
      {{"deck.geo", ""}, 2, "", "kelvara: the Analysis geometry file name is empty\nTry 'kelvara --help'.\n"},
      {{"--edit"},
       1,
       "",  // as the desktop menu starts it: the dialog with its start values
       "kelvara: no display to show the dialog on (neither DISPLAY nor WAYLAND_DISPLAY is set)\nWith a Geom "
       "file, 'kelvara GEOMFILE' works without a display.\n"},
      {{"--frobnicate"}, 2, "", "kelvara: unknown option '--frobnicate'\nTry 'kelvara --help'.\n"},
      {{"--edit", "deck.geo"},
       1,
       "",
       "kelvara: no display to show the dialog on (neither DISPLAY nor WAYLAND_DISPLAY is set)\nWith a Geom "
       "file, 'kelvara GEOMFILE' works without a display.\n"},
  };
  for (const auto& c : cases) {
    // Runs the dialog program with every display variable blank, so any case that needs to show
    // the dialog ends with the no-display error.
    const ProgramRun run =
        RunProgramFile(KELVARA_DIALOG, c.args, {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(run.status, c.status) << c.args.front();
    // rfind with position 0 tests only whether out starts with out_starts; an empty prefix always
    // matches.
    EXPECT_EQ(run.out.rfind(c.out_starts, 0), 0u) << run.out;
    EXPECT_EQ(run.err, c.err);
  }
  // No case may write the Analysis file, not even the one that names a Geom file and an empty
  // Analysis file name.
  EXPECT_FALSE(fs::exists(folder_ / "deck.dat"));
}

}  // namespace
}  // namespace kelvara::testing
