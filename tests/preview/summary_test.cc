// SPDX-License-Identifier: MIT
// The figures beside the drawing, worked out from the model alone: lengths,
// masses and their units, the number texts, the descriptions of what the
// pointer is on. No toolkit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "analysis_file/analysis_reader.h"
#include "figures/summary.h"
#include "truss_files.h"

namespace kelvara::preview {
namespace {

// The model of a file; a failure ends the test (callers wrap the call in
// ASSERT_NO_FATAL_FAILURE), so no line goes on with a model never read.
void Read(const std::string& path, AnalysisModel* m) {
  const Status s = ReadAnalysisFile(path, m);
  ASSERT_TRUE(s.ok()) << s.ToString();
}

// The test truss; a failure ends the test (callers wrap the call in
// ASSERT_NO_FATAL_FAILURE).
void TestTruss(AnalysisModel* m) {
  const Status s = ReadAnalysisText(testing::kTestTrussText, "t.dat", m);
  ASSERT_TRUE(s.ok()) << s.ToString();
}

// Figures worked out by hand for the 4-module test truss: both cables have
// elements of sqrt(5^2 + 0.75^2) and sqrt(5^2 + 0.25^2) twice each; the
// hangers are 1.5, 1 and 1.5 long; material 1 has density 7850.
TEST(SummaryTest, FiguresOfTheTestTruss) {
  AnalysisModel m;
  ASSERT_NO_FATAL_FAILURE(TestTruss(&m));
  const Summary s = Summarize(m);
  EXPECT_EQ(s.span, 20.0);
  EXPECT_EQ(s.height, 3.0);
  EXPECT_EQ(s.nodes, 10);
  EXPECT_EQ(s.elements, 11);
  const double cable = 2 * (std::sqrt(25.5625) + std::sqrt(25.0625));  // 20.1243664
  const struct {
    std::int32_t elements;
    double length;
    double mass;
  } want[] = {
      {4, cable, 315.95255},  // x 0.002 x 7850
      {4, cable, 473.92883},  // x 0.003 x 7850
      {3, 4.0, 15.7},         // x 0.0005 x 7850
  };
  ASSERT_EQ(s.groups.size(), 3u);
  for (std::size_t g = 0; g < 3; ++g) {
    EXPECT_EQ(s.groups[g].elements, want[g].elements);
    EXPECT_NEAR(s.groups[g].length, want[g].length, 1e-9);
    EXPECT_NEAR(s.groups[g].mass, want[g].mass, 1e-4);
  }
}

// The test truss with a material for each group (densities 7850, 15700 and
// 23550), moved so that its lowest node is 50 above 0 and its leftmost 100
// right of 0: the extents and the lengths stay, each group weighs with its own
// material.
TEST(SummaryTest, FiguresOfAMovedTrussWithThreeMaterials) {
  AnalysisModel m;
  ASSERT_NO_FATAL_FAILURE(
      Read(testing::WriteAnalysisFile(testing::Truss(4, false, 1, 2, 3), testing::TempFolder(), "t"), &m));
  ASSERT_EQ(m.nodes.size(), 10u);
  ASSERT_EQ(m.materials.size(), 3u);
  for (AnalysisNode& n : m.nodes) {
    n.x += 100;
    n.y += 50;
  }
  const Summary s = Summarize(m);
  EXPECT_EQ(s.span, 20.0);
  EXPECT_EQ(s.height, 3.0);
  const double cable = 2 * (std::sqrt(25.5625) + std::sqrt(25.0625));
  const double mass[] = {cable * 0.002 * 7850, cable * 0.003 * 15700, 4.0 * 0.0005 * 23550};
  ASSERT_EQ(s.groups.size(), 3u);
  for (std::size_t g = 0; g < 3; ++g) {
    EXPECT_NEAR(s.groups[g].length, g < 2 ? cable : 4.0, 1e-9) << g;
    EXPECT_NEAR(s.groups[g].mass, mass[g], 1e-4) << g;
  }
}

TEST(SummaryTest, DescribesNodesAndElements) {
  AnalysisModel m;
  ASSERT_NO_FATAL_FAILURE(TestTruss(&m));
  const struct {
    Pick pick;
    const char* text;
  } cases[] = {
      {{Pick::Kind::kNode, 3}, "Node 3\nx = 10. m, y = 2. m\nElements: 2 3 10"},
      {{Pick::Kind::kNode, 9}, "Node 9 (support)\nx = 0. m, y = 3. m\nElements: 1"},
      {{Pick::Kind::kElement, 10},
       "Element 10 (Hangers, group 3)\nNodes 3 and 4\nLength 1. m\nArea 0.5E-03 m2\nInitial force 10. kN\nMaterial 1"},
      {{Pick::Kind::kElement, 1},
       "Element 1 (Upper cable, group 1)\nNodes 1 and 9\nLength 5.055937 m\nArea 0.2E-02 m2\nInitial force 100. kN\n"
       "Material 1"},
      {{Pick::Kind::kElement, 12}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(m, c.pick), c.text);
}

TEST(SummaryTest, NumbersAreRoundedOnceFromDouble) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {2.00000051, "2.000001"},  // single precision first would give "2."
      {315.952549, "315.9525"},
      {315.952551, "315.9526"},
      {44.2487328, "44.24873"},
      {1.0, "1."},
      {0.0, "0."},
      {-12.5, "-12.5"},
      {0.002, "0.2E-02"},
      {0.21e9, "0.21E+09"},
      {9999999.6, "0.1E+08"},
      {1234567.4, "1234567."},
      {0.1, "0.1"},
      {0.05, "0.5E-01"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

TEST(SummaryTest, MassUnitFromTheFilesUnits) {
  const struct {
    const char* length;
    const char* area;
    float density;
    const char* mass;
    const char* density_unit;
  } cases[] = {
      {"m", "m2", 7850, "kg", "kg/m3"},
      {"M", "m^2", 1440, "kg", "kg/m3"},
      {"m", "m\u00b2", 7850, "kg", "kg/m3"},
      {"m", "m2", 7.85f, "t", "t/m3"},
      {"cm", "cm2", 7.85f, "g", "g/cm3"},
      {"mm", "mm2", 7.85e-9f, "t", "t/mm3"},
      {"mm", "mm2", 7.85e-6f, "kg", "kg/mm3"},
      {"m", "cm2", 7850, "", ""},
      {"ft", "ft2", 490, "", ""},
      {"m", "m2", 78500, "", ""},
      {"m", "m2", 0, "", ""},
      {"", "", 7850, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.length) + " " + c.area + " " + std::to_string(c.density));
    AnalysisModel m;
    ASSERT_NO_FATAL_FAILURE(TestTruss(&m));
    m.unit_length = c.length;
    m.unit_area = c.area;
    m.materials[0].values[kMassDensity] = c.density;
    std::string density_unit = "x";
    EXPECT_EQ(MassUnit(m, &density_unit), c.mass);
    EXPECT_EQ(density_unit, c.density_unit);
  }
  // m² as Kelvara writes it, in Latin-1, is read as its character.
  std::string latin1 = testing::kTestTrussText;
  latin1.replace(latin1.find("m2"), 2, "m\xb2");
  AnalysisModel read;
  ASSERT_TRUE(ReadAnalysisText(latin1, "t.dat", &read).ok());
  EXPECT_EQ(MassUnit(read), "kg");
  // A material no element uses has no say, whatever its density.
  for (const float unused : {7.85f, 78500.0f, 7.85e-9f}) {
    SCOPED_TRACE(unused);
    AnalysisModel m;
    ASSERT_NO_FATAL_FAILURE(TestTruss(&m));
    m.materials.push_back({m.materials.back().type_end, {unused, 2e8f, 500000, 0, 0, 0}});
    std::string density_unit;
    EXPECT_EQ(MassUnit(m, &density_unit), "kg");
    EXPECT_EQ(density_unit, "kg/m3");
  }
}

}  // namespace
}  // namespace kelvara::preview
