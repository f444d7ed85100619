// SPDX-License-Identifier: MIT
#include "figures/summary.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <set>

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

namespace {

// "12, 13, 14, 15, 16, ..." for at most five items.
std::string FirstFew(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size() && i < 5; ++i) text += (i > 0 ? ", " : "") + items[i];
  if (items.size() > 5) text += ", ...";
  return text;
}

// The y of the polyline through `points` (sorted by x) at x; nullopt-like
// flag through *inside when x lies outside the polyline.
double ProfileAt(const std::vector<std::pair<double, double>>& points, double x, bool* inside) {
  *inside = false;
  if (points.empty() || x < points.front().first || x > points.back().first) return 0;
  auto it = std::lower_bound(points.begin(), points.end(), std::pair(x, -HUGE_VAL));
  *inside = true;
  if (it == points.begin()) return it->second;
  const auto& [x1, y1] = *it;
  const auto& [x0, y0] = *(it - 1);
  if (x1 == x0) return std::max(y0, y1);
  return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

double Cross(double ax, double ay, double bx, double by, double cx, double cy) {
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

}  // namespace

std::vector<std::string> GeometryWarnings(const AnalysisModel& model) {
  std::vector<std::string> warnings;
  const std::int32_t ne = static_cast<std::int32_t>(model.elements.size());
  if (model.groups.size() == 3) {
    // Each cable as a profile along x through its nodes.
    std::vector<std::pair<double, double>> upper, bottom;
    std::vector<char> on_upper(model.nodes.size(), 0);
    for (const AnalysisElement& el : model.elements) {
      if (el.group != 1) continue;
      on_upper[static_cast<std::size_t>(el.node1 - 1)] = 1;
      on_upper[static_cast<std::size_t>(el.node2 - 1)] = 1;
    }
    std::vector<char> on_bottom(model.nodes.size(), 0);
    for (const AnalysisElement& el : model.elements) {
      if (el.group != 2) continue;
      on_bottom[static_cast<std::size_t>(el.node1 - 1)] = 1;
      on_bottom[static_cast<std::size_t>(el.node2 - 1)] = 1;
    }
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
      if (on_upper[i]) upper.emplace_back(model.nodes[i].x, model.nodes[i].y);
    }
    std::sort(upper.begin(), upper.end());
    const Extent extent = NodeExtent(model);
    const double tolerance = 1e-6 * std::max(extent.y1 - extent.y0, extent.x1 - extent.x0);
    std::vector<std::string> above;
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
      if (!on_bottom[i] || on_upper[i]) continue;
      bool inside = false;
      const double y = ProfileAt(upper, model.nodes[i].x, &inside);
      if (inside && model.nodes[i].y > y + tolerance) above.push_back(std::to_string(i + 1));
    }
    if (!above.empty()) {
      warnings.push_back("Bottom cable above the upper cable at " + std::to_string(above.size()) +
                         (above.size() == 1 ? " node: " : " nodes: ") + FirstFew(above));
    }
    // Crossings: an upper and a bottom element that cut each other.
    std::vector<std::int32_t> bottoms;
    double reach = 0;
    auto left = [&](std::int32_t e) {
      const AnalysisElement& el = model.Element(e);
      return std::min(double{model.Node(el.node1).x}, double{model.Node(el.node2).x});
    };
    for (std::int32_t e = 1; e <= ne; ++e) {
      const AnalysisElement& el = model.Element(e);
      if (el.group != 2) continue;
      bottoms.push_back(e);
      reach = std::max(reach, std::abs(double{model.Node(el.node2).x} - double{model.Node(el.node1).x}));
    }
    std::sort(bottoms.begin(), bottoms.end(), [&](std::int32_t a, std::int32_t b) { return left(a) < left(b); });
    std::vector<std::string> crossings;
    for (std::int32_t e = 1; e <= ne; ++e) {
      const AnalysisElement& u = model.Element(e);
      if (u.group != 1) continue;
      const AnalysisNode& a = model.Node(u.node1);
      const AnalysisNode& b = model.Node(u.node2);
      const double u0 = std::min(a.x, b.x), u1 = std::max(a.x, b.x);
      auto it = std::lower_bound(bottoms.begin(), bottoms.end(), u0 - reach,
                                 [&](std::int32_t k, double x) { return left(k) < x; });
      for (; it != bottoms.end() && left(*it) <= u1; ++it) {
        const AnalysisElement& w = model.Element(*it);
        const AnalysisNode& c = model.Node(w.node1);
        const AnalysisNode& d = model.Node(w.node2);
        const double o1 = Cross(a.x, a.y, b.x, b.y, c.x, c.y), o2 = Cross(a.x, a.y, b.x, b.y, d.x, d.y);
        const double o3 = Cross(c.x, c.y, d.x, d.y, a.x, a.y), o4 = Cross(c.x, c.y, d.x, d.y, b.x, b.y);
        if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0))) {
          crossings.push_back(std::to_string(e) + " and " + std::to_string(*it));
        }
      }
    }
    if (!crossings.empty()) {
      warnings.push_back("Cables cross: " + std::to_string(crossings.size()) +
                         (crossings.size() == 1 ? " crossing, elements " : " crossings, elements ") +
                         FirstFew(crossings));
    }
  }
  std::vector<std::string> zero;
  for (std::int32_t e = 1; e <= ne; ++e) {
    if (ElementLength(model, e) == 0) zero.push_back(std::to_string(e));
  }
  if (!zero.empty()) {
    warnings.push_back("Zero-length " + std::string(zero.size() == 1 ? "element: " : "elements: ") +
                       std::to_string(zero.size()) + " (" + FirstFew(zero) + ")");
  }
  std::vector<std::int32_t> order(model.nodes.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::int32_t>(i + 1);
  auto place = [&](std::int32_t n) { return std::pair(model.Node(n).x, model.Node(n).y); };
  std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) { return place(a) < place(b); });
  std::vector<std::string> same;
  for (std::size_t i = 1; i < order.size(); ++i) {
    if (place(order[i]) != place(order[i - 1])) continue;
    std::size_t first = i - 1;
    while (first > 0 && place(order[first - 1]) == place(order[i])) --first;
    same.push_back(std::to_string(order[first]) + " and " + std::to_string(order[i]));
  }
  if (!same.empty()) {
    warnings.push_back("Coincident nodes: " + std::to_string(same.size()) +
                       (same.size() == 1 ? " pair (" : " pairs (") + FirstFew(same) + ")");
  }
  return warnings;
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
