// SPDX-License-Identifier: MIT
// The model warnings: what each suspect value of a Parameter set gives, word
// for word, and nothing for the trusses a user means.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "analysis_file/analysis_reader.h"
#include "analysis_file/analysis_warnings.h"
#include "model/model_warnings.h"
#include "truss_files.h"

namespace kelvara {
namespace {

// The example deck: 8 modules of 6 m (span 48 m), FS 1.5, FI 1.2, H 4,
// H0 100, in m and kN.
ParameterSet Deck() {
  // Every case starts from this deck. The span is NM * LM = 48 m. The upper cable's force is H0 *
  // FI / FS = 100 * 1.2 / 1.5 = 80 kN. The hangers' force is 8 * H0 * FI * LM / span^2 = 8 * 100 *
  // 1.2 * 6 / 2304 = 2.5 kN. FS + FI = 2.7 stays below H = 4, so the deck itself gives no warning.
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

// The shared tail of every force warning; the expected texts append it to the part that names the
// force.
const char kCompression[] = "; a cable cannot carry compression, so it needs a force above 0.";

// Each case's warnings are compared as a whole list, so both the wording and the order of the
// warnings count.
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
         // FS = 48/100 and FI = 48/4 sit exactly on the usual bounds and give no warning, so the
         // bounds are inclusive. H is raised to 20 so that FS + FI = 12.48 stays below it and no
         // crossing warning appears.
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
         // With FS and FI both -0.5, the upper force is 100 * -0.5 / -0.5 = 100 and passes. The
         // hangers get 8 * 100 * -0.5 * 6 / 2304 = -1.041667. FS + FI = -1 is not above H = 0, so
         // no crossing is reported.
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
         // FI = 16 is 1/3 of 48. H = 30 keeps FS + FI = 17.5 below it, so only the rise warning
         // shows.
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
         // With a length unit of "?" and an empty force unit, the messages carry no unit at all.
         // H0 = -1 gives an upper force of -0.8 and hanger forces of -0.025. The hanger value is
         // printed as -0.25E-01 because values under 0.1 take the exponent form.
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
  // SCOPED_TRACE tags any failure with the case's description. Each case starts from a fresh Deck,
  // so one case's changes never reach the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ParameterSet ps = Deck();
    c.change(ps);
    EXPECT_EQ(ModelWarnings(ps), c.warnings);
  }
}

// What the Geom file reader noticed comes first, in the order of the file.
TEST(ModelWarnings, LinesWithValuesLeftUnread) {
  // Only the second note, whose last field is true, gets the "decimal commas?" hint in its
  // expected text. Lines are reported as file:line.
  const std::vector<GeomLineNote> notes = {
      {"deck.geo", 2, "NM", {"8"}, 1, false},
      {"deck.geo", 3, "FS, FI, H and LM", {"1", "5", "1", "2"}, 4, true},
  };
  ParameterSet ps = Deck();
  // The Deck has no suspect value, so the two notes make up the whole list, in the order given.
  EXPECT_EQ(ModelWarnings(ps, notes),
            (std::vector<std::string>{
                "deck.geo:2: the line holds 2 values, but only the first is read, as NM (8); the other one is "
                "ignored.",
                "deck.geo:3: the line holds 8 values, but only the first 4 are read, as FS, FI, H and LM (1, 5, 1 "
                "and 2); the other 4 are ignored: decimal commas?",
            }));
}

// A model read from an Analysis geometry file alone, judged by its nodes,
// elements and groups. Test truss nodes: upper cable 9 1 3 5 7, bottom
// cable 10 2 4 6 8, hanger 10 joins nodes 3 and 4.
TEST(ModelWarnings, NodesElementsAndGroupsOfAFileRead) {
  // Moves give 1-based node numbers with new x and y. Forces replace those of the first groups, in
  // order.
  const struct {
    const char* what;
    std::vector<std::pair<std::int32_t, std::pair<float, float>>> moves;  // node, new place
    std::vector<float> forces;                                            // of the groups, when changed
    std::vector<std::string> warnings;
  } cases[] = {
      {"as written", {}, {}, {}},
      {"bottom node 4 above the upper cable",
       {{4, {10, 2.5f}}},
       {},
       {"Bottom cable above the upper cable at 1 node: 4", "Cables cross: 2 crossings, elements 2 and 6, 3 and 7"}},
      {"node 3 on node 4", {{3, {10, 1}}}, {}, {"Zero-length element: 1 (10)", "Coincident nodes: 1 pair (3 and 4)"}},
      {"node 5 on node 3", {{5, {10, 2}}}, {}, {"Zero-length element: 1 (3)", "Coincident nodes: 1 pair (3 and 5)"}},
      // Three nodes at one place: each later one is paired with the first.
      {"nodes 4 and 5 on node 3",
       {{4, {10, 2}}, {5, {10, 2}}},
       {},
       {"Zero-length elements: 2 (3, 10)", "Coincident nodes: 2 pairs (3 and 4, 3 and 5)"}},
      // Five items are listed, then ", ..." for the rest.
      {"nodes 1 to 5 on node 7",
       {{1, {20, 3}}, {2, {20, 3}}, {3, {20, 3}}, {4, {20, 3}}, {5, {20, 3}}},
       {},
       {"Zero-length elements: 6 (2, 3, 4, 6, 9, ...)",
        "Coincident nodes: 5 pairs (1 and 2, 1 and 3, 1 and 4, 1 and 5, 1 and 7)"}},
      {"nodes 1 to 6 on node 7",
       {{1, {20, 3}}, {2, {20, 3}}, {3, {20, 3}}, {4, {20, 3}}, {5, {20, 3}}, {6, {20, 3}}},
       {},
       {"Zero-length elements: 8 (2, 3, 4, 6, 7, ...)",
        "Coincident nodes: 6 pairs (1 and 2, 1 and 3, 1 and 4, 1 and 5, 1 and 6, ...)"}},
      {"a cable in compression and slack hangers",
       {},
       {-120, 100, 0},
       {std::string("The initial force of the upper cable is -120 kN") + kCompression,
        std::string("The initial force of the hangers is 0 kN") + kCompression}},
  };
  // The truss is read again for each case, so moves and forces never add up across cases.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AnalysisModel m;
    const Status s = ReadAnalysisText(testing::kTestTrussText, "t.dat", &m);
    ASSERT_TRUE(s.ok()) << s.ToString();
    for (const auto& [n, place] : c.moves) {
      // Node numbers start at 1, so node n is at index n - 1.
      m.nodes[static_cast<std::size_t>(n - 1)].x = place.first;
      m.nodes[static_cast<std::size_t>(n - 1)].y = place.second;
    }
    // Groups past the end of forces keep the force read from the file. In the case that sets
    // forces, the upper cable gets -120 and the hangers get 0: like an H0 of 0, a force of 0
    // counts as compression. The bottom cable's 100 passes.
    for (std::size_t g = 0; g < c.forces.size(); ++g) m.groups[g].force = c.forces[g];
    EXPECT_EQ(AnalysisModelWarnings(m), c.warnings);
  }
  // A file of other groups than a Kelvara model's names them by number, and
  // its cables are not judged.
  AnalysisModel m;
  // Read afresh, so the changes made in the loop above are gone.
  ASSERT_TRUE(ReadAnalysisText(testing::kTestTrussText, "t.dat", &m).ok());
  // The file's groups are replaced by two groups. Only the first has a negative force, -5, so it
  // alone gets a compression warning; the second's 10 passes.
  m.groups = {{1, 8, 0.002f, -5}, {9, 11, 0.0005f, 10}};
  // Elements of group 3 go to group 2 and all others to group 1, so every element still belongs to
  // one of the two groups.
  for (AnalysisElement& el : m.elements) el.group = el.group == 3 ? 2 : 1;
  // Index 3 is node 4. Raising it above the upper cable would be warned of in a Kelvara model, but
  // here the expected list holds only the force warning.
  m.nodes[3].y = 2.5f;  // node 4 above the upper cable
  EXPECT_EQ(AnalysisModelWarnings(m),
            (std::vector<std::string>{std::string("The initial force of group 1 is -5 kN") + kCompression}));
}

}  // namespace
}  // namespace kelvara
