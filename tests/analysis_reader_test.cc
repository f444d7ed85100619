// SPDX-License-Identifier: MIT
#include "analysis_file/analysis_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "io/file_system.h"
#include "io/text_encoding.h"
#include "tests/preview/truss_files.h"
#include "tests/test_util.h"

namespace kelvara {
namespace {

// Every case below edits this known-good text, so a message's line number points at the line the
// case changed, or at the line where the reader notices the change.
constexpr const char* kTestTruss = testing::kTestTrussText;

// The text with line `line` (from 1) replaced; an empty optional deletes it.
std::string WithLine(const std::string& text, int line, const std::string* replacement) {
  std::string out;
  std::size_t start = 0;
  // n counts lines from 1, the way the reader's messages number them.
  for (int n = 1; start < text.size(); ++n) {
    // The piece taken runs through its '\n'. A kept line therefore keeps its own ending, a '\r'
    // included, while a replacement gets a bare '\n'.
    const std::size_t end = text.find('\n', start) + 1;
    if (n != line) {
      out += text.substr(start, end - start);
    } else if (replacement != nullptr) {
      out += *replacement + "\n";
    }
    start = end;
  }
  return out;
}

// Puts a '\r' before each '\n', turning the LF text into the CRLF form the reader must accept
// equally.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Flattens the elements into plain rows, so one EXPECT_EQ compares the whole list and prints every
// row when they differ.
std::vector<std::array<std::int32_t, 4>> ElementRows(const AnalysisModel& m) {
  std::vector<std::array<std::int32_t, 4>> rows;
  for (const AnalysisElement& e : m.elements) rows.push_back({e.node1, e.node2, e.group, e.material});
  return rows;
}

TEST(AnalysisReaderTest, ReadsTheFileKelvaraWrites) {
  // The same file with LF and with CRLF line ends must read to identical values.
  for (const std::string& text : {std::string(kTestTruss), WithCrLf(kTestTruss)}) {
    AnalysisModel m;
    const Status s = ReadAnalysisText(text, "t.dat", &m);
    ASSERT_TRUE(s.ok()) << s.ToString();
    EXPECT_EQ(m.layout, AnalysisLayout::kHangers);
    EXPECT_EQ(m.title, "Test truss");
    EXPECT_EQ(m.node_count, 10);
    EXPECT_EQ(m.element_count, 11);
    EXPECT_EQ(m.support_first, 7);
    EXPECT_EQ(m.support_last, 10);
    EXPECT_EQ(m.unit_length, "m");
    EXPECT_EQ(m.unit_area, "m2");
    EXPECT_EQ(m.unit_force, "kN");
    ASSERT_EQ(m.nodes.size(), 10u);
    // Exact float comparisons: the reader must give the very float that each written decimal
    // rounds to.
    EXPECT_EQ(m.Node(1).x, 5.0f);
    EXPECT_EQ(m.Node(1).y, 2.25f);
    EXPECT_EQ(m.Node(10).x, 0.0f);
    // A topology row lists the elements at a node. The 0 fills a slot no element takes, since a
    // row holds at most 4 elements.
    EXPECT_EQ(m.Node(4).topo, (std::array<std::int32_t, 4>{6, 7, 10, 0}));
    ASSERT_EQ(m.groups.size(), 3u);
    EXPECT_EQ(m.Group(1).area, 0.002f);
    EXPECT_EQ(m.Group(3).first, 9);
    EXPECT_EQ(m.Group(3).force, 10.0f);
    ASSERT_EQ(m.materials.size(), 1u);
    EXPECT_EQ(m.Material(1).type_end, 11);
    EXPECT_EQ(m.Material(1).values[kElasticityModulus], 210000000.0f);
    // own_path comes from the file's end line, not from the name passed to the reader ("t.dat").
    EXPECT_EQ(m.own_path, "C:\\work\\my test.dat");
    EXPECT_EQ(m.written, "14/12/2007   13:05:09");
  }
}

// A tab is part of a title or unit name (the Geom file may hold one); only
// the blanks the writer pads with are dropped. Found by fuzzing the round
// trip from a Geom file through the writer and back.
TEST(AnalysisReaderTest, TitleAndUnitsLoseOnlyTheirTrailingBlanks) {
  const std::string title = "Test truss\t";
  const std::string unit = "m\t                  ";
  std::string text = WithLine(kTestTruss, 5, &title);
  text = WithLine(text, 10, &unit);
  AnalysisModel m;
  const Status s = ReadAnalysisText(text, "t.dat", &m);
  ASSERT_TRUE(s.ok()) << s.ToString();
  EXPECT_EQ(m.title, "Test truss\t");
  EXPECT_EQ(m.unit_length, "m\t");
}

// The elements of the 4-module trusses, rebuilt from files the real writer
// produced: end nodes from the topology rows, groups, materials.
TEST(AnalysisReaderTest, RebuildsTheElementsOfBothLayouts) {
  using Rows = std::vector<std::array<std::int32_t, 4>>;
  // meet picks the central-node truss. types are the three values handed to testing::Truss, and
  // the expected rows show how they map onto groups and materials.
  const struct {
    bool meet;
    int types[3];
    AnalysisLayout layout;
    std::int32_t supports[2];
    Rows elements;  // node1, node2, group, material
  } cases[] = {
      {false,
       {1, 2, 3},
       AnalysisLayout::kHangers,
       {7, 10},
       {{1, 9, 1, 1},
        {1, 3, 1, 1},
        {3, 5, 1, 1},
        {5, 7, 1, 1},
        {2, 10, 2, 2},
        {2, 4, 2, 2},
        {4, 6, 2, 2},
        {6, 8, 2, 2},
        {1, 2, 3, 3},
        {3, 4, 3, 3},
        {5, 6, 3, 3}}},
      {true,
       {1, 1, 2},
       AnalysisLayout::kCentralNode,
       {6, 9},
       {{1, 9, 1, 1},
        {1, 3, 1, 1},
        {3, 5, 1, 1},
        {5, 7, 1, 1},
        {2, 8, 2, 1},
        {2, 3, 2, 1},
        {3, 4, 2, 1},
        {4, 6, 2, 1},
        {1, 2, 3, 2},
        {4, 5, 3, 2}}},
  };
  const std::string folder = testing::TempFolder();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.meet ? "central node" : "hangers");
    // The file comes from the writer itself, so the test checks that the reader agrees with real
    // output, not with hand-made text.
    const std::string path = testing::WriteAnalysisFile(testing::Truss(4, c.meet, c.types[0], c.types[1], c.types[2]),
                                                        folder, c.meet ? "meet" : "hangers");
    AnalysisModel m;
    const Status s = ReadAnalysisFile(path, &m);
    ASSERT_TRUE(s.ok()) << s.ToString();
    EXPECT_EQ(m.layout, c.layout);
    EXPECT_EQ(m.support_first, c.supports[0]);
    EXPECT_EQ(m.support_last, c.supports[1]);
    EXPECT_EQ(ElementRows(m), c.elements);
    EXPECT_EQ(m.own_path, path);

    // The same file with LF line ends reads to the same model.
    std::string lf = testing::FileText(path);
    // Drops every '\r', giving the LF form of the same file.
    std::erase(lf, '\r');
    AnalysisModel m_lf;
    // A different name is passed here; only the rebuilt elements are compared.
    ASSERT_TRUE(ReadAnalysisText(lf, "lf.dat", &m_lf).ok());
    EXPECT_EQ(ElementRows(m_lf), c.elements);
  }
}

// The title, the unit names and the end line's path are kept as the
// characters the file's bytes stand for: Latin-1 as Kelvara writes them, or
// UTF-8 as an editor may have left them.
TEST(AnalysisReaderTest, KeepsTheFileTextsAsCharacters) {
  const struct {
    const char* what;
    std::string bytes;
    std::string kept;
  } cases[] = {
      {"ASCII", "Deck", "Deck"},
      {"Latin-1", "Zo\xeb m\xb2", "Zo\u00eb m\u00b2"},
      {"UTF-8", "Zo\xc3\xab m\xc2\xb2", "Zo\u00eb m\u00b2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = kTestTruss;
    // Each replace hits the first occurrence. The title, the area and force unit names and the end
    // line's path all receive the same bytes.
    text.replace(text.find("Test truss"), 10, c.bytes);
    text.replace(text.find("m2"), 2, c.bytes);
    text.replace(text.find("kN"), 2, c.bytes);
    const std::string end_path = "C:\\work\\my test.dat";
    text.replace(text.find(end_path), end_path.size(), c.bytes);
    AnalysisModel m;
    ASSERT_TRUE(ReadAnalysisText(text, "t.dat", &m).ok());
    EXPECT_EQ(m.title, c.kept);
    EXPECT_EQ(m.unit_area, c.kept);
    EXPECT_EQ(m.unit_force, c.kept);
    // Latin-1 and UTF-8 bytes for the same characters must both come out as the same UTF-8 text.
    EXPECT_EQ(m.own_path, c.kept);
  }
}

// A message names the file by its path and quotes the file's own text as its
// characters, cut short at a whole character: the whole message is UTF-8,
// the path as given, whatever bytes the file holds.
TEST(AnalysisReaderTest, MessagesQuoteTheFileAsCharacters) {
  const testing::TempDir dir;
  // A folder name with non-ASCII characters, so the path at the head of each message must itself
  // come through as UTF-8.
  const std::filesystem::path folder = dir.path() / PathFromText("Zo\u00eb \u6771");
  std::filesystem::create_directories(folder);
  const std::string path = TextOfPath(folder / "deck.dat");
  std::string accents, cut;
  for (int i = 0; i < 20; ++i) accents += "\u00e9";
  for (int i = 0; i < 14; ++i) cut += "\u00e9";  // 11 + 14 x 2 bytes: the 15th would cross byte 40
  // Cases 1 to 3 share this message prefix and differ only in how the found line is quoted.
  const std::string layout =
      ":3: the layout line must be \"// Cables connected with hangers\" or \"// Cables connected at central node\", "
      "found ";
  const struct {
    const char* what;
    int line;
    std::string replacement;
    std::string message;  // after the path
  } cases[] = {
      {"a Latin-1 line", 3, "// Cables \xe9t\xe9", layout + "\"// Cables \u00e9t\u00e9\""},
      {"a UTF-8 line cut at 40 bytes", 3, "// Cables! " + accents, layout + "\"// Cables! " + cut + "...\""},
      {"an ASCII line", 3, "// Cables", layout + "\"// Cables\""},
      {"a Latin-1 value", 16, " 3   10.   2\xb5", ":16: y of node 3 must be a number, not '2\u00b5'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case rewrites the same file, then reads it from disk, so the path in the message is the
    // one given here.
    testing::WriteFile(path, WithLine(kTestTruss, c.line, &c.replacement));
    AnalysisModel m;
    const Status s = ReadAnalysisFile(path, &m);
    EXPECT_EQ(s.ToString(), path + c.message);
    // Whatever bytes the file holds, the message as a whole must be valid UTF-8.
    EXPECT_TRUE(IsValidUtf8(s.ToString()));
  }
}

TEST(AnalysisReaderTest, RefusesMalformedFiles) {
  const struct {
    int line;                 // the line replaced
    const char* replacement;  // nullptr deletes the line
    const char* message;
  } cases[] = {
      {1, "# my notes",
       "t.dat:1: this is not an Analysis geometry file: the first line must be "
       "\"// This file was generated by KELVARA\""},
      {3, "// Cables",
       "t.dat:3: the layout line must be \"// Cables connected with hangers\" or "
       "\"// Cables connected at central node\", found \"// Cables\""},
      {6, "10   11   2   0",
       "t.dat:6: the count line (NN, NE, NDIM, 0, TOPO_COLS) must hold 5 values, "
       "found 4: \"10   11   2   0\""},
      {6, "1O   11   2   0   4", "t.dat:6: NN (the number of nodes) must be a whole number, not '1O'"},
      {6, "99999999999   11   2   0   4",
       "t.dat:6: NN (the number of nodes) is out of the integer range: '99999999999'"},
      {6, "3   1   2   0   4", "t.dat:6: NN (the number of nodes) must be at least 4, the support nodes; found 3"},
      {6, "10   0   2   0   4", "t.dat:6: NE (the number of elements) must be at least 1; found 0"},
      {6, "10   21   2   0   4",
       "t.dat:6: NE = 21 elements cannot meet at NN = 10 nodes: a node row names at "
       "most 4 elements and every element sits at 2 nodes"},
      {6, "10   11   3   0   4", "t.dat:6: NDIM must be 2 (a plane model); found 3"},
      {6, "10   11   2   0   5", "t.dat:6: TOPO_COLS must be 4 (elements per node row); found 5"},
      {7, " 7   11    1   1", "t.dat:7: the support nodes 7 to 11 are not a range of nodes within 1 to NN = 10"},
      {9, "Units:", "t.dat:9: expected \"Unitati:\", found \"Units:\""},
      {16, " 3   10.", "t.dat:16: a node line (node, x, y) must hold 3 values, found 2: \" 3   10.\""},
      {16, " 4   10.   2.", "t.dat:16: expected node 3, found node 4"},
      {16, " 3   10.   2.5.", "t.dat:16: y of node 3 must be a number, not '2.5.'"},
      {16, " 3   1E+39   2.", "t.dat:16: x of node 3 is too large for a single-precision real: '1E+39'"},
      {23, nullptr, "t.dat:23: found \"NOD&TOPOLOGIE:\" after 9 of NN = 10 node lines"},
      {25, " 1    1    2    0   12", "t.dat:25: element 12 at node 1 is outside 1 to NE = 11"},
      {25, " 1    1    2    0   -1", "t.dat:25: element -1 at node 1 is outside 1 to NE = 11"},
      {25, " 1    1    1    0    9", "t.dat:25: element 1 appears twice at node 1"},
      {25, " 2    1    2    0    9", "t.dat:25: expected the topology of node 1, found node 2"},
      {27, " 3    2    3    1   10", "t.dat:33: element 1 appears at a third node, 9, after nodes 1 and 3"},
      {33, " 9    0    0    0    0", "t.dat:25: element 1 appears only at node 1; an element joins two nodes"},
      {6, "10   12   2   0   4", "t.dat:24: element 12 appears at no node (NE = 12)"},
      {34, nullptr, "t.dat:34: found \"ELEMENTE:\" after 9 of NN = 10 topology lines"},
      {37, " 6    8   0.3E-02   100.",
       "t.dat:37: group 2 starts at element 6; it must start at element 5, after the group before it"},
      {38, " 9   12   0.5E-03   10.", "t.dat:38: group 3 ends at element 12, outside 9 to NE = 11"},
      {37, " 5    8   0.3E-02",
       "t.dat:37: a group line (first and last element, area, force) must hold 4 "
       "values, found 3: \" 5    8   0.3E-02\""},
      {38, nullptr, "t.dat:38: elements 9 to 11 are in no group"},
      {39, "END_of_FILE: x.dat", "t.dat:39: expected a group line or \"MATERIALE:\", found \"END_of_FILE: x.dat\""},
      {40, "2   11   7850.   0.21E+09   1600000.   0.   0.   0.", "t.dat:40: expected material 1, found 2"},
      {40, "1   12   7850.   0.21E+09   1600000.   0.   0.   0.",
       "t.dat:40: the last element of material 1, 12, is outside 0 to NE = 11"},
      {40, "1   11   7850.   0.21E+09   1600000.   0.   0.   x",
       "t.dat:40: the sixth value of material 1 must be a number, not 'x'"},
      {40, "1   8   7850.   0.21E+09   1600000.   0.   0.   0.",
       "t.dat:41: elements 9 to 11 have no material: the material ranges end at element 8"},
      {40, nullptr, "t.dat:40: no material lines before \"END_of_FILE:\""},
      {41, nullptr, "t.dat:41: the end line \"END_of_FILE:\" is missing before the date line"},
      {42, "yesterday",
       "t.dat:42: the last line must be the date and time (dd/mm/yyyy   hh:mm:ss), found "
       "\"yesterday\""},
      {42, nullptr, "t.dat:41: the file ends before the date line"},
      {42, "14/12/2007   13:05:09\n\nmore", "t.dat:44: text after the date line: \"more\""},
      // Counts far beyond the file are refused when the lines run out, not
      // allocated up front.
      {6, "2000000000   2000000000   2   0   4",
       "t.dat:24: found \"NOD&TOPOLOGIE:\" after 10 of NN = 2000000000 node lines"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The replacement text must outlive the call, since WithLine takes it by pointer.
    const std::string replacement = c.replacement != nullptr ? c.replacement : "";
    const std::string text = WithLine(kTestTruss, c.line, c.replacement != nullptr ? &replacement : nullptr);
    AnalysisModel m;
    EXPECT_EQ(ReadAnalysisText(text, "t.dat", &m).ToString(), c.message);
    // Each case must give the same message in CRLF form, so line numbers and quoted text do not
    // depend on line ends.
    EXPECT_EQ(ReadAnalysisText(WithCrLf(text), "t.dat", &m).ToString(), c.message);
  }
}

TEST(AnalysisReaderTest, RefusesFilesThatAreNotText) {
  // Cut just before the topology line of node 7, so the text still ends on a whole line. The
  // reader then reports missing rows, not a cut line.
  const std::string cut_short = std::string(kTestTruss).substr(0, std::string(kTestTruss).find(" 7    4    0"));
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"", "t.dat: the file is empty"},
      {std::string(kTestTruss).replace(std::string(kTestTruss).find("m2") + 1, 1, std::string(1, '\0')),
       "t.dat:11: the line holds a NUL byte; this is not a text file"},
      {cut_short, "t.dat:30: the file ends before the topology of node 7, after 6 of NN = 10 topology lines"},
      // Cut in the middle of a line: that is what is said, whether the rest
      // of the line still reads or not.
      {cut_short + " 7    4", "t.dat:31: the file ends in the middle of line 31; it seems to have been cut short"},
      {std::string(kTestTruss).substr(0, std::string(kTestTruss).find("10.   1.\n") + 6),
       "t.dat:17: the file ends in the middle of line 17; it seems to have been cut short"},
      {std::string(kTestTruss).substr(0, std::string(kTestTruss).find("10   11   2") + 6),
       "t.dat:6: the file ends in the middle of line 6; it seems to have been cut short"},
      {std::string(kTestTruss).substr(0, std::string(kTestTruss).size() - 4),
       "t.dat:42: the file ends in the middle of line 42; it seems to have been cut short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    AnalysisModel m;
    EXPECT_EQ(ReadAnalysisText(c.text, "t.dat", &m).ToString(), c.message);
  }
  AnalysisModel m;
  EXPECT_EQ(ReadAnalysisFile("/nonexistent/t.dat", &m).ToString(),
            "/nonexistent/t.dat: cannot open: No such file or directory");
}

// First a successful read fills m, then a failing one (group 3 ending past NE) runs on the same m.
// The counts checked afterwards are those of the first model.
TEST(AnalysisReaderTest, LeavesTheModelAsItWasOnFailure) {
  AnalysisModel m;
  ASSERT_TRUE(ReadAnalysisText(kTestTruss, "t.dat", &m).ok());
  const std::string bad = " 9   12   0.5E-03   10.";
  EXPECT_FALSE(ReadAnalysisText(WithLine(kTestTruss, 38, &bad), "t.dat", &m).ok());
  EXPECT_EQ(m.element_count, 11);
  EXPECT_EQ(m.elements.size(), 11u);
  EXPECT_EQ(m.groups.size(), 3u);
}

}  // namespace
}  // namespace kelvara
