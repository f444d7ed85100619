// SPDX-License-Identifier: MIT
#include "exports/calculix_deck.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <locale>
#include <vector>

#include "figures/figures.h"
#include "figures/summary.h"

namespace kelvara::preview {
namespace {

// Used only as the magnitude of the GRAV load in step 2.
constexpr double kGravity = 9.81;  // m/s2
// ccx expands a T3D2 into an eight-node brick with 2 x 2 x 2 integration points.
constexpr int kIntegrationPoints = 8;
// Each step in one increment where it converges, in smaller ones down to
// 1e-5 of the step where it does not.
constexpr char kIncrements[] = "1., 1., 1.e-05, 1.\n";
// Entries on one line of a set.
constexpr std::size_t kPerLine = 8;

// Lowercases unit names so that "M", "KN" and "N" match their lowercase forms in SelfWeightOf.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A real as ccx reads it: always with a decimal point, never a locale's.
std::string WithPoint(const char* first, const char* last) {
  // Text that already holds a point is returned unchanged; otherwise a point goes before any
  // exponent. For example, "12" becomes "12." and "1e+20" becomes "1.e+20".
  const std::string_view text(first, static_cast<std::size_t>(last - first));
  if (text.find('.') != std::string_view::npos) return std::string(text);
  const std::size_t e = std::min(text.find('e'), text.size());
  return std::string(text.substr(0, e)) + "." + std::string(text.substr(e));
}

// A value of the file, digit for digit: the shortest text that reads back
// as the same single-precision value.
std::string FileValue(float v) {
  // to_chars without a precision gives the shortest text that reads back as the same float, so
  // 0.1f is written as "0.1", not as its double expansion. If the conversion fails, the value is
  // written as "0.".
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  return ec == std::errc() ? WithPoint(text, end) : std::string("0.");
}

// A value the deck computes, to 10 significant digits.
std::string Computed(double v) {
  // Magnitudes below 1e-300, including -0, are written as "0.", so a rounding residue never turns
  // into a tiny exponent or a negative zero.
  if (std::abs(v) < 1e-300) v = 0;
  char text[64];
  // Keeps 10 significant digits in the general format: 1.0 / 3 gives "0.3333333333", and 9.81
  // gives "9.81", which WithPoint leaves as it is.
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 10);
  return ec == std::errc() ? WithPoint(text, end) : std::string("0.");
}

// A text for a comment line: UTF-8, without control characters, so it can
// never end the comment.
std::string CommentText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Only bytes below 0x20 and DEL become '?'. Bytes from 0x80 up stay, so UTF-8 passes through
    // intact, while a newline can never start a line that lacks the "**" prefix.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return out;
}

void WriteList(std::ostream& out, const std::vector<std::string>& items) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Eight entries per line, separated by ", ". For example, ten entries give eight on the first
    // line and two on the second, each line ending in '\n'. An empty list writes nothing.
    out << items[i] << (i + 1 == items.size() || (i + 1) % kPerLine == 0 ? "\n" : ", ");
  }
}

std::vector<bool> MaterialsInUse(const AnalysisModel& model) {
  std::vector<bool> used(model.materials.size(), false);
  // Material numbers are 1-based, so each element's material must lie in 1..materials.size() for
  // the index to be valid.
  for (const AnalysisElement& el : model.elements) used[static_cast<std::size_t>(el.material - 1)] = true;
  return used;
}

// An empty unit is shown as "?" in every header line and message.
std::string UnitName(const std::string& unit) { return unit.empty() ? "?" : CommentText(unit); }

}  // namespace

// The checks run in a fixed order: length unit, force unit, densities present, density unit. The
// first one that fails leaves included false and puts its reason in note.
SelfWeight SelfWeightOf(const AnalysisModel& model) {
  SelfWeight weight;
  const std::string length = Lower(model.unit_length), force = Lower(model.unit_force);
  if (length != "m") {
    weight.note = "Self weight left out: lengths are in " + UnitName(model.unit_length) +
                  ", not in m, so g = 9.81 m/s2 has no value in the file's units.";
    return weight;
  }
  // The mass unit is the one that makes g consistent: 1 kN is 1 t·m/s² and 1 N is 1 kg·m/s². Any
  // other force unit gives no mass unit.
  const char* mass = force == "kn" ? "t" : force == "n" ? "kg" : nullptr;
  if (mass == nullptr) {
    weight.note = "Self weight left out: forces are in " + UnitName(model.unit_force) +
                  ", neither in kN nor in N, so no mass unit goes with them.";
    return weight;
  }
  const std::vector<bool> used = MaterialsInUse(model);
  bool any_density = false;
  // Only materials that some element uses count, so a density on an unused material does not
  // switch the self weight on.
  for (std::size_t m = 0; m < used.size(); ++m) any_density |= used[m] && model.materials[m].values[kMassDensity] != 0;
  if (!any_density) {
    weight.note = "Self weight left out: no material in use has a mass density.";
    return weight;
  }
  std::string file_unit;
  // file_unit receives MassUnit's reading of the file's density unit. Any value other than "kg/m3"
  // or "t/m3" ends the self weight here.
  MassUnit(model, &file_unit);
  if (file_unit != "kg/m3" && file_unit != "t/m3") {
    weight.note =
        "Self weight left out: the mass densities are neither all in the range of kg/m3 nor all in that of t/m3 "
        "(with areas in m2).";
    return weight;
  }
  weight.included = true;
  weight.density_unit = std::string(mass) + "/m3";
  // When the file's unit already matches, density_factor stays 1 and the deck writes the densities
  // digit for digit.
  if (file_unit == weight.density_unit) {
    weight.note = "Self weight: g = 9.81 m/s2 along -y; mass densities in " + weight.density_unit + ", as in the file.";
    return weight;
  }
  // Converts between the two units. For example, 7850 kg/m3 with forces in kN becomes 7850 × 0.001
  // = 7.85 t/m3, and 7.85 t/m3 with forces in N becomes 7850 kg/m3.
  weight.density_factor = file_unit == "kg/m3" ? 0.001 : 1000;
  weight.note = "Self weight: g = 9.81 m/s2 along -y; mass densities in " + weight.density_unit + ", the file's (in " +
                file_unit + ") " + (file_unit == "kg/m3" ? "divided" : "multiplied") + " by 1000.";
  return weight;
}

Status DeckRefusal(const AnalysisModel& model) {
  // Groups are numbered from 1 through Group(g). A group with last < first has no elements and is
  // exempt from the area check.
  for (std::int32_t g = 1; g <= static_cast<std::int32_t>(model.groups.size()); ++g) {
    const AnalysisGroup& group = model.Group(g);
    // Writing !(area > 0) instead of area <= 0 also refuses a NaN area.
    if (!(group.area > 0) && group.last >= group.first) {
      return Status::Error("a truss element needs a positive area; group " + std::to_string(g) + " (" +
                           GroupName(model, g) + ") has " + NumberText(group.area));
    }
  }
  const std::vector<bool> used = MaterialsInUse(model);
  for (std::size_t m = 0; m < used.size(); ++m) {
    const float modulus = model.materials[m].values[kElasticityModulus];
    // The modulus check covers only materials in use, so an unused material may have any modulus.
    if (used[m] && !(modulus > 0)) {
      return Status::Error("a truss element needs a positive elasticity modulus; material " + std::to_string(m + 1) +
                           " has " + NumberText(modulus));
    }
  }
  for (std::int32_t e = 1; e <= static_cast<std::int32_t>(model.elements.size()); ++e) {
    const AnalysisElement& el = model.Element(e);
    const AnalysisNode& a = model.Node(el.node1);
    const AnalysisNode& b = model.Node(el.node2);
    // The comparison is exact on the file's float coordinates. Only nodes at identical positions
    // make an element of zero length.
    if (a.x == b.x && a.y == b.y) {
      return Status::Error("a truss element needs a length; element " + std::to_string(e) + " has none: nodes " +
                           std::to_string(el.node1) + " and " + std::to_string(el.node2) + " lie at one place");
    }
    // A vertical cable element has zero horizontal length, and N = F × length / horizontal length
    // would divide by it.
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
  // The refusal comes before any output, so a refused model leaves the stream untouched.
  if (Status s = DeckRefusal(model); !s.ok()) return s;
  // Numbers never take a locale's form.
  const std::locale locale = out.imbue(std::locale::classic());
  const SelfWeight weight = SelfWeightOf(model);
  const std::int32_t groups = static_cast<std::int32_t>(model.groups.size());
  const std::string name = source.name.empty() ? std::string("(not named)") : CommentText(source.name);
  const std::string stress_unit = UnitName(model.unit_force) + "/" + UnitName(model.unit_area);

  // Every header line starts with "**", so ccx reads the names, notes and units as comments,
  // whatever the text of the file.
  out << "** CalculiX input deck written by Kelvara " KELVARA_VERSION " from " << name << "\n"
      << "** SHA-256 of " << name << ": "
      << (source.sha256.empty() ? "not given: " + CommentText(source.note) : source.sha256) << "\n"
      << "** Title: " << CommentText(model.title) << "\n"
      << "** "
      << (model.layout == AnalysisLayout::kCentralNode ? "Cables connected at central node"
                                                       : "Cables connected with hangers")
      << "; " << model.node_count << " nodes, " << model.element_count << " elements\n"
      << "**\n"
      << "** Units: the file's own; lengths in " << UnitName(model.unit_length) << ", areas in "
      << UnitName(model.unit_area) << ", forces in " << UnitName(model.unit_force) << ", stresses and\n"
      << "** elasticity moduli in " << stress_unit << ".\n"
      << "** " << weight.note << "\n"
      << "**\n"
      << "** Pretension, tension positive: each element starts with the axial force N that the initial\n"
      << "** force F of its group gives it. A cable's F is the horizontal component of its force, as H0\n"
      << "** is, so a cable element starts with N = F x length / horizontal length; a hanger's F is its\n"
      << "** axial force, N = F. The initial stress N / area acts along the element, given at the 8\n"
      << "** integration points of the brick element ccx makes of each T3D2.\n"
      << "** The truss lies in the x-y plane: every node is held in z, the supports in x and y.\n"
      << "** Step 1: the pretension alone." << (weight.included ? " Step 2: the self weight added." : "")
      << " Both geometrically nonlinear.\n"
      << "** ccx -i NAME solves the deck NAME.inp and writes its results to NAME.dat beside it:\n"
      << "** give the deck a name of its own, not that of an Analysis geometry file.\n"
      << "**\n";

  // The heading is ccx's data: ASCII only, one '?' for any other character.
  std::string heading;
  // Copies the title a byte at a time. ASCII bytes are kept, each UTF-8 lead byte (0xC0 and above)
  // becomes one '?', and continuation bytes (0x80 to 0xBF) are dropped, so "é" becomes a single
  // '?'. An empty title becomes "Cable truss".
  for (const char c : model.title.empty() ? std::string("Cable truss") : CommentText(model.title)) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      heading += c;
    } else if (byte >= 0xC0) {
      heading += '?';
    }
  }
  // A heading whose first non-blank character is '*' would read as a keyword or comment line, so
  // it gets the "Title: " prefix.
  if (heading.find_first_not_of(' ') != std::string::npos && heading[heading.find_first_not_of(' ')] == '*') {
    heading = "Title: " + heading;
  }
  out << "*HEADING\n" << heading << "\n";

  out << "*NODE, NSET=NALL\n";
  // Nodes are numbered from 1 in file order and all lie in the plane z = 0.
  for (std::int32_t n = 1; n <= static_cast<std::int32_t>(model.nodes.size()); ++n) {
    const AnalysisNode& node = model.Node(n);
    out << n << ", " << FileValue(node.x) << ", " << FileValue(node.y) << ", 0.\n";
  }
  // Groups without elements are skipped. The others write their elements under the group's
  // keyword, with element numbers taken from the group's range first..last.
  for (std::int32_t g = 1; g <= groups; ++g) {
    const AnalysisGroup& group = model.Group(g);
    if (group.last < group.first) continue;
    out << "*ELEMENT, TYPE=T3D2, ELSET=" << GroupKeyword(model, g) << "\n";
    for (std::int32_t e = group.first; e <= group.last; ++e) {
      out << e << ", " << model.Element(e).node1 << ", " << model.Element(e).node2 << "\n";
    }
  }
  // EALL is built from the names of the non-empty element sets, in group order.
  std::vector<std::string> sets;
  for (std::int32_t g = 1; g <= groups; ++g) {
    if (model.Group(g).last >= model.Group(g).first) sets.push_back(GroupKeyword(model, g));
  }
  out << "*ELSET, ELSET=EALL\n";
  WriteList(out, sets);
  std::vector<std::string> supports;
  // Lists every node from support_first to support_last. If last is below first, SUPPORTS is
  // written with no entries.
  for (std::int32_t n = model.support_first; n <= model.support_last; ++n) supports.push_back(std::to_string(n));
  out << "*NSET, NSET=SUPPORTS\n";
  WriteList(out, supports);

  const std::vector<bool> used = MaterialsInUse(model);
  for (std::size_t m = 0; m < used.size(); ++m) {
    if (!used[m]) continue;
    const MaterialRow& row = model.materials[m].values;
    // The material's number in its name matches its 1-based number in the file. The 0 after the
    // modulus is Poisson's ratio.
    out << "*MATERIAL, NAME=MATERIAL_" << m + 1 << "\n*ELASTIC\n" << FileValue(row[kElasticityModulus]) << ", 0.\n";
    if (weight.included) {
      const double density = row[kMassDensity];
      out << "*DENSITY\n"
          << (weight.density_factor == 1 ? FileValue(row[kMassDensity]) : Computed(density * weight.density_factor))
          << "\n";
    }
  }
  // One section per group and material: the group's elements of that
  // material, in a set of their own where the group has more than one.
  for (std::int32_t g = 1; g <= groups; ++g) {
    const AnalysisGroup& group = model.Group(g);
    // Sorts the group's element numbers into buckets by material, indexed from 0 for material 1.
    std::vector<std::vector<std::string>> by_material(model.materials.size());
    for (std::int32_t e = group.first; e <= group.last; ++e) {
      by_material[static_cast<std::size_t>(model.Element(e).material - 1)].push_back(std::to_string(e));
    }
    const auto materials =
        std::count_if(by_material.begin(), by_material.end(), [](const auto& v) { return !v.empty(); });
    for (std::size_t m = 0; m < by_material.size(); ++m) {
      if (by_material[m].empty()) continue;
      std::string set = GroupKeyword(model, g);
      // If the group has a single material, its section uses the group's set from the *ELEMENT
      // lines. Otherwise each material gets its own set; for example, UPPER_CABLE with materials 1
      // and 2 gives UPPER_CABLE_MATERIAL_1 and UPPER_CABLE_MATERIAL_2.
      if (materials > 1) {
        set += "_MATERIAL_" + std::to_string(m + 1);
        out << "*ELSET, ELSET=" << set << "\n";
        WriteList(out, by_material[m]);
      }
      out << "*SOLID SECTION, ELSET=" << set << ", MATERIAL=MATERIAL_" << m + 1 << "\n"
          << FileValue(group.area) << "\n";
    }
  }
  // Degree of freedom 3 (z) is held at every node, and 1 and 2 (x, y) are held at the supports
  // only.
  out << "*BOUNDARY\nNALL, 3, 3\nSUPPORTS, 1, 2\n";

  out << "*INITIAL CONDITIONS, TYPE=STRESS\n";
  for (std::int32_t e = 1; e <= static_cast<std::int32_t>(model.elements.size()); ++e) {
    const AnalysisElement& el = model.Element(e);
    const AnalysisNode& a = model.Node(el.node1);
    const AnalysisNode& b = model.Node(el.node2);
    const double length = ElementLength(model, e);
    // c and s are the element's direction cosines in the x-y plane. length comes from
    // ElementLength, and the refusal above keeps it nonzero.
    const double c = (double{b.x} - double{a.x}) / length, s = (double{b.y} - double{a.y}) / length;
    const double stress = InitialAxialForce(model, e) / double{model.Group(el.group).area};
    const std::string components =
        Computed(stress * c * c) + ", " + Computed(stress * s * s) + ", 0., " + Computed(stress * c * s) + ", 0., 0.\n";
    // The stress is uniform along a truss element, so each of the 8 integration points gets the
    // same line.
    for (int point = 1; point <= kIntegrationPoints; ++point) out << e << ", " << point << ", " << components;
  }

  const char* const output = "*NODE PRINT, NSET=NALL\nU\n*EL PRINT, ELSET=EALL\nS\n";
  // Step 1 carries no load of its own; the initial stresses alone are brought into equilibrium
  // under NLGEOM.
  out << "**\n** Step 1: the pretension alone.\n*STEP, NLGEOM\n*STATIC\n" << kIncrements << output << "*END STEP\n";
  if (weight.included) {
    // Step 2 starts from step 1's state and adds gravity to every element, 9.81 along the
    // direction (0, -1, 0).
    out << "**\n** Step 2: the self weight added.\n*STEP, NLGEOM\n*STATIC\n"
        << kIncrements << "*DLOAD\nEALL, GRAV, " << Computed(kGravity) << ", 0., -1., 0.\n"
        << output << "*END STEP\n";
  }
  // Restores the locale the caller had on the stream.
  out.imbue(locale);
  return Status::Ok();
}

}  // namespace kelvara::preview
