// SPDX-License-Identifier: MIT
#include "model/model_warnings.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "io/text_encoding.h"
#include "model/checks.h"
#include "model/force_model.h"
#include "model/generate.h"
#include "number_text/number_text.h"

namespace kelvara {
namespace {

// A value or a figure as the files write it, without a final point.
std::string Shown(float value) { return WithoutFinalPoint(ValueText(value)); }
// Figures that are computed, such as spans and ratios, are doubles and go through NumberText.
// Stored float values go through Shown.
std::string ShownFigure(double value) { return WithoutFinalPoint(NumberText(value)); }

// A unit name as stored (blank-padded Latin-1, or "?" for none) as the
// characters it stands for; empty when it names no unit.
std::string UnitOf(std::string_view stored) {
  while (!stored.empty() && stored.back() == ' ') stored.remove_suffix(1);
  // Trailing blanks are stripped first, so a 20-character field holding "?" and padding also
  // counts as naming no unit.
  if (stored.empty() || stored == "?") return {};
  return ShownText(stored);
}

// "4 m", or "4" without a unit.
std::string Measured(const std::string& number, const std::string& unit) {
  return unit.empty() ? number : number + " " + unit;
}

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The separator goes before item i: nothing before the first item, " and " before the last, ",
    // " between the others. Three items give "a, b and c".
    text += i == 0 ? "" : i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

std::string NoteWarning(const GeomLineNote& note) {
  const std::size_t read = note.read.size();
  // The count of values is read plus ignored. With 2 read and 1 ignored this says the line holds 3
  // values, the first 2 are read, and "the other one is" ignored.
  std::string text = note.file + ":" + std::to_string(note.line) + ": the line holds " +
                     std::to_string(read + static_cast<std::size_t>(note.ignored)) + " values, but only the first " +
                     (read == 1 ? std::string("is") : std::to_string(read) + " are") + " read, as " + note.read_as +
                     " (" + Listed(note.read) + "); the other " +
                     (note.ignored == 1 ? std::string("one is") : std::to_string(note.ignored) + " are") + " ignored";
  // When the note's comma flag is set, the text ends by asking about decimal commas instead of
  // with a full stop.
  return text + (note.comma ? ": decimal commas?" : ".");
}

// The initial force of a member family: a cable can only pull.
std::string ForceWarning(const std::string& family, float force, const std::string& unit, const char* formula) {
  // The formula in parentheses is added only when one is given; the ModelGeometry overload passes
  // none.
  return "The initial force of " + family + " is " + Measured(Shown(force), unit) +
         (formula != nullptr ? std::string(" (") + formula + ")" : std::string()) +
         "; a cable cannot carry compression, so it needs a force above 0.";
}

// FS or FI against the span: usual from 1/100 to 1/4 of it.
void AddProportion(const char* name, const char* noun, const char* cable, float value, double span,
                   const std::string& unit, std::vector<std::string>* out) {
  const double v = value;
  constexpr double kTolerance = 1e-6;
  // The relative tolerance keeps values that sit on a bound after float rounding from being warned
  // about. With a span of 40, every value from 0.4 to 10 passes.
  if (v >= span / 100 * (1 - kTolerance) && v <= span / 4 * (1 + kTolerance)) return;
  const std::string usual = std::string("a ") + noun + " of 1/100 to 1/4 of the span";
  const std::string span_text = Measured(ShownFigure(span), unit);
  std::string text = std::string(name) + " is " + Measured(Shown(value), unit);
  if (v == 0) {
    text += ": the " + std::string(cable) + " is straight; " + usual + " (" + span_text + ") is usual.";
  } else {
    // The ratio is span over the absolute value. With span 40 and FS 20 this reads "1/2 of the
    // span", and with FS -20 it reads "-1/2".
    text += ", " + std::string(v < 0 ? "-" : "") + "1/" + ShownFigure(span / std::fabs(v)) + " of the span (" +
            span_text + "); " + usual + " is usual.";
  }
  out->push_back(std::move(text));
}

bool AllFinite(std::initializer_list<float> values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// "12, 13, 14, 15, 16, ..." for at most five items.
std::string FirstFew(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size() && i < 5; ++i) text += (i > 0 ? ", " : "") + items[i];
  // Only the first five items are listed, and ", ..." marks that there are more.
  if (items.size() > 5) text += ", ...";
  return text;
}

// The y of the polyline through `points` (sorted by x) at x; *inside is
// false when x lies outside the polyline.
double ProfileAt(const std::vector<std::pair<double, double>>& points, double x, bool* inside) {
  *inside = false;
  // Outside the profile's x range the result is 0 with inside false, so callers must test inside.
  if (points.empty() || x < points.front().first || x > points.back().first) return 0;
  // Pairs order by x first, so pairing x with -HUGE_VAL finds the first point whose x is not below
  // x, even among points that share an x.
  auto it = std::lower_bound(points.begin(), points.end(), std::pair(x, -HUGE_VAL));
  *inside = true;
  if (it == points.begin()) return it->second;
  const auto& [x1, y1] = *it;
  const auto& [x0, y0] = *(it - 1);
  // At a vertical step, where two points share an x, the higher y is used. Otherwise the y is
  // interpolated: between (0,0) and (10,5), x = 4 gives 2.
  if (x1 == x0) return std::max(y0, y1);
  return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

double Cross(double ax, double ay, double bx, double by, double cx, double cy) {
  // This is the signed area of a, b, c: positive when c lies left of a→b, negative when it lies
  // right, and 0 when the three are collinear.
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Bottom-cable nodes above the upper cable, and upper- and bottom-cable
// elements that cut each other, in a model of the three Kelvara groups.
void AddCableCrossings(const ModelGeometry& m, std::vector<std::string>* warnings) {
  const std::int32_t nn = m.NodeCount();
  const std::int32_t ne = m.ElementCount();
  std::vector<char> on_upper(static_cast<std::size_t>(nn), 0);
  std::vector<char> on_bottom(static_cast<std::size_t>(nn), 0);
  for (std::int32_t e = 1; e <= ne; ++e) {
    const std::int32_t g = m.ElementGroup(e);
    // Only group 1, the upper cable, and group 2, the bottom cable, are marked; hanger nodes stay
    // unmarked.
    if (g != 1 && g != 2) continue;
    std::vector<char>& on = g == 1 ? on_upper : on_bottom;
    on[static_cast<std::size_t>(m.ElementNode1(e) - 1)] = 1;
    on[static_cast<std::size_t>(m.ElementNode2(e) - 1)] = 1;
  }
  // The upper cable as a profile along x through its nodes.
  std::vector<std::pair<double, double>> upper;
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  for (std::int32_t n = 1; n <= nn; ++n) {
    const double x = m.NodeX(n), y = m.NodeY(n);
    if (on_upper[static_cast<std::size_t>(n - 1)]) upper.emplace_back(x, y);
    // The bounding box of all nodes sets the scale of the tolerance used below.
    x0 = n == 1 ? x : std::min(x0, x);
    x1 = n == 1 ? x : std::max(x1, x);
    y0 = n == 1 ? y : std::min(y0, y);
    y1 = n == 1 ? y : std::max(y1, y);
  }
  std::sort(upper.begin(), upper.end());
  const double tolerance = 1e-6 * std::max(y1 - y0, x1 - x0);
  std::vector<std::string> above;
  for (std::int32_t n = 1; n <= nn; ++n) {
    const std::size_t i = static_cast<std::size_t>(n - 1);
    // A node on both cables, such as a shared support, is not tested against the upper cable.
    if (!on_bottom[i] || on_upper[i]) continue;
    bool inside = false;
    const double y = ProfileAt(upper, m.NodeX(n), &inside);
    // A node beyond the upper cable's x range is never counted, because inside stays false.
    if (inside && m.NodeY(n) > y + tolerance) above.push_back(std::to_string(n));
  }
  if (!above.empty()) {
    warnings->push_back("Bottom cable above the upper cable at " + std::to_string(above.size()) +
                        (above.size() == 1 ? " node: " : " nodes: ") + FirstFew(above));
  }
  // Crossings: an upper and a bottom element that cut each other.
  std::vector<std::int32_t> bottoms;
  double reach = 0;
  auto left = [&](std::int32_t e) { return std::min(m.NodeX(m.ElementNode1(e)), m.NodeX(m.ElementNode2(e))); };
  for (std::int32_t e = 1; e <= ne; ++e) {
    if (m.ElementGroup(e) != 2) continue;
    bottoms.push_back(e);
    // reach is the widest x extent of any bottom element. Any bottom element whose left end lies
    // below u0 - reach ends before u0, so the search below can start there.
    reach = std::max(reach, std::abs(m.NodeX(m.ElementNode2(e)) - m.NodeX(m.ElementNode1(e))));
  }
  std::sort(bottoms.begin(), bottoms.end(), [&](std::int32_t a, std::int32_t b) { return left(a) < left(b); });
  std::vector<std::string> crossings;
  for (std::int32_t e = 1; e <= ne; ++e) {
    if (m.ElementGroup(e) != 1) continue;
    const double ax = m.NodeX(m.ElementNode1(e)), ay = m.NodeY(m.ElementNode1(e));
    const double bx = m.NodeX(m.ElementNode2(e)), by = m.NodeY(m.ElementNode2(e));
    const double u0 = std::min(ax, bx), u1 = std::max(ax, bx);
    auto it = std::lower_bound(bottoms.begin(), bottoms.end(), u0 - reach,
                               [&](std::int32_t k, double x) { return left(k) < x; });
    // Since bottoms is sorted by left end, the scan stops at the first element that starts right
    // of this upper element.
    for (; it != bottoms.end() && left(*it) <= u1; ++it) {
      const double cx = m.NodeX(m.ElementNode1(*it)), cy = m.NodeY(m.ElementNode1(*it));
      const double dx = m.NodeX(m.ElementNode2(*it)), dy = m.NodeY(m.ElementNode2(*it));
      const double o1 = Cross(ax, ay, bx, by, cx, cy), o2 = Cross(ax, ay, bx, by, dx, dy);
      const double o3 = Cross(cx, cy, dx, dy, ax, ay), o4 = Cross(cx, cy, dx, dy, bx, by);
      // The strict sign tests count only proper crossings. Elements that touch at an end or lie
      // collinear, as at shared nodes, are not counted.
      if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0))) {
        crossings.push_back(std::to_string(e) + " and " + std::to_string(*it));
      }
    }
  }
  if (!crossings.empty()) {
    warnings->push_back("Cables cross: " + std::to_string(crossings.size()) +
                        (crossings.size() == 1 ? " crossing, elements " : " crossings, elements ") +
                        FirstFew(crossings));
  }
}

}  // namespace

std::vector<std::string> ModelWarnings(const ParameterSet& values, std::span<const GeomLineNote> notes) {
  std::vector<std::string> out;
  // Line notes come first, in the order they were given.
  for (const GeomLineNote& note : notes) out.push_back(NoteWarning(note));

  ParameterSet ps = values;
  // Derived fields such as half_span are filled on a copy, because values is const.
  SetDerivedFields(ps);
  const std::string length = UnitOf(ps.unit_length.View());
  const std::string force = UnitOf(ps.unit_force.View());
  // The span is NM times |LM|: NM 8 with LM -5 gives 40.
  const double span = static_cast<double>(ps.NM) * std::fabs(double{ps.LM});
  const bool finite = AllFinite({ps.LM, ps.FS, ps.FI, ps.H, ps.H0, ps.half_span}) && std::isfinite(span);

  if (finite && ps.FS != 0 && span > 0) {
    const std::array<float, kMemberFamilies> forces = PretensionForces(ps);
    const char* const families[] = {"the upper cable", "the bottom cable", "the hangers"};
    for (std::size_t f = 0; f < kMemberFamilies; ++f) {
      // !(f > 0) catches both 0 and negative forces; non-finite forces are skipped.
      if (std::isfinite(forces[f]) && !(forces[f] > 0)) {
        out.push_back(ForceWarning(families[f], forces[f], force, kFamilyForceRules[f].formula));
      }
    }
  }
  // With a non-finite input only the line notes are returned, since no force was computed.
  if (!finite) return out;
  if (ps.LM < 0) {
    out.push_back("LM (module length) is " + Measured(Shown(ps.LM), length) +
                  ": the truss is mirrored, its span running from 0 to " +
                  Measured(ShownFigure(static_cast<double>(ps.NM) * double{ps.LM}), length) + ".");
  }
  // Only one of the three height warnings is given, and a negative H is checked first.
  if (ps.H < 0) {
    out.push_back("H (truss height) is " + Measured(Shown(ps.H), length) +
                  ": the upper cable's supports lie below the bottom cable's, and the cables cross.");
  } else if (SagsExceedHeight(ps)) {
    out.push_back("FS + FI is " + Measured(ShownFigure(double{ps.FS} + double{ps.FI}), length) + ", more than H (" +
                  Measured(Shown(ps.H), length) +
                  "): the bottom cable rises above the upper cable, and the cables cross.");
  } else if (ps.H == 0) {
    out.push_back("H (truss height) is 0: the two cables start from the same supports and touch there.");
  }
  if (span > 0) {
    AddProportion("FS (sag of the upper cable)", "sag", "upper cable", ps.FS, span, length, &out);
    AddProportion("FI (rise of the bottom cable)", "rise", "bottom cable", ps.FI, span, length, &out);
  }
  return out;
}

std::vector<std::string> ModelWarnings(const ModelGeometry& m) {
  std::vector<std::string> warnings;
  const std::int32_t groups = m.GroupCount();
  const std::string force = UnitOf(m.ForceUnit());
  const char* const families[] = {"the upper cable", "the bottom cable", "the hangers"};
  for (std::int32_t g = 1; g <= groups; ++g) {
    const float f = m.GroupForce(g);
    // A force of exactly 0 is warned about like a negative one.
    if (!std::isfinite(f) || f > 0) continue;
    // The families are named only when the model has exactly three groups; otherwise groups are
    // named by number.
    const std::string name = groups == 3 ? families[g - 1] : "group " + std::to_string(g);
    warnings.push_back(ForceWarning(name, f, force, nullptr));
  }
  if (groups == 3) AddCableCrossings(m, &warnings);

  const std::int32_t ne = m.ElementCount();
  std::vector<std::string> zero;
  for (std::int32_t e = 1; e <= ne; ++e) {
    const std::int32_t a = m.ElementNode1(e), b = m.ElementNode2(e);
    // Zero length means the two end nodes have exactly equal coordinates, with no tolerance.
    if (m.NodeX(a) == m.NodeX(b) && m.NodeY(a) == m.NodeY(b)) zero.push_back(std::to_string(e));
  }
  if (!zero.empty()) {
    warnings.push_back("Zero-length " + std::string(zero.size() == 1 ? "element: " : "elements: ") +
                       std::to_string(zero.size()) + " (" + FirstFew(zero) + ")");
  }
  std::vector<std::int32_t> order(static_cast<std::size_t>(m.NodeCount()));
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::int32_t>(i + 1);
  auto place = [&](std::int32_t n) { return std::pair(m.NodeX(n), m.NodeY(n)); };
  // The stable sort keeps nodes at the same place in node order, so each run starts at its lowest
  // node.
  std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) { return place(a) < place(b); });
  std::vector<std::string> same;
  for (std::size_t i = 1; i < order.size(); ++i) {
    if (place(order[i]) != place(order[i - 1])) continue;
    std::size_t first = i - 1;
    while (first > 0 && place(order[first - 1]) == place(order[i])) --first;
    // Each later node in a run is paired with the run's first node. Nodes 3, 7 and 9 at one place
    // give "3 and 7" and "3 and 9".
    same.push_back(std::to_string(order[first]) + " and " + std::to_string(order[i]));
  }
  if (!same.empty()) {
    warnings.push_back("Coincident nodes: " + std::to_string(same.size()) +
                       (same.size() == 1 ? " pair (" : " pairs (") + FirstFew(same) + ")");
  }
  return warnings;
}

}  // namespace kelvara
