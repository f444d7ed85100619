// SPDX-License-Identifier: MIT
// The truss as an input deck for the CalculiX solver ccx, so that a second
// solver can check the model: its nodes, its elements with their areas and
// materials, its supports and its pretension, and two static,
// geometrically nonlinear steps. Standard library only, LF line ends, the
// same bytes on every system.
//
// The deck:
//  - starts with comment lines naming Kelvara and its version, the source
//    file and its SHA-256, the units, the pretension convention and whether
//    the self weight is included;
//  - gives every node in the x-y plane (z = 0) and holds every node in z;
//    the supports (the support line's nodes) are pinned in x and y;
//  - gives every element as a two-node truss (T3D2), one element set per
//    member family (GroupKeyword: UPPER_CABLE, BOTTOM_CABLE, HANGERS;
//    GROUP_<g> in a file of another number of groups), and all of them as
//    EALL;
//  - gives one material per material of the file in use (MATERIAL_<m>:
//    elasticity modulus, Poisson's ratio 0 as a truss has no lateral
//    stress, and the mass density where the self weight is included) and a
//    *SOLID SECTION with the group's area for each group and material;
//  - gives each element its pretension as *INITIAL CONDITIONS,
//    TYPE=STRESS: the uniaxial stress N / area along the element, as the
//    six global components at each of the 8 integration points of the
//    brick element ccx expands a T3D2 into;
//  - step 1 (*STATIC, NLGEOM): the pretension alone; step 2: the self
//    weight (*DLOAD, GRAV) added, when it is included. Both print the node
//    displacements (U) and the element stresses (S) to ccx's .dat file.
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
// The units are the file's own. The self weight needs g = 9.81 m/s2 in the
// file's units, so it is included only when lengths are in m and forces in
// kN or N, and MassUnit() tells the densities' unit (kg/m3 or t/m3, with
// areas in m2). The deck's densities are then in the mass unit those units
// make consistent (t with kN, kg with N): the file's value, divided by 1000
// for kg/m3 with kN, times 1000 for t/m3 with N. Otherwise the deck has no
// second step and its header says why.
#ifndef KELVARA_EXPORTS_CALCULIX_DECK_H_
#define KELVARA_EXPORTS_CALCULIX_DECK_H_

#include <cstdint>
#include <ostream>
#include <string>

#include "analysis_file/analysis_reader.h"
#include "io/status.h"

namespace kelvara::preview {

// The file a deck is made from, as its header names it.
struct DeckSource {
  std::string name;    // the file's name (without its folder)
  std::string sha256;  // 64 hexadecimal digits, or empty
  std::string note;    // why there is no SHA-256
};

// Whether and how the deck includes the self weight.
struct SelfWeight {
  bool included = false;
  double density_factor = 1;  // the deck's density is the file's times this
  std::string density_unit;   // the deck's, "t/m3" or "kg/m3"
  std::string note;           // the header's words on it, one sentence
};
SelfWeight SelfWeightOf(const AnalysisModel& model);

// What keeps the model from being a deck ccx can solve, or OK: an element
// of zero length, a group whose area or a material in use whose elasticity
// modulus is not positive, a cable element that is vertical.
Status DeckRefusal(const AnalysisModel& model);

// Writes the deck of `model` to `out`; refuses, writing nothing, what
// DeckRefusal refuses.
Status WriteCalculixDeck(const AnalysisModel& model, const DeckSource& source, std::ostream& out);

}  // namespace kelvara::preview

#endif  // KELVARA_EXPORTS_CALCULIX_DECK_H_
