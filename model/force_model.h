// SPDX-License-Identifier: MIT
// The force model Kelvara's pretension follows, in words: the one home of
// how each member family's initial force is formed and what it means. The
// forces themselves are computed by PretensionForces (generate.h); the
// warnings, the checks, both programs' --help, the preview's groups table,
// a study's table and the report take their words from here.
//
// The model: both cables are quadratic parabolas over the span NM x LM. H0
// is the bottom cable's horizontal force; the upper cable's horizontal
// force is H0 x FI / FS, so that the two cables' deviation forces balance;
// each hanger carries the bottom cable's deviation force over one module,
// 8 x H0 x FI x LM / span^2. A cable's initial force is the horizontal
// component of its force: an element of it carries the axial force
// N = F x length / horizontal length, which keeps each node of the
// parabola in equilibrium; a hanger carries its F. The supports are
// pinned, and the self weight is not part of the form: the forces hold the
// cables in their parabolas under pretension alone.
#ifndef KELVARA_MODEL_FORCE_MODEL_H_
#define KELVARA_MODEL_FORCE_MODEL_H_

#include <array>
#include <string>

#include "model/parameter_set.h"

namespace kelvara {

struct FamilyForceRule {
  const char* family;   // "upper cable", as a sentence names it
  const char* formula;  // "H0 * FI / FS"
  // The force is a cable's horizontal component, not its axial force.
  bool horizontal;
  // The formula and what the force is, for a table's cell:
  // "H0 * FI / FS (horizontal)".
  const char* in_short;
};

// In member-family order: upper cable, bottom cable, hangers.
inline constexpr std::array<FamilyForceRule, kMemberFamilies> kFamilyForceRules = {{
    {"upper cable", "H0 * FI / FS", true, "H0 * FI / FS (horizontal)"},
    {"bottom cable", "H0", true, "H0 (horizontal)"},
    {"hangers", "8 * H0 * FI * LM / span^2", false, "8 * H0 * FI * LM / span^2"},
}};

// The model in a few sentences, for --help, a note under a table and the
// like (ASCII, no line ends).
inline constexpr char kForceModelInShort[] =
    "Parabolic cables; H0 is the bottom cable's horizontal force, the upper cable's is H0 * FI / FS, each hanger "
    "carries 8 * H0 * FI * LM / span^2. A cable's initial force is its horizontal component: an element of it "
    "carries N = F * length / horizontal length. Pinned supports; self weight is not part of the form.";

// "Force model: " and kForceModelInShort as a paragraph of a --help text:
// lines of at most 79 characters, each ended by '\n'.
std::string ForceModelHelp();

}  // namespace kelvara

#endif  // KELVARA_MODEL_FORCE_MODEL_H_
