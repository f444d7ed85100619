// SPDX-License-Identifier: MIT
#include "figures/summary.h"

#include <cctype>

#include "number_text/number_text.h"

namespace kelvara::preview {

std::string GroupName(const AnalysisModel& model, std::int32_t g) {
  static const char* const kFamilies[] = {"Upper cable", "Bottom cable", "Hangers"};
  if (model.groups.size() == 3 && g >= 1 && g <= 3) return kFamilies[g - 1];
  return "Group " + std::to_string(g);
}

std::string InUnit(const std::string& unit) { return unit.empty() ? std::string() : " (" + unit + ")"; }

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
    text += "\nx = " + ValueText(node.x) + unit(model.unit_length) + ", y = " + ValueText(node.y) +
            unit(model.unit_length) + "\nElements:";
    for (std::int32_t e : node.topo) {
      if (e == 0) continue;
      text += ' ';
      text += std::to_string(e);
    }
    return text;
  }
  if (pick.kind == Pick::Kind::kElement && pick.number >= 1 && pick.number <= model.element_count) {
    const AnalysisElement& el = model.Element(pick.number);
    const AnalysisGroup& group = model.Group(el.group);
    return "Element " + std::to_string(pick.number) + " (" + GroupName(model, el.group) + ", group " +
           std::to_string(el.group) + ")\nNodes " + std::to_string(el.node1) + " and " + std::to_string(el.node2) +
           "\nLength " + NumberText(ElementLength(model, pick.number)) + unit(model.unit_length) + "\nArea " +
           ValueText(group.area) + unit(model.unit_area) + "\nInitial force " + ValueText(group.force) +
           unit(model.unit_force) + "\nMaterial " + std::to_string(el.material);
  }
  return {};
}

}  // namespace kelvara::preview
