// SPDX-License-Identifier: MIT
// Values set and varied on the command line: --set against the dialog's own
// writer, every refusal with its words and exit status, and studies whose
// table agrees with the preview's summary and whose plot an XML reader reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>

#include "analysis_file/analysis_reader.h"
#include "figures/figures.h"
#include "model/model.h"
#include "model/parameter_names.h"
#include "figures/tables.h"
#include "figures/summary.h"
#include "number_text/figure_text.h"
#include "study/study.h"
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
const std::string kDeck = ReadFile(KELVARA_EXAMPLES "/deck.geo");

// Everything but the last line, the date and time of writing.
std::string WithoutDateLine(const std::string& dat) {
  const std::size_t end = dat.rfind("\r\n", dat.size() - 3);
  return end == std::string::npos ? dat : dat.substr(0, end + 2);
}

// The deck with one line replaced (lines counted from 1).
std::string DeckWithLine(int number, const std::string& line) {
  std::istringstream in(kDeck);
  std::string out, text;
  for (int i = 1; std::getline(in, text); ++i) out += (i == number ? line + "\r" : text) + "\n";
  return out;
}

// A minimal reader of the table's CSV: fields split at commas, quoted fields
// with doubled quotes, CR LF line ends.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(field);
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      rows.back().push_back(field);
      field.clear();
      rows.emplace_back();
      ++i;
    } else {
      field += c;
    }
  }
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

// The table as maps from caption to cell, one per row.
std::vector<std::map<std::string, std::string>> TableRows(const std::string& csv) {
  const auto rows = ReadCsv(csv);
  std::vector<std::map<std::string, std::string>> out;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    std::map<std::string, std::string> row;
    for (std::size_t c = 0; c < rows[0].size() && c < rows[r].size(); ++c) row[rows[0][c]] = rows[r][c];
    out.push_back(row);
  }
  return out;
}

#if !defined(_WIN32)
bool HaveProgram(const std::string& path) { return std::filesystem::exists(path); }

// An XPath expression evaluated by xmllint on the file.
std::string XPath(const std::string& file, const std::string& expression) {
  const ProgramResult r = RunProgram({"/usr/bin/xmllint", "--xpath", expression, file});
  EXPECT_EQ(r.status, 0) << expression << ": " << r.err;
  std::string value = r.out;
  if (!value.empty() && value.back() == '\n') value.pop_back();  // the line end xmllint adds
  return value;
}

std::vector<std::pair<double, double>> Points(const std::string& text) {
  std::vector<std::pair<double, double>> points;
  std::istringstream in(text);
  std::string pair;
  while (in >> pair) {
    const std::size_t comma = pair.find(',');
    points.emplace_back(std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1)));
  }
  return points;
}
#endif

// --set NAME=VALUE generates exactly what the Geom file the dialog writes
// with the same value generates: the same Analysis geometry file, byte for
// byte. The dialog's side sets the field itself, so a name wired to the
// wrong field shows.
TEST(SetOnTheCommandLine, EachNameGivesTheFileOfTheDialogsGeomFile) {
  // Material types start from a file that leaves the type unset (0), so the
  // value set is not the file's.
  const struct {
    const char* option;
    std::string base;
    void (*set)(ParameterSet&);
  } cases[] = {
      {"NM=12", kDeck, [](ParameterSet& ps) { ps.NM = 12; }},
      {"LM=5.5", kDeck, [](ParameterSet& ps) { ps.LM = 5.5f; }},
      {"FS=1.3", kDeck, [](ParameterSet& ps) { ps.FS = 1.3f; }},
      {"FI=0.9", kDeck, [](ParameterSet& ps) { ps.FI = 0.9f; }},
      {"H=4.5", kDeck, [](ParameterSet& ps) { ps.H = 4.5f; }},
      {"H0=120", kDeck, [](ParameterSet& ps) { ps.H0 = 120.0f; }},
      {"AU=0.0031", kDeck, [](ParameterSet& ps) { ps.area_upper = 0.0031f; }},
      {"AB=2.5e-3", kDeck, [](ParameterSet& ps) { ps.area_bottom = 0.0025f; }},
      {"AH=4D-4", kDeck, [](ParameterSet& ps) { ps.area_hanger = 0.0004f; }},
      {"MU=1", DeckWithLine(4, "0.2E-02   0"), [](ParameterSet& ps) { ps.material_type_upper = 1; }},
      {"MB=2", DeckWithLine(5, "0.2E-02   0"), [](ParameterSet& ps) { ps.material_type_bottom = 2; }},
      {"mh=2", DeckWithLine(6, "0.5E-03   0"), [](ParameterSet& ps) { ps.material_type_hanger = 2; }},
      {"TITLE=Br\xC3\xBC"
       "cke \xC2\xB0"
       "1",
       kDeck,
       [](ParameterSet& ps) {
         ps.title.Assign(
             "Br\xFC"
             "cke \xB0"
             "1");
       }},
      {"TITLE=Pier\t3", kDeck, [](ParameterSet& ps) { ps.title.Assign("Pier\t3"); }},  // a tab is a title's character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "set");
    std::filesystem::create_directories(dir.path() / "dialog");
    WriteFile(dir.File("set/deck.geo"), c.base);
    const ProgramResult r = RunProgram({kCli, "deck.geo", "--set", c.option, "out.dat"}, dir.File("set"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "* Created VESTRA \"GeometryFile\":\nout.dat\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(dir.File("set/deck.geo")), c.base);  // the Geom file stays as it was

    ParameterSet ps;
    WriteFile(dir.File("dialog/base.geo"), c.base);
    ASSERT_TRUE(ps.geom_file.TryAssign(dir.File("dialog/base.geo")));
    ASSERT_TRUE(LoadGeomFile(ps).ok());
    c.set(ps);
    ASSERT_TRUE(ps.geom_file.TryAssign(dir.File("dialog/deck.geo")));
    ASSERT_TRUE(SaveGeomFile(ps).ok());
    ASSERT_EQ(RunProgram({kCli, "deck.geo", "out.dat"}, dir.File("dialog")).status, 0);
    EXPECT_EQ(WithoutDateLine(ReadFile(dir.File("set/out.dat"))),
              WithoutDateLine(ReadFile(dir.File("dialog/out.dat"))));
    EXPECT_NE(WithoutDateLine(ReadFile(dir.File("set/out.dat"))), "");
  }
}

// --save-geom writes the Geom file SaveGeomFile writes, and the Analysis
// geometry file named after it.
TEST(SetOnTheCommandLine, SaveGeomWritesTheDialogsGeomFile) {
  TempDir dir;
  WriteFile(dir.File("deck.geo"), kDeck);
  const ProgramResult r = RunProgram(
      {kCli, "deck.geo", "--set", "H=4.5", "--set", "TITLE=Deck 2", "--save-geom", "deck2.geo"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, " Created File:deck2.geo\n* Created VESTRA \"GeometryFile\":\ndeck2.dat\n");
  EXPECT_EQ(testing::Listing(dir.path()), "deck.geo\ndeck2.dat\ndeck2.geo\n");
  EXPECT_EQ(ReadFile(dir.File("deck.geo")), kDeck);

  ParameterSet ps;
  ASSERT_TRUE(ps.geom_file.TryAssign(dir.File("deck.geo")));
  ASSERT_TRUE(LoadGeomFile(ps).ok());
  ps.H = 4.5f;
  ps.title.Assign("Deck 2");
  EXPECT_EQ(ReadFile(dir.File("deck2.geo")), GeomFileText(ps));
  // The saved file generates the same model.
  ASSERT_EQ(RunProgram({kCli, "deck2.geo", "again.dat"}, dir.path().string()).status, 0);
  const std::string again = ReadFile(dir.File("again.dat"));
  const std::string saved = ReadFile(dir.File("deck2.dat"));
  EXPECT_EQ(WithoutDateLine(saved).substr(0, saved.find("END_of_FILE")),
            WithoutDateLine(again).substr(0, again.find("END_of_FILE")));
}

// Every way a value or an option is refused: the whole message, the exit
// status, and no file written.
TEST(SetOnTheCommandLine, RefusalsNameTheirOptionAndWriteNothing) {
  const std::string title81(81, 'T');
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
    // Values read by the Geom file's rules.
    {{"deck.geo", "--set", "H=4,5"}, 1, "kelvara: --set H=4,5: H (truss height) must be a number, not '4,5'\n"},
    {{"deck.geo", "--set", "H="}, 1, "kelvara: --set H=: H (truss height) must be a number, not ''\n"},
    {{"deck.geo", "--set", "NM=12.5"},
     1,
     "kelvara: --set NM=12.5: NM (number of modules) must be a whole number, not '12.5'\n"},
    {{"deck.geo", "--set", "NM=99999999999"},
     1,
     "kelvara: --set NM=99999999999: NM (number of modules) is out of the integer range: '99999999999'\n"},
    {{"deck.geo", "--set", "AU=1e40"},
     1,
     "kelvara: --set AU=1e40: the area of the upper cable is too large for a single-precision real: '1e40'\n"},
    {{"deck.geo", "--set", "MU=7"},
     1,
     "kelvara: --set MU=7: the material type of the upper cable is 7; material types run from 1 to 5\n"},
    {{"deck.geo", "--set", "TITLE=\xE6\x9D\xB1\xE4\xBA\xAC x"},
     1,
     "kelvara: --set TITLE=\xE6\x9D\xB1\xE4\xBA\xAC x: the title cannot hold '\xE6\x9D\xB1' and '\xE4\xBA\xAC': "
     "Geom files and VESTRA geometry files hold Latin-1 characters only\n"},
#if !defined(_WIN32)  // a Windows command line is UTF-16 and cannot carry such bytes
    // Bytes that are no UTF-8 (an overlong NUL, a Latin-1 byte) store
    // nothing and are named as the replacement character.
    {{"deck.geo", "--set",
      "TITLE=a\xC0\x80"
      "b"},
     1,
     "kelvara: --set TITLE=a\xC0\x80"
     "b: the title cannot hold '\xEF\xBF\xBD': "
     "Geom files and VESTRA geometry files hold Latin-1 characters only\n"},
    {{"deck.geo", "--set",
      "TITLE=Br\xFC"
      "cke"},
     1,
     "kelvara: --set TITLE=Br\xFC"
     "cke: the title cannot hold '\xEF\xBF\xBD': "
     "Geom files and VESTRA geometry files hold Latin-1 characters only\n"},
#endif
    {{"deck.geo", "--set", "TITLE=" + title81},
     1,
     "kelvara: --set TITLE=" + title81 + ": the title is 81 characters long; it may have at most 80\n"},
    {{"deck.geo", "--set", "TITLE=a\nb"},
     1,
     "kelvara: --set TITLE=a\nb: the title cannot hold a line break or another control character\n"},
    // The checks of the dialog's CREATE, every message in order.
    {{"deck.geo", "--set", "H=2"},
     1,
     "kelvara: deck.geo with --set H=2: Error: \"h\" must be >= \"fs + fi\"\n"
     "kelvara: deck.geo with --set H=2: FS + FI = 1.5 + 1.2 = 2.7, more than H = 2\n"},
    {{"deck.geo", "--set", "H=2.7", "--set", "NM=7"},
     1,
     "kelvara: deck.geo with --set H=2.7 --set NM=7: Error: \"Number of Moduli\" must be an even number\n"
     "kelvara: deck.geo with --set H=2.7 --set NM=7: NM (number of modules) is 7, and FS + FI equals H\n"},
    {{"deck.geo", "--set", "NM=0", "--set", "FS=0"},
     1,
     "kelvara: deck.geo with --set NM=0 --set FS=0: Error: \"Number of Modulus or Modulus Length\" NOT completed\n"
     "kelvara: deck.geo with --set NM=0 --set FS=0: NM (number of modules) is 0\n"
     "kelvara: deck.geo with --set NM=0 --set FS=0: Error: \"SAG\" NOT completed\n"
     "kelvara: deck.geo with --set NM=0 --set FS=0: FS (sag of the upper cable) is 0\n"},
    {{"deck.geo", "--set", "MB=3"},
     1,
     "kelvara: deck.geo with --set MB=3: Error: material types 1, 3, 2 (upper cable, bottom cable, hangers) "
     "cannot be expressed: the Analysis geometry file gives materials as element ranges in that order, so the "
     "types must start at 1 and rise by at most 1 from family to family (1 1 1, 1 1 2, 1 2 2 or 1 2 3)\n"
     "kelvara: deck.geo with --set MB=3: Error: the bottom cable uses material type 3, but material row 3 was "
     "never set\n"},
    {{"deck.geo", "--set", "AH=0", "--set", "MH=0"},
     1,
     "kelvara: deck.geo with --set AH=0 --set MH=0: Error: \"AREA\" NOT completed\n"
     "kelvara: deck.geo with --set AH=0 --set MH=0: the area of the hangers is 0\n"
     "kelvara: deck.geo with --set AH=0 --set MH=0: Error: \"Material Type\" NOT completed\n"
     "kelvara: deck.geo with --set AH=0 --set MH=0: the material type of the hangers is 0\n"},
    {{"deck.geo", "--set", "H=5", "--save-geom", "x.geo", "x.geo"},
     1,
     "kelvara: deck.geo: not written: x.geo is the Geom file itself, which would be overwritten\n"},
    {{"deck.geo", "--set", "H=5", "deck.geo"},
     1,
     "kelvara: deck.geo: not written: deck.geo is the Geom file itself, which would be overwritten\n"},
    {{"none.geo", "--set", "H=5"}, 1, "kelvara: none.geo: cannot open: No such file or directory\n"},
    // Wrong usage.
    {{"deck.geo", "--set", "X=1"},
     2,
     "kelvara: --set X=1: unknown name 'X'; the names are NM, LM, FS, FI, H, H0, AU, AB, AH, MU, MB, MH and "
     "TITLE\nTry 'kelvara --help'.\n"},
    {{"deck.geo", "--set", "H"}, 2, "kelvara: --set H: expected NAME=VALUE\nTry 'kelvara --help'.\n"},
    {{"deck.geo", "--set", "=4"}, 2, "kelvara: --set =4: expected NAME=VALUE\nTry 'kelvara --help'.\n"},
    {{"deck.geo", "--set"}, 2, "kelvara: --set needs NAME=VALUE\nTry 'kelvara --help'.\n"},
    {{"deck.geo", "--set", "H=4", "--set", "h=5"},
     2,
     "kelvara: --set h=5: H is set or varied twice\nTry 'kelvara --help'.\n"},
    {{"--set", "H=4"}, 2, "kelvara: --set and --save-geom need a Geom file to start from\nTry 'kelvara --help'.\n"},
    {{"--edit", "deck.geo", "--set", "H=4"},
     2,
     "kelvara: --set and --save-geom do not go with --edit\nTry 'kelvara --help'.\n"},
    {{"deck.geo", "--save-geom"}, 2, "kelvara: --save-geom needs a Geom file name\nTry 'kelvara --help'.\n"},
    {{"deck.geo", "--vary", "H=3,4"}, 2, "kelvara: --vary is an option of 'kelvara study'\nTry 'kelvara --help'.\n"},
    {{"deck.geo", "--out", "o"}, 2, "kelvara: --out is an option of 'kelvara study' and 'kelvara check'\nTry 'kelvara --help'.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    TempDir dir;
    WriteFile(dir.File("deck.geo"), kDeck);
    std::vector<std::string> args = {kCli};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult r = RunProgram(args, dir.path().string());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(testing::Listing(dir.path()), "deck.geo\n");
    EXPECT_EQ(ReadFile(dir.File("deck.geo")), kDeck);
  }
}

// --help names every name with what it stands for, and the study's options.
TEST(SetOnTheCommandLine, HelpListsEveryName) {
  const ProgramResult r = RunProgram({kCli, "--help"});
  ASSERT_EQ(r.status, 0);
  // "  H      truss height": the name, blanks, then what it stands for.
  auto listed = [&](const ParameterName& name) {
    for (std::size_t at = r.out.find(std::string(name.symbol) + " "); at != std::string::npos;
         at = r.out.find(std::string(name.symbol) + " ", at + 1)) {
      if (at == 0 || r.out[at - 1] != ' ') continue;
      const std::size_t text = r.out.find_first_not_of(' ', at + name.symbol.size());
      if (r.out.compare(text, name.label.size(), name.label) == 0) return true;
    }
    return false;
  };
  for (const ParameterName& name : ParameterNames()) EXPECT_TRUE(listed(name)) << name.symbol;
  for (const char* option : {"--set NAME=VALUE", "--save-geom GEOMFILE2", "--vary NAME=FROM:TO:STEP",
                             "--vary NAME=A,B,C", "--out FOLDER", "--max N", "--dry-run"}) {
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  }
}

// A value in a Geom file and the same value set on the command line are
// refused in the same words.
TEST(SetOnTheCommandLine, ValuesAreReadAsTheGeomFileReadsThem) {
  const struct {
    const char* symbol;
    int line;
    std::string text;  // the line with the value in its place
    std::string value;
  } cases[] = {
      {"NM", 2, "x8", "x8"},
      {"FS", 3, "1..5   1.2   4.   6.", "1..5"},
      {"H", 3, "1.5   1.2   4.0x   6.", "4.0x"},
      {"LM", 3, "1.5   1.2   4.   1e39", "1e39"},
      {"AB", 5, "0.2E-0x2   1", "0.2E-0x2"},
      {"MH", 6, "0.5E-03   2.", "2."},
      {"MB", 5, "0.2E-02   -1", "-1"},
      {"H0", 7, "+-100", "+-100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    TempDir dir;
    WriteFile(dir.File("deck.geo"), kDeck);
    WriteFile(dir.File("bad.geo"), DeckWithLine(c.line, c.text));
    const ProgramResult file = RunProgram({kCli, "bad.geo"}, dir.path().string());
    const std::string option = std::string("--set ") + c.symbol + "=" + c.value;
    const ProgramResult set =
        RunProgram({kCli, "deck.geo", "--set", std::string(c.symbol) + "=" + c.value}, dir.path().string());
    EXPECT_EQ(file.status, 1);
    EXPECT_EQ(set.status, 1);
    const std::string file_prefix = "kelvara: bad.geo:" + std::to_string(c.line) + ": ";
    ASSERT_EQ(file.err.rfind(file_prefix, 0), 0u) << file.err;
    EXPECT_EQ(set.err, "kelvara: " + option + ": " + file.err.substr(file_prefix.size()));
  }
}

// Ranges and lists: the values a Geom file would store, the end of a range
// included when a step reaches it within rounding.
TEST(StudyValues, RangesAndListsGiveTheValuesTheFileStores) {
  const struct {
    const char* symbol;
    const char* values_text;
    std::vector<std::string> values;
    std::int64_t max = 10000;  // --max
  } cases[] = {
      {"H", "3:6:0.5", {"3.", "3.5", "4.", "4.5", "5.", "5.5", "6."}},
      {"H", "3:6.2:0.5", {"3.", "3.5", "4.", "4.5", "5.", "5.5", "6."}},
      {"FS", "0.1:0.3:0.1", {"0.1", "0.2", "0.3"}},      // 0.1 + 0.2 is 0.30000000000000004
      {"FS", "0.7:1:0.1", {"0.7", "0.8", "0.9", "1."}},  // (1 - 0.7) / 0.1 is 2.9999999999999996
      {"H", "6:3:-1.5", {"6.", "4.5", "3."}},
      {"AU", "1e-3:3e-3:1e-3", {"0.1E-02", "0.2E-02", "0.3E-02"}},
      {"H", "4:4:1", {"4."}},
      {"NM", "8:12:2", {"8", "10", "12"}},
      {"NM", "8:13:2", {"8", "10", "12"}},
      {"NM", "12:8:-4", {"12", "8"}},
      {"H", "4.5, 5 ,6.25", {"4.5", "5.", "6.25"}},
      {"H0", "1.23456789", {"1.234568"}},
      {"MB", "2,1", {"2", "1"}},
      // As many values as --max allows.
      {"H", "3:4:0.5", {"3.", "3.5", "4."}, 3},
      {"H", "6:3:-1.5", {"6.", "4.5", "3."}, 3},
      {"NM", "8:12:2", {"8", "10", "12"}, 3},
      {"H", "4.5,5,6.25", {"4.5", "5.", "6.25"}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.symbol) + "=" + c.values_text);
    Variation v;
    bool wrong_usage = true;
    const Status s = ReadVariation(*FindParameterName(c.symbol), c.values_text, "--vary", c.max, &v, &wrong_usage);
    ASSERT_TRUE(s.ok()) << s.ToString();
    EXPECT_EQ(v.values, c.values);
  }
  // File names show the values without a final point.
  Variation h, au;
  bool wrong_usage = false;
  ASSERT_TRUE(ReadVariation(*FindParameterName("H"), "4,4.5", "", 10, &h, &wrong_usage).ok());
  ASSERT_TRUE(ReadVariation(*FindParameterName("AU"), "2e-3", "", 10, &au, &wrong_usage).ok());
  EXPECT_EQ(VariantFileName("deck", {h, au}, {0, 0}), "deck_H_4_AU_0.2E-02.dat");
  EXPECT_EQ(VariantFileName("deck", {h, au}, {1, 0}), "deck_H_4.5_AU_0.2E-02.dat");
  // A name and its value read one way: H0 50 is not H 050.
  Variation h0;
  ASSERT_TRUE(ReadVariation(*FindParameterName("H0"), "50", "", 10, &h0, &wrong_usage).ok());
  EXPECT_EQ(VariantFileName("deck", {h0}, {0}), "deck_H0_50.dat");
}

// What a study refuses before it writes anything.
TEST(StudyOnTheCommandLine, RefusalsOfTheStudyWriteNothing) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"--vary", "H=3:6:0"}, 2, "kelvara: --vary H=3:6:0: the step of a range must not be 0\nTry 'kelvara --help'.\n"},
      {{"--vary", "H=6:3:0.5"},
       2,
       "kelvara: --vary H=6:3:0.5: the step 0.5 leads away from 3, the end of the range\nTry 'kelvara --help'.\n"},
      {{"--vary", "NM=8:12:-2"},
       2,
       "kelvara: --vary NM=8:12:-2: the step -2 leads away from 12, the end of the range\nTry 'kelvara --help'.\n"},
      {{"--vary", "H=3:6"},
       2,
       "kelvara: --vary H=3:6: expected a range FROM:TO:STEP or a list A,B,C\nTry 'kelvara --help'.\n"},
      {{"--vary", "H=3,,4"}, 2, "kelvara: --vary H=3,,4: the list holds an empty value\nTry 'kelvara --help'.\n"},
      {{"--vary", "H=4,4.0000001"},
       2,
       "kelvara: --vary H=4,4.0000001: the value 4. comes twice, as a Geom file stores it\nTry 'kelvara --help'.\n"},
      {{"--vary", "H=0:1e9:1"},
       2,
       "kelvara: --vary H=0:1e9:1: the range has 1000000001 values; a study takes at most 10000 combinations unless "
       "--max allows more\nTry 'kelvara --help'.\n"},
      {{"--vary", "NM=8:12:1", "--vary", "H=1:100:0.01"},
       2,
       "kelvara: 49505 combinations; a study takes at most 10000 unless --max allows more\nTry 'kelvara --help'.\n"},
      {{"--vary", "NM=8:12:1", "--vary", "H=3:4:0.5", "--max", "14"},
       2,
       "kelvara: 15 combinations; a study takes at most 14 unless --max allows more\nTry 'kelvara --help'.\n"},
      // One value more than --max allows.
      {{"--vary", "H=3:4:0.5", "--max", "2"},
       2,
       "kelvara: --vary H=3:4:0.5: the range has 3 values; a study takes at most 2 combinations unless --max allows "
       "more\nTry 'kelvara --help'.\n"},
      {{"--vary", "NM=8:12:2", "--max", "2"},
       2,
       "kelvara: --vary NM=8:12:2: the range has 3 values; a study takes at most 2 combinations unless --max allows "
       "more\nTry 'kelvara --help'.\n"},
      {{"--vary", "H=3,4,5", "--max", "2"},
       2,
       "kelvara: --vary H=3,4,5: the list has 3 values; a study takes at most 2 combinations unless --max allows "
       "more\nTry 'kelvara --help'.\n"},
      {{"--vary", "TITLE=a,b"}, 2, "kelvara: --vary TITLE=a,b: the title cannot be varied\nTry 'kelvara --help'.\n"},
      {{"--vary", "Q=1"},
       2,
       "kelvara: --vary Q=1: unknown name 'Q'; the names are NM, LM, FS, FI, H, H0, AU, AB, AH, MU, MB, MH and "
       "TITLE\nTry 'kelvara --help'.\n"},
      {{"--vary", "H=3,4", "--vary", "H=5"},
       2,
       "kelvara: --vary H=5: H is set or varied twice\nTry 'kelvara --help'.\n"},
      {{"--max", "0", "--vary", "H=3"},
       2,
       "kelvara: --max 0: expected a whole number of combinations, at least 1\nTry 'kelvara --help'.\n"},
      {{"--save-geom", "a.geo"}, 2, "kelvara: --save-geom is no option of 'kelvara study'\nTry 'kelvara --help'.\n"},
      {{"--vary", "H=3:x:1"}, 1, "kelvara: --vary H=3:x:1: H (truss height) must be a number, not 'x'\n"},
      {{"--vary", "NM=8:12:0.5"}, 1, "kelvara: --vary NM=8:12:0.5: the step of NM must be a whole number, not '0.5'\n"},
      {{"--vary", "MB=1:7:1"},
       1,
       "kelvara: --vary MB=1:7:1: the material type of the bottom cable is 6; material types run from 1 to 5\n"},
      {{"--vary", "H=3,4", "--set", "AU=x"},
       1,
       "kelvara: --set AU=x: the area of the upper cable must be a number, not 'x'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    TempDir dir;
    WriteFile(dir.File("deck.geo"), kDeck);
    std::vector<std::string> args = {kCli, "study", "deck.geo", "--out", "out"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult r = RunProgram(args, dir.path().string());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(testing::Listing(dir.path()), "deck.geo\n");
  }
  // Without a Geom file, a value varied or a folder.
  const struct {
    std::vector<std::string> args;
    const char* err;
  } usage[] = {
      {{"study"}, "kelvara: 'kelvara study' needs a Geom file\n"},
      {{"study", "deck.geo", "--out", "o"}, "kelvara: 'kelvara study' needs at least one --vary NAME=VALUES\n"},
      {{"study", "deck.geo", "--vary", "H=3,4"}, "kelvara: 'kelvara study' needs --out FOLDER (or --dry-run)\n"},
      {{"study", "deck.geo", "o", "--vary", "H=3,4"},
       "kelvara: 'kelvara study' takes one Geom file; the folder is given with --out\n"},
  };
  for (const auto& c : usage) {
    std::vector<std::string> args = {kCli};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult r = RunProgram(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string(c.err) + "Try 'kelvara --help'.\n");
  }
}

// The table's value of a figure: its text, read back as a float.
float CellValue(const std::string& text) {
  float value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << "'" << text << "'";
  return value;
}

// The figures of a study's table are those the preview's summary shows for
// each variant's file, caption for caption, kept at full precision: each
// reads back as exactly the float the figure rounds to.
TEST(StudyOnTheCommandLine, TableAgreesWithThePreviewsSummary) {
  TempDir dir;
  WriteFile(dir.File("deck.geo"), kDeck);
  const ProgramResult r = RunProgram(
      {kCli, "study", "deck.geo", "--vary", "H=3:4.5:0.5", "--vary", "NM=8,10", "--set", "LM=5", "--out", "res"},
      dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string csv = ReadFile(dir.File("res/study.csv"));
  ASSERT_EQ(csv.rfind("H (m),NM,File,Layout,Nodes,Elements,Span (m),Height (m),Upper cable: length (m),"
                      "Upper cable: mass (kg),Bottom cable: length (m),Bottom cable: mass (kg),Hangers: length (m),"
                      "Hangers: mass (kg),Total mass (kg),Shortest hanger (m),Longest hanger (m),"
                      "Upper cable: initial force (kN) = H0 * FI / FS (horizontal),"
                      "Bottom cable: initial force (kN) = H0 (horizontal),"
                      "Hangers: initial force (kN) = 8 * H0 * FI * LM / span^2,"
                      "Upper cable: largest stress (kN/m2),Upper cable: largest utilisation,"
                      "Bottom cable: largest stress (kN/m2),Bottom cable: largest utilisation,"
                      "Hangers: largest stress (kN/m2),Hangers: largest utilisation,"
                      "Refused,Warnings\r\n",
                      0),
            0u)
      << csv;
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), std::count(csv.begin(), csv.end(), '\r'));
  const auto rows = TableRows(csv);
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0].at("H (m)"), "3");
  EXPECT_EQ(rows[0].at("NM"), "8");
  EXPECT_EQ(rows[1].at("NM"), "10");
  EXPECT_EQ(rows[7].at("H (m)"), "4.5");
  EXPECT_EQ(rows[7].at("File"), "deck_H_4.5_NM_10.dat");

  std::int64_t lightest = -1;
  for (const std::size_t i : {std::size_t{0}, std::size_t{3}, std::size_t{7}}) {
    const auto& row = rows[i];
    SCOPED_TRACE(row.at("File"));
    AnalysisModel model;
    ASSERT_TRUE(ReadAnalysisFile(dir.File("res/" + row.at("File")), &model).ok());
    const ModelFigures figures = ComputeFigures(model);
    // Plain decimal: no exponent in a figure.
    for (const auto& [caption, cell] : row) {
      if (caption != "File" && caption != "Layout") {
        EXPECT_EQ(cell.find_first_of("eE"), std::string::npos) << caption;
      }
    }
    // Every caption of the summary, and its figure exactly: the summary
    // shows it rounded to 4 digits.
    const preview::PanelTable summary = preview::SummaryTable(model);
    ASSERT_EQ(summary.cells.size(), 17u);
    for (const auto& cells : summary.cells) {
      SCOPED_TRACE(cells[0]);
      if (cells[0] == "Layout" || cells[0] == "Nodes" || cells[0] == "Elements") {
        EXPECT_EQ(row.at(cells[0]), cells[1]);
      } else {
        EXPECT_EQ(FigureText(CellValue(row.at(cells[0]))), cells[1]);
      }
    }
    for (std::size_t g = 0; g < 3; ++g) {
      const std::string name = preview::GroupName(model, static_cast<std::int32_t>(g + 1));
      EXPECT_EQ(CellValue(row.at(name + ": length (m)")), static_cast<float>(figures.groups[g].length));
      EXPECT_EQ(CellValue(row.at(name + ": mass (kg)")), static_cast<float>(figures.groups[g].mass));
      EXPECT_EQ(CellValue(row.at(name + ": largest stress (kN/m2)")), static_cast<float>(figures.groups[g].largest_stress));
      EXPECT_EQ(CellValue(row.at(name + ": largest utilisation")),
                static_cast<float>(figures.groups[g].largest_utilisation));
    }
    // The initial forces, as the file gives them.
    const std::string forces[] = {"Upper cable: initial force (kN) = H0 * FI / FS (horizontal)",
                                  "Bottom cable: initial force (kN) = H0 (horizontal)",
                                  "Hangers: initial force (kN) = 8 * H0 * FI * LM / span^2"};
    for (std::size_t g = 0; g < 3; ++g) EXPECT_EQ(CellValue(row.at(forces[g])), model.groups[g].force);
    // The total as the report sums it, and the hangers measured here.
    EXPECT_EQ(CellValue(row.at("Total mass (kg)")), static_cast<float>(figures.TotalMass()));
    EXPECT_EQ(CellValue(row.at("Span (m)")), static_cast<float>(figures.span));
    double shortest = std::numeric_limits<double>::max(), longest = 0;
    for (std::int32_t e = 1; e <= model.element_count; ++e) {
      if (model.Element(e).group != 3) continue;
      shortest = std::min(shortest, ElementLength(model, e));
      longest = std::max(longest, ElementLength(model, e));
    }
    EXPECT_EQ(CellValue(row.at("Shortest hanger (m)")), static_cast<float>(shortest));
    EXPECT_EQ(CellValue(row.at("Longest hanger (m)")), static_cast<float>(longest));
    EXPECT_EQ(row.at("Refused"), "");
    EXPECT_EQ(row.at("Warnings"), "");
    // The file is the one --set with the same values writes.
    ASSERT_EQ(RunProgram({kCli, "deck.geo", "--set", "H=" + row.at("H (m)"), "--set", "NM=" + row.at("NM"), "--set",
                          "LM=5", "single.dat"},
                         dir.path().string())
                  .status,
              0);
    const std::string single = ReadFile(dir.File("single.dat"));
    const std::string varied = ReadFile(dir.File("res/" + row.at("File")));
    EXPECT_EQ(single.substr(0, single.find("END_of_FILE")), varied.substr(0, varied.find("END_of_FILE")));
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (lightest < 0 || std::stod(rows[i].at("Total mass (kg)")) <
                            std::stod(rows[static_cast<std::size_t>(lightest)].at("Total mass (kg)"))) {
      lightest = static_cast<std::int64_t>(i);
    }
  }
  EXPECT_EQ(r.out, "8 Analysis geometry files written to res, 0 combinations refused\n" +
                       TextOfPath(PathFromText("res") / "study.csv") + "\n" +
                       TextOfPath(PathFromText("res") / "study.svg") +
                       "\nLightest: " + rows[static_cast<std::size_t>(lightest)].at("File") + ", total mass " +
                       FigureText(std::stod(rows[static_cast<std::size_t>(lightest)].at("Total mass (kg)"))) +
                       " kg\n");
}

// --span holds the span while NM varies (LM = span / NM, as the Geom file
// stores it), and --plot draws any column of figures, named without its
// unit; a column that is not one, and LM with --span, are wrong usage.
TEST(StudyOnTheCommandLine, SpanHeldAndAnyColumnPlotted) {
  TempDir dir;
  WriteFile(dir.File("deck.geo"), kDeck);
  ProgramResult r = RunProgram({kCli, "study", "deck.geo", "--vary", "NM=6:10:2", "--vary", "H0=50,100", "--span", "48",
                                "--plot", "upper cable: largest utilisation", "--out", "res"},
                               dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = TableRows(ReadFile(dir.File("res/study.csv")));
  ASSERT_EQ(rows.size(), 6u);
  const float lm[] = {8, 6, 4.8f};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(CellValue(rows[i].at("LM (m)")), lm[i / 2]);
    EXPECT_EQ(CellValue(rows[i].at("Span (m)")), 48.f);
    // The utilisation grows with H0; the mass stays.
    if (i % 2 == 1) {
      EXPECT_GT(CellValue(rows[i].at("Upper cable: largest utilisation")),
                CellValue(rows[i - 1].at("Upper cable: largest utilisation")));
      EXPECT_EQ(rows[i].at("Total mass (kg)"), rows[i - 1].at("Total mass (kg)"));
    }
  }
  const std::string svg = ReadFile(dir.File("res/study.svg"));
  EXPECT_NE(svg.find(">Upper cable: largest utilisation against number of modules NM: deck.geo<"), std::string::npos);
  EXPECT_NE(svg.find(">Smallest Upper cable: largest utilisation: deck_NM_6_H0_50.dat (NM = 6, H0 = 50 kN), "),
            std::string::npos);

  const struct {
    std::vector<std::string> args;
    std::string err;
  } wrong[] = {
      {{"--span", "48", "--set", "LM=5"}, "kelvara: --span 48: LM is span / NM, so --set LM=5 cannot go with it\n"},
      {{"--plot", "File"}, "kelvara: --plot File: no column of figures in study.csv is named so; the columns are NM, "
                           "Nodes, Elements, Span, Height, Upper cable: length, Upper cable: mass, Bottom cable: "
                           "length, Bottom cable: mass, Hangers: length, Hangers: mass, Total mass, Shortest hanger, "
                           "Longest hanger, Upper cable: initial force, Bottom cable: initial force, Hangers: initial "
                           "force, Upper cable: largest stress, Upper cable: largest utilisation, Bottom cable: "
                           "largest stress, Bottom cable: largest utilisation, Hangers: largest stress, Hangers: "
                           "largest utilisation\n"},
  };
  for (const auto& w : wrong) {
    SCOPED_TRACE(w.err);
    std::vector<std::string> args = {kCli, "study", "deck.geo", "--vary", "NM=8,10", "--out", "other"};
    args.insert(args.end(), w.args.begin(), w.args.end());
    r = RunProgram(args, dir.path().string());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, w.err + "Try 'kelvara --help'.\n");
  }
  r = RunProgram({kCli, "study", "deck.geo", "--vary", "NM=8,10", "--span", "4,8", "--out", "other"},
                 dir.path().string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kelvara: --span 4,8: the span must be a number, not '4,8'\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("other")));
}

// Refused combinations keep their row, with the reason in CREATE's words, and
// get no file; the plot marks them and rings the lightest variant.
TEST(StudyOnTheCommandLine, RefusedCombinationsAndThePlot) {
  TempDir dir;
  WriteFile(dir.File("deck.geo"), kDeck);  // FS + FI = 2.7
  const ProgramResult r = RunProgram(
      {kCli, "study", "deck.geo", "--vary", "H=2.5,2.7,3", "--vary", "NM=8,9", "--out", "res"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("3 Analysis geometry files written to res, 3 combinations refused\n", 0), 0u) << r.out;
  EXPECT_EQ(testing::Listing(dir.File("res")),
            "deck_H_2.7_NM_8.dat\ndeck_H_3_NM_8.dat\ndeck_H_3_NM_9.dat\nstudy.csv\nstudy.svg\n");
  const auto rows = TableRows(ReadFile(dir.File("res/study.csv")));
  ASSERT_EQ(rows.size(), 6u);
  // A refusal's two lines, joined in the table's cell.
  const std::string higher = "Error: \"h\" must be >= \"fs + fi\": FS + FI = 1.5 + 1.2 = 2.7, more than H = 2.5";
  const std::string even =
      "Error: \"Number of Moduli\" must be an even number: NM (number of modules) is 9, and FS + FI equals H";
  const std::vector<std::string> refused = {higher, higher, "", even, "", ""};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].at("Refused"), refused[i]);
    EXPECT_EQ(rows[i].at("File").empty(), !refused[i].empty());
    EXPECT_EQ(rows[i].at("Total mass (kg)").empty(), !refused[i].empty());
  }
  EXPECT_EQ(rows[2].at("Layout"), "central node");
  EXPECT_EQ(rows[4].at("Layout"), "hangers");

#if defined(_WIN32)
  GTEST_SKIP() << "the plot is read by xmllint on Linux; Windows writes the same bytes (scripts/test-windows)";
#else
  const std::string svg = dir.File("res/study.svg");
  if (!HaveProgram("/usr/bin/xmllint")) GTEST_SKIP() << "no xmllint (libxml2-utils)";
  EXPECT_EQ(RunProgram({"/usr/bin/xmllint", "--noout", svg}).status, 0);
  const std::string svg_ns = "*[local-name()='";
  auto count = [&](const std::string& path) { return std::stoi(XPath(svg, "count(" + path + ")")); };
  // The axes carry their captions and units, and numbered ticks.
  EXPECT_EQ(count("//" + svg_ns + "text'][.='H, truss height (m)']"), 1);
  EXPECT_EQ(count("//" + svg_ns + "text'][.='Total mass (kg)']"), 1);
  EXPECT_GE(count("//" + svg_ns + "text'][.='3']"), 1);
  // One polyline per value of the second name, named after it.
  EXPECT_EQ(count("//" + svg_ns + "polyline'][" + svg_ns + "title']]"), 2);
  EXPECT_EQ(XPath(svg, "string((//" + svg_ns + "polyline'][" + svg_ns + "title']])[1]/" + svg_ns + "title'])"),
            "NM = 8");
  EXPECT_EQ(XPath(svg, "string((//" + svg_ns + "polyline'][" + svg_ns + "title']])[2]/" + svg_ns + "title'])"),
            "NM = 9");
  const auto nm8 = Points(XPath(svg, "string((//" + svg_ns + "polyline'][" + svg_ns + "title']])[1]/@points)"));
  const auto nm9 = Points(XPath(svg, "string((//" + svg_ns + "polyline'][" + svg_ns + "title']])[2]/@points)"));
  ASSERT_EQ(nm8.size(), 2u);  // H = 2.7 and 3
  ASSERT_EQ(nm9.size(), 1u);  // H = 3
  EXPECT_LT(nm8[0].first, nm8[1].first);
  EXPECT_EQ(nm8[1].first, nm9[0].first);
  // The refused values, a red cross each on the x axis (H = 2.5 and 2.7),
  // and the legend's.
  EXPECT_EQ(count("(//" + svg_ns + "g'][@stroke='#d62728'])[1]/" + svg_ns + "polyline']"), 4);
  EXPECT_EQ(count("//" + svg_ns + "text'][.='refused']"), 1);
  // The lightest variant: ringed where its line has its lowest point (the
  // largest y on the page), and named.
  double cx = 0, cy = 0;
  const std::string ring = "//" + svg_ns + "circle'][@fill='none']";
  ASSERT_EQ(count(ring), 1);
  cx = std::stod(XPath(svg, "string(" + ring + "/@cx)"));
  cy = std::stod(XPath(svg, "string(" + ring + "/@cy)"));
  auto all = nm8;
  all.insert(all.end(), nm9.begin(), nm9.end());
  const auto lowest = *std::max_element(all.begin(), all.end(), [](auto a, auto b) { return a.second < b.second; });
  EXPECT_NEAR(cx, lowest.first, 0.001);
  EXPECT_NEAR(cy, lowest.second, 0.001);
  std::size_t best = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].at("File").empty()) continue;
    if (rows[best].at("File").empty() ||
        std::stod(rows[i].at("Total mass (kg)")) < std::stod(rows[best].at("Total mass (kg)")))
      best = i;
  }
  EXPECT_EQ(count("//" + svg_ns + "text'][starts-with(., 'Lightest: " + rows[best].at("File") + " (H = ')]"), 1);
#endif
}

// A dry run lists the combinations, with the refused ones' reasons, and
// writes nothing; a study whose every combination is refused fails.
TEST(StudyOnTheCommandLine, DryRunAndEveryCombinationRefused) {
  TempDir dir;
  WriteFile(dir.File("deck.geo"), kDeck);
  ProgramResult r =
      RunProgram({kCli, "study", "deck.geo", "--vary", "NM=7:9:1", "--set", "H=2.7", "--dry-run"}, dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "deck_NM_7.dat   refused: Error: \"Number of Moduli\" must be an even number: NM (number of modules) is "
            "7, and FS + FI equals H\n"
            "deck_NM_8.dat\n"
            "deck_NM_9.dat   refused: Error: \"Number of Moduli\" must be an even number: NM (number of modules) is "
            "9, and FS + FI equals H\n"
            "3 combinations, 2 refused; nothing written (--dry-run)\n");
  EXPECT_EQ(testing::Listing(dir.path()), "deck.geo\n");

  // Exactly as many combinations as --max allows.
  r = RunProgram({kCli, "study", "deck.geo", "--vary", "NM=8:12:1", "--vary", "H=3:4:0.5", "--max", "15", "--dry-run"},
                 dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("\n15 combinations, 0 refused; nothing written (--dry-run)\n"), std::string::npos) << r.out;

  r = RunProgram({kCli, "study", "deck.geo", "--vary", "H=1,2", "--out", "res"}, dir.path().string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kelvara: every combination was refused; the reasons are in " +
                       TextOfPath(PathFromText("res") / "study.csv") + "\n");
  EXPECT_EQ(testing::Listing(dir.File("res")), "study.csv\nstudy.svg\n");
}

// A folder that cannot be made, or a target that cannot be written, ends the
// study with the reason; what is written is whole.
TEST(StudyOnTheCommandLine, FileFaultsEndTheStudy) {
  TempDir dir;
  WriteFile(dir.File("deck.geo"), kDeck);
  WriteFile(dir.File("file"), "x");
  ProgramResult r = RunProgram({kCli, "study", "deck.geo", "--vary", "H=3,4", "--out", "file"}, dir.path().string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("kelvara: file: cannot make the folder: ", 0), 0u) << r.err;
  EXPECT_EQ(testing::Listing(dir.path()), "deck.geo\nfile\n");

  // The second variant's name is taken by a folder: the first was written,
  // and the table and the plot were not.
  std::filesystem::create_directories(dir.path() / "res" / "deck_H_4.dat");
  r = RunProgram({kCli, "study", "deck.geo", "--vary", "H=3,4,5", "--out", "res"}, dir.path().string());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("kelvara: 1 of the study's Analysis geometry files were written to res before it stopped; "
                       "study.csv and study.svg were not\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(testing::Listing(dir.File("res")), "deck_H_3.dat\ndeck_H_4.dat\n");
}

// Values set without an output name never write the Geom file's own
// Analysis geometry file: the name is made from the values set, beside the
// Geom file, and the message says it.
TEST(SetOnTheCommandLine, WithoutAnOutputNameTheValuesNameTheFile) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "sub");
  WriteFile(dir.File("sub/deck.geo"), kDeck);
  ASSERT_EQ(RunProgram({kCli, "sub/deck.geo"}, dir.path().string()).status, 0);
  const std::string deck_dat = ReadFile(dir.File("sub/deck.dat"));
  const struct {
    std::vector<std::string> settings;
    std::string written;
  } cases[] = {
      {{"--set", "H=4.5", "--set", "NM=12"}, "deck_H_4.5_NM_12.dat"},
      {{"--set", "H0=50"}, "deck_H0_50.dat"},
      {{"--set", "H=050"}, "deck_H_50.dat"},
      {{"--set", "AU=2e-3", "--set", "TITLE=Deck 2"}, "deck_AU_0.2E-02_TITLE.dat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    std::vector<std::string> args = {kCli, "sub/deck.geo"};
    args.insert(args.end(), c.settings.begin(), c.settings.end());
    const ProgramResult r = RunProgram(args, dir.path().string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The folder as it was typed, as for the Geom file's own name.
    EXPECT_EQ(r.out, "* Created VESTRA \"GeometryFile\":\nsub/" + c.written + "\n");
    EXPECT_TRUE(std::filesystem::exists(PathFromText(dir.File("sub/" + c.written))));
    EXPECT_EQ(ReadFile(dir.File("sub/deck.dat")), deck_dat);
    EXPECT_EQ(ReadFile(dir.File("sub/deck.geo")), kDeck);
  }
}

// Values set that make a model no cable truss can be: written with the
// warnings, those of the Geom file's own lines first; refused by --strict.
TEST(SetOnTheCommandLine, WarningsAndStrict) {
  TempDir dir;
  WriteFile(dir.File("deck.geo"), kDeck);
  WriteFile(dir.File("commas.geo"), DeckWithLine(7, "100,0"));
  const std::string flat =
      "kelvara: warning: FS (sag of the upper cable) is 0.24 m, 1/200 of the span (48 m); a sag of 1/100 to 1/4 "
      "of the span is usual.\n";
  ProgramResult r = RunProgram({kCli, "deck.geo", "--set", "FS=0.24", "out.dat"}, dir.path().string());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, flat);
  EXPECT_EQ(r.out, "* Created VESTRA \"GeometryFile\":\nout.dat\n");
  r = RunProgram({kCli, "commas.geo", "--set", "FS=0.24", "--strict", "strict.dat"}, dir.path().string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "kelvara: warning: commas.geo:7: the line holds 2 values, but only the first is read, as H0 (100); the "
            "other one is ignored: decimal commas?\n" +
                flat + "kelvara: commas.geo: not written: --strict refuses a model with warnings\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(testing::Listing(dir.path()), "commas.geo\ndeck.geo\nout.dat\n");
}

// A study into a folder that holds an earlier one is refused; --replace
// removes the files the earlier study.csv lists (plain files inside the
// folder only), and the folder then holds exactly the new study beside
// what was never the study's.
TEST(StudyOnTheCommandLine, AnEarlierStudyIsReplacedOnlyWhenAsked) {
  TempDir dir;
  WriteFile(dir.File("deck.geo"), kDeck);
  WriteFile(dir.File("outside.dat"), "outside");
  ASSERT_EQ(RunProgram({kCli, "study", "deck.geo", "--vary", "H=3,4", "--out", "res"}, dir.path().string()).status, 0);
  WriteFile(dir.File("res/notes.txt"), "mine");
  const std::string first = testing::Listing(dir.File("res"));
  ASSERT_EQ(first, "deck_H_3.dat\ndeck_H_4.dat\nnotes.txt\nstudy.csv\nstudy.svg\n");
  const std::string table = ReadFile(dir.File("res/study.csv"));

  ProgramResult r = RunProgram({kCli, "study", "deck.geo", "--vary", "NM=8,10", "--out", "res"}, dir.path().string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "kelvara: res: the folder holds an earlier study (study.csv); --replace removes its files first, or "
            "choose another --out folder\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(testing::Listing(dir.File("res")), first);
  EXPECT_EQ(ReadFile(dir.File("res/study.csv")), table);

  // The earlier table also names files that are not its own to remove: one
  // outside the folder, the Geom file, a folder and, where links can be
  // made, a link to a file outside.
  std::string hostile = table;
  for (const char* name : {"../outside.dat", "..\\outside.dat", "deck.geo", "sub.dat", "link.dat", ""}) {
    hostile += std::string("4.5,") + name + "\r\n";
  }
  // The File column is the second: H (m),File,...
  ASSERT_EQ(hostile.rfind("H (m),File,", 0), 0u);
  WriteFile(dir.File("res/study.csv"), hostile);
  std::filesystem::create_directories(dir.path() / "res" / "sub.dat");
  std::error_code ec;
  std::filesystem::create_symlink(dir.path() / "outside.dat", dir.path() / "res" / "link.dat", ec);
  r = RunProgram({kCli, "study", "deck.geo", "--vary", "NM=8,10", "--out", "res", "--replace"}, dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(testing::Listing(dir.File("res")), std::string("deck_NM_10.dat\ndeck_NM_8.dat\n") +
                                                   (ec ? "" : "link.dat\n") +
                                                   "notes.txt\nstudy.csv\nstudy.svg\nsub.dat\n");
  EXPECT_EQ(ReadFile(dir.File("outside.dat")), "outside");
  EXPECT_EQ(ReadFile(dir.File("res/notes.txt")), "mine");
  EXPECT_EQ(TableRows(ReadFile(dir.File("res/study.csv"))).size(), 2u);

  // A table that does not list its files is not replaced.
  WriteFile(dir.File("res/study.csv"), "a,b\r\n1,2\r\n");
  r = RunProgram({kCli, "study", "deck.geo", "--vary", "H=3,4", "--out", "res", "--replace"}, dir.path().string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kelvara: " + TextOfPath(PathFromText("res") / "study.csv") +
                       ": not replaced: it names no files (no File column), so the earlier study's files are not "
                       "known; remove them yourself\n");
  EXPECT_TRUE(std::filesystem::exists(PathFromText(dir.File("res/deck_NM_8.dat"))));
}

// Each variant's warnings in the table, and a word on standard error; the
// Geom file's own lines said once. With --strict such a study writes
// nothing.
TEST(StudyOnTheCommandLine, WarningsOfTheVariants) {
  TempDir dir;
  WriteFile(dir.File("deck.geo"), DeckWithLine(7, "100,0"));
  const std::string note =
      "deck.geo:7: the line holds 2 values, but only the first is read, as H0 (100); the other one is ignored: "
      "decimal commas?";
  const std::string flat =
      "FS (sag of the upper cable) is 0.24 m, 1/200 of the span (48 m); a sag of 1/100 to 1/4 of the span is usual.";
  ProgramResult r =
      RunProgram({kCli, "study", "deck.geo", "--vary", "FS=0.24,1.5", "--out", "res"}, dir.path().string());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "kelvara: warning: " + note + "\nkelvara: warning: 2 of the 2 combinations have warnings; the " +
                       "Warnings column of " + TextOfPath(PathFromText("res") / "study.csv") + " gives them\n");
  const auto rows = TableRows(ReadFile(dir.File("res/study.csv")));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].at("Warnings"), note + " " + flat);
  EXPECT_EQ(rows[1].at("Warnings"), note);

  r = RunProgram({kCli, "study", "deck.geo", "--vary", "FS=0.24,1.5", "--dry-run"}, dir.path().string());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "deck_FS_0.24.dat   warning: " + flat +
                       "\ndeck_FS_1.5.dat\n2 combinations, 0 refused; nothing written (--dry-run)\n");

  WriteFile(dir.File("deck.geo"), kDeck);
  r = RunProgram({kCli, "study", "deck.geo", "--vary", "FS=0.24,1.5", "--out", "strict", "--strict"},
                 dir.path().string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kelvara: warning: deck_FS_0.24.dat: " + flat +
                       "\nkelvara: deck.geo: nothing written: --strict refuses a study with warnings\n");
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(std::filesystem::exists(PathFromText(dir.File("strict"))));
  r = RunProgram({kCli, "study", "deck.geo", "--vary", "FS=1.2,1.5", "--out", "strict", "--strict"},
                 dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
}  // namespace kelvara
