// SPDX-License-Identifier: MIT
// The figures of a model as its Analysis geometry file holds it: extents,
// element lengths, per-group lengths and masses, and the unit of the masses.
// One home for these rules: the preview's summary, its report and a
// parameter study all show figures computed here, so a study's table and the
// preview of one of its files agree to the digit.
//
// Lengths are straight distances between an element's end nodes; masses are
// length x area x mass density of the element's material, summed per group,
// in the file's own units (no unit is converted). Sums are formed in double
// precision from the single-precision values of the file, element by element
// in element order, and totals group by group in group order.
//
// Expects a whole model (every element joins two nodes of the model and has a
// group and a material), as ReadAnalysisFile gives it.
#ifndef KELVARA_FIGURES_FIGURES_H_
#define KELVARA_FIGURES_FIGURES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "analysis_file/analysis_reader.h"

namespace kelvara {

struct GroupFigures {
  std::int32_t elements = 0;
  double length = 0;  // total length of the group's elements
  double mass = 0;    // total of length x area x mass density
};

struct ModelFigures {
  double span = 0;    // extent of the nodes along x
  double height = 0;  // extent of the nodes along y
  std::int32_t nodes = 0;
  std::int32_t elements = 0;
  std::vector<GroupFigures> groups;  // group g at index g - 1

  double TotalLength() const;
  double TotalMass() const;
};

ModelFigures ComputeFigures(const AnalysisModel& model);

// The smallest rectangle holding every node (all 0 for a model without nodes).
struct Extent {
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};
Extent NodeExtent(const AnalysisModel& model);

// The distance between the end nodes of element e.
double ElementLength(const AnalysisModel& model, std::int32_t e);

// The shortest and the longest element of group g (both 0 when the group has
// no element or there is no group g).
struct LengthRange {
  double shortest = 0;
  double longest = 0;
};
LengthRange GroupLengthRange(const AnalysisModel& model, std::int32_t g);

// The unit of the masses (length x area x mass density) where the file's
// units say it: the area unit must be the square of the length unit (m and
// m2, cm and cm2, mm and mm2) and every mass density in use must lie in the
// range of building materials in one density unit (kg/m3, t/m3, g/cm3,
// t/mm3 or kg/mm3). Returns the mass unit ("kg", "t" or "g") and through
// *density_unit the density unit assumed; empty when the units do not say.
std::string MassUnit(const AnalysisModel& model, std::string* density_unit = nullptr);

}  // namespace kelvara

#endif  // KELVARA_FIGURES_FIGURES_H_
