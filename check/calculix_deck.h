// SPDX-License-Identifier: MIT
// The truss as an input deck for the CalculiX solver ccx: the preview's
// export, so that a second solver can check the model, and the decks of
// `kelvara check`, one analysis each. Standard library only, LF line ends,
// the same bytes on every system.
//
// Every deck:
//  - starts with comment lines naming Kelvara and its version, the source
//    file and its SHA-256, the units, whether the self weight can be
//    included, the pretension convention, that truss elements carry
//    compression (which the check reports as slack), and its steps; a
//    comment names each block after that;
//  - gives every node in the x-y plane (z = 0) and holds every node in z,
//    so that the truss has no movement out of its plane; the supports (the
//    support line's nodes) are pinned in x and y;
//  - gives every element as a two-node truss (T3D2), one element set per
//    member family (GroupKeyword: UPPER_CABLE, BOTTOM_CABLE, HANGERS;
//    GROUP_<g> in a file of another number of groups), and all of them as
//    EALL;
//  - gives one material per material of the file in use (MATERIAL_<m>:
//    elasticity modulus, Poisson's ratio 0 as a truss has no lateral
//    stress, and the mass density where the self weight can be included)
//    and a *SOLID SECTION with the group's area for each group and material;
//  - gives each element its pretension as *INITIAL CONDITIONS,
//    TYPE=STRESS: the uniaxial stress N / area along the element, as the
//    six global components at each of the 8 integration points of the
//    brick element ccx expands a T3D2 into;
//  - step 1 is the pretension alone.
// Static steps print the node displacements (U), the support reactions
// (RF, with their totals) and the element stresses (S) to ccx's .dat file,
// and write U, RF and S to its .frd file.
//
// The three analyses:
//  - the export (WriteCalculixDeck): step 1, then step 2 with the self
//    weight (*DLOAD, GRAV) added where it can be included; both static and
//    geometrically nonlinear;
//  - a load case of the check (DeckAnalysis::kLoadCase): step 1, then step
//    2 with the case's loads added (the factored self weight, forces at
//    nodes, thermal strains of member families); both static and
//    geometrically nonlinear, in equilibrium to 1e-6 of the mean force
//    unless the plan asks for ccx's own criterion. A family's thermal strain is given as the
//    *EXPANSION of a material of its own (MATERIAL_<m>_<family>) and a
//    temperature that rises from 0 to 1 in step 2, so that it acts on that
//    family alone (a temperature is a node's, and a node is shared by the
//    families that meet there);
//  - the natural frequencies (DeckAnalysis::kFrequencies): step 1 as a
//    linear static step, then a *FREQUENCY step as its perturbation, which
//    takes the stiffness of the pretensioned truss. The pretension is in
//    equilibrium, so the linear step reaches the same state a nonlinear one
//    would; after a geometrically nonlinear step ccx 2.20 gives the truss
//    elements a stiffness in the frequency step that they do not have
//    (frequencies several times too high). Masses come from the densities,
//    so the frequencies need the self weight's units.
//
// The pretension convention (tension positive): the initial force F of a
// cable group (the upper and bottom cable of a Kelvara model) is the
// horizontal component of the cable's force, as H0 is; an element of it
// starts with the axial force N = F x length / horizontal length, which is
// what keeps each node of a parabolic cable in equilibrium. A hanger's F,
// and the F of any group of a file that is not Kelvara's three families,
// is the axial force itself. The rule is the figures' (InitialAxialForce,
// figures/figures.h), which the preview and the report show.
//
// The units are the file's own. The self weight needs g in the file's
// units and a mass unit that goes with its forces, so it is included for
// lengths in m with forces in kN (masses in t, densities in t/m3) or in N
// (kg, kg/m3), g = 9.81 m/s2, and for lengths in mm with forces in N (t,
// t/mm3), g = 9810 mm/s2; MassUnit() tells the densities' unit in the file
// (with areas in the square of the length unit). The deck's densities are
// in the unit those units make consistent: the file's value, divided by
// 1000 for kg/m3 with kN or kg/mm3 with N, times 1000 for t/m3 with N.
// Otherwise the deck has no self weight and its header says why.
#ifndef KELVARA_CHECK_CALCULIX_DECK_H_
#define KELVARA_CHECK_CALCULIX_DECK_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "analysis_file/analysis_reader.h"
#include "io/status.h"

namespace kelvara {

// The file a deck is made from, as its header names it.
struct DeckSource {
  std::string name;    // the file's name (without its folder)
  std::string sha256;  // 64 hexadecimal digits, or empty
  std::string note;    // why there is no SHA-256
};

// Whether and how a deck includes the self weight.
struct SelfWeight {
  bool included = false;
  double gravity = 0;         // g in the file's length unit per s2: 9.81 or 9810
  double density_factor = 1;  // the deck's density is the file's times this
  std::string density_unit;   // the deck's: "t/m3", "kg/m3" or "t/mm3"
  std::string note;           // the header's words on it, one sentence
};
SelfWeight SelfWeightOf(const AnalysisModel& model);

// The mass at each node (node n at n - 1): half of each of its elements'
// length x area x density, the density in the deck's unit (weight's
// density_factor), so that g times it is the node's share of the self
// weight in the file's force unit.
std::vector<double> NodeMasses(const AnalysisModel& model, const SelfWeight& weight);

// What keeps the model from being a deck ccx can solve, or OK: an element
// of zero length, a group whose area or a material in use whose elasticity
// modulus is not positive, a cable element that is vertical.
Status DeckRefusal(const AnalysisModel& model);

// A force at a node, in the file's force unit (y upwards).
struct NodeForce {
  std::int32_t node = 0;
  double fx = 0;
  double fy = 0;
};

// The loads step 2 of a load case adds to the pretension.
struct StepLoads {
  double self_weight = 0;          // the factor on the self weight; 0 for none
  std::vector<NodeForce> forces;   // at most one per node, in node order
  std::vector<double> strains;     // the thermal strain of group g at g - 1 (alpha x change); empty for none
  std::string description;         // the case in words, for the deck's comments
};

enum class DeckAnalysis { kExport, kLoadCase, kFrequencies };

struct DeckPlan {
  DeckAnalysis analysis = DeckAnalysis::kExport;
  StepLoads loads;  // kLoadCase
  int modes = 0;    // kFrequencies: how many frequencies
  // kLoadCase: equilibrium to 1e-6 of the mean force (*CONTROLS) rather
  // than ccx's 0.5 %, so that the reactions balance the loads to 1e-6; a
  // truss near its limit may not get there, and is solved again without.
  bool tight_equilibrium = true;
  // What the deck's model changes from the file ("H0 = 98.25"), or empty.
  std::string changes;
};

// Writes the export's deck of `model` to `out`; refuses, writing nothing,
// what DeckRefusal refuses.
Status WriteCalculixDeck(const AnalysisModel& model, const DeckSource& source, std::ostream& out);

// Writes the deck of `plan` to `out`; refuses, writing nothing, what
// DeckRefusal refuses, self weight where SelfWeightOf does not include it,
// and frequencies without it ("the frequencies need masses: " and its
// reason).
Status WriteCheckDeck(const AnalysisModel& model, const DeckSource& source, const DeckPlan& plan,
                      std::ostream& out);

}  // namespace kelvara

#endif  // KELVARA_CHECK_CALCULIX_DECK_H_
