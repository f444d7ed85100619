// SPDX-License-Identifier: MIT
#include "model/geom_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "io/files.h"
#include "tests/test_util.h"

namespace kelvara {
namespace {

using testing::Crlf;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The Deck example: two material types, two rows.
ParameterSet Deck() {
  // Hangers use type 2 while both cables use type 1, so exactly two material rows are needed.
  ParameterSet ps;
  ps.title.Assign("Deck");
  ps.NM = 8;
  ps.LM = 6;
  ps.FS = 1.5f;
  ps.FI = 1.2f;
  ps.H = 4;
  ps.H0 = 100;
  ps.area_upper = 0.002f;
  ps.area_bottom = 0.002f;
  ps.area_hanger = 0.0005f;
  ps.material_type_upper = 1;
  ps.material_type_bottom = 1;
  ps.material_type_hanger = 2;
  ps.material_rows = 2;
  ps.Material(1) = {7850, 210000000, 1600000, 0, 0, 0};
  ps.Material(2) = {7850, 200000000, 500000, 0, 0, 0};
  ps.unit_length.Assign("m");
  ps.unit_area.Assign("m2");
  ps.unit_force.Assign("kN");
  return ps;
}

// Reads text as a Geom file named "deck.geo" into ps.
Status Load(const std::string& text, ParameterSet* ps) {
  // The path is cleared after loading, and errors naming the temporary path are renamed to
  // "deck.geo", so expected messages do not depend on the folder.
  TempDir dir;
  const std::string path = dir.File("deck.geo");
  WriteFile(path, text);
  ps->geom_file.Assign(path);
  Status s = LoadGeomFile(*ps);
  ps->geom_file.Clear();
  if (!s.ok() && s.file() == path) return Status::Error("deck.geo", s.line(), s.what());
  return s;
}

// substr(5) drops "Deck\n", substr(7) also drops "8\n", and substr(27) also drops the 20-character
// line of FS, FI, H and LM, letting cases swap in their own lines.
constexpr char kDeckHead[] = "Deck\n8\n1.5   1.2   4.   6.\n0.2E-02   1\n0.2E-02   1\n0.5E-03   2\n100.\n";
constexpr char kDeckRows[] =
    "1      7850.   0.21E+09   1600000.   0.   0.   0.\n"
    "2      7850.   0.2E+09   500000.   0.   0.   0.\n";
// Each unit name is padded with blanks to a fixed width, as read back into the parameter set.
constexpr char kUnits[] = "m                   \nm2                  \nkN                  \n";

// Compared with the fixture byte for byte, so blanks, number forms and CR LF line ends all count.
TEST(GeomFileWriteTest, DeckExampleByteForByte) {
  TempDir dir;
  ParameterSet ps = Deck();
  ps.geom_file.Assign(dir.File("deck.geo"));
  ASSERT_TRUE(SaveGeomFile(ps).ok());
  EXPECT_EQ(ReadFile(dir.File("deck.geo")), ReadFile(KELVARA_FIXTURES "/deck.geo"));
  EXPECT_EQ(GeomCreatedMessage(ps), " Created File:" + dir.File("deck.geo"));
  EXPECT_EQ(testing::Listing(dir.path()), "deck.geo\n");  // no temporary file left behind
  // A long path is cut so that the whole message stays within 260 characters.
  ps.geom_file.Assign(std::string(245, 'p') + "qrs");
  // " Created File:" is 14 characters; 260 - 14 leaves 246 for the path, so 245 'p' and one 'q'
  // remain of 248.
  EXPECT_EQ(GeomCreatedMessage(ps), " Created File:" + std::string(245, 'p') + "q");
}

// With no material rows none are written; the blank title is an empty first line and the blank
// area unit becomes "?", padded like the others.
TEST(GeomFileWriteTest, BlankTitleUnitsAndNoMaterialRows) {
  ParameterSet ps = Deck();
  ps.title.Clear();
  ps.unit_area.Clear();
  ps.material_rows = 0;
  ps.material_type_upper = ps.material_type_bottom = ps.material_type_hanger = 0;
  const std::string text = GeomFileText(ps);
  EXPECT_EQ(text, Crlf("\n8\n1.5   1.2   4.   6.\n0.2E-02   0\n0.2E-02   0\n0.5E-03   0\n100.\n"
                       "m                   \n?                   \nkN                  \n"
                       "END of Geom InputFile\n"));
}

// A save that fails, here into a folder that does not exist, leaves the unit blank; only a
// successful save stores "?".
TEST(GeomFileWriteTest, EmptyUnitBecomesQuestionMarkOnlyWhenWritten) {
  TempDir dir;
  ParameterSet ps = Deck();
  ps.unit_force.Clear();
  ps.geom_file.Assign(dir.File("missing-folder/deck.geo"));
  EXPECT_FALSE(SaveGeomFile(ps).ok());
  EXPECT_TRUE(ps.unit_force.IsBlank());
  ps.geom_file.Assign(dir.File("deck.geo"));
  ASSERT_TRUE(SaveGeomFile(ps).ok());
  EXPECT_EQ(ps.unit_force.View(), "?                   ");
}

// Each change is refused before anything is written, and the file that was there keeps its old
// contents.
TEST(GeomFileWriteTest, RefusesWhatCannotBeReadBackAndKeepsTheOldFile) {
  const struct {
    void (*change)(ParameterSet&);
    const char* message;
  } cases[] = {
      {[](ParameterSet& p) { p.H = std::numeric_limits<float>::infinity(); },
       "not written: H (truss height) is not a finite number"},
      {[](ParameterSet& p) { p.material_type_hanger = 7; },
       "not written: the material type of the hangers is 7; material types run from 1 to 5"},
      {[](ParameterSet& p) { p.material_rows = 1; },
       "not written: the hangers use material type 2, but material row 2 was never set"},
      {[](ParameterSet& p) { p.material_rows = 6; },
       "not written: the number of material rows in use is 6; it runs from 0 to 5"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.File("deck.geo");
    WriteFile(path, "old contents");
    ParameterSet ps = Deck();
    ps.geom_file.Assign(path);
    c.change(ps);
    const Status s = SaveGeomFile(ps);
    EXPECT_EQ(s.ToString(), c.message);
    EXPECT_EQ(ReadFile(path), "old contents");
  }
}

TEST(GeomFileWriteTest, FiveRowsAndTypesAboveThreeReadBack) {
  TempDir dir;
  ParameterSet written = Deck();
  written.material_type_upper = 3;
  written.material_type_bottom = 4;
  written.material_type_hanger = 5;
  written.material_rows = 5;
  for (int k = 1; k <= 5; ++k) written.Material(k) = {1000.0f * static_cast<float>(k), 2e8f, 5e5f, 0, 0, 0};
  written.geom_file.Assign(dir.File("five.geo"));
  ASSERT_TRUE(SaveGeomFile(written).ok());
  EXPECT_EQ(ReadFile(dir.File("five.geo")),
            Crlf("Deck\n8\n1.5   1.2   4.   6.\n0.2E-02   3\n0.2E-02   4\n0.5E-03   5\n100.\n"
                 "1      1000.   0.2E+09   500000.   0.   0.   0.\n"
                 "2      2000.   0.2E+09   500000.   0.   0.   0.\n"
                 "3      3000.   0.2E+09   500000.   0.   0.   0.\n"
                 "4      4000.   0.2E+09   500000.   0.   0.   0.\n"
                 "5      5000.   0.2E+09   500000.   0.   0.   0.\n" +
                 std::string(kUnits) + "END of Geom InputFile\n"));
  ParameterSet read;
  read.geom_file = written.geom_file;
  ASSERT_TRUE(LoadGeomFile(read).ok());
  EXPECT_EQ(read.material_type_upper, 3);
  EXPECT_EQ(read.material_type_bottom, 4);
  EXPECT_EQ(read.material_type_hanger, 5);
  EXPECT_EQ(read.material_rows, 5);
  EXPECT_EQ(read.materials, written.materials);

  // Types 1 1 2 need two rows; rows 3 to 5 follow as extra rows.
  std::string text = ReadFile(dir.File("five.geo"));
  // The first "   3\r\n" is the upper cable's type line, as material rows end in "0.\r\n"; after
  // these edits types 1 1 2 need two rows and rows 3 to 5 become extra rows.
  text.replace(text.find("   3\r\n"), 6, "   1\r\n");
  text.replace(text.find("   4\r\n"), 6, "   1\r\n");
  text.replace(text.find("   5\r\n"), 6, "   2\r\n");
  ParameterSet extra;
  ASSERT_TRUE(Load(text, &extra).ok());
  EXPECT_EQ(extra.material_rows, 5);
  EXPECT_EQ(extra.materials, written.materials);
}

TEST(GeomFileReadTest, ReadsBackWhatWasWritten) {
  TempDir dir;
  ParameterSet written = Deck();
  written.geom_file.Assign(dir.File("deck.geo"));
  ASSERT_TRUE(SaveGeomFile(written).ok());
  ParameterSet read;
  read.geom_file = written.geom_file;
  ASSERT_TRUE(LoadGeomFile(read).ok());
  EXPECT_EQ(read.title, written.title);
  EXPECT_EQ(read.NM, 8);
  EXPECT_EQ(read.FS, 1.5f);
  EXPECT_EQ(read.FI, 1.2f);
  EXPECT_EQ(read.area_hanger, 0.0005f);
  EXPECT_EQ(read.material_type_hanger, 2);
  EXPECT_EQ(read.material_rows, 2);
  EXPECT_EQ(read.materials, written.materials);
  EXPECT_EQ(read.unit_area, written.unit_area);
}

// Characters after the 80th are dropped, and leading blanks stay part of the title.
TEST(GeomFileReadTest, TitleIsTheFirst80CharactersOfLineOne) {
  const std::string title(80, 'T');
  ParameterSet ps;
  ASSERT_TRUE(Load(title + "XYZ\n" + std::string(kDeckHead).substr(5) + kDeckRows + kUnits, &ps).ok());
  EXPECT_EQ(ps.title.View(), title);
  ASSERT_TRUE(Load("  indented\n" + std::string(kDeckHead).substr(5) + kDeckRows + kUnits, &ps).ok());
  EXPECT_EQ(ps.title.Trimmed(), "  indented");
}

// Every layout must give the same values as the Deck file, so only the layout differs between
// cases.
TEST(GeomFileReadTest, FreeFormLayouts) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"commas and extra blanks",
       "Deck\n 8 \n1.5,1.2, 4.,6.\n  0.2E-02 , 1\n0.2E-02   1\n0.5E-03   2\n100.\n" + std::string(kDeckRows) + kUnits},
      {"blank lines between groups",
       "Deck\n\n8\n\n1.5   1.2   4.   6.\n0.2E-02   1\n\n0.2E-02   1\n0.5E-03   2\n100.\n" + std::string(kDeckRows) +
           kUnits},
      {"a short group continues on the next line",
       "Deck\n8\n1.5   1.2\n4.   6.\n0.2E-02\n1\n0.2E-02   1\n0.5E-03   2\n100.\n" + std::string(kDeckRows) + kUnits},
      {"the rest of a group's last line is ignored",
       "Deck\n8 modules\n1.5   1.2   4.   6.   7.\n0.2E-02   1   upper\n0.2E-02   1\n0.5E-03   2\n100. kN\n" +
           std::string(kDeckRows) + kUnits},
      {"integer, fixed and exponent forms",
       "Deck\n8\n1.5   12e-1   4   0.6E+01\n2d-3   1\n.002   1\n0.5E-03   2\n+100\n" + std::string(kDeckRows) + kUnits},
      {"LF line ends and no end line", std::string(kDeckHead) + kDeckRows + kUnits},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ParameterSet ps;
    const Status s = Load(c.text, &ps);
    ASSERT_TRUE(s.ok()) << s.ToString();
    EXPECT_EQ(ps.NM, 8);
    EXPECT_EQ(ps.FS, 1.5f);
    EXPECT_EQ(ps.FI, 1.2f);
    EXPECT_EQ(ps.H, 4.0f);
    EXPECT_EQ(ps.LM, 6.0f);
    EXPECT_EQ(ps.area_upper, 0.002f);
    EXPECT_EQ(ps.material_type_upper, 1);
    EXPECT_EQ(ps.H0, 100.0f);
    EXPECT_EQ(ps.Material(2)[kElasticityModulus], 200000000.0f);
    EXPECT_EQ(ps.unit_force.Trimmed(), "kN");
  }
}

// Hand-edited files: only the values a read needs are judged, and the line
// limit counts the characters before the line end, whichever end it is.
TEST(GeomFileReadTest, HandEditedLines) {
  // A line of exactly kMaxLine characters is accepted whichever line end follows it; in the
  // refused "\r\r\n" case the first CR counts as a character and makes the line one too long.
  const std::string rows(kDeckRows);
  const std::string long_title(LineReader::kMaxLine, 'T');
  const struct {
    const char* name;
    std::string text;
  } read[] = {
      {"empty values after a read's last value",
       "Deck\n8, , ,\n1.5 1.2 4. 6., , ,\n0.2E-02, 1,,\n0.2E-02   1 ,\n0.5E-03   2,,,,\n100.,\n"
       "1      7850.   0.21E+09   1600000.   0.   0.   0., , ,\n"
       "2      7850.   0.2E+09   500000.   0.   0.   0.,,\n" +
           std::string(kUnits)},
      {"anything after a read's last value",
       "Deck\n8 ,,x\n1.5 1.2 4. 6. , ;!\n0.2E-02   1\n0.2E-02   1\n0.5E-03   2\n100.\n" + rows + kUnits},
      {"a material row beyond the needed ones with trailing commas",
       std::string(kDeckHead) + rows + "3   1.   2.   3.   4.   5.   6., ,\n" + kUnits},
      {"a remark with two commas after a read continued from the line before",
       "Deck\n8\n1.5   1.2\n4.   6.   sag,, rise\n0.2E-02   1\n0.2E-02   1\n0.5E-03   2\n100.\n" + rows + kUnits},
      {"a remark with two commas after the needed material rows",
       std::string(kDeckHead) + "1      7850.   0.21E+09   1600000.   0.   0.   0.   steel,, cables\n" +
           "2      7850.   0.2E+09   500000.   0.   0.   0.   ,,hangers\n" + kUnits},
      {"a remark with two commas after a material row beyond the needed ones",
       std::string(kDeckHead) + rows + "3   1.   2.   3.   4.   5.   6.   spare,,row\n" + kUnits},
      {"a 4096-character line with LF", long_title + "\n" + std::string(kDeckHead).substr(5) + rows + kUnits},
      {"a 4096-character line with CR LF", Crlf(long_title + "\n" + std::string(kDeckHead).substr(5) + rows + kUnits)},
  };
  for (const auto& c : read) {
    SCOPED_TRACE(c.name);
    ParameterSet ps;
    const Status s = Load(c.text, &ps);
    ASSERT_TRUE(s.ok()) << s.ToString();
    EXPECT_EQ(ps.NM, 8);
    EXPECT_EQ(ps.LM, 6.0f);
    EXPECT_EQ(ps.material_type_upper, 1);
    EXPECT_EQ(ps.H0, 100.0f);
    EXPECT_EQ(ps.Material(2)[kElasticityModulus], 200000000.0f);
    EXPECT_EQ(ps.unit_force.Trimmed(), "kN");
  }

  const struct {
    std::string text;
    const char* message;
  } refused[] = {
      {"Deck\n,8\n", "deck.geo:2: empty value between commas (reading NM (number of modules))"},
      {"Deck\n8\n1.5 1.2 4.,,6.\n", "deck.geo:3: empty value between commas (reading FS, FI, H and LM)"},
      {"Deck\n8\n1.5 1.2,\n,4. 6.\n", "deck.geo:4: empty value between commas (reading FS, FI, H and LM)"},
      {"Deck\n+-8\n", "deck.geo:2: NM (number of modules) must be a whole number, not '+-8'"},
      {"Deck\n-+8\n", "deck.geo:2: NM (number of modules) must be a whole number, not '-+8'"},
      {"Deck\n8\n1.5 1.2 4. 6.\n0.2E-02   +-1\n",
       "deck.geo:4: the material type of the upper cable must be a whole number, not '+-1'"},
      {"Deck\n8\n+-1.5 1.2 4. 6.\n", "deck.geo:3: FS (sag of the upper cable) must be a number, not '+-1.5'"},
      {Crlf(long_title + "T\n"), "deck.geo:1: the line is longer than 4096 characters"},
      {long_title + "\r\r\n", "deck.geo:1: the line is longer than 4096 characters"},
  };
  for (const auto& c : refused) {
    ParameterSet ps;
    EXPECT_EQ(Load(c.text, &ps).ToString(), c.message);
  }
}

// After the material rows, a line that is no material row (its row number
// is outside 1 to 5, or it holds too few values) is the first unit name,
// however much it looks like one.
TEST(GeomFileReadTest, UnitLinesThatLookLikeMaterialRows) {
  const struct {
    const char* length_unit;
    int rows;
  } cases[] = {
      {"0 1 2 3 4 5 6", 2},
      {"6 1 2 3 4 5 6", 2},
      {"3 1 2 3 4 5", 2},
      {"-1 1 2 3 4 5 6", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length_unit);
    ParameterSet ps;
    const Status s = Load(std::string(kDeckHead) + kDeckRows + c.length_unit + "\nm2\nkN\n", &ps);
    ASSERT_TRUE(s.ok()) << s.ToString();
    EXPECT_EQ(ps.unit_length.Trimmed(), c.length_unit);
    EXPECT_EQ(ps.unit_area.Trimmed(), "m2");
    EXPECT_EQ(ps.unit_force.Trimmed(), "kN");
    EXPECT_EQ(ps.material_rows, c.rows);
  }
}

TEST(GeomFileReadTest, TwoGroupsOnOneLineAreNotTwoGroups) {
  // The values after NM are skipped; FS, FI, H and LM come from line 3.
  ParameterSet ps;
  const std::string text = "Deck\n8   9.   9.   9.   9.\n" + std::string(kDeckHead).substr(7) + kDeckRows + kUnits;
  ASSERT_TRUE(Load(text, &ps).ok());
  EXPECT_EQ(ps.NM, 8);
  EXPECT_EQ(ps.FS, 1.5f);
  EXPECT_EQ(ps.LM, 6.0f);
}

TEST(GeomFileReadTest, LoadingKeepsRowsTheFileDoesNotNameAndCountsExtraRows) {
  ParameterSet ps;
  ps.Material(3) = {1, 2, 3, 4, 5, 6};
  ps.material_rows = 1;
  // Rows come 2 then 1, then a third row that no member type needs.
  const std::string text = std::string(kDeckHead) +
                           "2      7850.   0.2E+09   500000.   0.   0.   0.\n"
                           "1      7850.   0.21E+09   1600000.   0.   0.   0.\n"
                           "4      1000.   0.1E+06   0.   0.   0.   0.\n" +
                           kUnits;
  // Rows may come in any order; material_rows becomes 4, the highest row number read, not the
  // three rows found, and row 3, which the file does not name, keeps its earlier values.
  ASSERT_TRUE(Load(text, &ps).ok());
  EXPECT_EQ(ps.material_rows, 4);
  EXPECT_EQ(ps.Material(1)[kElasticityModulus], 210000000.0f);
  EXPECT_EQ(ps.Material(2)[kSigmaTension], 500000.0f);
  EXPECT_EQ(ps.Material(3), (MaterialRow{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(ps.Material(4)[kMassDensity], 1000.0f);
  EXPECT_EQ(ps.unit_length.Trimmed(), "m");
}

// Each fault is compared with its full message, and the Deck values must survive it, so a failed
// load changes nothing.
TEST(GeomFileReadTest, FaultsNameFileAndLineAndLeaveTheParameterSetAlone) {
  const std::string head(kDeckHead);
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"", "deck.geo: the file is empty"},
      {"Deck\n", "deck.geo:1: the file ends before NM (number of modules)"},
      {"Deck\n8.5\n", "deck.geo:2: NM (number of modules) must be a whole number, not '8.5'"},
      {"Deck\n99999999999\n", "deck.geo:2: NM (number of modules) is out of the integer range: '99999999999'"},
      {"Deck\n8\n1.5   1.2   4.0x   6.\n", "deck.geo:3: H (truss height) must be a number, not '4.0x'"},
      {"Deck\n8\n1.5   abc   4.   6.\n", "deck.geo:3: FI (rise of the bottom cable) must be a number, not 'abc'"},
      {"Deck\n8\n1.5   1e39   4.   6.\n",
       "deck.geo:3: FI (rise of the bottom cable) is too large for a single-precision real: '1e39'"},
      {"Deck\n8\n1.5,,1.2   4.   6.\n", "deck.geo:3: empty value between commas (reading FS, FI, H and LM)"},
      {"Deck\n8\n1.5   1.2   4.   6.\n0.2E-02   9\n",
       "deck.geo:4: the material type of the upper cable is 9; material types run from 1 to 5"},
      {head + "1      7850.   0.21E+09   1600000.   0.   0.   0.\n" + kUnits,
       "deck.geo:9: expected material row 2 of the 2 that the member material types need (a row number and six "
       "values), not 'm'"},
      {head + "1      7850.   0.21E+09   1600000.   0.   0.   0.\n1   1.   1.   1.   1.   1.   1.\n" + kUnits,
       "deck.geo:6: the hangers use material type 2, but the file holds no material row 2"},
      {head + "7      7850.   0.21E+09   1600000.   0.   0.   0.\n",
       "deck.geo:8: material row number 7 is outside 1 to 5"},
      {head + "0      7850.   0.21E+09   1600000.   0.   0.   0.\n",
       "deck.geo:8: material row number 0 is outside 1 to 5"},
      {head + kDeckRows + "m\n",
       "deck.geo:10: the file ends before the unit names (length, area and force, a line each)"},
      {"Deck\n8\n1.5 " + std::string(1, '\0') + " 1.2\n",
       "deck.geo:3: the line holds a NUL byte; this is not a text file"},
      {"Deck\n" + std::string(5000, '8') + "\n", "deck.geo:2: the line is longer than 4096 characters"},
      // The rows read lack type 2; the over-long line after them is the fault.
      {head + "1      7850.   0.21E+09   1600000.   0.   0.   0.\n1   1.   1.   1.   1.   1.   1.\n" +
           std::string(5000, 'm') + "\n",
       "deck.geo:10: the line is longer than 4096 characters"},
      {head + "1      7850.   0.21E+09   1600000.   0.   0.   0.\n1   1.   1.   1.   1.   1.   1.\n" +
           std::string(4096, 'm') + "x\r\n",
       "deck.geo:10: the line is longer than 4096 characters"},
  };
  for (const auto& c : cases) {
    ParameterSet ps = Deck();
    const ParameterSet before = ps;
    const Status s = Load(c.text, &ps);
    EXPECT_EQ(s.ToString(), c.message);
    EXPECT_EQ(ps.title, before.title);
    EXPECT_EQ(ps.NM, before.NM);
    EXPECT_EQ(ps.FS, before.FS);
    EXPECT_EQ(ps.materials, before.materials);
    EXPECT_EQ(ps.material_rows, before.material_rows);
  }
}

// A line that holds more values than the read that ends on it takes is
// read as always, and noted: its line, what the values read were taken as,
// the values read from it and how many it leaves.
TEST(GeomFileReadTest, LinesWithValuesLeftUnreadAreNoted) {
  const std::string rows(kDeckRows);
  const struct {
    const char* name;
    std::string text;
    std::vector<GeomLineNote> notes;
  } cases[] = {
      {"as written", std::string(kDeckHead) + rows + kUnits, {}},
      {"empty values only", "Deck\n8, , ,\n1.5 1.2 4. 6.,,\n" + std::string(kDeckHead).substr(27) + rows + kUnits, {}},
      {"decimal commas",
       "Deck\n8\n1,5   1,2   4,0   6,0\n" + std::string(kDeckHead).substr(27) + rows + kUnits,
       {{"deck.geo", 3, "FS, FI, H and LM", {"1", "5", "1", "2"}, 4, true}}},
      {"remarks after NM, an area's line and H0",
       "Deck\n8 modules\n1.5   1.2   4.   6.\n0.2E-02   1   upper\n0.2E-02   1\n0.5E-03   2\n100. kN\n" + rows + kUnits,
       {{"deck.geo", 2, "NM", {"8"}, 1, false},
        {"deck.geo", 4, "the area and the material type of the upper cable", {"0.2E-02", "1"}, 1, false},
        {"deck.geo", 7, "H0", {"100."}, 1, false}}},
      {"a group continued on the next line",
       "Deck\n8\n1.5   1.2\n4.   6.   7.\n" + std::string(kDeckHead).substr(27) + rows + kUnits,
       {{"deck.geo", 4, "H and LM", {"4.", "6."}, 1, false}}},
      {"material rows, needed and beyond",
       std::string(kDeckHead) + "1      7850.   0.21E+09   1600000.   0.   0.   0.   steel\n" +
           "2      7850.   0.2E+09   500000.   0.   0.   0.\n3   1.   2.   3.   4.   5.   6.   7,5\n" + kUnits,
       {{"deck.geo", 8, "material row 1", {"1", "7850.", "0.21E+09", "1600000.", "0.", "0.", "0."}, 1, false},
        {"deck.geo", 10, "material row 3", {"3", "1.", "2.", "3.", "4.", "5.", "6."}, 2, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LineReader reader;
    reader.OpenText(c.text, "deck.geo");
    GeomContents contents;
    const Status s = ReadGeomContents(reader, &contents);
    ASSERT_TRUE(s.ok()) << s.ToString();
    EXPECT_EQ(contents.NM, 8);
    ASSERT_EQ(contents.notes.size(), c.notes.size());
    for (std::size_t i = 0; i < c.notes.size(); ++i) {
      const GeomLineNote& got = contents.notes[i];
      const GeomLineNote& want = c.notes[i];
      EXPECT_EQ(got.file, want.file);
      EXPECT_EQ(got.line, want.line);
      EXPECT_EQ(got.read_as, want.read_as);
      EXPECT_EQ(got.read, want.read);
      EXPECT_EQ(got.ignored, want.ignored);
      EXPECT_EQ(got.comma, want.comma);
    }
  }
}

// A refusal that follows from a missing line names the line where the item
// after it stands, with the refusal the file gives as it stands.
TEST(GeomFileReadTest, AMissingLineIsNamed) {
  const std::string rows(kDeckRows);
  const std::string areas = "0.2E-02   1\n0.2E-02   1\n0.5E-03   2\n";
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"Deck\n1.5   1.2   4.   6.\n" + areas + "100.\n" + rows + kUnits,
       "deck.geo:2: the line of NM (number of modules) seems to be missing: this line reads as FS, FI, H and LM; "
       "read as it stands, the file is refused at line 2: NM (number of modules) must be a whole number, not "
       "'1.5'"},
      {"Deck\n8\n" + areas + "100.\n" + rows + kUnits,
       "deck.geo:3: the line of FS, FI, H and LM seems to be missing: this line reads as the area and material type "
       "of the upper cable; read as it stands, the file is refused at line 8: the material type of the hangers must "
       "be a whole number, not '7850.'"},
      {"Deck\n8\n1.5   1.2   4.   6.\n" + areas + rows + kUnits,
       "deck.geo:7: the line of H0 (pretensioning force) seems to be missing: this line reads as a material row; "
       "read as it stands, the file is refused at line 9: expected material row 2 of the 2 that the member material "
       "types need (a row number and six values), not 'm'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    ParameterSet ps;
    EXPECT_EQ(Load(c.text, &ps).ToString(), c.message);
  }
}

// Missing file, folder and empty name are each refused with their own message, before any line is
// read.
TEST(GeomFileReadTest, MissingFileAndFolder) {
  TempDir dir;
  ParameterSet ps;
  ps.geom_file.Assign(dir.File("none.geo"));
  EXPECT_EQ(LoadGeomFile(ps).ToString(), dir.File("none.geo") + ": cannot open: No such file or directory");
  ps.geom_file.Assign(dir.path().string());
  EXPECT_EQ(LoadGeomFile(ps).ToString(), dir.path().string() + ": cannot read: it is a folder");
  ps.geom_file.Clear();
  EXPECT_EQ(LoadGeomFile(ps).ToString(), "no Geom file name given");
}

}  // namespace
}  // namespace kelvara
