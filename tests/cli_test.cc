// The kelvara command line, run as a user runs it.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/run_program.h"
#include "tests/test_util.h"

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
      {{kCli, dir.File("none.geo")},
       "kelvara: " + dir.File("none.geo") + ": cannot open: No such file or directory\n"},
      {{kCli, dir.File("same.dat")},
       "kelvara: " + dir.File("same.dat") + ": not written: " + dir.File("same.dat") +
           " is the Geom file itself, which would be overwritten\n"},
      {{kCli, std::string(300, 'a')},
       "kelvara: " + std::string(300, 'a') + ": the path is longer than 260 characters\n"},
  };
  for (const auto& c : cases) {
    const ProgramResult r = RunProgram(c.args);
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
  WriteFile(dir.File("nul.geo"), std::string("T\n8\0\n", 6));
  std::filesystem::create_directory(dir.File("folder.geo"));
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{kCli, dir.File("long.geo")}, "kelvara: " + dir.File("long.geo") + ":2: the line is longer than 4096 characters\n"},
      {{kCli, dir.File("nul.geo")},
       "kelvara: " + dir.File("nul.geo") + ":2: the line holds a NUL byte; this is not a text file\n"},
      {{kCli, dir.File("folder.geo")}, "kelvara: " + dir.File("folder.geo") + ": cannot read: it is a folder\n"},
      {{kCli, dir.File("good.geo"), "/dev/full"},
       "kelvara: " + dir.File("good.geo") + ": cannot write /dev/full: No space left on device\n"},
  };
  for (const auto& c : cases) {
    const ProgramResult r = RunProgram(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_EQ(testing::Listing(dir.path()), "folder.geo\ngood.geo\nlong.geo\nnul.geo\n");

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

TEST(CommandLineTest, UsageHelpAndVersion) {
  ProgramResult r = RunProgram({kCli, "a.geo", "b.dat", "c"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "kelvara: too many arguments\nTry 'kelvara --help'.\n");
  r = RunProgram({kCli, "--frobnicate"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "kelvara: unknown option '--frobnicate'\nTry 'kelvara --help'.\n");
  r = RunProgram({kCli, "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("Usage: kelvara [GEOMFILE [ANALYSISFILE]]\n", 0), 0u);
  r = RunProgram({kCli, "--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("Kelvara " KELVARA_VERSION "\n", 0), 0u);
}

TEST(CommandLineTest, ExamplesGenerate) {
  TempDir dir;
  for (const auto& e : std::filesystem::directory_iterator(KELVARA_EXAMPLES)) {
    if (e.path().extension() != ".geo") continue;
    const std::string out = dir.File(e.path().stem().string() + ".dat");
    const ProgramResult r = RunProgram({kCli, e.path().string(), out});
    EXPECT_EQ(r.status, 0) << e.path() << r.err;
  }
}

}  // namespace
}  // namespace kelvara
