/*
 * Derives the figures and descriptions the preview shows from a model: node extent, element
 * lengths, per-group counts, lengths and masses, group names, and text for a picked node or
 * element. Summarize builds on NodeExtent and ElementLength, and Describe formats values through
 * ValueText and NumberText. Node, element, group and material numbers are 1-based, as given to the
 * model's accessors.
 */
#include "preview/summary.h"

#include <algorithm>
#include <cmath>

#include "number_text/number_text.h"

namespace kelvara::preview {

double ElementLength(const AnalysisModel& model, std::int32_t e) {
  const AnalysisElement& el = model.Element(e);
  const AnalysisNode& a = model.Node(el.node1);
  const AnalysisNode& b = model.Node(el.node2);
  // Coordinates are widened to double before subtracting, so the difference and the root are taken
  // in double precision.
  return std::hypot(double{b.x} - double{a.x}, double{b.y} - double{a.y});
}

Extent NodeExtent(const AnalysisModel& model) {
  Extent e;
  if (model.nodes.empty()) return e;
  // Seeding with the first node rather than 0 keeps the extent tight. With nodes at x = 5 and 9,
  // x0 is 5, not 0.
  e.x0 = e.x1 = model.nodes.front().x;
  e.y0 = e.y1 = model.nodes.front().y;
  for (const AnalysisNode& n : model.nodes) {
    e.x0 = std::min(e.x0, double{n.x});
    e.x1 = std::max(e.x1, double{n.x});
    e.y0 = std::min(e.y0, double{n.y});
    e.y1 = std::max(e.y1, double{n.y});
  }
  return e;
}

Summary Summarize(const AnalysisModel& model) {
  Summary s;
  s.nodes = model.node_count;
  s.elements = model.element_count;
  if (!model.nodes.empty()) {
    const Extent e = NodeExtent(model);
    s.span = e.x1 - e.x0;
    s.height = e.y1 - e.y0;
  }
  s.groups.resize(model.groups.size());
  for (std::int32_t e = 1; e <= static_cast<std::int32_t>(model.elements.size()); ++e) {
    const AnalysisElement& el = model.Element(e);
    // Group g goes to index g - 1; the vector was sized to the model's group count just above.
    GroupSummary& g = s.groups[static_cast<std::size_t>(el.group - 1)];
    const double length = ElementLength(model, e);
    const double density = model.Material(el.material).values[kMassDensity];
    ++g.elements;
    g.length += length;
    // For example, 2 length × 0.01 area × 7850 density adds 157 to the group's mass.
    g.mass += length * double{model.Group(el.group).area} * density;
  }
  return s;
}

std::string GroupName(const AnalysisModel& model, std::int32_t g) {
  static const char* const kFamilies[] = {"Upper cable", "Bottom cable", "Hangers"};
  // The family names are used only when the model has exactly three groups. Every other group gets
  // "Group g".
  if (model.groups.size() == 3 && g >= 1 && g <= 3) return kFamilies[g - 1];
  return "Group " + std::to_string(g);
}

std::string NumberText(double value) { return ValueText(static_cast<float>(value)); }

std::string Describe(const AnalysisModel& model, const Pick& pick) {
  // A unit, when present, gets a leading space; an empty unit adds nothing.
  auto unit = [](const std::string& u) { return u.empty() ? std::string() : " " + u; };
  // A node or element number outside 1..count falls through, and the function returns empty text.
  if (pick.kind == Pick::Kind::kNode && pick.number >= 1 && pick.number <= model.node_count) {
    const AnalysisNode& node = model.Node(pick.number);
    std::string text = "Node " + std::to_string(pick.number);
    if (model.IsSupport(pick.number)) text += " (support)";
    text += "\nx = " + ValueText(node.x) + unit(model.unit_length) + ", y = " + ValueText(node.y) +
            unit(model.unit_length) + "\nElements:";
    for (std::int32_t e : node.topo) {
      // Entries of 0 in topo are skipped, so only element numbers are listed.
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
