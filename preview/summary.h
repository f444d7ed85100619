// SPDX-License-Identifier: MIT
// The figures the preview shows beside the drawing, computed from a model
// read from an Analysis geometry file. Standard library only.
//
// Lengths are straight distances between an element's end nodes; masses are
// length x area x mass density of the element's material, summed per group,
// in the file's own units (no unit is converted). Sums are formed in double
// precision from the single-precision values of the file.
#ifndef KELVARA_PREVIEW_SUMMARY_H_
#define KELVARA_PREVIEW_SUMMARY_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis_file/analysis_reader.h"

namespace kelvara::preview {

struct GroupSummary {
  std::int32_t elements = 0;
  double length = 0;  // total length of the group's elements
  double mass = 0;    // total of length x area x mass density
};

struct Summary {
  double span = 0;    // extent of the nodes along x
  double height = 0;  // extent of the nodes along y
  std::int32_t nodes = 0;
  std::int32_t elements = 0;
  std::vector<GroupSummary> groups;  // group g at index g - 1
};

Summary Summarize(const AnalysisModel& model);

// The smallest rectangle holding every node (all 0 for a model without nodes).
struct Extent {
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};
Extent NodeExtent(const AnalysisModel& model);

// The distance between the end nodes of element e.
double ElementLength(const AnalysisModel& model, std::int32_t e);

// What the preview calls group g: the three groups of a Kelvara model are
// its member families ("Upper cable", "Bottom cable", "Hangers"); a file with
// another number of groups gets "Group g".
std::string GroupName(const AnalysisModel& model, std::int32_t g);

// A node or an element of the model, or nothing.
struct Pick {
  enum class Kind { kNone, kNode, kElement };
  Kind kind = Kind::kNone;
  std::int32_t number = 0;

  friend bool operator==(const Pick&, const Pick&) = default;
};

// What the preview tells about a node (number, coordinates, the elements
// meeting there, whether it is a support) or an element (number, group, end
// nodes, length, area, initial force, material), one fact a line. Empty for
// nothing or a number outside the model.
std::string Describe(const AnalysisModel& model, const Pick& pick);

// A number as the files write it: rounded once, from double, to 7
// significant digits and trimmed the way the number text of the files is
// (1., 315.9526, 0.2E-02), so a figure reads the same here as in a file and
// a sum keeps the digit a detour through single precision would lose.
std::string NumberText(double value);

// The unit of the masses (length x area x mass density) where the file's
// units say it: the area unit must be the square of the length unit (m and
// m2, cm and cm2, mm and mm2) and every mass density in use must lie in the
// range of building materials in one density unit (kg/m3, t/m3, g/cm3,
// t/mm3 or kg/mm3). Returns the mass unit ("kg", "t" or "g") and through
// *density_unit the density unit assumed; empty when the units do not say.
std::string MassUnit(const AnalysisModel& model, std::string* density_unit = nullptr);

// What may be wrong with the geometry, one warning a line: bottom-cable
// nodes above the upper cable, upper and bottom cable elements that cross,
// elements of zero length, and distinct nodes at one place. Each warning
// gives the count and the first few numbers. Empty when nothing is found.
// Only models of the three Kelvara groups are checked for the cables.
std::vector<std::string> GeometryWarnings(const AnalysisModel& model);

}  // namespace kelvara::preview

#endif  // KELVARA_PREVIEW_SUMMARY_H_
