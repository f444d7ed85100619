// SPDX-License-Identifier: MIT
// The model warnings: what each suspect value of a Parameter set gives, word
// for word, and nothing for the trusses a user means.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model/model_warnings.h"

namespace kelvara {
namespace {

// The example deck: 8 modules of 6 m (span 48 m), FS 1.5, FI 1.2, H 4,
// H0 100, in m and kN.
ParameterSet Deck() {
  ParameterSet ps;
  ps.NM = 8;
  ps.LM = 6;
  ps.FS = 1.5f;
  ps.FI = 1.2f;
  ps.H = 4;
  ps.H0 = 100;
  ps.unit_length.Assign("m");
  ps.unit_area.Assign("m2");
  ps.unit_force.Assign("kN");
  return ps;
}

const char kCompression[] = "; a cable cannot carry compression, so it needs a force above 0.";

TEST(ModelWarnings, ValuesOfATruss) {
  const struct {
    const char* what;
    std::function<void(ParameterSet&)> change;
    std::vector<std::string> warnings;
  } cases[] = {
      {"the deck", [](ParameterSet&) {}, {}},
      {"cables that meet at the central node", [](ParameterSet& ps) { ps.H = 2.7f; }, {}},
      {"sag and rise at the bounds, 1/100 and 1/4 of the span",
       [](ParameterSet& ps) {
         ps.FS = 0.48f;
         ps.FI = 12;
         ps.H = 20;
       },
       {}},
      {"a negative FS",
       [](ParameterSet& ps) { ps.FS = -1.5f; },
       {std::string("The initial force of the upper cable is -80 kN (H0 * FI / FS)") + kCompression,
        "FS (sag of the upper cable) is -1.5 m, -1/32 of the span (48 m); a sag of 1/100 to 1/4 of the span is "
        "usual."}},
      {"a negative H0",
       [](ParameterSet& ps) { ps.H0 = -50; },
       {std::string("The initial force of the upper cable is -40 kN (H0 * FI / FS)") + kCompression,
        std::string("The initial force of the bottom cable is -50 kN (H0)") + kCompression,
        std::string("The initial force of the hangers is -1.25 kN (8 * H0 * FI * LM / span^2)") + kCompression}},
      {"H0 of 0",
       [](ParameterSet& ps) { ps.H0 = 0; },
       {std::string("The initial force of the upper cable is 0 kN (H0 * FI / FS)") + kCompression,
        std::string("The initial force of the bottom cable is 0 kN (H0)") + kCompression,
        std::string("The initial force of the hangers is 0 kN (8 * H0 * FI * LM / span^2)") + kCompression}},
      {"a negative LM",
       [](ParameterSet& ps) { ps.LM = -6; },
       {std::string("The initial force of the hangers is -2.5 kN (8 * H0 * FI * LM / span^2)") + kCompression,
        "LM (module length) is -6 m: the truss is mirrored, its span running from 0 to -48 m."}},
      {"a negative H",
       [](ParameterSet& ps) { ps.H = -4; },
       {"H (truss height) is -4 m: the upper cable's supports lie below the bottom cable's, and the cables "
        "cross."}},
      {"FS + FI above H",
       [](ParameterSet& ps) { ps.H = 2; },
       {"FS + FI is 2.7 m, more than H (2 m): the bottom cable rises above the upper cable, and the cables "
        "cross."}},
      {"H of 0 with sags that bulge apart",
       [](ParameterSet& ps) {
         ps.H = 0;
         ps.FS = -0.5f;
         ps.FI = -0.5f;
       },
       {std::string("The initial force of the hangers is -1.041667 kN (8 * H0 * FI * LM / span^2)") + kCompression,
        "H (truss height) is 0: the two cables start from the same supports and touch there.",
        "FS (sag of the upper cable) is -0.5 m, -1/96 of the span (48 m); a sag of 1/100 to 1/4 of the span is "
        "usual.",
        "FI (rise of the bottom cable) is -0.5 m, -1/96 of the span (48 m); a rise of 1/100 to 1/4 of the span "
        "is usual."}},
      {"a sag of 1/200 of the span",
       [](ParameterSet& ps) { ps.FS = 0.24f; },
       {"FS (sag of the upper cable) is 0.24 m, 1/200 of the span (48 m); a sag of 1/100 to 1/4 of the span is "
        "usual."}},
      {"a rise of a third of the span",
       [](ParameterSet& ps) {
         ps.FI = 16;
         ps.H = 30;
       },
       {"FI (rise of the bottom cable) is 16 m, 1/3 of the span (48 m); a rise of 1/100 to 1/4 of the span is "
        "usual."}},
      {"a straight bottom cable",
       [](ParameterSet& ps) { ps.FI = 0; },
       {std::string("The initial force of the upper cable is 0 kN (H0 * FI / FS)") + kCompression,
        std::string("The initial force of the hangers is 0 kN (8 * H0 * FI * LM / span^2)") + kCompression,
        "FI (rise of the bottom cable) is 0 m: the bottom cable is straight; a rise of 1/100 to 1/4 of the span "
        "(48 m) is usual."}},
      {"no units",
       [](ParameterSet& ps) {
         ps.unit_length.Assign("?");
         ps.unit_force.Assign("");
         ps.H = 2;
         ps.H0 = -1;
       },
       {std::string("The initial force of the upper cable is -0.8 (H0 * FI / FS)") + kCompression,
        std::string("The initial force of the bottom cable is -1 (H0)") + kCompression,
        std::string("The initial force of the hangers is -0.25E-01 (8 * H0 * FI * LM / span^2)") + kCompression,
        "FS + FI is 2.7, more than H (2): the bottom cable rises above the upper cable, and the cables cross."}},
      // Values the refusals stop are not judged further.
      {"LM not finite", [](ParameterSet& ps) { ps.LM = HUGE_VALF; }, {}},
      {"no modules", [](ParameterSet& ps) { ps.NM = 0; }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ParameterSet ps = Deck();
    c.change(ps);
    EXPECT_EQ(ModelWarnings(ps), c.warnings);
  }
}

// What the Geom file reader noticed comes first, in the order of the file.
TEST(ModelWarnings, LinesWithValuesLeftUnread) {
  const std::vector<GeomLineNote> notes = {
      {"deck.geo", 2, "NM", {"8"}, 1, false},
      {"deck.geo", 3, "FS, FI, H and LM", {"1", "5", "1", "2"}, 4, true},
  };
  ParameterSet ps = Deck();
  EXPECT_EQ(ModelWarnings(ps, notes),
            (std::vector<std::string>{
                "deck.geo:2: the line holds 2 values, but only the first is read, as NM (8); the other one is "
                "ignored.",
                "deck.geo:3: the line holds 8 values, but only the first 4 are read, as FS, FI, H and LM (1, 5, 1 "
                "and 2); the other 4 are ignored: decimal commas?",
            }));
}

}  // namespace
}  // namespace kelvara
