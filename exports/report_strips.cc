// SPDX-License-Identifier: MIT
#include "exports/report_strips.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "drawing/pdf/helvetica.h"
#include "figures/figures.h"

namespace kelvara::preview {
namespace {

// Room around the model in a strip, in pixels: for the support symbols and
// the numbers beside the outermost nodes.
constexpr double kStripSide = 18;
constexpr double kStripPad = 22;
// The scale grows by this factor a step, at most this many steps.
constexpr double kGrowth = 1.25;
constexpr int kMaxSteps = 80;
// Steps tried beyond the first scale that places every number, for one
// that also leaves every line clear.
constexpr int kClearLineSteps = 3;

// The distinct x of the nodes, sorted: the stations along the span.
std::vector<double> Stations(const AnalysisModel& model) {
  std::vector<double> xs;
  xs.reserve(model.nodes.size());
  for (const AnalysisNode& node : model.nodes) xs.push_back(node.x);
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  return xs;
}

// The x ranges of the strips at `scale` for strips `room` pixels wide.
std::vector<ReportStrip> CutStrips(const std::vector<double>& stations, double scale, double room) {
  std::vector<ReportStrip> strips;
  if (stations.empty()) return strips;
  const double reach = room / scale;
  const double slack = reach * 1e-9;
  double x0 = stations.front();
  std::int64_t first = 0;
  const std::int64_t last_station = static_cast<std::int64_t>(stations.size()) - 1;
  for (;;) {
    // The last station within reach.
    const auto past = std::upper_bound(stations.begin(), stations.end(), x0 + reach + slack);
    const std::int64_t j = static_cast<std::int64_t>(past - stations.begin()) - 1;
    ReportStrip strip;
    strip.x0 = x0;
    strip.first_station = first;
    if (j >= 0 && stations[static_cast<std::size_t>(j)] > x0) {
      strip.x1 = stations[static_cast<std::size_t>(j)];
      strip.last_station = j;
    } else if (x0 >= stations.back()) {
      strip.x1 = x0;  // a model of one station
      strip.last_station = first;
    } else {
      strip.x1 = x0 + reach;  // stations farther apart than a strip
      strip.last_station = -1;
    }
    strips.push_back(strip);
    if (strip.last_station == last_station) break;
    x0 = strip.x1;
    first = strip.last_station;
  }
  return strips;
}

struct StripFrame {
  SceneTransform t;
  SceneRect area;
};

StripFrame FrameOf(const ReportStrip& strip, const Extent& extent, double scale) {
  StripFrame f;
  f.t.scale = scale;
  f.t.tx = kStripSide - strip.x0 * scale;
  f.t.ty = kStripPad + extent.y1 * scale;
  f.area = {0, 0, (strip.x1 - strip.x0) * scale + 2 * kStripSide, (extent.y1 - extent.y0) * scale + 2 * kStripPad};
  return f;
}

SceneOptions StripOptions(const DrawOptions& numbers) {
  SceneOptions options;
  options.numbers = numbers;
  options.detail = Detail::kEveryItem;
  options.title = false;
  options.frame = false;
  return options;
}

}  // namespace

Scene ReportDrawing::StripScene(std::size_t i) const {
  const ReportStrip& strip = strips[i];
  return truss->Build(strip.transform, strip.area, StripOptions(numbers), MeasureHelvetica);
}

ReportDrawing PlanReportDrawing(const AnalysisModel& model, const DrawOptions& numbers, double width, double height) {
  ReportDrawing drawing;
  drawing.truss = std::make_shared<const TrussScene>(model, Detail::kEveryItem);
  drawing.numbers = numbers;
  const TrussScene& truss = *drawing.truss;
  const Extent extent = NodeExtent(model);
  const std::vector<double> stations = Stations(model);
  drawing.stations = static_cast<std::int64_t>(stations.size());
  const double room = std::max(width - 2 * kStripSide, 1.0);
  const double tall = std::max(height - 2 * kStripPad, 1.0);
  const double model_w = extent.x1 - extent.x0, model_h = extent.y1 - extent.y0;
  const double highest = model_h > 0 ? tall / model_h : std::numeric_limits<double>::infinity();
  double scale = model_w > 0 ? room / model_w : (model_h > 0 ? highest : 1.0);
  // No smaller than the scale at which the median element is as long as the
  // widest number: below it numbers cannot all find room, and trying them
  // on a crowded strip costs time for nothing.
  const std::int64_t wanted =
      (numbers.node_numbers ? model.node_count : 0) + (numbers.element_numbers ? model.element_count : 0);
  if (wanted > 0 && model.element_count > 0) {
    std::vector<double> lengths;
    lengths.reserve(model.elements.size());
    for (std::int32_t e = 1; e <= model.element_count; ++e) lengths.push_back(ElementLength(model, e));
    const auto mid = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2);
    std::nth_element(lengths.begin(), mid, lengths.end());
    const std::int32_t widest = std::max(model.node_count, model.element_count);
    const double number = MeasureHelvetica(std::to_string(widest), {kNumberPixels, false}).width;
    if (*mid > 0) scale = std::max(scale, number / *mid);
  }
  scale = std::min(scale, highest);
  const SceneOptions options = StripOptions(numbers);

  // The numbers along x: each node at its x, each element at its middle's;
  // a number left of where a strip's drawing begins cannot be placed in it.
  std::vector<std::pair<double, std::int32_t>> nodes_along, elements_along;
  if (numbers.node_numbers) {
    for (std::int32_t n = 1; n <= model.node_count; ++n) nodes_along.emplace_back(model.Node(n).x, n);
  }
  if (numbers.element_numbers) {
    for (std::int32_t e = 1; e <= model.element_count; ++e) {
      const AnalysisElement& el = model.Element(e);
      elements_along.emplace_back((double{model.Node(el.node1).x} + double{model.Node(el.node2).x}) / 2, e);
    }
  }
  std::sort(nodes_along.begin(), nodes_along.end());
  std::sort(elements_along.begin(), elements_along.end());

  // How the numbers fare at scale s: how many are placed in no strip (or,
  // with `quick`, only whether every one is: the strips are tried from the
  // left until a number is placed in none of those tried and lies left of
  // the next), and how many are placed across a line.
  struct Trial {
    bool every_number = false;
    std::int64_t missing = 0;  // when counted
    std::int64_t over_lines = 0;
  };
  auto try_scale = [&](double s, bool quick) {
    Trial trial;
    std::vector<char> node_placed(static_cast<std::size_t>(model.node_count) + 1, 0);
    std::vector<char> element_placed(static_cast<std::size_t>(model.element_count) + 1, 0);
    std::int64_t placed = 0;
    const std::vector<ReportStrip> strips = CutStrips(stations, s, room);
    std::size_t next_node = 0, next_element = 0;
    for (std::size_t k = 0; k < strips.size(); ++k) {
      const StripFrame f = FrameOf(strips[k], extent, s);
      std::int64_t crossing = 0;
      for (const SceneLabel& label : truss.PlaceLabels(f.t, f.area, options, MeasureHelvetica, nullptr, &crossing)) {
        std::vector<char>& seen = label.item.kind == Pick::Kind::kNode ? node_placed : element_placed;
        char& mark = seen[static_cast<std::size_t>(label.item.number)];
        if (!mark) ++placed;
        mark = 1;
      }
      trial.over_lines += crossing;
      if (!quick) continue;
      // A strip's numbers lie within its drawing, which begins kStripSide
      // pixels left of its first station: twice that is well clear.
      const double next = k + 1 < strips.size() ? strips[k + 1].x0 - 2 * kStripSide / s
                                                : std::numeric_limits<double>::infinity();
      for (; next_node < nodes_along.size() && nodes_along[next_node].first < next; ++next_node) {
        if (!node_placed[static_cast<std::size_t>(nodes_along[next_node].second)]) return trial;
      }
      for (; next_element < elements_along.size() && elements_along[next_element].first < next; ++next_element) {
        if (!element_placed[static_cast<std::size_t>(elements_along[next_element].second)]) return trial;
      }
    }
    trial.missing = wanted - placed;
    trial.every_number = trial.missing == 0;
    return trial;
  };

  // The smallest scale that leaves out fewest numbers, and after it, for a
  // few steps, one that leaves out none of them across a line. A scale that
  // leaves some out is counted only when no scale holds them all.
  double chosen = scale;
  std::int64_t chosen_missing = 0;
  if (wanted > 0) {
    bool held_all = false;
    std::vector<double> short_of_room;  // scales tried that left numbers out
    int clear_steps = -1;               // steps taken since every number found its place
    for (int step = 0; step < kMaxSteps; ++step) {
      const Trial trial = try_scale(scale, true);
      if (trial.every_number) {
        if (!held_all) chosen = scale;
        held_all = true;
        if (trial.over_lines == 0) {
          chosen = scale;
          break;
        }
        if (++clear_steps > kClearLineSteps) break;
      } else {
        short_of_room.push_back(scale);
        if (clear_steps >= 0) break;  // more room lost a number: keep the first scale that held all
      }
      if (scale * kGrowth > highest) break;
      scale *= kGrowth;
    }
    if (!held_all) {
      std::int64_t fewest = std::numeric_limits<std::int64_t>::max();
      for (const double s : short_of_room) {
        const std::int64_t missing = try_scale(s, false).missing;
        if (missing < fewest) {
          fewest = missing;
          chosen = s;
          chosen_missing = missing;
        }
      }
    }
  }

  // The strips at the chosen scale; their scenes are drawn when asked for.
  // The numbers they show are those try_scale counted at that scale.
  drawing.scale = chosen;
  for (ReportStrip& strip : CutStrips(stations, chosen, room)) {
    const StripFrame f = FrameOf(strip, extent, chosen);
    strip.transform = f.t;
    strip.area = f.area;
    drawing.strips.push_back(strip);
  }
  drawing.numbers_left_out = chosen_missing;
  drawing.numbers_shown = wanted - chosen_missing;
  return drawing;
}

}  // namespace kelvara::preview
