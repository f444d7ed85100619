// SPDX-License-Identifier: MIT
#include "check/check_results.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>

#include "figures/summary.h"
#include "io/csv.h"
#include "io/file_system.h"
#include "io/files.h"
#include "io/text_encoding.h"
#include "number_text/number_text.h"

namespace kelvara {
namespace {

using preview::InUnit;

// The five tables WriteCheckTables writes and ReadCheckTables reads back; the frequency and mode
// tables are written only when the results hold modes, and CheckTableNames lists them in this
// order.
constexpr char kElementTable[] = "check.csv";
constexpr char kNodeTable[] = "check-nodes.csv";
constexpr char kCaseTable[] = "check-cases.csv";
constexpr char kFrequencyTable[] = "check-frequencies.csv";
constexpr char kModeTable[] = "check-modes.csv";

// A mode's vertical movement smaller than this part of its largest is taken
// as none when half-waves are counted, so that rounding changes no sign.
constexpr double kWaveThreshold = 0.05;

// Gives the family title written in the element table's Family column: group 1, 2 and 3 get their
// titles, and any other group gets an empty name that FamilyOfName cannot map back.
const char* FamilyName(std::int32_t group) {
  return group == 1 ? "Upper cable" : group == 2 ? "Bottom cable" : group == 3 ? "Hangers" : "";
}

// The inverse of FamilyName, for reading the element table: it returns 1 to 3 for the three titles
// and 0 for any other text, an empty cell included, which ReadCheckTables refuses.
std::int32_t FamilyOfName(const std::string& name) {
  for (std::int32_t g = 1; g <= 3; ++g) {
    if (name == FamilyName(g)) return g;
  }
  return 0;
}

// Every table is read and written at this path, the folder joined with the table's file name.
std::string Path(const std::string& folder, const char* name) { return TextOfPath(PathFromText(folder) / name); }

// A number of a table: NumberText's form, or "" for none.
std::string Cell(double value) { return std::isnan(value) ? std::string() : NumberText(value); }

// The element's current direction and length after `displacement`.
Vector2 Direction(const CheckResults& truss, std::int32_t e, const std::vector<Vector2>& displacement,
                  double* length) {
  // Element and node numbers start at 1, so each index is one less; `displacement` is indexed by
  // node like truss.nodes.
  const CheckElement& el = truss.elements[static_cast<std::size_t>(e - 1)];
  const CheckNode& a = truss.nodes[static_cast<std::size_t>(el.node1 - 1)];
  const CheckNode& b = truss.nodes[static_cast<std::size_t>(el.node2 - 1)];
  const Vector2& ua = displacement[static_cast<std::size_t>(el.node1 - 1)];
  const Vector2& ub = displacement[static_cast<std::size_t>(el.node2 - 1)];
  // dx, dy is the chord of the element in its deformed position: each end's coordinates plus its
  // displacement. For example, ends at (0,0) and (4,0) with the second moved by (0,3) give the
  // chord (4,3), length 5 and direction (0.8, 0.6).
  const double dx = (b.x + ub[0]) - (a.x + ua[0]);
  const double dy = (b.y + ub[1]) - (a.y + ua[1]);
  *length = std::hypot(dx, dy);
  // The direction is the chord divided by its length, so it has unit length; the length itself
  // goes back through `length`.
  return {dx / *length, dy / *length};
}

// Nodes by x, for finding each node's mirror image about mid-span.
std::vector<std::int32_t> Mirrors(const CheckResults& truss) {
  // The node numbers 1..count are sorted by x, so that the nodes near a mirror image's x can be
  // found by binary search.
  const std::size_t count = truss.nodes.size();
  std::vector<std::int32_t> by_x(count);
  std::iota(by_x.begin(), by_x.end(), 1);
  auto x_of = [&truss](std::int32_t n) { return truss.nodes[static_cast<std::size_t>(n - 1)].x; };
  std::sort(by_x.begin(), by_x.end(), [&](std::int32_t a, std::int32_t b) { return x_of(a) < x_of(b); });
  // x0 and x1 are the smallest and largest x; mid-span is their mean, so a node at x has its image
  // at x0 + x1 - x. With no node both stay 0.
  double x0 = 0, x1 = 0;
  if (count > 0) {
    x0 = x_of(by_x.front());
    x1 = x_of(by_x.back());
  }
  // Coordinates match to 1e-5 of the span, e.g. 0.001 for a span of 100; the 1e-30 floor keeps the
  // tolerance above zero when every node has the same x.
  const double tolerance = 1e-5 * std::max(x1 - x0, 1e-30);
  // mirror[i] holds the number, from 1, of the image of node i + 1, or 0 when no node matches; a
  // node at mid-span can be its own image.
  std::vector<std::int32_t> mirror(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    const CheckNode& node = truss.nodes[i];
    // For a span from 0 to 100, a node at x = 30 has its image at x = 70.
    const double target = x0 + x1 - node.x;
    // lower_bound gives the first node whose x is at least target - tolerance; the loop then walks
    // on up to target + tolerance and takes the first node whose y also matches within the
    // tolerance.
    auto it = std::lower_bound(by_x.begin(), by_x.end(), target - tolerance,
                               [&](std::int32_t n, double x) { return x_of(n) < x; });
    for (; it != by_x.end() && x_of(*it) <= target + tolerance; ++it) {
      if (std::abs(truss.nodes[static_cast<std::size_t>(*it - 1)].y - node.y) <= tolerance) {
        mirror[i] = *it;
        break;
      }
    }
  }
  return mirror;
}

// An empty cell reads as NaN and counts as read, the counterpart of Cell, which writes NaN as an
// empty cell. A leading '+' is skipped because from_chars takes no plus sign, and any text left
// after the number fails the read.
bool ReadNumber(const std::string& text, double* value) {
  if (text.empty()) {
    *value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  const char* first = text.data();
  const char* last = first + text.size();
  if (*first == '+') ++first;
  const auto [end, ec] = std::from_chars(first, last, *value);
  return ec == std::errc() && end == last;
}

// A whole number must fill the entire cell; an empty cell, a leading '+' or trailing text fail the
// read.
bool ReadIndex(const std::string& text, std::int32_t* value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc() && end == text.data() + text.size();
}

// One table of a check's folder, with the header it must start with.
class Table {
 public:
  // Every row, the header included, must have exactly `columns` cells; the first row is kept as
  // the header and is skipped by rows() and At. Errors name the file and count rows from 1.
  Status Read(const std::string& folder, const char* name, std::size_t columns) {
    name_ = name;
    std::string text;
    if (Status s = ReadFileBytes(Path(folder, name), &text); !s.ok()) return s;
    if (Status s = ReadCsv(text, name, &rows_); !s.ok()) return s;
    // rows() subtracts one for the header, so a file with no row at all is refused here before
    // rows() could wrap around.
    if (rows_.empty()) return Status::Error(name_, 1, "the table has no header");
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      if (rows_[r].size() != columns) {
        return Status::Error(name_, static_cast<int>(r + 1),
                             "the row has " + std::to_string(rows_[r].size()) + " cells, not " +
                                 std::to_string(columns));
      }
    }
    return Status::Ok();
  }
  // Data rows are counted from 0 by rows(), At, Number, Index and Fault.
  std::size_t rows() const { return rows_.size() - 1; }  // without the header
  const std::string& At(std::size_t row, std::size_t column) const { return rows_[row + 1][column]; }
  Status Number(std::size_t row, std::size_t column, double* value) const {
    if (ReadNumber(At(row, column), value)) return Status::Ok();
    return Status::Error(name_, static_cast<int>(row + 2), "'" + MessageExcerpt(At(row, column)) + "' is not a number");
  }
  Status Index(std::size_t row, std::size_t column, std::int32_t* value) const {
    if (ReadIndex(At(row, column), value)) return Status::Ok();
    return Status::Error(name_, static_cast<int>(row + 2), "'" + MessageExcerpt(At(row, column)) + "' is not a whole number");
  }
  // Reports any other fault of a data row, with the same line number as Number and Index.
  Status Fault(std::size_t row, const std::string& what) const {
    return Status::Error(name_, static_cast<int>(row + 2), what);
  }

 private:
  std::string name_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace

// When Local() holds, the shape is described by that alone; otherwise the text joins direction,
// symmetry, half-waves and the cables, e.g. "vertical, symmetric, 1 half-wave, cables together".
std::string ModeShape::Description() const {
  if (Local()) return "local: the elements vibrate between the nodes";
  return std::string(vertical ? "vertical" : "horizontal") + ", " + (symmetric ? "symmetric" : "antisymmetric") +
         ", " + std::to_string(half_waves) + (half_waves == 1 ? " half-wave" : " half-waves") + ", cables " +
         (cables_together ? "together" : "opposite");
}

// The span is the distance from the smallest to the largest x of the nodes, 0 without nodes; nodes
// at x = -10, 0 and 30 give 40.
double CheckResults::Span() const {
  if (nodes.empty()) return 0;
  const auto [low, high] =
      std::minmax_element(nodes.begin(), nodes.end(), [](const CheckNode& a, const CheckNode& b) { return a.x < b.x; });
  return high->x - low->x;
}

// Copies from the analysis model what the tables and summaries need: units, title, each node's
// coordinates and support flag, each element's nodes, group, area and its material's tension
// sigma.
CheckResults CheckedTruss(const AnalysisModel& model, const std::string& source) {
  CheckResults truss;
  truss.source = source;
  truss.title = model.title;
  truss.unit_length = model.unit_length;
  truss.unit_area = model.unit_area;
  truss.unit_force = model.unit_force;
  // H0 is the force of group 2 when the model has at least two groups; otherwise it keeps its
  // default.
  if (model.groups.size() >= 2) truss.h0 = model.Group(2).force;
  // Nodes are pushed in number order, so truss.nodes[n - 1] holds node n, which every index here
  // relies on.
  for (std::int32_t n = 1; n <= static_cast<std::int32_t>(model.nodes.size()); ++n) {
    truss.nodes.push_back({model.Node(n).x, model.Node(n).y, model.IsSupport(n)});
  }
  for (const AnalysisElement& el : model.elements) {
    truss.elements.push_back({el.node1, el.node2, el.group, model.Group(el.group).area,
                              model.Material(el.material).values[kSigmaTension]});
  }
  return truss;
}

// Reads step 2 of ccx's results, the step of the case's loads after the pretension. The work is
// done on a copy, so fields set before the call, such as the name, are kept, and *result is
// replaced only when every node and element was found.
Status CaseFromCcx(const CheckResults& truss, const CcxResults& ccx, const std::vector<Vector2>& applied,
                   CaseResults* result) {
  const CcxStep* step = ccx.Step(2);
  if (step == nullptr) return Status::Error("ccx's results have no step 2");
  const std::size_t nodes = truss.nodes.size();
  CaseResults read = *result;
  read.displacement.assign(nodes, {0, 0});
  read.reaction.assign(nodes, {0, 0});
  // The applied loads are padded with zeros to one per node, so a shorter list means no load at
  // the remaining nodes.
  read.load = applied;
  read.load.resize(nodes, {0, 0});
  // Every node must have a displacement; reactions are read only for supports and stay zero at the
  // other nodes.
  for (std::size_t n = 0; n < nodes; ++n) {
    const auto u = step->displacements.find(static_cast<std::int32_t>(n + 1));
    if (u == step->displacements.end()) return Status::Error("ccx's results miss node " + std::to_string(n + 1));
    read.displacement[n] = {u->second[0], u->second[1]};
    if (!truss.nodes[n].support) continue;
    const auto r = step->reactions.find(static_cast<std::int32_t>(n + 1));
    if (r == step->reactions.end()) {
      return Status::Error("ccx's results miss the reaction of node " + std::to_string(n + 1));
    }
    // ccx's reaction balances the elements alone; the support also takes
    // the load applied at it.
    read.reaction[n] = {r->second[0] - read.load[n][0], r->second[1] - read.load[n][1]};
  }
  // Each element's axial force is its stress projected on the deformed direction, averaged over
  // the element's stress entries and multiplied by its area.
  read.axial_force.assign(truss.elements.size(), 0);
  for (std::size_t e = 0; e < truss.elements.size(); ++e) {
    const auto s = step->stresses.find(static_cast<std::int32_t>(e + 1));
    if (s == step->stresses.end() || s->second.empty()) {
      return Status::Error("ccx's results miss the stresses of element " + std::to_string(e + 1));
    }
    double length = 0;
    const Vector2 d = Direction(truss, static_cast<std::int32_t>(e + 1), read.displacement, &length);
    double stress = 0;
    // The projection is sxx*dx^2 + syy*dy^2 + 2*sxy*dx*dy, with c[3] as the shear term; direction
    // (0.6, 0.8) and stresses sxx = 100, syy = 0, shear 0 give 36.
    for (const StressComponents& c : s->second) stress += c[0] * d[0] * d[0] + c[1] * d[1] * d[1] + 2 * c[3] * d[0] * d[1];
    // Two stress entries of 36 and 44 average to 40, and with area 2 give an axial force of 80.
    read.axial_force[e] = stress / static_cast<double>(s->second.size()) * truss.elements[e].area;
  }
  *result = std::move(read);
  return Status::Ok();
}

// The shape is read from the displacement field: its main direction, its symmetry about mid-span,
// its half-waves along the group 1 nodes and whether the group 3 elements' ends move alike.
ModeShape DescribeShape(const CheckResults& truss, const std::vector<Vector2>& displacement) {
  ModeShape shape;
  double sum_x = 0, sum_y = 0;
  for (const Vector2& u : displacement) {
    sum_x += u[0] * u[0];
    sum_y += u[1] * u[1];
  }
  // The mode is vertical when the sum of squared y movements is at least that of x, so a tie
  // counts as vertical.
  shape.vertical = sum_y >= sum_x;
  const std::vector<std::int32_t> mirror = Mirrors(truss);
  // Each node's movement times its image's is summed; nodes without an image add nothing, each
  // pair counts twice and only the sign is used, a zero sum counting as symmetric.
  double symmetry = 0;
  for (std::size_t n = 0; n < displacement.size() && n < mirror.size(); ++n) {
    if (mirror[n] == 0) continue;
    const Vector2& image = displacement[static_cast<std::size_t>(mirror[n] - 1)];
    // A symmetric shape moves mirrored nodes alike up and down, and the
    // opposite way along the span.
    symmetry += shape.vertical ? displacement[n][1] * image[1] : -displacement[n][0] * image[0];
  }
  shape.symmetric = symmetry >= 0;

  // The distinct ends of the group 1 elements, ordered along the span by x, are the nodes whose
  // movements are counted in half-waves.
  std::vector<std::int32_t> upper;
  for (const CheckElement& el : truss.elements) {
    if (el.group != 1) continue;
    upper.push_back(el.node1);
    upper.push_back(el.node2);
  }
  std::sort(upper.begin(), upper.end());
  upper.erase(std::unique(upper.begin(), upper.end()), upper.end());
  std::sort(upper.begin(), upper.end(), [&truss](std::int32_t a, std::int32_t b) {
    return truss.nodes[static_cast<std::size_t>(a - 1)].x < truss.nodes[static_cast<std::size_t>(b - 1)].x;
  });
  // The half-waves of the movement the mode is made of: up and down, or
  // along the span.
  const int k = shape.vertical ? 1 : 0;
  // largest is the greatest movement in the chosen direction among those nodes; movements within
  // kWaveThreshold of it are skipped.
  double largest = 0;
  for (const std::int32_t n : upper) largest = std::max(largest, std::abs(displacement[static_cast<std::size_t>(n - 1)][k]));
  // Sign changes between successive kept movements are counted. Movements +1, +0.6, -0.02, -0.8,
  // -1 skip -0.02 (below 0.05) and change once, giving 2 half-waves; with no kept movement the
  // count is 1.
  int changes = 0, sign = 0;
  for (const std::int32_t n : upper) {
    const double v = displacement[static_cast<std::size_t>(n - 1)][k];
    if (std::abs(v) <= kWaveThreshold * largest) continue;
    const int s = v > 0 ? 1 : -1;
    if (sign != 0 && s != sign) ++changes;
    sign = s;
  }
  shape.half_waves = changes + 1;

  // For each group 3 element the vertical movements of its two ends are multiplied; a sum of zero
  // or more, also with no such element, counts as together.
  double together = 0;
  for (const CheckElement& el : truss.elements) {
    if (el.group != 3) continue;
    together += displacement[static_cast<std::size_t>(el.node1 - 1)][1] * displacement[static_cast<std::size_t>(el.node2 - 1)][1];
  }
  shape.cables_together = together >= 0;
  return shape;
}

// Each ccx mode gives one result, in ccx's order; a node missing from a mode keeps a zero
// displacement.
std::vector<ModeResults> ModesFromCcx(const CheckResults& truss, const CcxResults& ccx,
                                      const std::vector<double>& masses) {
  std::vector<ModeResults> modes;
  for (const CcxMode& m : ccx.modes) {
    ModeResults mode;
    mode.number = m.number;
    mode.frequency = m.frequency;
    mode.displacement.assign(truss.nodes.size(), {0, 0});
    // energy sums masses[n] times the squared movement over the nodes that have a mass, before the
    // shape is scaled, and becomes node_share; largest and at record the node that moves most.
    double largest = 0, energy = 0;
    std::size_t at = 0;
    for (std::size_t n = 0; n < truss.nodes.size(); ++n) {
      const auto u = m.displacements.find(static_cast<std::int32_t>(n + 1));
      if (u == m.displacements.end()) continue;
      mode.displacement[n] = {u->second[0], u->second[1]};
      if (n < masses.size()) energy += masses[n] * (u->second[0] * u->second[0] + u->second[1] * u->second[1]);
      const double size = std::hypot(u->second[0], u->second[1]);
      if (size > largest) {
        largest = size;
        at = n;
      }
    }
    // The largest movement 1, and positive in its larger direction, so that
    // a shape reads the same from run to run.
    if (largest > 0) {
      const Vector2& peak = mode.displacement[at];
      // The sign follows the peak's y when |y| >= |x|, else its x: a peak of (0.1, -0.5), largest
      // 0.51, turns the whole mode over and scales the peak to about (-0.196, 0.981).
      const double sign = (std::abs(peak[1]) >= std::abs(peak[0]) ? peak[1] : peak[0]) < 0 ? -1 : 1;
      for (Vector2& u : mode.displacement) u = {u[0] * sign / largest, u[1] * sign / largest};
    }
    // The shape is described after scaling, so the thresholds of DescribeShape act on movements of
    // at most 1.
    mode.shape = DescribeShape(truss, mode.displacement);
    mode.shape.node_share = energy;
    modes.push_back(std::move(mode));
  }
  return modes;
}

// Utilisation is the axial stress, force over area, divided by the tension sigma: force 150, area
// 2 and sigma 100 give 0.75. It is NaN when either value is not positive, NaN included, and
// negative for a compressive force.
double Utilisation(const CheckResults& truss, std::int32_t e, double axial_force) {
  const CheckElement& el = truss.elements[static_cast<std::size_t>(e - 1)];
  if (!(el.tension_sigma > 0) || !(el.area > 0)) return std::numeric_limits<double>::quiet_NaN();
  return axial_force / el.area / el.tension_sigma;
}

CaseSummary SummarizeCase(const CheckResults& results, const CaseResults& result) {
  CaseSummary summary;
  for (std::size_t n = 0; n < result.displacement.size(); ++n) {
    // The deflection is the vertical displacement of largest size, its sign kept; the first node
    // is always taken to start, and a later tie keeps the earlier node. With no node,
    // deflection_node stays 0.
    if (std::abs(result.displacement[n][1]) > std::abs(summary.deflection) || summary.deflection_node == 0) {
      summary.deflection = result.displacement[n][1];
      summary.deflection_node = static_cast<std::int32_t>(n + 1);
    }
  }
  // Only the size is compared, against the deflection_limit already set in the results.
  summary.deflection_ok = std::abs(summary.deflection) <= results.deflection_limit;

  // Per family 1 to 3: least and greatest force with their elements, the highest utilisation among
  // elements that have one, and for the two cables the mean horizontal force. A family with no
  // element is left out.
  for (std::int32_t g = 1; g <= 3; ++g) {
    FamilySummary family;
    family.group = g;
    family.utilisation = std::numeric_limits<double>::quiet_NaN();
    double horizontal = 0;
    for (std::size_t i = 0; i < results.elements.size() && i < result.axial_force.size(); ++i) {
      if (results.elements[i].group != g) continue;
      const auto e = static_cast<std::int32_t>(i + 1);
      const double force = result.axial_force[i];
      if (family.elements == 0 || force < family.least_force) {
        family.least_force = force;
        family.least_element = e;
      }
      if (family.elements == 0 || force > family.greatest_force) {
        family.greatest_force = force;
        family.greatest_element = e;
      }
      ++family.elements;
      const double u = Utilisation(results, e, force);
      if (!std::isnan(u) && (std::isnan(family.utilisation) || u > family.utilisation)) {
        family.utilisation = u;
        family.utilisation_element = e;
      }
      double length = 0;
      const Vector2 d = Direction(results, e, result.displacement, &length);
      // Each element adds its force times |dx| of its deformed direction; two cable elements of
      // force 100 with dx 0.8 and 1.0 give a mean of 90.
      horizontal += force * std::abs(d[0]);
    }
    if (family.elements == 0) continue;
    if (g != 3) family.horizontal_force = horizontal / family.elements;
    // utilisation_ok is only ever cleared here, when some family's highest utilisation exceeds 1.
    if (!std::isnan(family.utilisation) && family.utilisation > 1) summary.utilisation_ok = false;
    summary.families.push_back(family);
  }
  // Any element, of any family, with a force of zero or less is listed as slack, numbered from 1.
  for (std::size_t i = 0; i < result.axial_force.size(); ++i) {
    if (result.axial_force[i] <= 0) summary.slack.push_back(static_cast<std::int32_t>(i + 1));
  }
  summary.forces_ok = summary.slack.empty();

  // load_sum adds every load and reaction_sum the supports' reactions; support_load keeps the part
  // of the load applied at supports, and scale the total size of the loads per direction.
  Vector2 scale{0, 0};
  for (std::size_t n = 0; n < result.load.size(); ++n) {
    for (int k = 0; k < 2; ++k) {
      summary.load_sum[k] += result.load[n][k];
      scale[k] += std::abs(result.load[n][k]);
      if (results.nodes[n].support) {
        summary.support_load[k] += result.load[n][k];
        summary.reaction_sum[k] += result.reaction[n][k];
      }
    }
  }
  // Per direction the imbalance is |reactions + loads| over the larger of the load's and the
  // reactions' total size; loads of -100 in y against reactions of 99.9 give 0.001. The worst
  // direction is kept, and one with neither adds nothing.
  for (int k = 0; k < 2; ++k) {
    double reactions = 0;
    for (std::size_t n = 0; n < result.reaction.size(); ++n) reactions += std::abs(result.reaction[n][k]);
    const double size = std::max(scale[k], reactions);
    if (size > 0) summary.imbalance = std::max(summary.imbalance, std::abs(summary.reaction_sum[k] + summary.load_sum[k]) / size);
  }
  summary.balance_ok = summary.imbalance <= kBalanceTolerance;
  return summary;
}

// Lists the tables WriteCheckTables writes for these results, in the same order.
std::vector<std::string> CheckTableNames(const CheckResults& results) {
  std::vector<std::string> names = {kElementTable, kNodeTable, kCaseTable};
  if (!results.modes.empty()) {
    names.emplace_back(kFrequencyTable);
    names.emplace_back(kModeTable);
  }
  return names;
}

// Writes one row per element and per node for each case, and one row per case; units, when given,
// are added to the headers through InUnit.
Status WriteCheckTables(const CheckResults& results, const std::string& folder) {
  const std::string length = InUnit(results.unit_length), area = InUnit(results.unit_area),
                    force = InUnit(results.unit_force);
  // The stress unit is force over area, left out only when both units are empty.
  const std::string stress =
      results.unit_force.empty() && results.unit_area.empty() ? "" : InUnit(results.unit_force + "/" + results.unit_area);

  std::string elements = CsvRow({"Case", "Element", "Family", "Node 1", "Node 2", "Area" + area, "Axial force" + force,
                                 "Stress" + stress, "Tension sigma" + stress, "Utilisation", "Slack"});
  std::string nodes = CsvRow({"Case", "Node", "x" + length, "y" + length, "Support", "Displacement x" + length,
                              "Displacement y" + length, "Load x" + force, "Load y" + force, "Reaction x" + force,
                              "Reaction y" + force});
  std::string cases = CsvRow({"Case", "Kind", "Loads", "ccx job", "H0" + force, "Deflection limit" + length, "Limit",
                              "File", "Title", "Length unit", "Area unit", "Force unit", "Frequencies job"});
  // Each case row repeats the run's values (H0, limit, file, title, units, frequencies job);
  // ReadCheckTables takes them from the first row only.
  for (const CaseResults& c : results.cases) {
    cases += CsvRow({c.name, c.combination ? "combination" : "case", c.description, c.job, NumberText(results.h0),
                     NumberText(results.deflection_limit), results.limit_text, results.source, results.title,
                     results.unit_length, results.unit_area, results.unit_force,
                     results.frequencies_job});
    // Rows go case by case in element order, so element i of case k lands at data row k * count +
    // i, where the reader looks for it.
    for (std::size_t i = 0; i < results.elements.size() && i < c.axial_force.size(); ++i) {
      const CheckElement& el = results.elements[i];
      const double force_value = c.axial_force[i];
      // A tension sigma that is not positive is written empty, read back as NaN and stored as 0;
      // an undefined utilisation is written empty through Cell.
      elements += CsvRow({c.name, std::to_string(i + 1), FamilyName(el.group), std::to_string(el.node1),
                          std::to_string(el.node2), NumberText(el.area), NumberText(force_value),
                          NumberText(force_value / el.area), el.tension_sigma > 0 ? NumberText(el.tension_sigma) : "",
                          Cell(Utilisation(results, static_cast<std::int32_t>(i + 1), force_value)),
                          force_value <= 0 ? "slack" : ""});
    }
    // Nodes follow the same case-by-case order; reaction cells stay empty at nodes that are not
    // supports.
    for (std::size_t n = 0; n < results.nodes.size(); ++n) {
      const CheckNode& node = results.nodes[n];
      nodes += CsvRow({c.name, std::to_string(n + 1), NumberText(node.x), NumberText(node.y), node.support ? "yes" : "",
                       NumberText(c.displacement[n][0]), NumberText(c.displacement[n][1]), NumberText(c.load[n][0]),
                       NumberText(c.load[n][1]), node.support ? NumberText(c.reaction[n][0]) : "",
                       node.support ? NumberText(c.reaction[n][1]) : ""});
    }
  }
  // The tables are written one after another, and the first failure is returned, so the tables
  // after it are not written.
  if (Status s = WriteFileAtomically(Path(folder, kElementTable), elements); !s.ok()) return s;
  if (Status s = WriteFileAtomically(Path(folder, kNodeTable), nodes); !s.ok()) return s;
  if (Status s = WriteFileAtomically(Path(folder, kCaseTable), cases); !s.ok()) return s;
  if (results.modes.empty()) return Status::Ok();

  // The Shape column holds the description for reading by eye; ReadCheckTables rebuilds the shape
  // from the Direction, Symmetry, Half-waves, Cables and Share columns.
  std::string frequencies =
      CsvRow({"Mode", "Frequency (Hz)", "Shape", "Direction", "Symmetry", "Half-waves", "Cables", "Share at the nodes"});
  std::string modes = CsvRow({"Mode", "Node", "Displacement x", "Displacement y"});
  for (const ModeResults& m : results.modes) {
    const ModeShape& s = m.shape;
    frequencies += CsvRow({std::to_string(m.number), NumberText(m.frequency), s.Description(),
                           s.vertical ? "vertical" : "horizontal", s.symmetric ? "symmetric" : "antisymmetric",
                           std::to_string(s.half_waves), s.cables_together ? "together" : "opposite",
                           NumberText(s.node_share)});
    // One row per node for each mode, in mode order, so node n of mode r is at data row r * nodes
    // + n.
    for (std::size_t n = 0; n < m.displacement.size(); ++n) {
      modes += CsvRow({std::to_string(m.number), std::to_string(n + 1), NumberText(m.displacement[n][0]),
                       NumberText(m.displacement[n][1])});
    }
  }
  if (Status s = WriteFileAtomically(Path(folder, kFrequencyTable), frequencies); !s.ok()) return s;
  return WriteFileAtomically(Path(folder, kModeTable), modes);
}

// Everything is read into a local result and moved into *results only when every table is read, so
// a failure leaves *results as it was.
Status ReadCheckTables(const std::string& folder, CheckResults* results) {
  CheckResults read;
  Table cases, elements, nodes;
  // The column counts are those of the headers WriteCheckTables writes: 13, 11 and 11.
  if (Status s = cases.Read(folder, kCaseTable, 13); !s.ok()) return s;
  if (Status s = elements.Read(folder, kElementTable, 11); !s.ok()) return s;
  if (Status s = nodes.Read(folder, kNodeTable, 11); !s.ok()) return s;
  // At least one case is required; the division by the case count below depends on it.
  if (cases.rows() == 0) return Status::Error(kCaseTable, 2, "the table names no case");
  for (std::size_t r = 0; r < cases.rows(); ++r) {
    CaseResults c;
    c.name = cases.At(r, 0);
    if (cases.At(r, 1) != "case" && cases.At(r, 1) != "combination") {
      return cases.Fault(r, "'" + MessageExcerpt(cases.At(r, 1)) + "' is neither case nor combination");
    }
    c.combination = cases.At(r, 1) == "combination";
    c.description = cases.At(r, 2);
    c.job = cases.At(r, 3);
    read.cases.push_back(std::move(c));
  }
  // The run's values come from the first case row.
  if (Status s = cases.Number(0, 4, &read.h0); !s.ok()) return s;
  if (Status s = cases.Number(0, 5, &read.deflection_limit); !s.ok()) return s;
  read.limit_text = cases.At(0, 6);
  read.source = cases.At(0, 7);
  read.title = cases.At(0, 8);
  read.unit_length = cases.At(0, 9);
  read.unit_area = cases.At(0, 10);
  read.unit_force = cases.At(0, 11);
  read.frequencies_job = cases.At(0, 12);

  const std::size_t case_count = read.cases.size();
  // Each case must have as many rows as the others; 3 cases and 36 node rows give 12 nodes per
  // case.
  if (nodes.rows() % case_count != 0 || elements.rows() % case_count != 0) {
    return Status::Error(kNodeTable, 0, "the tables do not hold every case alike");
  }
  const std::size_t node_count = nodes.rows() / case_count;
  const std::size_t element_count = elements.rows() / case_count;
  for (std::size_t k = 0; k < case_count; ++k) {
    CaseResults& c = read.cases[k];
    c.displacement.assign(node_count, {0, 0});
    c.load.assign(node_count, {0, 0});
    c.reaction.assign(node_count, {0, 0});
    c.axial_force.assign(element_count, 0);
    for (std::size_t n = 0; n < node_count; ++n) {
      // Row k * node_count + n must name case k and node n + 1, so rows in another order are
      // refused, not sorted.
      const std::size_t r = k * node_count + n;
      std::int32_t number = 0;
      if (Status s = nodes.Index(r, 1, &number); !s.ok()) return s;
      if (nodes.At(r, 0) != c.name || number != static_cast<std::int32_t>(n + 1)) {
        return nodes.Fault(r, "expected node " + std::to_string(n + 1) + " of case " + c.name);
      }
      // values[0] to values[7] come from columns 2, 3 and then 5 to 10, passing over column 4, the
      // Support text; empty reaction cells read as NaN and are kept only at supports.
      double values[8];
      for (int v = 0; v < 8; ++v) {
        if (Status s = nodes.Number(r, v < 2 ? 2 + v : 3 + v, &values[v]); !s.ok()) return s;
      }
      const bool support = nodes.At(r, 4) == "yes";
      // The geometry is taken from the first case; the later cases' coordinates must read as
      // numbers but are not stored.
      if (k == 0) read.nodes.push_back({values[0], values[1], support});
      c.displacement[n] = {values[2], values[3]};
      c.load[n] = {values[4], values[5]};
      if (support) c.reaction[n] = {values[6], values[7]};
    }
    for (std::size_t i = 0; i < element_count; ++i) {
      const std::size_t r = k * element_count + i;
      std::int32_t number = 0, node1 = 0, node2 = 0;
      if (Status s = elements.Index(r, 1, &number); !s.ok()) return s;
      if (elements.At(r, 0) != c.name || number != static_cast<std::int32_t>(i + 1)) {
        return elements.Fault(r, "expected element " + std::to_string(i + 1) + " of case " + c.name);
      }
      // The family must be one of the three titles FamilyName writes.
      const std::int32_t group = FamilyOfName(elements.At(r, 2));
      if (group == 0) return elements.Fault(r, "'" + MessageExcerpt(elements.At(r, 2)) + "' is no member family");
      if (Status s = elements.Index(r, 3, &node1); !s.ok()) return s;
      if (Status s = elements.Index(r, 4, &node2); !s.ok()) return s;
      if (node1 < 1 || node2 < 1 || node1 > static_cast<std::int32_t>(node_count) ||
          node2 > static_cast<std::int32_t>(node_count)) {
        return elements.Fault(r, "the element joins a node that is not in " + std::string(kNodeTable));
      }
      double area = 0, force = 0, sigma = 0;
      if (Status s = elements.Number(r, 5, &area); !s.ok()) return s;
      if (Status s = elements.Number(r, 6, &force); !s.ok()) return s;
      if (Status s = elements.Number(r, 8, &sigma); !s.ok()) return s;
      // An empty sigma reads as NaN and is stored as 0, so Utilisation gives NaN again; the stress
      // and utilisation columns are not read, being derived from the rest.
      if (k == 0) read.elements.push_back({node1, node2, group, area, std::isnan(sigma) ? 0 : sigma});
      c.axial_force[i] = force;
    }
  }

  std::string text;
  // The frequency table is read only when its file can be read, and then the mode table is
  // required; without it the results have no modes.
  if (ReadFileBytes(Path(folder, kFrequencyTable), &text).ok()) {
    Table frequencies, modes;
    if (Status s = frequencies.Read(folder, kFrequencyTable, 8); !s.ok()) return s;
    if (Status s = modes.Read(folder, kModeTable, 4); !s.ok()) return s;
    // The mode table must hold one row per node for each frequency row.
    if (frequencies.rows() > 0 && modes.rows() != frequencies.rows() * node_count) {
      return Status::Error(kModeTable, 0, "the table does not hold every node of every mode");
    }
    for (std::size_t r = 0; r < frequencies.rows(); ++r) {
      ModeResults m;
      if (Status s = frequencies.Index(r, 0, &m.number); !s.ok()) return s;
      if (Status s = frequencies.Number(r, 1, &m.frequency); !s.ok()) return s;
      // Each text column is compared with the word WriteCheckTables writes; any other text reads
      // as the other choice, e.g. horizontal.
      m.shape.vertical = frequencies.At(r, 3) == "vertical";
      m.shape.symmetric = frequencies.At(r, 4) == "symmetric";
      if (Status s = frequencies.Index(r, 5, &m.shape.half_waves); !s.ok()) return s;
      m.shape.cables_together = frequencies.At(r, 6) == "together";
      if (Status s = frequencies.Number(r, 7, &m.shape.node_share); !s.ok()) return s;
      m.displacement.assign(node_count, {0, 0});
      for (std::size_t n = 0; n < node_count; ++n) {
        // Node n of mode r is at row r * node_count + n; the mode and node number columns of the
        // mode table are not checked.
        const std::size_t row = r * node_count + n;
        if (Status s = modes.Number(row, 2, &m.displacement[n][0]); !s.ok()) return s;
        if (Status s = modes.Number(row, 3, &m.displacement[n][1]); !s.ok()) return s;
      }
      read.modes.push_back(std::move(m));
    }
  }
  *results = std::move(read);
  return Status::Ok();
}

}  // namespace kelvara
