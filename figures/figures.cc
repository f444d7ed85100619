// SPDX-License-Identifier: MIT
#include "figures/figures.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace kelvara {
namespace {

// Lower-cases each byte through unsigned char, since std::tolower on a negative char is undefined,
// then strips spaces from both ends, so "M " and "m" compare as the same length unit in MassUnit.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

}  // namespace

// Zero for a model without groups.
double ModelFigures::TotalLength() const {
  double total = 0;
  for (const GroupFigures& g : groups) total += g.length;
  return total;
}

double ModelFigures::TotalMass() const {
  double total = 0;
  for (const GroupFigures& g : groups) total += g.mass;
  return total;
}

// Widens the single-precision coordinates to double before subtracting, so the difference and the
// result are formed in double; for nodes at (0, 0) and (3, 4) the length is 5.
double ElementLength(const AnalysisModel& model, std::int32_t e) {
  const AnalysisElement& el = model.Element(e);
  const AnalysisNode& a = model.Node(el.node1);
  const AnalysisNode& b = model.Node(el.node2);
  return std::hypot(double{b.x} - double{a.x}, double{b.y} - double{a.y});
}

// The bounds start at the first node rather than at 0, so a model lying wholly at x 2 to 5 gets x0
// = 2, not 0.
Extent NodeExtent(const AnalysisModel& model) {
  Extent e;
  if (model.nodes.empty()) return e;
  e.x0 = e.x1 = model.nodes.front().x;
  e.y0 = e.y1 = model.nodes.front().y;
  for (const AnalysisNode& n : model.nodes) {
    e.x0 = std::min(e.x0, double{n.x});
    e.x1 = std::max(e.x1, double{n.x});
    e.y0 = std::min(e.y0, double{n.y});
    e.y1 = std::max(e.y1, double{n.y});
  }
  return e;
}

// Decided by the number of groups alone: with exactly three, groups 1 and 2 are the cables and 3
// the hangers; with any other count no group is a cable.
bool IsCableGroup(const AnalysisModel& model, std::int32_t g) {
  return model.groups.size() == 3 && (g == 1 || g == 2);
}

// A cable group's force is the horizontal component H, so the axial force is H x length / |dx|: H
// = 100 on an element with dx = 3 and dy = 4 gives 100 x 5 / 3, about 166.7. With dx = 0 there is
// no horizontal share to scale, so the result is kNoFigure.
double InitialAxialForce(const AnalysisModel& model, std::int32_t e) {
  const AnalysisElement& el = model.Element(e);
  const double force = model.Group(el.group).force;
  if (!IsCableGroup(model, el.group)) return force;
  const double dx = std::abs(double{model.Node(el.node2).x} - double{model.Node(el.node1).x});
  if (dx == 0) return kNoFigure;
  return force * ElementLength(model, e) / dx;
}

// A kNoFigure axial force carries through the division into stress and utilisation; stress stays
// kNoFigure unless the group's area is positive, and utilisation unless the material's tension
// sigma is.
ElementStress ElementStressOf(const AnalysisModel& model, std::int32_t e) {
  const AnalysisElement& el = model.Element(e);
  const double area = model.Group(el.group).area;
  ElementStress s;
  s.axial_force = InitialAxialForce(model, e);
  s.tension_sigma = model.Material(el.material).values[kSigmaTension];
  if (area > 0) s.stress = s.axial_force / area;
  if (s.tension_sigma > 0) s.utilisation = s.stress / s.tension_sigma;
  return s;
}

namespace {

// Keeps the larger of *largest and value (a figure beats none); true when
// value is the new largest.
bool KeepLargest(double value, double* largest) {
  // A NaN value never replaces anything, a NaN largest is replaced by any number, and an equal
  // value does not replace, so on a tie the earlier element is kept: with largest 5, value 5
  // returns false.
  if (std::isnan(value) || (!std::isnan(*largest) && !(value > *largest))) return false;
  *largest = value;
  return true;
}

}  // namespace

// One pass over the elements in element order; each element's figures go to groups[group - 1],
// which relies on every element's group lying within the model's groups. largest_force records no
// element, unlike stress and utilisation.
ModelFigures ComputeFigures(const AnalysisModel& model) {
  ModelFigures s;
  s.nodes = model.node_count;
  s.elements = model.element_count;
  if (!model.nodes.empty()) {
    const Extent e = NodeExtent(model);
    s.span = e.x1 - e.x0;
    s.height = e.y1 - e.y0;
  }
  s.groups.resize(model.groups.size());
  for (std::int32_t e = 1; e <= static_cast<std::int32_t>(model.elements.size()); ++e) {
    const AnalysisElement& el = model.Element(e);
    GroupFigures& g = s.groups[static_cast<std::size_t>(el.group - 1)];
    const double length = ElementLength(model, e);
    const double density = model.Material(el.material).values[kMassDensity];
    ++g.elements;
    g.length += length;
    g.mass += length * double{model.Group(el.group).area} * density;
    const ElementStress stress = ElementStressOf(model, e);
    KeepLargest(stress.axial_force, &g.largest_force);
    if (KeepLargest(stress.stress, &g.largest_stress)) g.stress_element = e;
    if (KeepLargest(stress.utilisation, &g.largest_utilisation)) {
      g.utilisation_element = e;
    }
  }
  return s;
}

// The first matching element seeds both bounds through `any`, so they never start from 0; with no
// matching element both stay 0.
LengthRange GroupLengthRange(const AnalysisModel& model, std::int32_t g) {
  LengthRange range;
  bool any = false;
  for (std::int32_t e = 1; e <= static_cast<std::int32_t>(model.elements.size()); ++e) {
    if (model.Element(e).group != g) continue;
    const double length = ElementLength(model, e);
    range.shortest = any ? std::min(range.shortest, length) : length;
    range.longest = any ? std::max(range.longest, length) : length;
    any = true;
  }
  return range;
}

// *density_unit is cleared first, so every empty return also leaves it empty.
std::string MassUnit(const AnalysisModel& model, std::string* density_unit) {
  if (density_unit != nullptr) density_unit->clear();
  const std::string length = Lower(model.unit_length);
  const std::string area = Lower(model.unit_area);
  // The area unit must be the lower-cased length unit followed by one of three square suffixes;
  // otherwise no mass unit is given.
  if (area != length + "2" && area != length + "^2" && area != length + "\xC2\xB2") return {};
  // Marks the materials some element uses, at index material - 1; an unused material's density
  // cannot push the range out of every row.
  std::vector<bool> used(model.materials.size(), false);
  for (const AnalysisElement& el : model.elements) used[static_cast<std::size_t>(el.material - 1)] = true;
  // Zero densities are skipped; if no used material has a positive density, high stays 0 and the
  // test below returns empty.
  double low = HUGE_VAL, high = 0;
  for (std::size_t m = 0; m < used.size(); ++m) {
    const double density = model.materials[m].values[kMassDensity];
    if (!used[m] || density == 0) continue;
    low = std::min(low, density);
    high = std::max(high, density);
  }
  if (!(high > 0)) return {};
  // The first row whose length unit matches and whose range holds both the lowest and the highest
  // density wins: length "m" with densities 2500 and 7850 gives "kg" read as kg/m3, 7.85 alone
  // gives "t", while 2500 mixed with 7.85 fits no row and gives empty.
  static const struct {
    const char* length;
    double low, high;
    const char* density;
    const char* mass;
  } kUnits[] = {
      {"m", 100, 25000, "kg/m3", "kg"},    {"m", 0.1, 25, "t/m3", "t"},         {"cm", 0.1, 25, "g/cm3", "g"},
      {"cm", 1e-4, 0.025, "kg/cm3", "kg"}, {"mm", 1e-10, 2.5e-8, "t/mm3", "t"}, {"mm", 1e-7, 2.5e-5, "kg/mm3", "kg"},
  };
  for (const auto& u : kUnits) {
    if (length == u.length && low >= u.low && high <= u.high) {
      if (density_unit != nullptr) *density_unit = u.density;
      return u.mass;
    }
  }
  return {};
}

}  // namespace kelvara
