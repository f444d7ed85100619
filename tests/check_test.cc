// SPDX-License-Identifier: MIT
// The engineer's check without the solver: the loads and their cases, the
// decks, ccx's results read back, the figures and tables of a check, the
// running of a program, and what `kelvara check` refuses before ccx runs.
// What ccx makes of the decks is checked with ccx itself
// (tests/check/check_solved.py).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_file/analysis_reader.h"
#include "check/calculix_deck.h"
#include "check/ccx_results.h"
#include "check/check_job.h"
#include "check/check_results.h"
#include "check/load_cases.h"
#include "figures/figures.h"
#include "io/file_system.h"
#include "platform/process.h"
#include "tests/preview/truss_files.h"
#include "tests/run_program.h"
#include "tests/test_util.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace kelvara {
namespace {

using testing::ProgramResult;
using testing::ReadFile;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteFile;

// The command-line program's path, given by the KELVARA_CLI macro; each command-line test below
// puts it first in the argument list it runs.
const std::string kCli = KELVARA_CLI;

// Reads the shared test truss text under the name "t.dat". A failed read is recorded with EXPECT,
// not ASSERT, so the caller still gets the model, however incomplete, and its own checks fail
// after.
AnalysisModel TestTruss() {
  AnalysisModel model;
  const Status s = ReadAnalysisText(testing::kTestTrussText, "t.dat", &model);
  EXPECT_TRUE(s.ok()) << s.ToString();
  return model;
}

// Builds an analysis named "a" whose loads all carry the same factor. Each text is read with the
// context "--case a=TEXT", so errors read like the command line's. A refused load is still
// appended and its failure recorded.
Analysis AnalysisOf(const std::vector<std::string>& loads, double factor = 1) {
  Analysis analysis;
  analysis.name = "a";
  for (const std::string& text : loads) {
    Load load;
    const Status s = ReadLoad(text, "--case a=" + text, &load);
    EXPECT_TRUE(s.ok()) << s.ToString();
    analysis.loads.emplace_back(factor, load);
  }
  return analysis;
}

// The environment variable set (or unset, for nullptr) while it lives.
class ScopedVariable {
 public:
  // The old value is copied into old_ before Set runs, since the pointer getenv returns may not
  // stay valid once the environment changes. had_ tells an empty old value apart from no variable
  // at all.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    if (old != nullptr) old_ = old;
    had_ = old != nullptr;
    Set(value);
  }
  // Puts back the old value, or removes the variable when there was none, so one test's change
  // does not reach the tests after it.
  ~ScopedVariable() { Set(had_ ? old_.c_str() : nullptr); }

 private:
  void Set(const char* value) {
#if defined(_WIN32)
    // nullptr is passed to _putenv_s as an empty value, which the Windows C runtime takes as
    // removing the variable.
    _putenv_s(name_.c_str(), value == nullptr ? "" : value);
#else
    // For nullptr the variable is removed; otherwise setenv's last argument 1 overwrites any value
    // already there.
    if (value == nullptr) {
      unsetenv(name_.c_str());
    } else {
      setenv(name_.c_str(), value, 1);
    }
#endif
  }
  std::string name_;
  std::string old_;
  bool had_ = false;
};

TEST(CheckLoadsTest, ReadsEachLoadAndSaysItInWords) {
  // Each text must come back with its kind, kept verbatim in load.text, and described in words.
  // The cases show that a load's name and family are read in any letter case and that "0.5e1"
  // reads as 5. They also show that "12d-6", with a Fortran-style exponent, is accepted and its
  // coefficient printed as 0.12E-04.
  const struct {
    const char* text;
    Load::Kind kind;
    std::string description;
  } cases[] = {
      {"self", Load::Kind::kSelfWeight, "self weight"},
      {"down:5", Load::Kind::kSpanLoad, "5 per unit of span down on the upper cable"},
      {"up:2.5", Load::Kind::kSpanLoad, "2.5 per unit of span up on the upper cable"},
      {"DOWN:0.5e1:bottom", Load::Kind::kSpanLoad, "5 per unit of span down on the bottom cable"},
      {"node:7:0:-10", Load::Kind::kNodeForce, "force (0, -10) at node 7"},
      {"temp:bottom:-30:1.2e-5", Load::Kind::kTemperature,
       "temperature change -30 of the bottom cable, coefficient 0.12E-04"},
      {"temp:Hangers:20:12d-6", Load::Kind::kTemperature, "temperature change 20 of the hangers, coefficient 0.12E-04"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Load load;
    ASSERT_TRUE(ReadLoad(c.text, "x", &load).ok());
    EXPECT_EQ(load.kind, c.kind);
    EXPECT_EQ(load.text, c.text);
    // A one-case CheckLoads; Analyses gives that case's analysis first, carrying the description.
    CheckLoads loads;
    loads.cases.push_back({"a", {load}});
    EXPECT_EQ(Analyses(loads).front().description, c.description);
  }
  // "up" is stored as a negative load per span, so up:3 gives per_span -3. The ":bottom" suffix
  // puts it on group 2, the bottom cable.
  Load load;
  ASSERT_TRUE(ReadLoad("up:3:bottom", "x", &load).ok());
  EXPECT_EQ(load.per_span, -3);
  EXPECT_EQ(load.group, 2);
}

TEST(CheckLoadsTest, RefusesALoadByName) {
  // Each refusal is the context handed to ReadLoad, then ": ", then the message. The cases cover a
  // comma as decimal separator, an empty Q and node 0, since nodes count from 1. They also cover a
  // letter O typed for a zero, and "inf", which is not taken as a number.
  const struct {
    const char* text;
    std::string message;
  } cases[] = {
      {"heat:1", "unknown load 'heat'; a load is self, down:Q, up:Q, node:N:FX:FY or temp:FAMILY:DT:ALPHA"},
      {"", "unknown load ''; a load is self, down:Q, up:Q, node:N:FX:FY or temp:FAMILY:DT:ALPHA"},
      {"self:2", "expected self, not 'self:2'"},
      {"down", "expected down:Q or down:Q:bottom, not 'down'"},
      {"up:1:top", "expected up:Q or up:Q:bottom, not 'up:1:top'"},
      {"down:4,5", "Q (the load per unit of span) must be a number, not '4,5'"},
      {"down:", "Q (the load per unit of span) must be a number, not ''"},
      {"node:7:0", "expected node:N:FX:FY, not 'node:7:0'"},
      {"node:x:0:1", "N (the node) must be a node number, not 'x'"},
      {"node:0:0:1", "N (the node) must be a node number, not '0'"},
      {"node:7:0:1O", "FY (the force along y, upwards) must be a number, not '1O'"},
      {"temp:top:1:1", "unknown member family 'top'; the families are upper, bottom and hangers"},
      {"temp:upper:warm:1", "DT (the temperature change) must be a number, not 'warm'"},
      {"temp:upper:1:inf", "ALPHA (the coefficient of expansion) must be a number, not 'inf'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Load load;
    EXPECT_EQ(ReadLoad(c.text, "--case a=" + std::string(c.text), &load).ToString(),
              "--case a=" + std::string(c.text) + ": " + c.message);
  }
}

TEST(CheckLoadsTest, CombinationsOfCases) {
  // A factor before '*' is read as a number; a leading '-' alone gives -1 and a bare name gives 1.
  // "2nd" is a case name, not a number followed by text. Descriptions drop "1 x" and turn a
  // negative term into "- 0.5 x".
  const struct {
    const char* text;
    std::vector<std::pair<double, std::string>> terms;
    std::string description;
  } cases[] = {
      {"1.35*self+1.5*deck", {{1.35, "self"}, {1.5, "deck"}}, "1.35 x self + 1.5 x deck"},
      {"self-0.5*wind", {{1, "self"}, {-0.5, "wind"}}, "self - 0.5 x wind"},
      {"-wind+2e-1*self", {{-1, "wind"}, {0.2, "self"}}, "-wind + 0.2 x self"},
      {"2nd", {{1, "2nd"}}, "2nd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Combination combination;
    ASSERT_TRUE(ReadCombination(c.text, "x", &combination).ok());
    combination.name = "c";
    ASSERT_EQ(combination.terms.size(), c.terms.size());
    CheckLoads loads;
    for (std::size_t i = 0; i < c.terms.size(); ++i) {
      EXPECT_DOUBLE_EQ(combination.terms[i].factor, c.terms[i].first);
      EXPECT_EQ(combination.terms[i].case_name, c.terms[i].second);
      // CheckNames needs every term's case among loads.cases, so each named case is added, without
      // loads, before the combination is checked.
      loads.cases.push_back({c.terms[i].second, {}});
    }
    loads.combinations.push_back(combination);
    ASSERT_TRUE(CheckNames(loads).ok());
    EXPECT_EQ(Analyses(loads).back().description, c.description);
  }
  // All malformed terms get the same message: an empty text, a dangling operator, a name as
  // factor, a doubled '+', and spaces around '*'.
  for (const char* text : {"", "1.35*", "a+", "a*b", "a++b", "1.5 * a", "a-b-"}) {
    SCOPED_TRACE(text);
    Combination combination;
    EXPECT_EQ(ReadCombination(text, "--combine c=" + std::string(text), &combination).ToString(),
              "--combine c=" + std::string(text) + ": expected terms such as 1.35*self+1.5*deck, not '" + text + "'");
  }

  CheckLoads loads;
  // Names are compared without regard to letter case, and the message quotes the later of the two.
  loads.cases = {{"self", {}}, {"Self", {}}};
  EXPECT_EQ(CheckNames(loads).ToString(),
            "the name 'Self' is given to more than one case or combination (names count alike in any letter case)");
  loads.cases = {{"self", {}}};
  Combination combination;
  // A term naming no case is refused, and the message rebuilds "--combine uls=self+snow" from the
  // combination's name and text.
  ASSERT_TRUE(ReadCombination("self+snow", "x", &combination).ok());
  combination.name = "uls";
  loads.combinations = {combination};
  EXPECT_EQ(CheckNames(loads).ToString(),
            "--combine uls=self+snow: there is no case 'snow'; a combination combines the cases given with --case");
}

// The loads a case puts on the test truss (4 modules of 5 m; upper cable
// 9-1-3-5-7, bottom cable 10-2-4-6-8, supports 7 to 10).
TEST(CheckLoadsTest, LoadsOnTheModel) {
  const AnalysisModel model = TestTruss();
  // The self weight can be included only because the file's units give g a value; with lengths in
  // ft it cannot, as the end of this test shows.
  const SelfWeight weight = SelfWeightOf(model);
  ASSERT_TRUE(weight.included);

  // q = 2 on the upper cable: 10 on each inner node, 5 at either support.
  StepLoads loads = StepLoadsOf(model, AnalysisOf({"down:2", "node:3:1:-4", "node:3:0:1"}));
  const std::vector<std::pair<std::int32_t, double>> expected = {{1, -10}, {3, -13}, {5, -10}, {7, -5}, {9, -5}};
  ASSERT_EQ(loads.forces.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(loads.forces[i].node, expected[i].first);
    EXPECT_DOUBLE_EQ(loads.forces[i].fy, expected[i].second);
  }
  EXPECT_EQ(loads.forces[1].fx, 1);
  // With no "self" and no "temp" load, the step carries no self-weight factor and no strains.
  EXPECT_EQ(loads.self_weight, 0);
  EXPECT_TRUE(loads.strains.empty());

  // Factors scale every load; the self weight's share is half of each
  // element's weight at either end, and adds up to the truss's weight.
  loads = StepLoadsOf(model, AnalysisOf({"self", "up:1:bottom", "temp:hangers:-30:1.2e-5"}, 1.5));
  EXPECT_EQ(loads.self_weight, 1.5);
  // There is one strain per member family, and index 2 holds the hangers'. It is the factor times
  // DT times ALPHA: 1.5 x -30 x 1.2e-5 = -5.4e-4.
  ASSERT_EQ(loads.strains.size(), 3u);
  EXPECT_DOUBLE_EQ(loads.strains[2], 1.5 * -30 * 1.2e-5);
  // AppliedForces puts the step's forces and its share of the self weight into one array indexed
  // by node - 1, with x in [0] and y in [1].
  const std::vector<std::array<double, 2>> applied = AppliedForces(model, loads, weight);
  double total = 0, supports = 0;
  for (std::int32_t n = 1; n <= model.node_count; ++n) {
    total += applied[static_cast<std::size_t>(n - 1)][1];
    if (model.IsSupport(n)) supports += applied[static_cast<std::size_t>(n - 1)][1];
  }
  // TotalMass is divided by 1000 to give tonnes, so mass x 9.81 comes out in kN, like the loads.
  const double mass = ComputeFigures(model).TotalMass() / 1000;  // t
  // up:1:bottom pushes 1 per metre of the 20 m span upwards, 20 in all, while the weight pulls
  // mass x g down; both are scaled by 1.5.
  EXPECT_NEAR(total, 1.5 * (20 - mass * 9.81), 1e-9);
  // Node 10, a support, is the end of bottom cable element 5 alone.
  EXPECT_NEAR(applied[9][1], 1.5 * (2.5 - 9.81 * 7.85 * double{0.3E-02f} * std::hypot(5, 0.75) / 2), 1e-9);
  // The supports are the ends of elements 1, 4 (upper cable), 5 and 8
  // (bottom cable), each 5 wide and 0.75 high.
  const double end = std::hypot(5, 0.75);
  // Supports 8 and 10 lie on the bottom cable and get 2.5 each of the upward load. The weight term
  // takes half of each of the four end elements, two of area 0.002 and two of 0.003.
  EXPECT_NEAR(supports, 1.5 * (2 * 2.5 - 9.81 * 7.85 * (2 * double{0.2E-02f} + 2 * double{0.3E-02f}) * end / 2), 1e-9);

  const struct {
    const char* load;
    std::string message;
  } refusals[] = {
      {"node:11:0:1", "case a: node:11:0:1: there is no node 11; the nodes are 1 to 10"},
  };
  for (const auto& r : refusals) {
    // LoadsFit prefixes the case's name and the load's text to the reason, and the message gives
    // the model's range of nodes.
    EXPECT_EQ(LoadsFit(model, weight, AnalysisOf({r.load})).ToString(), r.message);
  }
  // A copy with lengths in feet: SelfWeightOf cannot give g, and LoadsFit passes its reason on for
  // a case that asks for "self".
  AnalysisModel feet = model;
  feet.unit_length = "ft";
  EXPECT_EQ(LoadsFit(feet, SelfWeightOf(feet), AnalysisOf({"self"})).ToString(),
            "case a: the self weight cannot be included: Self weight left out: lengths are in ft, neither in m nor in "
            "mm, so g has no value in the file's units.");
}

// Splits on '\n' only, so a '\r' before it stays at the line's end; a last line without '\n' is
// still kept.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A plain substring search, so a block matches wherever it occurs. The blocks below end with '\n'
// so that a number cannot match as the start of a longer one.
bool HasLines(const std::string& text, const std::string& block) { return text.find(block) != std::string::npos; }

TEST(CheckDeckTest, ALoadCaseAddsItsLoadsInStepTwo) {
  const AnalysisModel model = TestTruss();
  DeckPlan plan;
  plan.analysis = DeckAnalysis::kLoadCase;
  // Factor 1.35 on the self weight, a node load and a bottom-cable temperature change. The name
  // and description are then set by hand and reappear in the deck's comment.
  Analysis analysis = AnalysisOf({"self", "node:3:0:-4", "temp:bottom:-30:1.2e-5"}, 1.35);
  analysis.name = "uls";
  analysis.description = "1.35 x all";
  plan.loads = StepLoadsOf(model, analysis);
  plan.changes = "--set H0=150";
  std::ostringstream out;
  // WriteCheckDeck writes into the stream and returns a Status; ASSERT stops the test if it
  // refuses.
  ASSERT_TRUE(WriteCheckDeck(model, {"t.dat", "0123", ""}, plan, out).ok());
  const std::string deck = out.str();
  const std::vector<std::string> lines = Lines(deck);
  // The deck's third line repeats plan.changes after its fixed words.
  EXPECT_EQ(lines[2], "** Changed from the file: --set H0=150");
  EXPECT_TRUE(HasLines(deck, "** Load case: uls, 1.35 x all.\n"));
  // The bottom cable's own material expands by the whole strain as the
  // temperature goes from 0 to 1; the others' do not.
  EXPECT_TRUE(HasLines(deck, "*MATERIAL, NAME=MATERIAL_1_BOTTOM_CABLE\n*ELASTIC\n2.1e+08, 0.\n*DENSITY\n7.85\n"
                             "*EXPANSION\n-0.000486\n"));
  // The bottom cable's section points to its own material; the upper cable keeps MATERIAL_1 and
  // its area of 0.002.
  EXPECT_TRUE(HasLines(deck, "*SOLID SECTION, ELSET=BOTTOM_CABLE, MATERIAL=MATERIAL_1_BOTTOM_CABLE\n0.003\n"));
  EXPECT_TRUE(HasLines(deck, "*SOLID SECTION, ELSET=UPPER_CABLE, MATERIAL=MATERIAL_1\n0.002\n"));
  EXPECT_TRUE(HasLines(deck, "*INITIAL CONDITIONS, TYPE=TEMPERATURE\nNALL, 0.\n"));
  // Everything from the "** Step 2" comment on, so the checks below must hold inside step 2, not
  // in step 1.
  const std::string step2 = deck.substr(deck.find("** Step 2"));
  // Step 2 is geometrically nonlinear, with initial increment and step length both 1. The controls
  // line sets both field values to 1e-6.
  EXPECT_TRUE(HasLines(step2, "*STEP, NLGEOM\n*STATIC\n1., 1., 1.e-05, 1.\n"
                              "** Equilibrium to 1e-6 of the mean force.\n*CONTROLS, PARAMETERS=FIELD\n1.e-06, 1.e-06\n"));
  // 13.2435 is 1.35 x 9.81, the factored g, pointing along -y.
  EXPECT_TRUE(HasLines(step2, "*DLOAD\nEALL, GRAV, 13.2435, 0., -1., 0.\n"));
  // Node 3, degree of freedom 2 (y), carries 1.35 x -4 = -5.4.
  EXPECT_TRUE(HasLines(step2, "*CLOAD\n3, 2, -5.4\n"));
  EXPECT_TRUE(HasLines(step2, "*TEMPERATURE\nNALL, 1.\n"));
  // The supports' reactions are printed with TOTALS=YES, which makes ccx add a total force for the
  // set, as in kCcxDat.
  EXPECT_TRUE(HasLines(step2, "*NODE PRINT, NSET=SUPPORTS, TOTALS=YES\nRF\n"));

  // Without the tight equilibrium, ccx's own criterion; a negative factor
  // turns the self weight upwards.
  plan.tight_equilibrium = false;
  // With factor -1, GRAV keeps the magnitude 9.81 and its direction turns to +y.
  plan.loads = StepLoadsOf(model, AnalysisOf({"self"}, -1));
  // The stream is cleared so that the next checks see only the second deck.
  out.str("");
  ASSERT_TRUE(WriteCheckDeck(model, {"t.dat", "0123", ""}, plan, out).ok());
  EXPECT_FALSE(HasLines(out.str(), "*CONTROLS"));
  EXPECT_TRUE(HasLines(out.str(), "*DLOAD\nEALL, GRAV, 9.81, 0., 1., 0.\n"));
  // Without a temperature load there are no temperature lines at all, not even the initial
  // conditions.
  EXPECT_FALSE(HasLines(out.str(), "TEMPERATURE"));
}

TEST(CheckDeckTest, FrequenciesPerturbAPretensionedLinearStep) {
  AnalysisModel model = TestTruss();
  DeckPlan plan;
  plan.analysis = DeckAnalysis::kFrequencies;
  plan.modes = 5;
  std::ostringstream out;
  ASSERT_TRUE(WriteCheckDeck(model, {"t.dat", "0123", ""}, plan, out).ok());
  // Compared as a whole from step 1's comment on: first a linear static step under the pretension
  // alone. Then a perturbation step asks *FREQUENCY for plan.modes = 5 modes and prints and files
  // the displacements.
  const std::string steps = out.str().substr(out.str().find("**\n** Step 1"));
  EXPECT_EQ(steps,
            "**\n** Step 1: the pretension alone, a linear step.\n*STEP\n*STATIC\n*END STEP\n"
            "**\n** Step 2: the natural frequencies of the pretensioned truss.\n*STEP, PERTURBATION\n*FREQUENCY\n5\n"
            "*NODE PRINT, NSET=NALL\nU\n*NODE FILE\nU\n*END STEP\n");

  // Masses and the self weight need the units; nothing is written without.
  model.unit_force = "MN";
  out.str("");
  EXPECT_EQ(WriteCheckDeck(model, {}, plan, out).ToString(),
            "the frequencies need masses: Self weight left out: forces are in MN, neither in kN nor in N, so no mass "
            "unit goes with them.");
  // The same missing unit refuses a load case that asks for the self weight.
  plan.analysis = DeckAnalysis::kLoadCase;
  plan.loads.self_weight = 1;
  EXPECT_EQ(WriteCheckDeck(model, {}, plan, out).ToString(),
            "the self weight cannot be included: Self weight left out: forces are in MN, neither in kN nor in N, so "
            "no mass unit goes with them.");
  // out was cleared before both refusals and is still empty, so the writer refused before writing
  // anything.
  EXPECT_EQ(out.str(), "");
}

// A .dat file as ccx 2.20 prints it for a load case and a frequency step.
constexpr char kCcxDat[] =
    "\n"
    " displacements (vx,vy,vz) for set NALL and time  0.1000000E+01\n"
    "\n"
    "         1  7.745246E-14  5.538122E-13  3.199091E-30\n"
    "         2  1.000000-100 -2.5E+00  0.000000E+00\n"
    "\n"
    " forces (fx,fy,fz) for set SUPPORTS and time  0.2000000E+01\n"
    "\n"
    "        15  6.593652E+02  8.961385E+01 -3.855894E-12\n"
    "\n"
    " total force (fx,fy,fz) for set SUPPORTS and time  0.2000000E+01\n"
    "\n"
    "       -3.188347E-10  2.100000E+02 -2.047892E-11\n"
    "\n"
    " stresses (elem, integ.pnt.,sxx,syy,szz,sxy,sxz,syz) for set EALL and time  0.2000000E+01\n"
    "\n"
    "         1   1  3.976287E+04  4.756788E+02  5.513960E-20 -4.349063E+03 -5.003193E-13  3.492378E-14\n"
    "         1   2  3.976287E+04  4.756788E+02  2.618798E-20 -4.349063E+03  4.028156E-13 -3.767827E-14\n"
    "     E I G E N V A L U E   O U T P U T\n"
    "\n"
    " MODE NO    EIGENVALUE                       FREQUENCY   \n"
    "                                     REAL PART            IMAGINARY PART\n"
    "                           (RAD/TIME)      (CYCLES/TIME     (RAD/TIME)\n"
    "\n"
    "      1   0.9466887E+02   0.9729793E+01   0.1548545E+01   0.0000000E+00\n"
    "      2   0.1899668E+03   0.1378285E+02   0.2193608E+01   0.0000000E+00\n"
    "\n"
    "     P A R T I C I P A T I O N   F A C T O R S\n"
    "\n"
    "MODE NO.   X-COMPONENT     Y-COMPONENT     Z-COMPONENT     X-ROTATION      Y-ROTATION      Z-ROTATION\n"
    "\n"
    "      1   0.6671228E-06   0.3316987E+01   0.1225096E+00   0.2181352E+00  -0.3144379E+01   0.7960769E+02\n"
    "\n"
    "                    E I G E N V A L U E    N U M B E R     2\n"
    "\n"
    " displacements (vx,vy,vz) for set NALL and time  0.2000000E+01\n"
    "\n"
    "         1  8.823650E-02  8.065982E-01 -2.120417E-17\n";

TEST(CcxResultsTest, ReadsStepsReactionsStressesAndModes) {
  CcxResults results;
  ASSERT_TRUE(ReadCcxResults(kCcxDat, "t.dat", &results).ok());
  // The two steps are told apart by their times, 1 and 2, in the block headers.
  ASSERT_EQ(results.steps.size(), 2u);
  // Step(n) gives nullptr when there is no step n.
  const CcxStep* first = results.Step(1);
  ASSERT_NE(first, nullptr);
  // "1.000000-100" has no E before its three-digit exponent and still reads as 1e-100.
  EXPECT_EQ(first->displacements.at(2)[0], 1e-100);
  EXPECT_EQ(first->displacements.at(2)[1], -2.5);
  const CcxStep* second = results.Step(2);
  ASSERT_NE(second, nullptr);
  // Reactions come from the "forces" block of set SUPPORTS, keyed by node. EXPECT_EQ on doubles
  // holds because each text is parsed to the nearest double, just as the literal is.
  EXPECT_EQ(second->reactions.at(15)[1], 89.61385);
  EXPECT_TRUE(second->has_total_reaction);
  // The "total force" block sets has_total_reaction, and its y, 2.1E+02, gives 210.
  EXPECT_EQ(second->total_reaction[1], 210);
  ASSERT_EQ(second->stresses.at(1).size(), 2u);
  // There is one row per integration point; index 3 of a row is sxy, the fourth stress after the
  // element and point numbers.
  EXPECT_EQ(second->stresses.at(1)[1][3], -4349.063);
  EXPECT_TRUE(second->displacements.empty());  // the mode's, not the step's
  ASSERT_EQ(results.modes.size(), 2u);
  // The frequency is the cycles-per-time column, not the rad-per-time one before it; the
  // eigenvalue is the first number of the row.
  EXPECT_EQ(results.modes[0].frequency, 1.548545);
  EXPECT_EQ(results.modes[1].eigenvalue, 189.9668);
  // Mode 1 has no displacement block of its own. The block after "E I G E N V A L U E N U M B E R
  // 2" belongs to mode 2.
  EXPECT_TRUE(results.modes[0].displacements.empty());
  EXPECT_EQ(results.modes[1].displacements.at(1)[1], 0.8065982);

  std::string broken = kCcxDat;
  // Spoiling one number on the text's fifth line, counting the first empty line, gives an error at
  // t.dat:5 that quotes the cell.
  broken.replace(broken.find("-2.5E+00"), 8, "-2.5E+0x");
  EXPECT_EQ(ReadCcxResults(broken, "t.dat", &results).ToString(),
            "t.dat:5: ccx's results hold '-2.5E+0x' where a number belongs");
  // A reaction row with two numbers where three belong is refused on its own line, quoted without
  // its leading spaces.
  EXPECT_EQ(ReadCcxResults("\n forces (fx,fy,fz) for set SUPPORTS and time 1.\n 7  1. 2.\n", "t.dat", &results)
                .ToString(),
            "t.dat:3: ccx's results end a line early: '7  1. 2.'");
  // A line of bytes that are not UTF-8 is quoted as its characters, cut.
  EXPECT_EQ(ReadCcxResults("\n forces (fx,fy,fz) for set SUPPORTS and time 1.\n 7  1. \xB5\xB5\xB5\xB5\xB5\xB5\xB5\xB5"
                           "\xB5\xB5\xB5\xB5\xB5\xB5\xB5\xB5\xB5\xB5\xB5\xB5\xB5\n",
                           "t.dat", &results)
                .ToString(),
            "t.dat:3: ccx's results hold '\u00B5\u00B5\u00B5\u00B5\u00B5\u00B5\u00B5\u00B5\u00B5\u00B5\u00B5\u00B5\u00B5"
            "\u00B5\u00B5\u00B5\u00B5\u00B5\u00B5\u00B5...' where a number belongs");
}

// The results of a case made by hand, as ccx would give them for the test
// truss moved down by 0.1 everywhere but at the supports, every element
// carrying 100 x its number of stress along x.
CcxResults HandMadeResults(const AnalysisModel& model) {
  CcxResults ccx;
  // Step 1 is left empty with time 1; CaseFromCcx reads step 2, which holds everything.
  ccx.steps.resize(2);
  ccx.steps[0].time = 1;
  CcxStep& step = ccx.steps[1];
  step.time = 2;
  for (std::int32_t n = 1; n <= model.node_count; ++n) {
    // Every node gets a displacement, with zero at the supports.
    step.displacements[n] = {0, model.IsSupport(n) ? 0 : -0.1, 0};
    // Supports 7 and 8 get a reaction of +1 along x, supports 9 and 10 get -1, and every support
    // gets 2 along y.
    if (model.IsSupport(n)) step.reactions[n] = {n <= 8 ? 1.0 : -1.0, 2, 0};
  }
  for (std::int32_t e = 1; e <= model.element_count; ++e) {
    // Each element gets 8 integration points, each with sxx = 100 x e and the other five
    // components 0.
    step.stresses[e] = std::vector<StressComponents>(8, {100.0 * e, 0, 0, 0, 0, 0});
  }
  return ccx;
}

TEST(CheckResultsTest, ForcesReactionsAndWhatIsSignedOff) {
  const AnalysisModel model = TestTruss();
  // CheckedTruss takes the nodes, elements, h0 and member families from the model, named as
  // "t.dat".
  CheckResults truss = CheckedTruss(model, "t.dat");
  // The limit of 0.1 equals the hand-made deflection, so the check is tried at the limit itself.
  truss.deflection_limit = 0.1;
  EXPECT_EQ(truss.Span(), 20);
  EXPECT_EQ(truss.h0, 100);
  // Applied loads are indexed by node - 1: 4 down at node 1 and 3 down at support 7.
  std::vector<Vector2> applied(10, {0, 0});
  applied[6] = {0, -3};  // at support 7
  applied[0] = {0, -4};
  CaseResults result;
  ASSERT_TRUE(CaseFromCcx(truss, HandMadeResults(model), applied, &result).ok());
  // Element 9, the hanger at node 1, stays vertical: its stress along x is
  // none of its axial stress. Element 2 runs from (5, 2.15) to (10, 1.9).
  EXPECT_NEAR(result.axial_force[8], 0, 1e-12);
  // Only sxx is non-zero, so the axial stress is sxx x c^2, with c the cosine of the element's
  // slope. Element 2 has sxx 200 and rises 0.25 over 5.
  const double c = 5 / std::hypot(5, 0.25);
  EXPECT_NEAR(result.axial_force[1], 200 * c * c * double{0.2E-02f}, 1e-12);
  // A support takes ccx's reaction and its own load.
  EXPECT_EQ(result.reaction[6][1], 2 + 3);
  // Node 1 is no support and gets no reaction.
  EXPECT_EQ(result.reaction[0][1], 0);

  const CaseSummary summary = SummarizeCase(truss, result);
  // Every free node moves -0.1, and the deflection is reported at node 1, the first of the equal
  // ones.
  EXPECT_EQ(summary.deflection, -0.1);
  EXPECT_EQ(summary.deflection_node, 1);
  // The deflection equals the limit of 0.1 and deflection_ok still holds, so the limit itself
  // passes.
  EXPECT_TRUE(summary.deflection_ok);
  EXPECT_EQ(summary.slack, (std::vector<std::int32_t>{9, 10, 11}));  // the hangers carry nothing
  EXPECT_FALSE(summary.forces_ok);
  ASSERT_EQ(summary.families.size(), 3u);
  // Of the upper cable's elements 1 to 4, element 4 has the largest sxx, 400, and so the greatest
  // force.
  EXPECT_EQ(summary.families[0].greatest_element, 4);
  // Utilisation is the axial force over the area over the tension sigma of 1600000.
  EXPECT_NEAR(summary.families[0].utilisation, result.axial_force[3] / double{0.2E-02f} / 1600000, 1e-15);
  // Loads 7 down, 3 of them at a support; reactions 4 x 2 + 3 up.
  EXPECT_EQ(summary.load_sum[1], -7);
  EXPECT_EQ(summary.support_load[1], -3);
  EXPECT_EQ(summary.reaction_sum[1], 11);
  // The imbalance is (11 - 7) / 11: the reactions and the loads differ by 4, measured against the
  // reaction sum.
  EXPECT_NEAR(summary.imbalance, 4.0 / 11, 1e-15);
  EXPECT_FALSE(summary.balance_ok);
  // Passes fails here, with both forces_ok and balance_ok false.
  EXPECT_FALSE(summary.Passes());

  // An empty CcxResults has no step 2.
  EXPECT_EQ(CaseFromCcx(truss, {}, applied, &result).ToString(), "ccx's results have no step 2");
  CcxResults missing = HandMadeResults(model);
  missing.steps[1].stresses.erase(5);
  // Every element needs its stresses; the missing one is named.
  EXPECT_EQ(CaseFromCcx(truss, missing, applied, &result).ToString(), "ccx's results miss the stresses of element 5");
}

TEST(CheckResultsTest, ShapesOfModes) {
  const std::string folder = testing::TempFolder();
  AnalysisModel model;
  // DeckTruss(8) is written to a temporary folder and read back as a file.
  ASSERT_TRUE(ReadAnalysisFile(testing::WriteAnalysisFile(testing::DeckTruss(8), folder, "deck"), &model).ok());
  const CheckResults truss = CheckedTruss(model, "deck.dat");
  const double span = truss.Span();
  const double pi = std::acos(-1.0);
  const struct {
    int waves;
    bool vertical;
    bool opposite;  // the bottom cable moves against the upper one
    std::string description;
  } cases[] = {
      {1, true, false, "vertical, symmetric, 1 half-wave, cables together"},
      {2, true, false, "vertical, antisymmetric, 2 half-waves, cables together"},
      {3, true, true, "vertical, symmetric, 3 half-waves, cables opposite"},
      {1, false, false, "horizontal, antisymmetric, 1 half-wave, cables together"},
      {2, false, false, "horizontal, symmetric, 2 half-waves, cables together"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    std::vector<Vector2> u(truss.nodes.size());
    for (std::size_t n = 0; n < u.size(); ++n) {
      // A sine with c.waves half-waves over the span, zero at both ends.
      const double wave = std::sin(c.waves * pi * truss.nodes[n].x / span);
      // In this truss the bottom cable's nodes lie below y = 2.
      const bool bottom = truss.nodes[n].y < 2;
      const double v = c.opposite && bottom ? -wave : wave;
      // The main direction takes v and the other takes 1% of it, so no shape lies purely along one
      // axis.
      u[n] = c.vertical ? Vector2{0.01 * v, v} : Vector2{v, 0.01 * v};
    }
    // Vertical shapes with odd half-waves read as symmetric, while horizontal ones with odd
    // half-waves read as antisymmetric. "Cables opposite" means the bottom nodes move against the
    // upper ones.
    EXPECT_EQ(DescribeShape(truss, u).Description(), c.description);
  }
  // A mode whose nodes carry little of its energy is the elements' own.
  ModeShape shape;
  // A default shape with only node_share set to 0.4 already reads as local.
  shape.node_share = 0.4;
  EXPECT_EQ(shape.Description(), "local: the elements vibrate between the nodes");
}

TEST(CheckResultsTest, TablesReadBackWhatWasWritten) {
  const AnalysisModel model = TestTruss();
  // A source name with a comma and quotes, and a non-ASCII title, must survive the CSV quoting and
  // the round trip.
  CheckResults results = CheckedTruss(model, "t, \"one\".dat");
  results.title = "Brücke";
  results.deflection_limit = 0.1;
  results.limit_text = "span/200";
  // Every node carries (0.5, -1.25), supports included, so the reactions differ from ccx's.
  std::vector<Vector2> applied(10, {0.5, -1.25});
  for (const char* name : {"self", "uls"}) {
    CaseResults result;
    result.name = name;
    result.combination = std::string(name) == "uls";
    result.description = "loads, in words";
    // The job name is built like the check's deck names: "case-" or "combination-" followed by the
    // case's name.
    result.job = std::string(result.combination ? "combination-" : "case-") + name;
    ASSERT_TRUE(CaseFromCcx(results, HandMadeResults(model), applied, &result).ok());
    results.cases.push_back(result);
  }
  ModeResults mode;
  mode.number = 1;
  mode.frequency = 1.548545;
  mode.shape.symmetric = false;
  mode.shape.half_waves = 2;
  mode.shape.node_share = 0.9876543;
  mode.displacement.assign(10, {0.25, -1});
  // Two equal modes, the second renumbered 2.
  results.modes = {mode, mode};
  results.modes[1].number = 2;
  results.frequencies_job = "frequencies";

  TempDir dir;
  ASSERT_TRUE(WriteCheckTables(results, dir.path().string()).ok());
  // WriteCheckTables writes five tables into the folder.
  EXPECT_EQ(testing::Listing(dir.path()),
            "check-cases.csv\ncheck-frequencies.csv\ncheck-modes.csv\ncheck-nodes.csv\ncheck.csv\n");
  const std::string elements = ReadFile(dir.File("check.csv"));
  // The first two rows of check.csv, up to the second "\r\n". Rows end in CR LF, and numbers are
  // written with about 7 significant digits in forms such as 0.2E-02 and 1600000.
  EXPECT_EQ(elements.substr(0, elements.find("\r\n", elements.find("\r\n") + 2) + 2),
            "Case,Element,Family,Node 1,Node 2,Area (m2),Axial force (kN),Stress (kN/m2),Tension sigma (kN/m2),"
            "Utilisation,Slack\r\n"
            "self,1,Upper cable,1,9,0.2E-02,0.1943824,97.19118,1600000.,0.6074448E-04,\r\n");
  // Lines leaves the '\r' at the row's end. Quoted cells double their inner quotes, and the row
  // ends with the units and the frequencies job.
  EXPECT_EQ(Lines(ReadFile(dir.File("check-cases.csv")))[1],
            "self,case,\"loads, in words\",case-self,100.,0.1,span/200,\"t, \"\"one\"\".dat\",Brücke,m,m2,kN,"
            "frequencies\r");

  CheckResults read;
  // ReadCheckTables reads the five tables back into a fresh CheckResults.
  ASSERT_TRUE(ReadCheckTables(dir.path().string(), &read).ok());
  EXPECT_EQ(read.source, results.source);
  EXPECT_EQ(read.title, "Brücke");
  EXPECT_EQ(read.h0, 100);
  EXPECT_EQ(read.limit_text, "span/200");
  ASSERT_EQ(read.nodes.size(), 10u);
  EXPECT_EQ(read.nodes[6].support, true);
  EXPECT_EQ(read.nodes[2].x, 10);
  ASSERT_EQ(read.elements.size(), 11u);
  EXPECT_EQ(read.elements[10].group, 3);
  EXPECT_EQ(read.elements[10].tension_sigma, 1600000);
  ASSERT_EQ(read.cases.size(), 2u);
  EXPECT_TRUE(read.cases[1].combination);
  EXPECT_EQ(read.cases[1].job, "combination-uls");
  for (std::size_t e = 0; e < 11; ++e) {
    // Forces are written with about 7 digits, so they come back to within a relative 1e-6.
    EXPECT_NEAR(read.cases[1].axial_force[e], results.cases[1].axial_force[e], 1e-6 * std::abs(results.cases[1].axial_force[e]));
  }
  // A support's reaction is ccx's (1, 2) minus the load (0.5, -1.25), giving (0.5, 3.25). Support
  // 9 has ccx's x of -1, so it gets (-1.5, 3.25).
  EXPECT_EQ(read.cases[0].reaction[6], (Vector2{0.5, 3.25}));
  EXPECT_EQ(read.cases[0].reaction[8], (Vector2{-1.5, 3.25}));
  EXPECT_EQ(read.cases[0].reaction[0], (Vector2{0, 0}));
  EXPECT_EQ(read.cases[0].load[3], (Vector2{0.5, -1.25}));
  EXPECT_EQ(read.cases[0].displacement[0], (Vector2{0, -0.1}));
  ASSERT_EQ(read.modes.size(), 2u);
  EXPECT_EQ(read.modes[1].number, 2);
  // The description is rebuilt from the shape fields read back.
  EXPECT_EQ(read.modes[1].shape.Description(), "vertical, antisymmetric, 2 half-waves, cables together");
  EXPECT_EQ(read.modes[1].shape.node_share, 0.9876543);
  EXPECT_EQ(read.modes[1].displacement[9], (Vector2{0.25, -1}));

  // Damaged tables are refused by file and line.
  const std::string nodes = ReadFile(dir.File("check-nodes.csv"));
  // Keeps the header row and adds a row of only 4 cells; the error names the file and its second
  // line.
  WriteFile(dir.File("check-nodes.csv"), nodes.substr(0, nodes.find("\r\n") + 2) + "self,1,5.,x\r\n");
  EXPECT_EQ(ReadCheckTables(dir.path().string(), &read).ToString(), "check-nodes.csv:2: the row has 4 cells, not 11");
  std::string bad = nodes;
  // A cell that is no number is quoted in the error.
  bad.replace(bad.find("self,1,5.,"), 10, "self,1,5x,");
  WriteFile(dir.File("check-nodes.csv"), bad);
  EXPECT_EQ(ReadCheckTables(dir.path().string(), &read).ToString(), "check-nodes.csv:2: '5x' is not a number");
  // With check.csv gone, the read fails on it even though check-nodes.csv is still damaged, so
  // check.csv is opened first.
  std::filesystem::remove(dir.path() / "check.csv");
  EXPECT_EQ(ReadCheckTables(dir.path().string(), &read).ToString(),
            dir.File("check.csv") + ": cannot open: No such file or directory");
}

TEST(ProcessTest, RunsAProgramInAFolderWithItsArgumentList) {
  TempDir dir;
  // The folder name has a space, an apostrophe and a non-ASCII letter.
  const std::string folder = dir.File("run in Zoë's folder");
  std::filesystem::create_directories(PathFromText(folder));
  // Arguments with spaces, quotes, a trailing backslash, an empty string, shell characters and
  // non-ASCII text; each must arrive exactly as given.
  const std::vector<std::string> arguments = {"-i", "a b", "\"quoted\"", "back\\slash\\", "", "$HOME;|&", "Brücke"};
  // As the checks below read it, KELVARA_RECORD_ARGUMENTS writes each argument in brackets, one
  // per line, into arguments.txt in its working folder. It then exits with status 7, and the run's
  // output goes to log.txt.
  const ProgramRun run = RunProgramInFolder(KELVARA_RECORD_ARGUMENTS, arguments, folder, dir.File("log.txt"));
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_FALSE(run.crashed);
  // Status 7 is the recording program's own exit, reported as a normal end, not a crash.
  EXPECT_EQ(run.exit_status, 7);
  EXPECT_EQ(ReadFile(dir.File("run in Zoë's folder/arguments.txt")),
            "[-i]\n[a b]\n[\"quoted\"]\n[back\\slash\\]\n[]\n[$HOME;|&]\n[Brücke]\n");
  EXPECT_TRUE(std::filesystem::exists(PathFromText(dir.File("log.txt"))));

  // A program that does not exist leaves started false and an error that begins "cannot start ".
  const ProgramRun missing = RunProgramInFolder(dir.File("none"), {}, folder, dir.File("log.txt"));
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.error.substr(0, std::string("cannot start ").size()), "cannot start ");
}

TEST(ProcessTest, FindsAProgramOnTheSearchPath) {
  TempDir dir;
  const std::string a = dir.File("a"), b = dir.File("b");
  std::filesystem::create_directories(PathFromText(a));
  std::filesystem::create_directories(PathFromText(b));
  // ProgramFileName gives the file name a program called ccx has on this system, so the copy can
  // be found under it.
  const std::string program = TextOfPath(PathFromText(b) / ProgramFileName("ccx"));
  std::filesystem::copy_file(PathFromText(KELVARA_RECORD_ARGUMENTS), PathFromText(program));
  const std::string separator = ThisSystem() == SystemKind::kWindows ? ";" : ":";
  // The empty entry between the two folders is passed over and the program is found in b; the
  // result is the full path built above.
  EXPECT_EQ(FindOnSearchPath("ccx", a + separator + separator + b), program);
  // A program that is not found gives "", and so does an empty search path.
  EXPECT_EQ(FindOnSearchPath("ccx", a), "");
  EXPECT_EQ(FindOnSearchPath("ccx", ""), "");
}

// What `kelvara check` refuses before ccx runs: nothing is written.
TEST(CheckOnTheCommandLine, RefusalsWriteNothing) {
  // Each case runs in a fresh folder holding a copy of the example deck.geo.
  const std::string deck = ReadFile(std::string(KELVARA_EXAMPLES) + "/deck.geo");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"check"}, 2, "kelvara: 'kelvara check' needs a Geom file or an Analysis geometry file\nTry 'kelvara --help'.\n"},
      {{"check", "deck.geo", "x.geo"},
       2,
       "kelvara: 'kelvara check' takes one file; the folder is given with --out\nTry 'kelvara --help'.\n"},
      {{"check", "deck.geo", "--case", "a-b=self"},
       2,
       "kelvara: --case a-b=self: a name is 1 to 32 letters, digits or '_', not 'a-b'\nTry 'kelvara --help'.\n"},
      {{"check", "deck.geo", "--case", "self"}, 2, "kelvara: --case self: expected NAME=LOAD\nTry 'kelvara --help'.\n"},
      {{"check", "deck.geo", "--combine"}, 2, "kelvara: --combine needs NAME=TERMS\nTry 'kelvara --help'.\n"},
      {{"check", "deck.geo", "--frequencies", "0"},
       2,
       "kelvara: --frequencies 0: expected a whole number of frequencies, at least 1\nTry 'kelvara --help'.\n"},
      {{"check", "deck.geo", "--limit", "1", "--limit", "2"}, 2, "kelvara: --limit given twice\nTry 'kelvara --help'.\n"},
      {{"check", "deck.geo", "--vary", "H=3,4"}, 2, "kelvara: --vary is an option of 'kelvara study'\nTry 'kelvara --help'.\n"},
      {{"check", "deck.geo", "--save-geom", "x.geo"},
       2,
       "kelvara: --save-geom is no option of 'kelvara check'\nTry 'kelvara --help'.\n"},
      {{"deck.geo", "--find-h0"}, 2, "kelvara: --find-h0 is an option of 'kelvara check'\nTry 'kelvara --help'.\n"},
      {{"check", "deck.geo", "--case", "a=heat:1"},
       1,
       "kelvara: --case a=heat:1: unknown load 'heat'; a load is self, down:Q, up:Q, node:N:FX:FY or "
       "temp:FAMILY:DT:ALPHA\n"},
      {{"check", "deck.geo", "--case", "a=node:19:0:-1"},
       1,
       "kelvara: case a: node:19:0:-1: there is no node 19; the nodes are 1 to 18\n"},
      {{"check", "deck.geo", "--case", "a=self", "--combine", "b=a+c"},
       1,
       "kelvara: --combine b=a+c: there is no case 'c'; a combination combines the cases given with --case\n"},
      {{"check", "deck.geo", "--limit", "span/0"},
       1,
       "kelvara: --limit span/0: expected span/N or a length in the file's length unit\n"},
      {{"check", "deck.geo", "--set", "H=2"},
       1,
       "kelvara: deck.geo with --set H=2: Error: \"h\" must be >= \"fs + fi\"\n"
       "kelvara: deck.geo with --set H=2: FS + FI = 1.5 + 1.2 = 2.7, more than H = 2\n"},
      {{"check", "deck.geo", "--strict"}, 2, "kelvara: --strict is no option of 'kelvara check'\nTry 'kelvara --help'.\n"},
      {{"check", "deck.geo", "--frequencies", "28"},
       1,
       "kelvara: --frequencies 28: the truss has 28 ways to move in its plane, so at most 27 frequencies can be "
       "asked for\n"},
      {{"check", "none.geo"}, 1, "kelvara: none.geo: cannot open: No such file or directory\n"},
      {{"check", "deck.geo", "--ccx", "none"}, 1, "kelvara: --ccx none: no such program\n"},
      {{"check", "deck.geo", "--set", "FS=0.05", "--ccx", "none"},
       1,
       "kelvara: warning: FS (sag of the upper cable) is 0.5E-01 m, 1/960 of the span (48 m); a sag of 1/100 to 1/4 "
       "of the span is usual.\nkelvara: --ccx none: no such program\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    TempDir dir;
    WriteFile(dir.File("deck.geo"), deck);
    // The program's path comes first, then the case's arguments. Usage errors exit with 2 and
    // point to --help; errors in the loads, the model or the files exit with 1.
    std::vector<std::string> args = {kCli};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Runs in the temporary folder, so "deck.geo" and any check folder are relative to it.
    const ProgramResult r = RunProgram(args, dir.path().string());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    // Only deck.geo is left, so even a run that warns before it is refused writes no folder and no
    // deck.
    EXPECT_EQ(testing::Listing(dir.path()), "deck.geo\n");
  }
}

// Without ccx the check says where to get one, and makes no folder.
TEST(CheckOnTheCommandLine, WithoutCcx) {
  TempDir dir;
  WriteFile(dir.File("deck.geo"), ReadFile(std::string(KELVARA_EXAMPLES) + "/deck.geo"));
  std::filesystem::create_directories(dir.path() / "empty");
  // The message differs by system: on Windows it names ccx.exe and ways to give its path,
  // elsewhere a package to install.
  const std::string expected =
      ThisSystem() == SystemKind::kWindows
          ? "kelvara: ccx.exe, the CalculiX solver that the check runs, is not on the PATH. Kelvara does not bring "
            "one: get a ccx.exe for Windows (CalculiX is free software), then name it with --ccx C:\\path\\to\\ccx.exe, "
            "or set the environment variable KELVARA_CCX to its path, or add its folder to the PATH.\n"
          : "kelvara: ccx, the CalculiX solver that the check runs, is not on the PATH. Install Debian's package "
            "calculix-ccx (sudo apt install calculix-ccx), or name a ccx of your own with --ccx PATH or the "
            "environment variable KELVARA_CCX.\n";
  // MissingCcxMessage carries neither the "kelvara: " prefix nor the newline, which the program
  // adds.
  EXPECT_EQ(MissingCcxMessage() + "\n", expected.substr(std::string("kelvara: ").size()));
  ProgramResult r;
  {
    // PATH holds only an empty folder and KELVARA_CCX is unset, so no ccx can be found. Both come
    // back when the block ends.
    ScopedVariable path("PATH", dir.File("empty").c_str());
    ScopedVariable named(kCcxVariable, nullptr);
    r = RunProgram({kCli, "check", "deck.geo"}, dir.path().string());
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, expected);
  EXPECT_EQ(r.out, "");
  // The check made no folder: only deck.geo and the empty folder are there.
  EXPECT_EQ(testing::Listing(dir.path()), "deck.geo\nempty\n");
  {
    // KELVARA_CCX names a program that is not there, and the refusal names the variable and its
    // value.
    ScopedVariable named(kCcxVariable, dir.File("none").c_str());
    r = RunProgram({kCli, "check", "deck.geo"}, dir.path().string());
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kelvara: KELVARA_CCX=" + dir.File("none") + ": no such program\n");
}

// A ccx that fails: the check says which deck, why, and where its output
// is; ccx ran in the check's folder with the deck's name.
TEST(CheckOnTheCommandLine, AFailingCcxIsNamedWithItsDeck) {
  TempDir dir;
  WriteFile(dir.File("deck.geo"), ReadFile(std::string(KELVARA_EXAMPLES) + "/deck.geo"));
  // ccx is given as the argument-recording program, which exits with 7, so the first case,
  // case-self, fails.
  const ProgramResult r = RunProgram({kCli, "check", "deck.geo", "--ccx", KELVARA_RECORD_ARGUMENTS}, dir.path().string());
  EXPECT_EQ(r.status, 1);
  // Paths are built through PathFromText and TextOfPath so that their separators are this
  // system's; the message uses them relative to where the check ran.
  const std::string folder = TextOfPath(PathFromText("deck-check"));
  const std::string deck = TextOfPath(PathFromText(folder) / "case-self.inp");
  const std::string log = TextOfPath(PathFromText(folder) / "case-self.log");
  EXPECT_EQ(r.err, "kelvara: ccx could not solve " + deck + ": it ended with exit status 7; its output is in " + log + "\n");
  // ccx was given "-i" and the deck's name without ".inp", and ran in deck-check, where it wrote
  // arguments.txt.
  EXPECT_EQ(ReadFile(dir.File("deck-check/arguments.txt")), "[-i]\n[case-self]\n");
  // The deck and ccx's log stay in the folder for the user to read.
  EXPECT_EQ(testing::Listing(dir.path() / "deck-check"), "arguments.txt\ncase-self.inp\ncase-self.log\n");
  // A second check takes a folder of its own; --out refuses one with files.
  const ProgramResult again =
      RunProgram({kCli, "check", "deck.geo", "--ccx", KELVARA_RECORD_ARGUMENTS}, dir.path().string());
  // deck-check is taken, so the second check names deck-check-2.
  EXPECT_NE(again.err.find("deck-check-2"), std::string::npos) << again.err;
  const ProgramResult full =
      RunProgram({kCli, "check", "deck.geo", "--ccx", KELVARA_RECORD_ARGUMENTS, "--out", "deck-check"},
                 dir.path().string());
  // --out naming the folder that already holds files is refused, and the listing after shows
  // nothing written into it.
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err,
            "kelvara: deck-check: the folder holds files already; the check writes into a new or empty folder, so "
            "that it overwrites nothing\n");
  EXPECT_EQ(testing::Listing(dir.path() / "deck-check"), "arguments.txt\ncase-self.inp\ncase-self.log\n");
}

}  // namespace
}  // namespace kelvara
