// SPDX-License-Identifier: MIT
// The results of an engineer's check, as one record that the command line
// prints, the check's folder holds as tables, and the preview and the
// report read back to draw and report them. Standard library only.
//
// A CheckResults holds the truss as checked (its nodes, elements and
// families, with the pretension H0 it was checked at), the results of every
// load case and combination (each node's displacement, load and reaction,
// each element's axial force), the natural frequencies with their shapes,
// and the deflection limit. What an engineer signs off is derived from it
// by SummarizeCase: the largest vertical deflection and where, each
// family's smallest and largest force and utilisation, the slack elements,
// and the balance of the reactions against the loads.
//
// The tables of a check's folder (WriteCheckTables, ReadCheckTables), UTF-8
// with CR LF line ends, numbers with 7 significant digits (NumberText):
//   check.csv             element by element, case by case: case, element,
//                         family, nodes, area, axial force, stress, tension
//                         sigma, utilisation, slack;
//   check-nodes.csv       node by node, case by case: case, node, x, y,
//                         support, displacement, load, reaction;
//   check-cases.csv       one row per case: name, kind, loads, H0, the
//                         deflection limit, the ccx job, and the file
//                         checked and its units;
//   check-frequencies.csv one row per mode: number, frequency, shape, the
//                         share of its energy at the nodes (only when
//                         frequencies were asked for);
//   check-modes.csv       node by node, mode by mode: the mode's shape,
//                         its largest movement 1 (with the frequencies).
// ReadCheckTables gives back the record WriteCheckTables wrote, each
// number as its 7-digit text reads.
#ifndef KELVARA_CHECK_CHECK_RESULTS_H_
#define KELVARA_CHECK_CHECK_RESULTS_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis_file/analysis_reader.h"
#include "check/calculix_deck.h"
#include "check/ccx_results.h"
#include "io/status.h"

namespace kelvara {

using Vector2 = std::array<double, 2>;  // x, y

struct CheckNode {
  double x = 0, y = 0;
  bool support = false;
};

struct CheckElement {
  std::int32_t node1 = 0, node2 = 0;
  std::int32_t group = 0;  // 1 upper cable, 2 bottom cable, 3 hangers
  double area = 0;
  double tension_sigma = 0;  // the material's; 0 when the file gives none
};

// The results of one load case or combination, with the pretension.
struct CaseResults {
  std::string name;
  bool combination = false;
  std::string description;  // its loads in words
  std::string job;          // the ccx job: job.inp, job.dat, ... in the folder
  std::vector<Vector2> displacement;  // node n at n - 1, from the truss as generated
  std::vector<Vector2> load;          // the loads applied at each node
  std::vector<Vector2> reaction;      // what each support takes, its own load included; 0 elsewhere
  std::vector<double> axial_force;    // element e at e - 1, tension positive
};

// A mode whose nodes carry less than this part of its kinetic energy is
// local: the elements vibrate between the nodes, which barely move (ccx
// gives each element mass along its length, so a cable between two hangers
// vibrates as a string of its own).
inline constexpr double kLocalModeShare = 0.5;

// The shape of a natural mode.
struct ModeShape {
  bool vertical = true;    // the nodes move more up and down than along the span
  bool symmetric = true;   // about mid-span
  int half_waves = 1;      // of the upper cable's movement in that direction
  bool cables_together = true;  // the two cables move the same way at the hangers
  // The part of the mode's kinetic energy the nodes carry, each with half
  // of the mass of its elements (ccx's modes are normalised by the mass).
  double node_share = 1;

  bool Local() const { return node_share < kLocalModeShare; }
  // "vertical, antisymmetric, 2 half-waves, cables together", or for a
  // local mode "local: the elements vibrate between the nodes".
  std::string Description() const;
};

struct ModeResults {
  std::int32_t number = 0;
  double frequency = 0;  // Hz
  ModeShape shape;
  std::vector<Vector2> displacement;  // node n at n - 1, the largest movement 1
};

struct CheckResults {
  std::string source;  // the file checked, by its name
  // The title and the unit names as the model holds them (UTF-8).
  std::string title;
  std::string unit_length, unit_area, unit_force;
  double h0 = 0;                 // the pretension checked (the bottom cable's initial force)
  double deflection_limit = 0;   // in the length unit
  std::string limit_text;        // "span/200", or the value given
  std::vector<CheckNode> nodes;        // node n at n - 1
  std::vector<CheckElement> elements;  // element e at e - 1
  std::vector<CaseResults> cases;      // the cases, then the combinations
  std::vector<ModeResults> modes;      // empty unless frequencies were asked for
  std::string frequencies_job;         // the ccx job of the frequencies

  double Span() const;
};

// The truss of `model` as CheckResults keep it (nodes, elements, units,
// H0), without results.
CheckResults CheckedTruss(const AnalysisModel& model, const std::string& source);

// The results of step 2 of a load case's deck as ccx gave them: the
// displacements, the reactions (ccx's, which leave out the loads applied at
// the supports, plus those loads: `applied`, node by node), and each
// element's axial force: its stress along the element as ccx moved it,
// times its area, the mean of its integration points.
// Errors: "ccx's results have no step 2", and a node, reaction or element
// ccx's results miss ("ccx's results miss node 7").
Status CaseFromCcx(const CheckResults& truss, const CcxResults& ccx, const std::vector<Vector2>& applied,
                   CaseResults* result);

// The modes of a frequency step, each shape normalised and described;
// `masses` are NodeMasses.
std::vector<ModeResults> ModesFromCcx(const CheckResults& truss, const CcxResults& ccx,
                                      const std::vector<double>& masses);

// The shape of a mode's displacements (node n at n - 1).
ModeShape DescribeShape(const CheckResults& truss, const std::vector<Vector2>& displacement);

// An element's axial stress over its material's tension sigma, or NaN where
// there is no tension sigma.
double Utilisation(const CheckResults& truss, std::int32_t e, double axial_force);

struct FamilySummary {
  std::int32_t group = 0;
  std::int32_t elements = 0;
  double least_force = 0, greatest_force = 0;
  std::int32_t least_element = 0, greatest_element = 0;
  double utilisation = 0;         // the greatest; NaN where no element has a tension sigma
  std::int32_t utilisation_element = 0;
  double horizontal_force = 0;    // the cables: the mean of N x horizontal length / length, as ccx moved them
};

struct CaseSummary {
  double deflection = 0;  // the vertical displacement of the largest size (negative down)
  std::int32_t deflection_node = 0;
  std::vector<FamilySummary> families;   // the families with elements, in group order
  std::vector<std::int32_t> slack;       // elements with a force at or below 0
  Vector2 reaction_sum{};                // of the supports
  Vector2 load_sum{};                    // of every node
  Vector2 support_load{};                // of the supports' own loads
  double imbalance = 0;                  // |sum of reactions + sum of loads| over the scale below, the larger of x and y
  bool deflection_ok = true, forces_ok = true, balance_ok = true;
  bool utilisation_ok = true;

  bool Passes() const { return deflection_ok && forces_ok && balance_ok && utilisation_ok; }
};

// The reactions balance the loads when they differ by at most this part of
// the larger of the loads' and the reactions' sizes (each summed node by
// node).
inline constexpr double kBalanceTolerance = 1e-6;

CaseSummary SummarizeCase(const CheckResults& results, const CaseResults& result);

// Writes the tables of `results` into `folder` (see above), each through
// an AtomicFile. Errors: the file's ("cannot write ...").
Status WriteCheckTables(const CheckResults& results, const std::string& folder);

// Reads the tables of a check's folder back. Errors name the file and the
// line: a table that is missing, a row of the wrong length, a number that
// does not read, a node or element out of turn.
Status ReadCheckTables(const std::string& folder, CheckResults* results);

// The names of the tables WriteCheckTables writes for `results`.
std::vector<std::string> CheckTableNames(const CheckResults& results);

}  // namespace kelvara

#endif  // KELVARA_CHECK_CHECK_RESULTS_H_
