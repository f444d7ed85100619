// SPDX-License-Identifier: MIT
// The loads of the engineer's check: named load cases, combinations of them
// with factors, read from the texts the command line gives, and the loads
// each analysis puts on a model. Standard library only.
//
// A load, in the file's own units (y upwards):
//   self                  the self weight (check/calculix_deck.h says
//                         where the units allow it)
//   down:Q  or  up:Q      Q per unit of span, vertical, on the upper cable;
//   down:Q:bottom         on the bottom cable with ":bottom"
//   node:N:FX:FY          a force at node N
//   temp:FAMILY:DT:ALPHA  a temperature change DT of a member family
//                         (upper, bottom or hangers) with the coefficient of
//                         expansion ALPHA: the thermal strain ALPHA x DT
// A case is named by letters, digits and '_' (at most 32, a name once in
// any letter case) and holds one or more loads. A combination is
// "F1*CASE1+F2*CASE2-...": each case's loads times its factor (1 without
// one), all acting at once; it is analysed as one case, since a nonlinear
// truss does not add up.
//
// A uniform load per unit of span q on a cable puts q x the horizontal
// length of each of its elements, half at either end node; so the cable's
// end nodes, which are supports, take their share directly.
#ifndef KELVARA_CHECK_LOAD_CASES_H_
#define KELVARA_CHECK_LOAD_CASES_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis_file/analysis_reader.h"
#include "check/calculix_deck.h"
#include "io/status.h"

namespace kelvara {

struct Load {
  enum class Kind { kSelfWeight, kSpanLoad, kNodeForce, kTemperature };
  Kind kind = Kind::kSelfWeight;
  double per_span = 0;       // kSpanLoad: downwards positive
  std::int32_t group = 1;    // kSpanLoad, kTemperature: the member family (1 upper, 2 bottom, 3 hangers)
  std::int32_t node = 0;     // kNodeForce
  double fx = 0, fy = 0;     // kNodeForce
  double change = 0;         // kTemperature: the temperature change
  double coefficient = 0;    // kTemperature: the coefficient of expansion
  std::string text;          // as given, for messages and descriptions
};

struct LoadCase {
  std::string name;
  std::vector<Load> loads;
};

struct CombinationTerm {
  double factor = 1;
  std::string case_name;
};

struct Combination {
  std::string name;
  std::vector<CombinationTerm> terms;
  std::string text;  // as given
};

// True for a name a case or a combination may have.
bool IsCaseName(std::string_view name);

// Reads one load. `source` names it in messages ("--case deck=down:5"):
// "--case deck=down:x: Q (the load per unit of span) must be a number, not 'x'",
// "--case t=heat:1: unknown load 'heat'; a load is self, down:Q, up:Q,
// node:N:FX:FY or temp:FAMILY:DT:ALPHA".
Status ReadLoad(std::string_view text, const std::string& source, Load* load);

// Reads the terms of a combination ("1.35*self+1.5*deck").
Status ReadCombination(std::string_view text, const std::string& source, Combination* combination);

// The cases and combinations of a check, with what must hold across them:
// every name once (in any letter case), every case a combination names
// given, no combination of no load.
struct CheckLoads {
  std::vector<LoadCase> cases;
  std::vector<Combination> combinations;
};
Status CheckNames(const CheckLoads& loads);

// One analysis: a case or a combination, with its loads and their factors.
struct Analysis {
  std::string name;
  bool combination = false;
  std::string description;  // "self weight", "1.35 x self + 1.5 x deck"
  std::vector<std::pair<double, Load>> loads;
};
std::vector<Analysis> Analyses(const CheckLoads& loads);

// What an analysis needs of the model, or OK: a node that exists, a family
// that has elements, the self weight's units. `weight` is
// SelfWeightOf(model).
Status LoadsFit(const AnalysisModel& model, const SelfWeight& weight, const Analysis& analysis);

// The loads of step 2 of the analysis's deck: its self weight factor, the
// forces at nodes summed per node, and each group's thermal strain.
StepLoads StepLoadsOf(const AnalysisModel& model, const Analysis& analysis);

// What the step's loads put on each node (node n at n - 1): the forces
// given, and the self weight's share, g x NodeMasses.
std::vector<std::array<double, 2>> AppliedForces(const AnalysisModel& model, const StepLoads& loads,
                                                 const SelfWeight& weight);

// The word for member family g in loads ("upper", "bottom", "hangers").
std::string FamilyWord(std::int32_t g);

}  // namespace kelvara

#endif  // KELVARA_CHECK_LOAD_CASES_H_
