// SPDX-License-Identifier: MIT
// The figures of a model as its Analysis geometry file holds it: extents,
// element lengths, per-group lengths and masses, and the unit of the masses.
// One home for these rules: the preview's summary, its report and a
// parameter study all show figures computed here, so a study's table and the
// preview of one of its files agree to the digit.
//
// Lengths are straight distances between an element's end nodes; masses are
// length x area x mass density of the element's material, summed per group,
// in the file's own units (no unit is converted). Forces and stresses follow
// the force model (model/force_model.h): the axial force an element starts
// with, its stress N / area, and its utilisation, the stress over the
// tension sigma of its material (no unit is converted: moduli and sigmas
// are in the file's force unit over its area unit). Sums are formed in double
// precision from the single-precision values of the file, element by element
// in element order, and totals group by group in group order.
//
// Expects a whole model (every element joins two nodes of the model and has a
// group and a material), as ReadAnalysisFile gives it.
#ifndef KELVARA_FIGURES_FIGURES_H_
#define KELVARA_FIGURES_FIGURES_H_

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "analysis_file/analysis_reader.h"

namespace kelvara {

inline constexpr double kNoFigure = std::numeric_limits<double>::quiet_NaN();

struct GroupFigures {
  std::int32_t elements = 0;
  double length = 0;  // total length of the group's elements
  double mass = 0;    // total of length x area x mass density
  // The largest initial axial force, stress and utilisation of the group's
  // elements (see ElementStressOf), and the elements that have the largest
  // stress and the largest utilisation (the first in element order on a
  // tie); kNoFigure and 0 where no element has one.
  double largest_force = kNoFigure;
  double largest_stress = kNoFigure;
  std::int32_t stress_element = 0;
  double largest_utilisation = kNoFigure;
  std::int32_t utilisation_element = 0;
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

// Whether group g's initial force is a cable's horizontal component: the
// upper and the bottom cable of a file of Kelvara's three member families.
bool IsCableGroup(const AnalysisModel& model, std::int32_t g);

// The axial force element e starts with (tension positive): its group's
// initial force F for a hanger (and for any group of a file of another
// number of groups); F x length / horizontal length for a cable element.
// kNoFigure for a vertical cable element, which no horizontal force fits.
double InitialAxialForce(const AnalysisModel& model, std::int32_t e);

// Element e under its initial force: the axial force, the stress N / area
// (kNoFigure without a positive area) and the utilisation, the stress over
// the tension sigma of the element's material (kNoFigure without a positive
// tension sigma).
struct ElementStress {
  double axial_force = kNoFigure;
  double stress = kNoFigure;
  double tension_sigma = 0;  // the material's, as the file gives it
  double utilisation = kNoFigure;
};
ElementStress ElementStressOf(const AnalysisModel& model, std::int32_t e);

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
