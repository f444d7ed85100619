// SPDX-License-Identifier: MIT
#include "model/generate.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "model/checks.h"
#include "tests/test_util.h"

namespace kelvara {
namespace {

using testing::TempDir;
using testing::WriteFile;

using Row = std::array<std::int32_t, 4>;

// Every case shares LM 5, H0 100, these areas and one material type; SetDerivedFields then fills
// the fields the model code reads. With H 3, sags 1.5 and 1.5 reach H, so the cables meet; sags 1
// and 1 leave room for hangers.
ParameterSet Truss(std::int32_t nm, float fs, float fi, float h) {
  ParameterSet ps;
  ps.NM = nm;
  ps.LM = 5;
  ps.FS = fs;
  ps.FI = fi;
  ps.H = h;
  ps.H0 = 100;
  ps.area_upper = 0.002f;
  ps.area_bottom = 0.003f;
  ps.area_hanger = 0.0005f;
  ps.material_type_upper = ps.material_type_bottom = ps.material_type_hanger = 1;
  ps.material_rows = 1;
  SetDerivedFields(ps);
  return ps;
}

// ps is taken by value, so the caller's set is untouched.
std::vector<Row> TopologyOf(ParameterSet ps, std::string* report = nullptr) {
  ModelTables t;
  std::ostringstream out;
  EXPECT_TRUE(BuildTopology(ps, t, out).ok());
  if (report != nullptr) *report = out.str();
  // One row past the table, which must come out empty.
  std::vector<std::int32_t> flat(static_cast<std::size_t>(t.node_count + 1) * 4, -1);
  // One row more than node_count is asked for, into a buffer filled with -1: that row must come
  // back as four zeros, which shows rows past the table read as empty and nothing beyond is
  // written.
  TopologyRows(t, 1, t.node_count + 1, flat.data());
  EXPECT_EQ(std::vector<std::int32_t>(flat.end() - 4, flat.end()), std::vector<std::int32_t>(4, 0));
  flat.resize(flat.size() - 4);
  std::vector<Row> rows;
  for (std::size_t i = 0; i < flat.size(); i += 4) rows.push_back({flat[i], flat[i + 1], flat[i + 2], flat[i + 3]});
  return rows;
}

// Each row lists the elements meeting at one node, 0 where a slot is empty. For NM 4 with hangers
// there are 4 + 4 + 3 = 11 elements and 2 * 5 = 10 nodes; when the cables meet, one hanger and one
// node fewer: 10 and 9.
TEST(TopologyTest, NodeTopologyForBothLayouts) {
  const struct {
    std::int32_t nm;
    bool meet;
    std::int32_t ne;
    std::vector<Row> rows;
  } cases[] = {
      {4,
       false,
       11,
       {{1, 2, 0, 9},
        {5, 6, 9, 0},
        {2, 3, 0, 10},
        {6, 7, 10, 0},
        {3, 4, 0, 11},
        {7, 8, 11, 0},
        {4, 0, 0, 0},
        {8, 0, 0, 0},
        {0, 1, 0, 0},
        {0, 5, 0, 0}}},
      {4,
       true,
       10,
       {{1, 2, 0, 9},
        {5, 6, 9, 0},
        {2, 3, 6, 7},
        {7, 8, 10, 0},
        {3, 4, 0, 10},
        {8, 0, 0, 0},
        {4, 0, 0, 0},
        {0, 5, 0, 0},
        {0, 1, 0, 0}}},
      {2, false, 5, {{1, 2, 0, 5}, {3, 4, 5, 0}, {2, 0, 0, 0}, {4, 0, 0, 0}, {0, 1, 0, 0}, {0, 3, 0, 0}}},
      // One module: the first module still records the hanger of station 1.
      {1, false, 3, {{1, 0, 0, 3}, {2, 0, 3, 0}, {0, 1, 0, 0}, {0, 2, 0, 0}}},
      {3,
       false,
       8,
       {{1, 2, 0, 7},
        {4, 5, 7, 0},
        {2, 3, 0, 8},
        {5, 6, 8, 0},
        {3, 0, 0, 0},
        {6, 0, 0, 0},
        {0, 1, 0, 0},
        {0, 4, 0, 0}}},
      {6,
       true,
       16,
       {{1, 2, 0, 13},
        {7, 8, 13, 0},
        {2, 3, 0, 14},
        {8, 9, 14, 0},
        {3, 4, 9, 10},
        {10, 11, 15, 0},
        {4, 5, 0, 15},
        {11, 12, 16, 0},
        {5, 6, 0, 16},
        {12, 0, 0, 0},
        {6, 0, 0, 0},
        {0, 7, 0, 0},
        {0, 1, 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nm);
    ParameterSet ps = c.meet ? Truss(c.nm, 1.5f, 1.5f, 3) : Truss(c.nm, 1, 1, 3);
    ModelTables t;
    std::ostringstream report;
    ASSERT_TRUE(BuildTopology(ps, t, report).ok());
    EXPECT_EQ(t.element_count, c.ne);
    EXPECT_EQ(static_cast<std::size_t>(t.node_count), c.rows.size());
    // A build that goes as planned writes nothing to the report.
    EXPECT_EQ(report.str(), "");
    EXPECT_EQ(TopologyOf(ps), c.rows);
  }
}

// Each element joins exactly two nodes, so it must appear in exactly two node rows. Index 0 of
// seen is unused; 3 * nm + 1 slots cover every element number.
TEST(TopologyTest, EveryElementMeetsExactlyTwoNodes) {
  for (const bool meet : {false, true}) {
    // The meeting layout starts at 4 and steps by 2 because it needs an even NM of at least 4.
    for (std::int32_t nm = meet ? 4 : 2; nm <= 40; nm += meet ? 2 : 1) {
      ParameterSet ps = meet ? Truss(nm, 1.5f, 1.5f, 3) : Truss(nm, 1, 1, 3);
      std::vector<int> seen(static_cast<std::size_t>(3 * nm + 1), 0);
      for (const Row& r : TopologyOf(ps)) {
        for (std::int32_t e : r) {
          if (e != 0) ++seen[static_cast<std::size_t>(e)];
        }
      }
      // Hangers: nm upper, nm bottom and nm - 1 hangers make 3 nm - 1; meeting at the centre drops
      // one more hanger.
      const int ne = meet ? 3 * nm - 2 : 3 * nm - 1;
      for (int e = 1; e <= ne; ++e) EXPECT_EQ(seen[static_cast<std::size_t>(e)], 2) << nm << " element " << e;
    }
  }
}

TEST(TopologyTest, UnexpectedNodeCountIsReportedAndStaysInsideTheTable) {
  // Two modules meeting at a central node: the walk runs past node_count.
  std::string report;
  // NM 2 with meeting cables is refused by ModelRefusals but BuildTopology is called directly
  // here: it creates 6 nodes against 5 planned, says so in the report and keeps only 5 rows.
  const std::vector<Row> rows = TopologyOf(Truss(2, 1.5f, 1.5f, 3), &report);
  EXPECT_EQ(report, "  * Eroare: NN_creat=           6 ; NN=           5\n");
  EXPECT_EQ(report.size(), 52u);  // the 51-character line and its end
  EXPECT_EQ(rows.size(), 5u);
}

// An odd NM has no mid-span station, so BuildTopology refuses it and writes nothing to the report.
TEST(TopologyTest, OddModuleCountWithACentralNodeGivesNoModel) {
  ModelTables t;
  std::ostringstream report;
  EXPECT_EQ(BuildTopology(Truss(5, 1.5f, 1.5f, 3), t, report).ToString(),
            "NM (number of modules) 5 is odd; the cables cannot meet at a central node");
  EXPECT_EQ(report.str(), "");
}

// Interior stations come first, then x = NM * LM and x = 0. For NM 4, LM 5 the half span is 10; at
// x = 5, (5 - 10) / 10 squared is 0.25, so the upper node is H - FS * 0.75 = 2.25 and the bottom
// FI * 0.75 = 0.75. NM 3 gives half span 7.5 and 1 - 1/9 = 8/9, hence 19/9.
TEST(NodeGenerationTest, Coordinates) {
  const struct {
    ParameterSet ps;
    std::vector<std::array<float, 2>> nodes;
  } cases[] = {
      {Truss(4, 1, 1, 3),
       {{5, 2.25f}, {5, 0.75f}, {10, 2}, {10, 1}, {15, 2.25f}, {15, 0.75f}, {20, 3}, {20, 0}, {0, 3}, {0, 0}}},
      {Truss(4, 1.5f, 1.5f, 3),
       {{5, 1.875f}, {5, 1.125f}, {10, 1.5f}, {15, 1.125f}, {15, 1.875f}, {20, 0}, {20, 3}, {0, 0}, {0, 3}}},
      {Truss(3, 1, 1, 3),
       {{5, 19.0f / 9}, {5, 8.0f / 9}, {10, 19.0f / 9}, {10, 8.0f / 9}, {15, 3}, {15, 0}, {0, 3}, {0, 0}}},
      // Unequal sags: the upper cable follows FS and H, the bottom cable FI.
      {Truss(4, 2, 1, 3.5f),
       {{5, 2}, {5, 0.75f}, {10, 1.5f}, {10, 1}, {15, 2}, {15, 0.75f}, {20, 3.5f}, {20, 0}, {0, 3.5f}, {0, 0}}},
      {Truss(4, 2, 1, 3), {{5, 1.5f}, {5, 0.75f}, {10, 1}, {15, 0.75f}, {15, 1.5f}, {20, 0}, {20, 3}, {0, 0}, {0, 3}}},
  };
  for (const auto& c : cases) {
    ModelTables t;
    std::ostringstream report;
    ASSERT_TRUE(BuildTopology(c.ps, t, report).ok());
    ASSERT_TRUE(NodeCoordinates(c.ps, t).ok());
    ASSERT_EQ(static_cast<std::size_t>(t.node_count), c.nodes.size());
    std::vector<float> coord(c.nodes.size() * 2);
    CoordinateRows(t, 1, t.node_count, coord.data());
    for (std::size_t n = 0; n < c.nodes.size(); ++n) {
      EXPECT_FLOAT_EQ(coord[2 * n], c.nodes[n][0]) << "node " << n + 1;
      EXPECT_FLOAT_EQ(coord[2 * n + 1], c.nodes[n][1]) << "node " << n + 1;
    }
  }
}

// Node 181 follows from the numbering: two nodes per station, so station 91 begins at 2 * 90 + 1.
TEST(NodeGenerationTest, TheFirstNodeThatIsNotFiniteIsNamed) {
  // The upper cable overflows single precision where q * q is small: from
  // station 1 on when the span is short, only from station 91 (node 181) on
  // in a long span, whose end stations are finite.
  const struct {
    ParameterSet ps;
    const char* message;
  } cases[] = {
      {Truss(4, -3e38f, 1, 3e38f),
       "node 1 gets a coordinate that is not a finite number; the dimensions are too large"},
      {Truss(400, -2e38f, 1, 2e38f),
       "node 181 gets a coordinate that is not a finite number; the dimensions are too large"},
  };
  for (const auto& c : cases) {
    ModelTables t;
    std::ostringstream report;
    ASSERT_TRUE(BuildTopology(c.ps, t, report).ok());
    EXPECT_EQ(NodeCoordinates(c.ps, t).ToString(), c.message);
    // A failed run leaves the coordinate table marked not ready.
    EXPECT_FALSE(t.coordinates.ready);
  }
}

// area and force are indexed by element number minus 1; the tables are kept for group and type
// ends.
struct Properties {
  std::vector<float> area, force;
  ModelTables tables;
};

Properties PropertiesOf(const ParameterSet& ps) {
  Properties p;
  std::ostringstream report;
  EXPECT_TRUE(BuildTopology(ps, p.tables, report).ok());
  EXPECT_TRUE(ElementProperties(ps, p.tables).ok());
  // One element past the table, which must come out empty.
  std::vector<float> record(static_cast<std::size_t>(p.tables.element_count + 1) * 2, -1.0f);
  PropertyRows(p.tables, 1, p.tables.element_count + 1, record.data());
  EXPECT_EQ(record[record.size() - 2], 0.0f);
  EXPECT_EQ(record[record.size() - 1], 0.0f);
  record.resize(record.size() - 2);
  for (std::size_t i = 0; i < record.size(); i += 2) {
    p.area.push_back(record[i]);
    p.force.push_back(record[i + 1]);
  }
  return p;
}

// Elements 1 to NM are upper cable, NM + 1 to 2 NM bottom cable, the rest hangers. The upper force
// is H0 * FI / FS: 100 * 1 / 1 = 100, and 100 * 1 / 2 = 50. group_end holds each family's last
// element: 4, 8, 11, or 10 when the centre node drops a hanger.
TEST(ElementPropertiesTest, AreasForcesAndGroups) {
  const struct {
    ParameterSet ps;
    float upper, bottom, hanger;
    std::int32_t groups[3];
  } cases[] = {
      {Truss(4, 1, 1, 3), 100, 100, 10, {4, 8, 11}},
      {Truss(4, 2, 1, 3.5f), 50, 100, 10, {4, 8, 11}},
      {Truss(4, 1.5f, 1.5f, 3), 100, 100, 15, {4, 8, 10}},
  };
  for (const auto& c : cases) {
    const Properties p = PropertiesOf(c.ps);
    const std::int32_t nm = c.ps.NM;
    for (std::int32_t e = 1; e <= p.tables.element_count; ++e) {
      const std::size_t i = static_cast<std::size_t>(e - 1);
      const bool upper = e <= nm, bottom = !upper && e <= 2 * nm;
      EXPECT_EQ(p.area[i], upper ? 0.002f : bottom ? 0.003f : 0.0005f) << e;
      EXPECT_FLOAT_EQ(p.force[i], upper ? c.upper : bottom ? c.bottom : c.hanger) << e;
    }
    EXPECT_EQ(p.tables.group_end[0], c.groups[0]);
    EXPECT_EQ(p.tables.group_end[1], c.groups[1]);
    EXPECT_EQ(p.tables.group_end[2], c.groups[2]);
    // Only three families exist, so the fourth entry stays 0.
    EXPECT_EQ(p.tables.group_end[3], 0);
  }
}

// type_end gives the last element of each material type in order: for types 1 1 2, type 1 covers
// elements 1 to 8 and type 2 covers 9 to 11.
TEST(ElementPropertiesTest, MaterialRangesFollowTheMemberTypes) {
  const struct {
    std::int32_t upper, bottom, hanger;
    std::array<std::int32_t, 5> type_end;
  } cases[] = {
      {1, 1, 1, {11, 0, 0, 0, 0}},
      {1, 1, 2, {8, 11, 0, 0, 0}},
      {1, 2, 3, {4, 8, 11, 0, 0}},
      {1, 2, 2, {4, 11, 0, 0, 0}},  // the bottom cable keeps its own type 2
  };
  for (const auto& c : cases) {
    ParameterSet ps = Truss(4, 1, 1, 3);
    ps.material_type_upper = c.upper;
    ps.material_type_bottom = c.bottom;
    ps.material_type_hanger = c.hanger;
    ps.material_rows = ps.LargestMemberType();
    const Properties p = PropertiesOf(ps);
    EXPECT_EQ(p.tables.type_end, c.type_end);
    for (std::int32_t e = 1; e <= 11; ++e) {
      const std::int32_t family = e <= 4 ? c.upper : e <= 8 ? c.bottom : c.hanger;
      EXPECT_EQ(MaterialTypeOf(p.tables, e), family) << e;
    }
    // Element 12 is past the 11-element table and gives 6, outside the types 1 to 5.
    EXPECT_EQ(MaterialTypeOf(p.tables, 12), 6);
  }
}

// Types are written as consecutive element ranges in the order upper, bottom, hangers, so they
// must start at 1 and never rise by more than 1.
TEST(ModelRefusalsTest, MemberTypesMustStartAtOneAndRiseByAtMostOne) {
  const struct {
    std::int32_t upper, bottom, hanger;
    bool expressible;
  } cases[] = {
      {1, 1, 1, true},  {1, 1, 2, true},  {1, 2, 2, true},  {1, 2, 3, true},  {2, 1, 1, false},
      {2, 2, 2, false}, {1, 1, 3, false}, {1, 2, 1, false}, {1, 3, 3, false}, {1, 2, 4, false},
      {1, 3, 4, false}, {3, 4, 5, false}, {1, 5, 5, false}, {3, 2, 1, false},
  };
  for (const auto& c : cases) {
    const std::string types =
        std::to_string(c.upper) + ", " + std::to_string(c.bottom) + ", " + std::to_string(c.hanger);
    SCOPED_TRACE(types);
    EXPECT_EQ(TypesExpressible(c.upper, c.bottom, c.hanger), c.expressible);
    ParameterSet ps = Truss(4, 1, 1, 3);
    ps.material_type_upper = c.upper;
    ps.material_type_bottom = c.bottom;
    ps.material_type_hanger = c.hanger;
    // With every row counted as present, the ordering rule is the only thing that can be refused,
    // so exactly one refusal is expected.
    ps.material_rows = kMaxMaterials;
    const std::vector<Refusal> refusals = ModelRefusals(ps);
    if (c.expressible) {
      EXPECT_TRUE(refusals.empty());
    } else {
      ASSERT_EQ(refusals.size(), 1u);
      EXPECT_EQ(refusals[0].message,
                "material types " + types +
                    " (upper cable, bottom cable, hangers) cannot be expressed: the Analysis geometry file gives "
                    "materials as element ranges in that order, so the types must start at 1 and rise by at most 1 "
                    "from family to family (1 1 1, 1 1 2, 1 2 2 or 1 2 3)");
    }
  }
}

// Writes a Geom file with the given sags and height (and NM) and runs the driver.
Status Generate(const std::string& numbers, ParameterSet* ps, ModelTables* t, const std::string& types = "1   1   1") {
  // The file is removed when dir goes out of scope, after GenerateModel has read it.
  TempDir dir;
  const std::string path = dir.File("g.geo");
  std::istringstream ty(types);
  std::string a, b, c;
  ty >> a >> b >> c;
  // Three material rows are always written, so any type up to 3 finds its row and rows above the
  // largest type are read as extra rows.
  WriteFile(path, "T\n" + numbers + "\n0.2E-02   " + a + "\n0.2E-02   " + b + "\n0.5E-03   " + c +
                      "\n100.\n1   7850.   0.21E+09   1600000.   0.   0.   0.\n"
                      "2   7850.   0.21E+09   1600000.   0.   0.   0.\n"
                      "3   7850.   0.21E+09   1600000.   0.   0.   0.\nm\nm2\nkN\n");
  ps->geom_file.Assign(path);
  std::ostringstream report;
  Status s = GenerateModel(*ps, *t, report);
  // Errors that name the temporary path are renamed to "g.geo", keeping the expected messages
  // independent of the folder.
  if (!s.ok() && s.file() == path) s = Status::Error("g.geo", s.line(), s.what());
  return s;
}

// The largest NM is the one whose element count (3 NM + 1 with hangers)
// is still 2147483647; one module more is refused, in either layout.
TEST(ModelRefusalsTest, ModuleCountUpToTheLargestWhoseElementsFit) {
  const struct {
    std::int32_t nm;
    bool meet;
    bool refused;
  } cases[] = {
      {715827882, false, false},
      {715827882, true, false},
      {715827883, false, true},
      {715827884, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.nm) + (c.meet ? " central node" : " hangers"));
    // H 3 makes the sags 1.5 + 1.5 meet; H 4 leaves hangers.
    const ParameterSet ps = Truss(c.nm, 1.5f, 1.5f, c.meet ? 3.0f : 4.0f);
    std::vector<std::string> messages;
    for (const Refusal& r : ModelRefusals(ps)) messages.push_back(r.message);
    if (c.refused) {
      EXPECT_EQ(messages, std::vector<std::string>{"NM (number of modules) is " + std::to_string(c.nm) +
                                                   "; the model would have more than 2147483647 elements"});
    } else {
      EXPECT_EQ(messages, std::vector<std::string>{});
    }
  }
}

// half_span is NM * LM / 2: 4 * 5 / 2 = 10, 5 * 5 / 2 = 12.5, 8 * 6 / 2 = 24.
TEST(GenerationDriverTest, DerivedFields) {
  const struct {
    const char* numbers;
    bool cables_meet;
    float half_span;
  } cases[] = {
      {"4\n1.5   1.5   3.   5.", true, 10},
      {"4\n1.5   1.5   3.0001   5.", false, 10},
      {"4\n2.   1.5   3.   5.", true, 10},  // FS + FI above H also meets
      // Stored in single precision, the sum falls just below H: equal within
      // rounding, so with an even NM the cables meet; an odd NM has no
      // mid-span station and keeps its hangers.
      {"4\n0.1   0.2   0.3   5.", true, 10},
      {"5\n0.1   0.2   0.3   5.", false, 12.5},
      {"4\n0.1   0.2   0.30001   5.", false, 10},  // 3.3e-5 of H short: hangers
      {"8\n1.5   1.2   4.   6.", false, 24},
  };
  for (const auto& c : cases) {
    ParameterSet ps;
    ModelTables t;
    ASSERT_TRUE(Generate(c.numbers, &ps, &t).ok()) << c.numbers;
    EXPECT_EQ(ps.cables_meet, c.cables_meet) << c.numbers;
    EXPECT_EQ(ps.half_span, c.half_span) << c.numbers;
    EXPECT_EQ(ps.dimensions, 2);
    EXPECT_EQ(ps.topology_columns, 4);
    EXPECT_EQ(ps.nodes_per_station, 2);
    EXPECT_EQ(kMemberFamilies, 3);
  }
}

// Stale state is set up first: NM 99 and rows 3 to 5 filled. Generating must replace NM, set
// material_rows to the largest type (2 for 1 2 2) and zero rows the file does not name.
TEST(GenerationDriverTest, BuildsFromTheFileAndClearsTheMaterialTable) {
  ParameterSet ps;
  ps.NM = 99;
  ps.material_rows = 3;
  ps.Material(3) = {1, 2, 3, 4, 5, 6};
  ps.Material(4) = {1, 2, 3, 4, 5, 6};
  ps.Material(5) = {1, 2, 3, 4, 5, 6};
  ModelTables t;
  ASSERT_TRUE(Generate("4\n1.   1.   3.   5.", &ps, &t, "1   2   2").ok());
  EXPECT_EQ(ps.NM, 4);
  EXPECT_EQ(ps.material_rows, 2);
  // Row 3 is in the file as an extra row; rows the file does not name are 0.
  EXPECT_EQ(ps.Material(3)[kMassDensity], 7850.0f);
  EXPECT_EQ(ps.Material(4), MaterialRow{});
  EXPECT_EQ(ps.Material(5), MaterialRow{});
  EXPECT_EQ(t.node_count, 10);
  EXPECT_EQ(t.element_count, 11);
}

TEST(GenerationDriverTest, RefusalsNameTheLineAndChangeNothing) {
  const struct {
    const char* numbers;
    const char* types;
    const char* message;
  } cases[] = {
      {"1\n1.   1.   3.   5.", "1 1 1",
       "g.geo:2: NM (number of modules) is 1; a truss with hangers needs at least 2 modules"},
      {"5\n1.5   1.5   3.   5.", "1 1 1",
       "g.geo:2: NM (number of modules) is 5; when the cables meet at the central node (FS + FI >= H) the number "
       "of modules must be even and at least 4"},
      {"2\n1.5   1.5   3.   5.", "1 1 1",
       "g.geo:2: NM (number of modules) is 2; when the cables meet at the central node (FS + FI >= H) the number "
       "of modules must be even and at least 4"},
      {"-4\n1.   1.   3.   5.", "1 1 1",
       "g.geo:2: NM (number of modules) is -4; a truss with hangers needs at least 2 modules"},
      {"800000000\n1.   1.   3.   5.", "1 1 1",
       "g.geo:2: NM (number of modules) is 800000000; the model would have more than 2147483647 elements"},
      {"4\n0.   1.   3.   5.", "1 1 1",
       "g.geo:3: FS (sag of the upper cable) is 0; the upper cable force H0 * FI / FS needs it"},
      {"4\n1.   1.   3.   0.", "1 1 1", "g.geo:3: LM (module length) is 0"},
      {"4\n1.   1.   3.   3e38", "1 1 1", "g.geo:3: the span NM * LM is too large for a single-precision real"},
      {"4\n1.   1.   3.   5.", "2 1 1",
       "g.geo:4: material types 2, 1, 1 (upper cable, bottom cable, hangers) cannot be expressed: the Analysis "
       "geometry file gives materials as element ranges in that order, so the types must start at 1 and rise by "
       "at most 1 from family to family (1 1 1, 1 1 2, 1 2 2 or 1 2 3)"},
      {"4\n1.   1.   3.   5.", "1 1 3",
       "g.geo:4: material types 1, 1, 3 (upper cable, bottom cable, hangers) cannot be expressed: the Analysis "
       "geometry file gives materials as element ranges in that order, so the types must start at 1 and rise by "
       "at most 1 from family to family (1 1 1, 1 1 2, 1 2 2 or 1 2 3)"},
      {"4\n1.   1.   3.   5.", "1 0 1", "g.geo:5: the material type of the bottom cable is not set (0)"},
  };
  for (const auto& c : cases) {
    ParameterSet ps;
    ps.title.Assign("before");
    ModelTables t;
    t.node_count = 77;
    EXPECT_EQ(Generate(c.numbers, &ps, &t, c.types).ToString(), c.message);
    EXPECT_EQ(ps.title.Trimmed(), "before");
    EXPECT_EQ(ps.NM, 0);
    EXPECT_EQ(t.node_count, 77);
  }
}

}  // namespace
}  // namespace kelvara
