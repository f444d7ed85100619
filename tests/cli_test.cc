// SPDX-License-Identifier: MIT
// The kelvara command line, run as a user runs it.
#include <gtest/gtest.h>

#include <algorithm>
#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <sstream>

#include "analysis_file/analysis_file.h"
#include "model/force_model.h"
#include "tests/run_program.h"
#include "tests/test_util.h"
#include "tests/warning_cases.h"

namespace kelvara {
namespace {

using testing::ProgramResult;
using testing::ReadFile;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteFile;

const std::string kCli = KELVARA_CLI;

TEST(CommandLineTest, WritesTheAnalysisFileBesideTheGeomFile) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("v1.2"));
  WriteFile(dir.File("v1.2/deck.geo"), ReadFile(KELVARA_FIXTURES "/test_truss.geo"));
  const ProgramResult r = RunProgram({kCli, "./v1.2/deck.geo"}, dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "* Created VESTRA \"GeometryFile\":\n./v1.2/deck.dat\n");
  EXPECT_EQ(r.err, "");
  const std::string dat = ReadFile(dir.File("v1.2/deck.dat"));
  EXPECT_NE(dat.find("\r\nEND_of_FILE: ./v1.2/deck.dat\r\n"), std::string::npos);
}

// Paths are Unicode text on every system: a Geom file in C:\Users\Zoë\Projekte
// on Windows, or in a folder of that name on Linux.
TEST(CommandLineTest, UnicodeFolderNames) {
  TempDir dir;
  const std::string folder = dir.File("Zo\xC3\xAB");
  std::filesystem::create_directories(PathFromText(folder + "/Projekte"));
  const std::string geo = folder +
                          "/Projekte/Br\xC3\xBC"
                          "cke \xE6\xA1\xA5.geo";
  WriteFile(geo, ReadFile(KELVARA_FIXTURES "/test_truss.geo"));
  const std::string dat = folder +
                          "/Projekte/Br\xC3\xBC"
                          "cke \xE6\xA1\xA5.dat";
  const ProgramResult r = RunProgram({kCli, geo});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "* Created VESTRA \"GeometryFile\":\n" + dat + "\n");
  EXPECT_NE(ReadFile(dat).find("\r\nEND_of_FILE: " + dat + "\r\n"), std::string::npos);
  EXPECT_EQ(testing::Listing(PathFromText(folder + "/Projekte")),
            "Br\xC3\xBC"
            "cke \xE6\xA1\xA5.dat\nBr\xC3\xBC"
            "cke \xE6\xA1\xA5.geo\n");
  // A second run replaces the file in place.
  EXPECT_EQ(RunProgram({kCli, geo, dat}).status, 0);
  EXPECT_EQ(testing::Listing(PathFromText(folder + "/Projekte")),
            "Br\xC3\xBC"
            "cke \xE6\xA1\xA5.dat\nBr\xC3\xBC"
            "cke \xE6\xA1\xA5.geo\n");
}

TEST(CommandLineTest, SecondArgumentNamesTheOutput) {
  TempDir dir;
  WriteFile(dir.File("deck"), ReadFile(KELVARA_FIXTURES "/test_truss.geo"));
  EXPECT_EQ(RunProgram({kCli, dir.File("deck"), dir.File("out.dat")}).status, 0);
  EXPECT_EQ(RunProgram({kCli, dir.File("deck")}).status, 0);  // no extension: deck.dat
  EXPECT_EQ(testing::Listing(dir.path()), "deck\ndeck.dat\nout.dat\n");
}

TEST(CommandLineTest, RefusalsAndFileErrorsExitWithOne) {
  TempDir dir;
  const std::string geo = dir.File("bad.geo");
  WriteFile(geo, "T\n8\n1.5   1.2   x   6.\n");
  WriteFile(dir.File("bad.dat"), "keep");
  WriteFile(dir.File("same.dat"), ReadFile(KELVARA_FIXTURES "/test_truss.geo"));
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{kCli, geo}, "kelvara: " + geo + ":3: H (truss height) must be a number, not 'x'\n"},
      {{kCli, dir.File("none.geo")}, "kelvara: " + dir.File("none.geo") + ": cannot open: No such file or directory\n"},
      {{kCli, dir.File("same.dat")},
       "kelvara: " + dir.File("same.dat") + ": not written: " + dir.File("same.dat") +
           " is the Geom file itself, which would be overwritten\n"},
      {{kCli, std::string(300, 'a')},
       "kelvara: " + std::string(300, 'a') + ": the path is longer than 260 characters\n"},
      // "-" names a file, not standard input and not an option.
      {{kCli, "-"}, "kelvara: -: cannot open: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    const ProgramResult r = RunProgram(c.args, dir.path().string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(ReadFile(dir.File("bad.dat")), "keep");
}

TEST(CommandLineTest, HostileInputsAndTargets) {
  TempDir dir;
  WriteFile(dir.File("good.geo"), ReadFile(KELVARA_FIXTURES "/test_truss.geo"));
  WriteFile(dir.File("long.geo"), "T\n" + std::string(10 << 20, '8') + "\n");
  WriteFile(dir.File("nulbyte.geo"), std::string("T\n8\0\n", 6));
  std::filesystem::create_directory(dir.File("folder.geo"));
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
    {{kCli, dir.File("long.geo")},
     "kelvara: " + dir.File("long.geo") + ":2: the line is longer than 4096 characters\n"},
    {{kCli, dir.File("nulbyte.geo")},
     "kelvara: " + dir.File("nulbyte.geo") + ":2: the line holds a NUL byte; this is not a text file\n"},
    {{kCli, dir.File("folder.geo")}, "kelvara: " + dir.File("folder.geo") + ": cannot read: it is a folder\n"},
#if !defined(_WIN32)
    {{kCli, dir.File("good.geo"), "/dev/full"},
     "kelvara: " + dir.File("good.geo") + ": cannot write /dev/full: No space left on device\n"},
#endif
  };
  for (const auto& c : cases) {
    const ProgramResult r = RunProgram(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_EQ(testing::Listing(dir.path()), "folder.geo\ngood.geo\nlong.geo\nnulbyte.geo\n");

  // A read-only output folder: the old file stays as it was.
  std::filesystem::create_directory(dir.File("ro"));
  WriteFile(dir.File("ro/old.dat"), "old");
  if (testing::MakeReadOnly(dir.File("ro"), true)) {
    const ProgramResult r = RunProgram({kCli, dir.File("good.geo"), dir.File("ro/old.dat")});
    testing::MakeReadOnly(dir.File("ro"), false);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("kelvara: " + dir.File("good.geo") + ": cannot write " + dir.File("ro/old.dat") + ": ", 0),
              0u)
        << r.err;
    EXPECT_EQ(ReadFile(dir.File("ro/old.dat")), "old");
    EXPECT_EQ(testing::Listing(dir.File("ro")), "old.dat\n");
  }
}

// With no arguments or with --edit, kelvara hands over to the dialog program
// beside it, with every argument as it was given (on Windows through a quoted
// command line), and ends with its exit status; without one it says so.
TEST(CommandLineTest, StartsTheDialogProgramBesideItWithTheArguments) {
  TempDir dir;
  const std::string suffix = std::filesystem::path(kCli).extension().string();  // ".exe" on Windows
  const std::string cli = dir.File("kelvara" + suffix);
  const std::string dialog = dir.File("kelvara-dialog" + suffix);
  std::filesystem::copy_file(kCli, PathFromText(cli));
  std::filesystem::copy_file(KELVARA_RECORD_ARGUMENTS, PathFromText(dialog));
  const struct {
    std::vector<std::string> args;
    std::string recorded;
  } cases[] = {
      {{}, ""},
      {{"--edit", "my deck.geo"}, "[--edit]\n[my deck.geo]\n"},
      {{"--edit"}, "[--edit]\n"},  // from the desktop menu, with no file
      {{"--edit", "$(touch x) 'q\" *.geo"}, "[--edit]\n[$(touch x) 'q\" *.geo]\n"},
      {{"--edit", "C:\\my folder\\"}, "[--edit]\n[C:\\my folder\\]\n"},
      {{"--edit",
        "Zo\xC3\xAB\\Br\xC3\xBC"
        "cke.geo"},
       "[--edit]\n[Zo\xC3\xAB\\Br\xC3\xBC"
       "cke.geo]\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {cli};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult r = RunProgram(args, dir.path().string());
    EXPECT_EQ(r.status, 7) << r.err;
    EXPECT_EQ(ReadFile(dir.File("arguments.txt")), c.recorded);
  }
  ProgramResult r;
  std::filesystem::remove(PathFromText(dialog));
  r = RunProgram({cli}, dir.path().string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("kelvara: the dialog program kelvara-dialog" + suffix + " is not installed beside ", 0), 0u)
      << r.err;
}

TEST(CommandLineTest, UsageHelpAndVersion) {
  TempDir dir;
  WriteFile(dir.File("deck.geo"), ReadFile(KELVARA_FIXTURES "/test_truss.geo"));
  const struct {
    std::vector<std::string> args;
    const char* err;
  } usage[] = {
      {{"a.geo", "b.dat", "c"}, "kelvara: too many arguments\n"},
      {{"--frobnicate"}, "kelvara: unknown option '--frobnicate'\n"},
      {{""}, "kelvara: the Geom file name is empty\n"},
      {{dir.File("deck.geo"), ""}, "kelvara: the Analysis geometry file name is empty\n"},
      {{"--edit", ""}, "kelvara: the Geom file name is empty\n"},
      {{"--edit", "a.geo", "b.dat"}, "kelvara: --edit takes one Geom file and no other file\n"},
      {{"--"}, "kelvara: no Geom file given after '--'\n"},
      {{"--strict"}, "kelvara: --strict needs a Geom file to generate from\n"},
      {{"--edit", "a.geo", "--strict"}, "kelvara: --strict does not go with --edit\n"},
      {{"a.geo", "--replace"}, "kelvara: --replace is an option of 'kelvara study'\n"},
  };
  for (const auto& c : usage) {
    std::vector<std::string> args = {kCli};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult r = RunProgram(args, dir.path().string());
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.err, std::string(c.err) + "Try 'kelvara --help'.\n");
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(testing::Listing(dir.path()), "deck.geo\n");  // no default-named file written

  for (const char* help : {"--help", "-h"}) {
    SCOPED_TRACE(help);
    const ProgramResult r = RunProgram({kCli, help, "deck.geo"}, dir.path().string());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: kelvara [GEOMFILE [ANALYSISFILE] [--strict]]\n       kelvara --edit GEOMFILE\n", 0),
              0u);
    EXPECT_NE(r.out.find("\n  -h, --help       show this text\n"), std::string::npos) << r.out;
    // The force model in short, in the words of its one home.
    EXPECT_NE(r.out.find("\n\n" + ForceModelHelp() + "\n"), std::string::npos) << r.out;
    EXPECT_EQ(ForceModelHelp().rfind("Force model: Parabolic cables; H0 is the bottom cable's horizontal force, the", 0),
              0u);
    std::istringstream lines(ForceModelHelp());
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
    EXPECT_EQ(r.err, "");
  }
  EXPECT_EQ(testing::Listing(dir.path()), "deck.geo\n");  // help only: nothing generated
  ProgramResult r = RunProgram({kCli, "--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("Kelvara " KELVARA_VERSION "\n", 0), 0u);
}

#if !defined(_WIN32)  // processes, users and links the POSIX way

// A Geom file whose Analysis geometry file is large (about 300 MB), so that
// writing it takes a while.
std::string LargeGeomFile() {
  std::string text = ReadFile(KELVARA_FIXTURES "/test_truss.geo");
  const std::size_t nm = text.find("\r\n") + 2;
  return text.substr(0, nm) + "2000000" + text.substr(text.find("\r\n", nm));
}

// True when one of the process's open files lies in `folder` (other than
// `except`): it has started writing there.
bool WritesInto(pid_t pid, const std::filesystem::path& folder, const std::string& except) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
    if (!ec && target.rfind(folder.string() + "/", 0) == 0 && target != except) return true;
  }
  return false;
}

TEST(CommandLineTest, KilledWhileWritingLeavesNothingBehind) {
  TempDir dir;
  const std::string geo = dir.File("large.geo");
  WriteFile(geo, LargeGeomFile());
  WriteFile(dir.File("old.dat"), "old");
  for (const std::string target : {"new.dat", "old.dat"}) {
    SCOPED_TRACE(target);
    const pid_t pid = testing::StartProgram({kCli, geo, dir.File(target)});
    ASSERT_GT(pid, 0);
    bool writing = false;
    for (int i = 0; i < 20000 && !writing; ++i) {
      writing = WritesInto(pid, dir.path(), geo);
      if (!writing) usleep(500);
    }
    if (writing) usleep(20000);  // a few megabytes into the file
    kill(pid, SIGKILL);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    ASSERT_TRUE(writing) << "the run ended before it was seen writing";
    ASSERT_TRUE(WIFSIGNALED(wstatus)) << "the run ended before it was killed";
    EXPECT_EQ(testing::Listing(dir.path()), "large.geo\nold.dat\n");
    EXPECT_EQ(ReadFile(dir.File("old.dat")), "old");
  }
}

// Targets the user did not mean to have replaced are refused with the
// system's reason, and stay as they were.
TEST(CommandLineTest, RefusesTargetsItMayNotReplace) {
  TempDir dir;
  const std::string geo = dir.File("deck.geo");
  WriteFile(geo, ReadFile(KELVARA_FIXTURES "/test_truss.geo"));
  std::filesystem::create_symlink("loop.dat", dir.File("loop.dat"));
  std::filesystem::create_symlink("ping.dat", dir.File("pong.dat"));
  std::filesystem::create_symlink("pong.dat", dir.File("ping.dat"));
  const struct {
    std::string target;
    std::string err;
  } cases[] = {
      {dir.File("loop.dat"),
       "kelvara: " + geo + ": cannot write " + dir.File("loop.dat") + ": Too many levels of symbolic links\n"},
      {dir.File("ping.dat"),
       "kelvara: " + geo + ": cannot write " + dir.File("ping.dat") + ": Too many levels of symbolic links\n"},
  };
  for (const auto& c : cases) {
    const ProgramResult r = RunProgram({kCli, geo, c.target});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_TRUE(std::filesystem::is_symlink(c.target));
  }
  EXPECT_EQ(testing::Listing(dir.path()), "deck.geo\nloop.dat\nping.dat\npong.dat\n");
}

// A read-only Analysis geometry file in a folder the user may write: as an
// ordinary user (not root, who may write any file), it is refused.
TEST(CommandLineTest, ReadOnlyTargetIsRefusedForAnOrdinaryUser) {
  TempDir dir;
  std::vector<std::string> as_user;
  if (geteuid() == 0) {
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "root, and no setpriv to run as another user";
    as_user = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  const std::string geo = dir.File("deck.geo");
  const std::string out = dir.File("out.dat");
  WriteFile(geo, ReadFile(KELVARA_FIXTURES "/test_truss.geo"));
  WriteFile(out, "keep");
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  std::filesystem::permissions(out, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                        std::filesystem::perms::others_read);
  if (geteuid() == 0) {
    for (const std::string& path : {dir.path().string(), geo, out}) ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  }
  std::vector<std::string> args = as_user;
  for (const std::string& a : {kCli, geo, out}) args.push_back(a);
  const ProgramResult r = RunProgram(args);
  if (r.status == -1 || r.err.find("setpriv") != std::string::npos)
    GTEST_SKIP() << "cannot run as another user: " << r.err;
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kelvara: " + geo + ": cannot write " + out + ": Permission denied\n");
  EXPECT_EQ(ReadFile(out), "keep");
  EXPECT_EQ(testing::Listing(dir.path()), "deck.geo\nout.dat\n");

  // A file the user may write in that folder is still replaced.
  std::filesystem::permissions(out, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  EXPECT_EQ(RunProgram(args).status, 0);
  EXPECT_NE(ReadFile(out), "keep");
}

// `kelvara --edit` hands every argument, as it was given, to the dialog
// program beside it; here a stand-in that prints them.
TEST(CommandLineTest, HandsTheArgumentsToTheDialogProgram) {
  TempDir dir;
  std::filesystem::copy_file(kCli, dir.File("kelvara"));
  WriteFile(dir.File("kelvara-dialog"), "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n");
  std::filesystem::permissions(dir.File("kelvara-dialog"), std::filesystem::perms::owner_all);
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{}, ""},
      {{"--edit", "my deck.geo"}, "[--edit]\n[my deck.geo]\n"},
      {{"--edit"}, "[--edit]\n"},  // from the desktop menu, with no file
      {{"--edit", "$(touch x) 'q\" *.geo"}, "[--edit]\n[$(touch x) 'q\" *.geo]\n"},
      {{"--", "--edit"}, ""},  // a Geom file named --edit: no dialog
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {dir.File("kelvara")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult r = RunProgram(args, dir.path().string());
    if (c.args.size() == 2 && c.args[0] == "--") {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "kelvara: --edit: cannot open: No such file or directory\n");
      continue;
    }
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
  EXPECT_EQ(testing::Listing(dir.path()), "kelvara\nkelvara-dialog\n");
}

#else  // Windows

// A file with the read-only attribute is refused, for every user.
TEST(CommandLineTest, ReadOnlyAttributeRefusesTheTarget) {
  TempDir dir;
  const std::string geo = dir.File("deck.geo");
  const std::string out = dir.File("out.dat");
  WriteFile(geo, ReadFile(KELVARA_FIXTURES "/test_truss.geo"));
  WriteFile(out, "keep");
  ASSERT_TRUE(SetFileAttributesW(testing::WidePath(out).c_str(), FILE_ATTRIBUTE_READONLY));
  const ProgramResult r = RunProgram({kCli, geo, out});
  SetFileAttributesW(testing::WidePath(out).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kelvara: " + geo + ": cannot write " + out + ": Permission denied\n");
  EXPECT_EQ(ReadFile(out), "keep");
  EXPECT_EQ(testing::Listing(dir.path()), "deck.geo\nout.dat\n");
}

#endif

// Each example's whole output against its fixture, which names its own path
// C:\work\NAME.dat and was written at the worked example's date.
TEST(CommandLineTest, ExamplesGenerate) {
  TempDir dir;
  for (const auto& e : std::filesystem::directory_iterator(KELVARA_EXAMPLES)) {
    if (e.path().extension() != ".geo") continue;
    const std::string name = e.path().stem().string() + ".dat";
    SCOPED_TRACE(name);
    const std::string out = dir.File(name);
    const ProgramResult r = RunProgram({kCli, e.path().string(), out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "* Created VESTRA \"GeometryFile\":\n" + out + "\n");
    EXPECT_EQ(r.err, "");  // no warning
    std::string want = ReadFile(KELVARA_FIXTURES "/" + name);
    const std::size_t own_path = want.find("C:\\work\\" + name);
    ASSERT_NE(own_path, std::string::npos) << "no fixture for this example";
    want.replace(own_path, 8 + name.size(), out);
    std::string got = ReadFile(out);
    ASSERT_GT(got.size(), 2u);
    const std::size_t date = got.rfind("\n", got.size() - 2) + 1;
    // The date line: dd/mm/yyyy   hh:mm:ss, a 0 of the shape standing for a digit.
    const std::string shape = "00/00/0000   00:00:00\r\n";
    EXPECT_TRUE(std::equal(shape.begin(), shape.end(), got.begin() + static_cast<std::ptrdiff_t>(date), got.end(),
                           [](char s, char c) { return s == '0' ? c >= '0' && c <= '9' : c == s; }))
        << got.substr(date);
    got.replace(date, std::string::npos, "14/12/2007   13:05:09\r\n");
    EXPECT_EQ(got, want);
  }
}

// Everything but the last line, the date and time of writing.
std::string WithoutDateLine(const std::string& dat) {
  const std::size_t end = dat.rfind("\r\n", dat.size() - 3);
  return end == std::string::npos ? dat : dat.substr(0, end + 2);
}

// Models no cable truss can be: written byte for byte as the Geom file
// gives them, with the warnings on standard error; refused with --strict,
// nothing written. The examples give no warning.
TEST(CommandLineTest, WarningsOfTheModelWritten) {
  for (const testing::WarningCase& c : testing::WarningCases()) {
    SCOPED_TRACE(c.name);
    const std::string geo = std::string(c.name) + ".geo";
    const std::string dat = std::string(c.name) + ".dat";
    const std::string text = testing::WarningCaseText(c, KELVARA_EXAMPLES, ReadFile);
    std::string err;
    for (const std::string& w : testing::WarningCaseWarnings(c, geo)) err += "kelvara: warning: " + w + "\n";

    TempDir dir;
    WriteFile(dir.File(geo), text);
    ProgramResult r = RunProgram({kCli, geo}, dir.path().string());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(r.out, "* Created VESTRA \"GeometryFile\":\n" + dat + "\n");
    // The model of the Geom file, as generation gives it without the command line.
    ParameterSet ps;
    ModelTables tables;
    std::ostringstream report;
    std::string want;
    ASSERT_TRUE(ps.geom_file.TryAssign(dir.File(geo)));
    ASSERT_TRUE(ps.analysis_file.TryAssign(dat));
    ASSERT_TRUE(RenderAnalysisText(ps, tables, report, testing::ExampleTime(), &want).ok());
    EXPECT_EQ(WithoutDateLine(ReadFile(dir.File(dat))), WithoutDateLine(want));

    TempDir strict;
    WriteFile(strict.File(geo), text);
    r = RunProgram({kCli, geo, "--strict"}, strict.path().string());
    if (c.warnings.empty()) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(testing::Listing(strict.path()), dat + "\n" + geo + "\n");
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, err + "kelvara: " + geo + ": not written: --strict refuses a model with warnings\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(testing::Listing(strict.path()), geo + "\n");
  }
  // The reader reads decimal commas as it always has: the file is that of
  // FS 1, FI 5, H 1 and LM 2.
  TempDir dir;
  const auto& cases = testing::WarningCases();
  const testing::WarningCase& commas = *std::find_if(cases.begin(), cases.end(), [](const testing::WarningCase& c) {
    return std::string(c.name) == "decimal_commas";
  });
  WriteFile(dir.File("commas.geo"), testing::WarningCaseText(commas, KELVARA_EXAMPLES, ReadFile));
  WriteFile(dir.File("plain.geo"),
            testing::WarningCaseText({"", 3, "1   5   1   2", "", {}}, KELVARA_EXAMPLES, ReadFile));
  ASSERT_EQ(RunProgram({kCli, "commas.geo", "out1.dat"}, dir.path().string()).status, 0);
  ASSERT_EQ(RunProgram({kCli, "plain.geo", "out2.dat"}, dir.path().string()).status, 0);
  const std::string with_commas = WithoutDateLine(ReadFile(dir.File("out1.dat")));
  const std::string plain = WithoutDateLine(ReadFile(dir.File("out2.dat")));
  EXPECT_EQ(with_commas.substr(0, with_commas.find("END_of_FILE")), plain.substr(0, plain.find("END_of_FILE")));
}

}  // namespace
}  // namespace kelvara
