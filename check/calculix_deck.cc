// SPDX-License-Identifier: MIT
#include "check/calculix_deck.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <locale>
#include <vector>

#include "figures/figures.h"
#include "figures/summary.h"

namespace kelvara {
namespace {

using preview::GroupKeyword;
using preview::GroupName;

// ccx expands a T3D2 into an eight-node brick with 2 x 2 x 2 integration points.
constexpr int kIntegrationPoints = 8;
// Each step in one increment where it converges, in smaller ones down to
// 1e-5 of the step where it does not.
constexpr char kIncrements[] = "1., 1., 1.e-05, 1.\n";
// A check's static steps end in equilibrium to 1e-6 of the mean force:
// ccx's own criterion (0.5 %) can leave the reactions off the loads by more
// than a millionth of them.
constexpr char kTightEquilibrium[] =
    "** Equilibrium to 1e-6 of the mean force.\n*CONTROLS, PARAMETERS=FIELD\n1.e-06, 1.e-06\n";
// Entries on one line of a set.
constexpr std::size_t kPerLine = 8;

// Copies the text and lower-cases each byte through unsigned char, so a negative char never
// reaches std::tolower; it lets SelfWeightOf match "KN" or "M" to the rows of kGravityUnits.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A real as ccx reads it: always with a decimal point, never a locale's.
std::string WithPoint(const char* first, const char* last) {
  // Adds a point before any exponent when the text has none, so "42" becomes "42." and "1e-05"
  // becomes "1.e-05"; a text that already has a point is returned as it stands.
  const std::string_view text(first, static_cast<std::size_t>(last - first));
  if (text.find('.') != std::string_view::npos) return std::string(text);
  const std::size_t e = std::min(text.find('e'), text.size());
  return std::string(text.substr(0, e)) + "." + std::string(text.substr(e));
}

// A value of the file, digit for digit: the shortest text that reads back
// as the same single-precision value.
std::string FileValue(float v) {
  // With no precision given, std::to_chars writes the shortest text that reads back to the same
  // float; a failed conversion falls back to "0.".
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  return ec == std::errc() ? WithPoint(text, end) : std::string("0.");
}

// A value the deck computes, to 10 significant digits.
std::string Computed(double v) {
  // Magnitudes below 1e-300 become exactly 0, which also turns -0 into +0, so the deck shows "0."
  // rather than "-0." or a tiny exponent.
  if (std::abs(v) < 1e-300) v = 0;
  char text[64];
  // Ten significant digits in general format: 7.85 stays "7.85" and becomes "7.85." through
  // WithPoint's rule only when no point is there.
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 10);
  return ec == std::errc() ? WithPoint(text, end) : std::string("0.");
}

// A text for a comment line: UTF-8, without control characters, so it can
// never end the comment.
std::string CommentText(std::string_view text) {
  // Each byte below 0x20 and DEL becomes '?', so a newline in a title or note cannot end a "**"
  // line and start a line that ccx would read as data; bytes of 0x80 and above pass unchanged,
  // keeping UTF-8.
  std::string out(text);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return out;
}


// Separates items with ", " and ends a line after every kPerLine-th item and after the last; ten
// items give a line of eight and a line "9, 10". An empty list writes nothing at all.
void WriteList(std::ostream& out, const std::vector<std::string>& items) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    out << items[i] << (i + 1 == items.size() || (i + 1) % kPerLine == 0 ? "\n" : ", ");
  }
}

// Element materials are 1-based, so each must lie from 1 to materials.size() for the index
// material - 1 to be in range.
std::vector<bool> MaterialsInUse(const AnalysisModel& model) {
  std::vector<bool> used(model.materials.size(), false);
  for (const AnalysisElement& el : model.elements) used[static_cast<std::size_t>(el.material - 1)] = true;
  return used;
}

// An empty unit shows as "?" in the header and notes instead of leaving a gap.
std::string UnitText(const std::string& unit) { return unit.empty() ? "?" : CommentText(unit); }

// The units the self weight needs: g in the file's length unit and the mass
// unit (and so density unit) that goes with its forces.
struct GravityUnits {
  // Matched against the lower-cased unit of length, like force below; each row pairs units whose
  // mass unit makes force = mass x acceleration hold with no factor.
  const char* length;
  const char* force;
  double gravity;
  const char* gravity_text;
  const char* density_unit;
};
// For m with kN the mass unit is t, since 1 t x 9.81 m/s2 = 9.81 kN; for mm with N it is also t,
// since 1 t x 1 mm/s2 = 1 N. No two rows share a length and a force, so at most one row matches.
constexpr GravityUnits kGravityUnits[] = {
    {"m", "kn", 9.81, "9.81 m/s2", "t/m3"},
    {"m", "n", 9.81, "9.81 m/s2", "kg/m3"},
    {"mm", "n", 9810, "9810 mm/s2", "t/mm3"},
};

// What a step writes out: to the .dat file, and to the .frd file for a
// program that draws the results.
constexpr char kStaticOutput[] =
    "*NODE PRINT, NSET=NALL\nU\n*NODE PRINT, NSET=SUPPORTS, TOTALS=YES\nRF\n*EL PRINT, ELSET=EALL\nS\n"
    "*NODE FILE\nU, RF\n*EL FILE\nS\n";
// A frequency step prints and files only the mode shapes; reactions and stresses are not asked
// for.
constexpr char kModeOutput[] = "*NODE PRINT, NSET=NALL\nU\n*NODE FILE\nU\n";

// The material of group g's elements of material m: the file's, or one of
// the group's own where the group has a thermal strain.
std::string MaterialName(const AnalysisModel& model, const StepLoads& loads, std::int32_t g, std::size_t m) {
  // Group g with a nonzero strain gets its own copy of each material, e.g. "MATERIAL_1_" followed
  // by the group's keyword; a group past the end of loads.strains uses the shared "MATERIAL_1".
  std::string name = "MATERIAL_";
  name += std::to_string(m + 1);
  const std::size_t group = static_cast<std::size_t>(g - 1);
  if (group < loads.strains.size() && loads.strains[group] != 0) {
    name += '_';
    name += GroupKeyword(model, g);
  }
  return name;
}

bool HasStrains(const StepLoads& loads) {
  return std::any_of(loads.strains.begin(), loads.strains.end(), [](double s) { return s != 0; });
}

void WriteHeader(const AnalysisModel& model, const DeckSource& source, const DeckPlan& plan,
                 const SelfWeight& weight, std::ostream& out) {
  // Every text taken from the file passes through CommentText before it goes into a "**" line.
  const std::string name = source.name.empty() ? std::string("(not named)") : CommentText(source.name);
  const std::string stress_unit = UnitText(model.unit_force) + "/" + UnitText(model.unit_area);
  out << "** CalculiX input deck written by Kelvara " KELVARA_VERSION " from " << name << "\n"
      << "** SHA-256 of " << name << ": "
      << (source.sha256.empty() ? "not given: " + CommentText(source.note) : source.sha256) << "\n";
  // The plan's record of changes appears only when it holds any.
  if (!plan.changes.empty()) out << "** Changed from the file: " << CommentText(plan.changes) << "\n";
  out << "** Title: " << CommentText(model.title) << "\n"
      << "** "
      << (model.layout == AnalysisLayout::kCentralNode ? "Cables connected at central node"
                                                       : "Cables connected with hangers")
      << "; " << model.node_count << " nodes, " << model.element_count << " elements\n"
      << "**\n"
      << "** Units: the file's own; lengths in " << UnitText(model.unit_length) << ", areas in "
      << UnitText(model.unit_area) << ", forces in " << UnitText(model.unit_force) << ", stresses and\n"
      << "** elasticity moduli in " << stress_unit << ".\n"
      << "** " << weight.note << "\n"
      << "**\n"
      << "** Pretension, tension positive: each element starts with the axial force N that the initial\n"
      << "** force F of its group gives it. A cable's F is the horizontal component of its force, as H0\n"
      << "** is, so a cable element starts with N = F x length / horizontal length; a hanger's F is its\n"
      << "** axial force, N = F. The initial stress N / area acts along the element, given at the 8\n"
      << "** integration points of the brick element ccx makes of each T3D2.\n"
      << "** Truss elements carry compression as well as tension: an element whose force falls to 0 or\n"
      << "** below stands for a cable gone slack, which Kelvara's check reports as such.\n"
      << "** The truss lies in the x-y plane: every node is held in z, the supports in x and y.\n";
  // The step summary here must agree with the steps that WriteSteps writes for the same
  // plan.analysis.
  switch (plan.analysis) {
    case DeckAnalysis::kExport:
      out << "** Step 1: the pretension alone." << (weight.included ? " Step 2: the self weight added." : "")
          << " Both geometrically nonlinear.\n";
      break;
    case DeckAnalysis::kLoadCase:
      out << "** Load case: " << CommentText(plan.loads.description) << ".\n"
          << "** Step 1: the pretension alone. Step 2: the loads of the case added. Both geometrically\n"
          << "** nonlinear.\n";
      break;
    case DeckAnalysis::kFrequencies:
      out << "** Step 1: the pretension alone, a linear step. Step 2: the first " << plan.modes
          << " natural frequencies of the\n"
          << "** pretensioned truss, a perturbation of step 1; masses from the densities.\n";
      break;
  }
  out << "** ccx -i NAME solves the deck NAME.inp and writes its results to NAME.dat beside it:\n"
      << "** give the deck a name of its own, not that of an Analysis geometry file.\n"
      << "**\n";
}

// The model's part of every deck: nodes, elements, sets, materials,
// sections, supports and the pretension.
void WriteModel(const AnalysisModel& model, const DeckPlan& plan, const SelfWeight& weight, std::ostream& out) {
  const std::int32_t groups = static_cast<std::int32_t>(model.groups.size());
  // The heading is ccx's data: ASCII only, one '?' for any other character.
  std::string heading;
  // An empty title gives the heading "Cable truss"; control bytes are already '?' from
  // CommentText.
  for (const char c : model.title.empty() ? std::string("Cable truss") : CommentText(model.title)) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // ASCII bytes pass; a UTF-8 lead byte (0xC0 and above) gives one '?', and continuation bytes
    // (0x80 to 0xBF) are dropped, so "é" (two bytes) becomes a single '?'.
    if (byte < 0x80) {
      heading += c;
    } else if (byte >= 0xC0) {
      heading += '?';
    }
  }
  // A heading whose first non-blank is '*' would be read by ccx as a keyword or comment line, so
  // it is prefixed with "Title: ".
  if (heading.find_first_not_of(' ') != std::string::npos && heading[heading.find_first_not_of(' ')] == '*') {
    heading = "Title: " + heading;
  }
  out << "*HEADING\n" << heading << "\n";

  out << "** Nodes: the truss in the x-y plane.\n*NODE, NSET=NALL\n";
  // Node numbers are the 1-based positions in model.nodes; z is always 0, because the truss lies
  // in the x-y plane.
  for (std::int32_t n = 1; n <= static_cast<std::int32_t>(model.nodes.size()); ++n) {
    const AnalysisNode& node = model.Node(n);
    out << n << ", " << FileValue(node.x) << ", " << FileValue(node.y) << ", 0.\n";
  }
  out << "** Elements: two-node trusses, one set per member family.\n";
  for (std::int32_t g = 1; g <= groups; ++g) {
    const AnalysisGroup& group = model.Group(g);
    // A group with last < first has no elements; it gets no *ELEMENT block, no entry in EALL and
    // no section.
    if (group.last < group.first) continue;
    out << "*ELEMENT, TYPE=T3D2, ELSET=" << GroupKeyword(model, g) << "\n";
    for (std::int32_t e = group.first; e <= group.last; ++e) {
      out << e << ", " << model.Element(e).node1 << ", " << model.Element(e).node2 << "\n";
    }
  }
  std::vector<std::string> sets;
  for (std::int32_t g = 1; g <= groups; ++g) {
    if (model.Group(g).last >= model.Group(g).first) sets.push_back(GroupKeyword(model, g));
  }
  // EALL is built from the group sets, not from element numbers, so the same skipped groups stay
  // out of it.
  out << "** Sets: every element, and the supports.\n*ELSET, ELSET=EALL\n";
  WriteList(out, sets);
  std::vector<std::string> supports;
  for (std::int32_t n = model.support_first; n <= model.support_last; ++n) supports.push_back(std::to_string(n));
  out << "*NSET, NSET=SUPPORTS\n";
  WriteList(out, supports);

  const StepLoads& loads = plan.loads;
  // Only materials some element uses are written, so ccx never sees a material with no section.
  const std::vector<bool> used = MaterialsInUse(model);
  out << "** Materials: elasticity modulus and Poisson's ratio 0"
      << (weight.included ? ", and the mass density" : "") << ".\n";
  auto write_material = [&](const std::string& name, std::size_t m, double strain) {
    const MaterialRow& row = model.materials[m].values;
    // Poisson's ratio is written as 0, so a truss element's stress depends on its axial strain
    // alone.
    out << "*MATERIAL, NAME=" << name << "\n*ELASTIC\n" << FileValue(row[kElasticityModulus]) << ", 0.\n";
    if (weight.included) {
      const double density = row[kMassDensity];
      out << "*DENSITY\n"
          << (weight.density_factor == 1 ? FileValue(row[kMassDensity]) : Computed(density * weight.density_factor))
          << "\n";
    }
    if (strain != 0) out << "*EXPANSION\n" << Computed(strain) << "\n";
  };
  for (std::size_t m = 0; m < used.size(); ++m) {
    if (used[m]) write_material("MATERIAL_" + std::to_string(m + 1), m, 0);
  }
  // The copies carry *EXPANSION equal to the whole strain, so a temperature rise from 0 to 1 in
  // step 2 gives exactly that strain.
  if (HasStrains(loads)) {
    out << "** The materials of the families with a thermal strain: its expansion is the whole strain,\n"
        << "** reached as the temperature rises from 0 to 1.\n";
    // Only groups that exist and have an entry in loads.strains are looked at; within a group,
    // each material its elements use gets one copy.
    for (std::int32_t g = 1; g <= groups && g <= static_cast<std::int32_t>(loads.strains.size()); ++g) {
      const double strain = loads.strains[static_cast<std::size_t>(g - 1)];
      if (strain == 0) continue;
      const AnalysisGroup& group = model.Group(g);
      std::vector<bool> in_group(model.materials.size(), false);
      for (std::int32_t e = group.first; e <= group.last; ++e) {
        in_group[static_cast<std::size_t>(model.Element(e).material - 1)] = true;
      }
      for (std::size_t m = 0; m < in_group.size(); ++m) {
        if (in_group[m]) write_material(MaterialName(model, loads, g, m), m, strain);
      }
    }
  }
  // One section per group and material: the group's elements of that
  // material, in a set of their own where the group has more than one.
  out << "** Sections: the area of each group.\n";
  for (std::int32_t g = 1; g <= groups; ++g) {
    const AnalysisGroup& group = model.Group(g);
    // Element numbers of group g sorted by material index, so mixed-material groups can get one
    // section per material.
    std::vector<std::vector<std::string>> by_material(model.materials.size());
    for (std::int32_t e = group.first; e <= group.last; ++e) {
      by_material[static_cast<std::size_t>(model.Element(e).material - 1)].push_back(std::to_string(e));
    }
    const auto materials =
        std::count_if(by_material.begin(), by_material.end(), [](const auto& v) { return !v.empty(); });
    for (std::size_t m = 0; m < by_material.size(); ++m) {
      if (by_material[m].empty()) continue;
      std::string set = GroupKeyword(model, g);
      // With two or more materials, e.g. materials 1 and 2 in one group, each gets a set
      // "KEYWORD_MATERIAL_1" and "KEYWORD_MATERIAL_2"; with one material the group's own element
      // set serves.
      if (materials > 1) {
        set += "_MATERIAL_" + std::to_string(m + 1);
        out << "*ELSET, ELSET=" << set << "\n";
        WriteList(out, by_material[m]);
      }
      // The section's material name comes from MaterialName, so the elements of a group with a
      // thermal strain use that group's copy with *EXPANSION.
      out << "*SOLID SECTION, ELSET=" << set << ", MATERIAL=" << MaterialName(model, loads, g, m) << "\n"
          << FileValue(group.area) << "\n";
    }
  }
  out << "** Supports: every node held in z, the supports pinned in x and y.\n"
      << "*BOUNDARY\nNALL, 3, 3\nSUPPORTS, 1, 2\n";

  out << "** Pretension: the initial stress of each element, along it.\n"
      << "*INITIAL CONDITIONS, TYPE=STRESS\n";
  for (std::int32_t e = 1; e <= static_cast<std::int32_t>(model.elements.size()); ++e) {
    const AnalysisElement& el = model.Element(e);
    const AnalysisNode& a = model.Node(el.node1);
    const AnalysisNode& b = model.Node(el.node2);
    const double length = ElementLength(model, e);
    // Direction cosines of the element in double precision; DeckRefusal has already made sure
    // length is never 0.
    const double c = (double{b.x} - double{a.x}) / length, s = (double{b.y} - double{a.y}) / length;
    // Axial stress from InitialAxialForce over the group's area; the area is positive after
    // DeckRefusal.
    const double stress = InitialAxialForce(model, e) / double{model.Group(el.group).area};
    // The axial stress turned into global components in the order xx, yy, zz, xy, xz, yz: an
    // element at 45 degrees with stress 100 gives 50, 50, 0, 50, 0, 0.
    const std::string components =
        Computed(stress * c * c) + ", " + Computed(stress * s * s) + ", 0., " + Computed(stress * c * s) + ", 0., 0.\n";
    // The same components are written once for each of the 8 integration points of the brick that
    // ccx makes of each T3D2.
    for (int point = 1; point <= kIntegrationPoints; ++point) out << e << ", " << point << ", " << components;
  }
  // The starting temperature of 0 is written only when some group has a strain, matching the
  // *TEMPERATURE line of step 2.
  if (HasStrains(loads)) out << "** Temperature: 0 at the start.\n*INITIAL CONDITIONS, TYPE=TEMPERATURE\nNALL, 0.\n";
}

void WriteSelfWeight(double factor, const SelfWeight& weight, std::ostream& out) {
  // The factor scales gravity; a negative factor flips the sign, so the load is written as a
  // positive magnitude with the direction turned around.
  const double g = weight.gravity * factor;
  // Direction (0, -1, 0) pulls along -y; with gravity 9.81 and factor -0.5, g = -4.905, written as
  // 4.905 along +y.
  out << "*DLOAD\nEALL, GRAV, " << Computed(std::abs(g)) << ", 0., " << (g < 0 ? "1." : "-1.") << ", 0.\n";
}

void WriteSteps(const DeckPlan& plan, const SelfWeight& weight, std::ostream& out) {
  // Frequencies: a linear static step sets the pretensioned state, and the perturbation step finds
  // plan.modes frequencies about it.
  if (plan.analysis == DeckAnalysis::kFrequencies) {
    out << "**\n** Step 1: the pretension alone, a linear step.\n*STEP\n*STATIC\n*END STEP\n"
        << "**\n** Step 2: the natural frequencies of the pretensioned truss.\n*STEP, PERTURBATION\n*FREQUENCY\n"
        << plan.modes << "\n"
        << kModeOutput << "*END STEP\n";
    return;
  }
  // Tight equilibrium controls go only into the static steps of a load case, and only when the
  // plan asks for them.
  const char* controls = plan.analysis == DeckAnalysis::kLoadCase && plan.tight_equilibrium ? kTightEquilibrium : "";
  out << "**\n** Step 1: the pretension alone.\n*STEP, NLGEOM\n*STATIC\n"
      << kIncrements << controls << kStaticOutput << "*END STEP\n";
  // An export adds the self weight as step 2 only when SelfWeightOf found units and densities for
  // it; otherwise the deck has one step.
  if (plan.analysis == DeckAnalysis::kExport) {
    if (weight.included) {
      out << "**\n** Step 2: the self weight added.\n*STEP, NLGEOM\n*STATIC\n" << kIncrements;
      WriteSelfWeight(1, weight, out);
      out << kStaticOutput << "*END STEP\n";
    }
    return;
  }
  const StepLoads& loads = plan.loads;
  out << "**\n** Step 2: the loads of the case added.\n*STEP, NLGEOM\n*STATIC\n" << kIncrements << controls;
  // A self-weight factor of 1 is written without "times"; 0 leaves gravity out of the step.
  if (loads.self_weight != 0) {
    out << "** The self weight";
    if (loads.self_weight != 1) out << " times " << Computed(loads.self_weight);
    out << ".\n";
    WriteSelfWeight(loads.self_weight, weight, out);
  }
  if (!loads.forces.empty()) {
    out << "** Forces at nodes; those at the supports go straight into them.\n*CLOAD\n";
    for (const NodeForce& f : loads.forces) {
      // Only nonzero components are written, in degree of freedom 1 (x) or 2 (y); z is held at
      // every node anyway.
      if (f.fx != 0) out << f.node << ", 1, " << Computed(f.fx) << "\n";
      if (f.fy != 0) out << f.node << ", 2, " << Computed(f.fy) << "\n";
    }
  }
  if (HasStrains(loads)) out << "** The thermal strains: the temperature rises to 1.\n*TEMPERATURE\nNALL, 1.\n";
  out << kStaticOutput << "*END STEP\n";
}

Status WriteDeck(const AnalysisModel& model, const DeckSource& source, const DeckPlan& plan, std::ostream& out) {
  // Every refusal is checked before any byte is written, so a refused model leaves the stream
  // untouched.
  if (Status s = DeckRefusal(model); !s.ok()) return s;
  const SelfWeight weight = SelfWeightOf(model);
  // A load case that asks for self weight, or a frequency analysis that needs masses from
  // densities, fails here with the note that says why the weight is left out.
  if (plan.analysis == DeckAnalysis::kLoadCase && plan.loads.self_weight != 0 && !weight.included) {
    return Status::Error("the self weight cannot be included: " + weight.note);
  }
  if (plan.analysis == DeckAnalysis::kFrequencies && !weight.included) {
    return Status::Error("the frequencies need masses: " + weight.note);
  }
  // Numbers never take a locale's form.
  const std::locale locale = out.imbue(std::locale::classic());
  WriteHeader(model, source, plan, weight, out);
  WriteModel(model, plan, weight, out);
  WriteSteps(plan, weight, out);
  out.imbue(locale);
  return Status::Ok();
}

}  // namespace

SelfWeight SelfWeightOf(const AnalysisModel& model) {
  SelfWeight weight;
  // Units are compared in lower case; the original text still appears in the notes.
  const std::string length = Lower(model.unit_length), force = Lower(model.unit_force);
  if (length != "m" && length != "mm") {
    weight.note = "Self weight left out: lengths are in " + UnitText(model.unit_length) +
                  ", neither in m nor in mm, so g has no value in the file's units.";
    return weight;
  }
  const GravityUnits* units = nullptr;
  // The loop goes on after a match, but since the rows differ in length or force, units ends up
  // pointing at the single matching row or staying null.
  for (const GravityUnits& u : kGravityUnits) {
    if (length == u.length && force == u.force) units = &u;
  }
  if (units == nullptr) {
    weight.note = length == "m" ? "Self weight left out: forces are in " + UnitText(model.unit_force) +
                                      ", neither in kN nor in N, so no mass unit goes with them."
                                : "Self weight left out: forces are in " + UnitText(model.unit_force) +
                                      "; with lengths in mm only forces in N have a mass unit (t) that goes with them.";
    return weight;
  }
  const std::vector<bool> used = MaterialsInUse(model);
  bool any_density = false;
  // Density is needed only in some material in use; unused materials with density do not count.
  for (std::size_t m = 0; m < used.size(); ++m) any_density |= used[m] && model.materials[m].values[kMassDensity] != 0;
  if (!any_density) {
    weight.note = "Self weight left out: no material in use has a mass density.";
    return weight;
  }
  std::string file_unit;
  // MassUnit gives the unit the file's densities fall in; densities that fit neither unit for the
  // length leave the self weight out.
  MassUnit(model, &file_unit);
  const bool metres = length == "m";
  if (metres ? file_unit != "kg/m3" && file_unit != "t/m3" : file_unit != "t/mm3" && file_unit != "kg/mm3") {
    weight.note = metres ? "Self weight left out: the mass densities are neither all in the range of kg/m3 nor all in "
                           "that of t/m3 (with areas in m2)."
                         : "Self weight left out: the mass densities are neither all in the range of t/mm3 nor all "
                           "in that of kg/mm3 (with areas in mm2).";
    return weight;
  }
  weight.included = true;
  weight.gravity = units->gravity;
  weight.density_unit = units->density_unit;
  const std::string g = std::string("Self weight: g = ") + units->gravity_text + " along -y; mass densities in " +
                        weight.density_unit;
  // With lengths in m, forces in kN and densities in t/m3 the file's values go into the deck
  // unchanged.
  if (file_unit == weight.density_unit) {
    weight.note = g + ", as in the file.";
    return weight;
  }
  // kg/m3 with kN and kg/mm3 with N are a thousand times the deck's unit;
  // t/m3 with N a thousandth of it.
  const bool divided = file_unit == "kg/m3" || file_unit == "kg/mm3";
  // For example 7850 kg/m3 with kN becomes 7850 x 0.001 = 7.85 t/m3; 7.85 t/m3 with N becomes 7850
  // kg/m3.
  weight.density_factor = divided ? 0.001 : 1000;
  weight.note = g + ", the file's (in " + file_unit + ") " + (divided ? "divided" : "multiplied") + " by 1000.";
  return weight;
}

std::vector<double> NodeMasses(const AnalysisModel& model, const SelfWeight& weight) {
  // Masses are 0-based by node, one entry for each node of the model.
  std::vector<double> masses(model.nodes.size(), 0);
  for (std::int32_t e = 1; e <= static_cast<std::int32_t>(model.elements.size()); ++e) {
    const AnalysisElement& el = model.Element(e);
    // Each element's mass, density x factor x area x length, is split in half between its two end
    // nodes: 7.85 t/m3 x 0.002 m2 x 6 m = 0.0942 t, so 0.0471 t to each end.
    const double half = double{model.Material(el.material).values[kMassDensity]} * weight.density_factor *
                        double{model.Group(el.group).area} * ElementLength(model, e) / 2;
    masses[static_cast<std::size_t>(el.node1 - 1)] += half;
    masses[static_cast<std::size_t>(el.node2 - 1)] += half;
  }
  return masses;
}

Status DeckRefusal(const AnalysisModel& model) {
  for (std::int32_t g = 1; g <= static_cast<std::int32_t>(model.groups.size()); ++g) {
    const AnalysisGroup& group = model.Group(g);
    // !(area > 0) refuses NaN as well as zero and negative areas, but only in groups that have
    // elements.
    if (!(group.area > 0) && group.last >= group.first) {
      return Status::Error("a truss element needs a positive area; group " + std::to_string(g) + " (" +
                           GroupName(model, g) + ") has " + NumberText(group.area));
    }
  }
  const std::vector<bool> used = MaterialsInUse(model);
  for (std::size_t m = 0; m < used.size(); ++m) {
    const float modulus = model.materials[m].values[kElasticityModulus];
    // Only materials in use are checked, again refusing NaN and values of 0 or below.
    if (used[m] && !(modulus > 0)) {
      return Status::Error("a truss element needs a positive elasticity modulus; material " + std::to_string(m + 1) +
                           " has " + NumberText(modulus));
    }
  }
  for (std::int32_t e = 1; e <= static_cast<std::int32_t>(model.elements.size()); ++e) {
    const AnalysisElement& el = model.Element(e);
    const AnalysisNode& a = model.Node(el.node1);
    const AnalysisNode& b = model.Node(el.node2);
    // Two nodes at the same place give a zero length, which would divide the direction cosines by
    // zero.
    if (a.x == b.x && a.y == b.y) {
      return Status::Error("a truss element needs a length; element " + std::to_string(e) + " has none: nodes " +
                           std::to_string(el.node1) + " and " + std::to_string(el.node2) + " lie at one place");
    }
    // A vertical cable element has no horizontal length, so its starting force N = F x length /
    // horizontal length cannot be formed.
    if (a.x == b.x && IsCableGroup(model, el.group)) {
      return Status::Error(
          "a cable's initial force is its horizontal force, which a vertical element cannot carry; "
          "element " +
          std::to_string(e) + " (" + GroupName(model, el.group) + ") is vertical");
    }
  }
  return Status::Ok();
}

Status WriteCalculixDeck(const AnalysisModel& model, const DeckSource& source, std::ostream& out) {
  // Uses a default-built DeckPlan, so the analysis, loads and modes are whatever DeckPlan{} holds.
  return WriteDeck(model, source, DeckPlan{}, out);
}

Status WriteCheckDeck(const AnalysisModel& model, const DeckSource& source, const DeckPlan& plan,
                      std::ostream& out) {
  // Passes the caller's plan as it is; WriteDeck checks whether that plan fits the model's self
  // weight.
  return WriteDeck(model, source, plan, out);
}

}  // namespace kelvara
