// SPDX-License-Identifier: MIT
#include "figures/summary.h"

#include <cctype>

#include "number_text/figure_text.h"

namespace kelvara::preview {

// Family names are used only with exactly three groups and g from 1 to 3; any other g, even 0,
// gets "Group g".
std::string GroupName(const AnalysisModel& model, std::int32_t g) {
  static const char* const kFamilies[] = {"Upper cable", "Bottom cable", "Hangers"};
  if (model.groups.size() == 3 && g >= 1 && g <= 3) return kFamilies[g - 1];
  return "Group " + std::to_string(g);
}

std::string InUnit(const std::string& unit) { return unit.empty() ? std::string() : " (" + unit + ")"; }

// Joined as the file stores them, with no case change or conversion: "kN" and "m2" give "kN/m2".
std::string StressUnit(const AnalysisModel& model) {
  if (model.unit_force.empty() || model.unit_area.empty()) return {};
  return model.unit_force + "/" + model.unit_area;
}

// c indexes kMaterialColumnNames directly, so it must lie within the material columns. For the
// mass density only MassUnit's density unit is used and its returned mass unit is dropped; columns
// of other unit kinds get no unit.
std::string MaterialHeading(const AnalysisModel& model, int c) {
  const MaterialColumnName& column = kMaterialColumnNames[static_cast<std::size_t>(c)];
  std::string unit;
  if (column.unit == MaterialUnit::kMassDensity) {
    MassUnit(model, &unit);
  } else if (column.unit == MaterialUnit::kForcePerArea) {
    unit = StressUnit(model);
  }
  return std::string(column.heading) + (unit.empty() ? std::string() : " (" + unit + ")");
}

// Spaces become underscores and every other character is upper-cased, so "Bottom cable" gives
// BOTTOM_CABLE.
std::string GroupKeyword(const AnalysisModel& model, std::int32_t g) {
  std::string name = GroupName(model, g);
  for (char& c : name) c = c == ' ' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

std::string Describe(const AnalysisModel& model, const Pick& pick) {
  auto unit = [](const std::string& u) { return u.empty() ? std::string() : " " + u; };
  if (pick.kind == Pick::Kind::kNode && pick.number >= 1 && pick.number <= model.node_count) {
    const AnalysisNode& node = model.Node(pick.number);
    std::string text = "Node " + std::to_string(pick.number);
    if (model.IsSupport(pick.number)) text += " (support)";
    text += "\nx = " + FigureText(node.x) + unit(model.unit_length) + ", y = " + FigureText(node.y) +
            unit(model.unit_length) + "\nElements:";
    for (std::int32_t e : node.topo) {
      // A zero entry in the node's element list names no element and is skipped.
      if (e == 0) continue;
      text += ' ';
      text += std::to_string(e);
    }
    return text;
  }
  if (pick.kind == Pick::Kind::kElement && pick.number >= 1 && pick.number <= model.element_count) {
    const AnalysisElement& el = model.Element(pick.number);
    const AnalysisGroup& group = model.Group(el.group);
    const ElementStress stress = ElementStressOf(model, pick.number);
    const std::string stress_unit = unit(StressUnit(model));
    // "Initial force" is the group's stored value, marked as a horizontal component for a cable
    // group; "Axial force" is the value ElementStressOf derived from it.
    std::string text = "Element " + std::to_string(pick.number) + " (" + GroupName(model, el.group) + ", group " +
                       std::to_string(el.group) + ")\nNodes " + std::to_string(el.node1) + " and " +
                       std::to_string(el.node2) + "\nLength " + FigureText(ElementLength(model, pick.number)) +
                       unit(model.unit_length) + "\nArea " + FigureText(group.area) + unit(model.unit_area) +
                       "\nInitial force " + FigureText(group.force) + unit(model.unit_force) +
                       (IsCableGroup(model, el.group) ? ", horizontal component" : "") + "\nAxial force " +
                       FigureText(stress.axial_force) + unit(model.unit_force) + "\nStress " +
                       FigureText(stress.stress) + stress_unit + "\nUtilisation ";
    // Without a positive tension sigma the utilisation would be kNoFigure, so a dash and a note
    // are shown in its place.
    text += stress.tension_sigma > 0 ? FigureText(stress.utilisation) + " of the tension sigma " +
                                           FigureText(stress.tension_sigma) + stress_unit
                                     : "\u2013 (no tension sigma)";
    return text + "\nMaterial " + std::to_string(el.material);
  }
  // Reached for kNone and for a number outside the model's nodes or elements.
  return {};
}

}  // namespace kelvara::preview
