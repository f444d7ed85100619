// SPDX-License-Identifier: MIT
// The results ccx prints to its .dat file for the decks of
// check/calculix_deck.h, read back. Standard library only; works on text.
//
// The file is a sequence of blocks, each a heading line and rows of numbers:
//  - "displacements (vx,vy,vz) for set NALL and time T": node, ux, uy, uz;
//  - "forces (fx,fy,fz) for set SUPPORTS and time T": node, rx, ry, rz (the
//    reactions: what the supports take from the elements, without the loads
//    applied at the supports themselves);
//  - "total force (fx,fy,fz) for set SUPPORTS and time T": their sums;
//  - "stresses (elem, integ.pnt.,sxx,syy,szz,sxy,sxz,syz) for set EALL and
//    time T": element, point, six components;
//  - the eigenvalue table of a frequency step ("E I G E N V A L U E
//    O U T P U T": mode, eigenvalue, rad/time, cycles/time, imaginary part),
//    and for each mode "E I G E N V A L U E N U M B E R k" followed by its
//    displacements block.
// The blocks of a static step are grouped by their time (1 for step 1, 2
// for step 2); the other tables of a frequency step (participation factors,
// effective masses) are skipped. Numbers may be Fortran's, whose exponent
// of three digits loses its letter (1.000000-100).
#ifndef KELVARA_CHECK_CCX_RESULTS_H_
#define KELVARA_CHECK_CCX_RESULTS_H_

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "io/status.h"

namespace kelvara {

using Vector3 = std::array<double, 3>;
// The six components sxx, syy, szz, sxy, sxz, syz.
using StressComponents = std::array<double, 6>;

struct CcxStep {
  double time = 0;
  std::map<std::int32_t, Vector3> displacements;
  std::map<std::int32_t, Vector3> reactions;
  bool has_total_reaction = false;
  Vector3 total_reaction{};
  // Each element's stresses at its integration points, in order.
  std::map<std::int32_t, std::vector<StressComponents>> stresses;
};

struct CcxMode {
  std::int32_t number = 0;
  double eigenvalue = 0;  // (rad/time)^2
  double frequency = 0;   // cycles/time: Hz with times in seconds
  std::map<std::int32_t, Vector3> displacements;
};

struct CcxResults {
  std::vector<CcxStep> steps;  // in the order of their times
  std::vector<CcxMode> modes;  // in mode order

  // The step of time `time`, or nullptr.
  const CcxStep* Step(double time) const;
};

// Reads the text of a .dat file; `name` names it in messages, with the line:
// "NAME:LINE: ccx's results hold 'what' where a number belongs". A heading
// that is not one of the blocks above ends any block, so unknown tables
// are skipped whole.
Status ReadCcxResults(std::string_view text, const std::string& name, CcxResults* results);

}  // namespace kelvara

#endif  // KELVARA_CHECK_CCX_RESULTS_H_
