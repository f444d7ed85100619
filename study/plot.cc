// SPDX-License-Identifier: MIT
#include "study/plot.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "io/file_system.h"
#include "io/free_form.h"
#include "number_text/figure_text.h"
#include "figures/summary.h"
#include "drawing/svg_writer.h"
#include "study/study.h"

namespace kelvara {
namespace {

using preview::Colour;
using preview::Scene;
using preview::SceneCircle;
using preview::SceneDots;
using preview::SceneFill;
using preview::SceneFont;
using preview::SceneLines;
using preview::ScenePen;
using preview::ScenePoint;
using preview::ScenePolyline;
using preview::SceneRect;
using preview::SceneText;

constexpr double kWidth = 960;
constexpr double kHeight = 600;
constexpr double kTextPixels = 12;
constexpr Colour kInk{40, 40, 40, 255};
constexpr Colour kGrid{225, 225, 225, 255};
constexpr Colour kRefused{214, 39, 40, 255};
// The column plotted unless another is asked for.
constexpr char kDefaultPlot[] = "Total mass";
// Series colours, told apart also in grey; red is kept for refusals.
constexpr Colour kSeries[] = {{31, 119, 180, 255},  {255, 127, 14, 255}, {44, 160, 44, 255},
                              {148, 103, 189, 255}, {140, 86, 75, 255},  {227, 119, 194, 255},
                              {127, 127, 127, 255}, {188, 189, 34, 255}, {23, 190, 207, 255}};

double ValueOf(const ParameterName& name, const std::string& text) {
  if (name.kind == ValueKind::kInteger) {
    std::int32_t v = 0;
    ParseInteger(text, &v);
    return v;
  }
  float v = 0;
  ParseReal(text, &v);
  return v;
}

// A tick's or a figure's text.
std::string ShortText(double value) { return FigureText(value); }

std::string UnitOf(const StudyResult& result, const ParameterName& name) {
  switch (name.unit) {
    case ValueUnit::kLength:
      return result.unit_length;
    case ValueUnit::kArea:
      return result.unit_area;
    case ValueUnit::kForce:
      return result.unit_force;
    case ValueUnit::kNone:
      break;
  }
  return {};
}

// "H = 4.5 m" or "NM = 10": a value varied, to the 7 digits the Geom file
// stores, so that no two values read alike.
std::string NamedValue(const StudyResult& result, const ParameterName& name, const std::string& value) {
  const std::string unit = UnitOf(result, name);
  return std::string(name.symbol) + " = " + FigureText(ValueOf(name, value), 7) + (unit.empty() ? "" : " " + unit);
}

// Ticks at 1, 2 or 5 times a power of ten, about `target` of them between
// lo and hi; whole numbers only when `whole`.
std::vector<double> Ticks(double lo, double hi, int target, bool whole) {
  double step = (hi - lo) / target;
  const double magnitude = std::pow(10.0, std::floor(std::log10(step)));
  const double norm = step / magnitude;
  step = (norm < 1.5 ? 1 : norm < 3 ? 2 : norm < 7 ? 5 : 10) * magnitude;
  if (whole) step = std::max(1.0, std::round(step));
  std::vector<double> ticks;
  for (double t = std::ceil(lo / step - 1e-9) * step; t <= hi + step * 1e-9 && ticks.size() < 50; t += step) {
    ticks.push_back(std::abs(t) < step * 1e-9 ? 0.0 : t);
  }
  return ticks;
}

// A range that holds every value, with room at both ends.
void Padded(double* lo, double* hi, double share) {
  if (*hi == *lo) {
    const double room = *lo == 0 ? 1 : std::abs(*lo) * 0.1;
    *lo -= room;
    *hi += room;
    return;
  }
  const double room = (*hi - *lo) * share;
  *lo -= room;
  *hi += room;
}

SceneText Text(double x, double y, std::string text, double pixels = kTextPixels, bool bold = false,
               Colour colour = kInk) {
  return SceneText{{x, y}, std::move(text), SceneFont{pixels, bold}, colour};
}

double Width(const std::string& text, double pixels = kTextPixels, bool bold = false) {
  return preview::EstimateText(text, SceneFont{pixels, bold}).width;
}

struct Point {
  double x;
  double y;  // the value of the column plotted
  std::size_t variant;
};

struct Series {
  std::string name;
  std::vector<Point> points;
};

// The column of study.csv plotted: the one asked for, else the total mass.
const StudyColumn& PlottedColumn(const std::vector<StudyColumn>& columns, const StudyResult& result) {
  const StudyColumn* column = FindStudyColumn(columns, result.plot.empty() ? kDefaultPlot : result.plot);
  return column != nullptr ? *column : *FindStudyColumn(columns, kDefaultPlot);
}

// The variants the plot shows: one series for each combination of the
// values of every name but the first, sorted along x, each point at the
// plotted column's value (a variant without one is left out); the x of
// each refused combination; the variant of the smallest value (-1: none).
struct PlotData {
  std::vector<Series> series;
  std::vector<double> refused_x;
  std::int64_t smallest = -1;
};

PlotData CollectSeries(const StudyResult& result, const ParameterName& first, const StudyColumn& plotted) {
  PlotData data;
  const std::string what(StudyColumnName(plotted.caption));
  for (std::size_t i = 0; i < result.variants.size(); ++i) {
    const VariantResult& v = result.variants[i];
    const double x = ValueOf(first, v.values.front());
    if (!v.refusals.empty()) {
      data.refused_x.push_back(x);
      continue;
    }
    const double y = plotted.values[i];
    if (!std::isfinite(y)) continue;
    std::string key;
    for (std::size_t n = 1; n < result.names.size(); ++n) {
      key += (n > 1 ? ", " : "") + NamedValue(result, *result.names[n], v.values[n]);
    }
    if (key.empty()) key = what;
    auto found = std::find_if(data.series.begin(), data.series.end(), [&](const Series& s) { return s.name == key; });
    if (found == data.series.end()) {
      data.series.push_back({key, {}});
      found = data.series.end() - 1;
    }
    found->points.push_back({x, y, i});
    if (data.smallest < 0 || y < plotted.values[static_cast<std::size_t>(data.smallest)]) {
      data.smallest = static_cast<std::int64_t>(i);
    }
  }
  for (Series& s : data.series) {
    std::sort(s.points.begin(), s.points.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
  }
  return data;
}

// Where the plot goes on the page and how values map onto it: the ranges
// with their ticks, the axes' captions, the room for the tick labels and
// the legend, and the plot area between them.
struct PlotFrame {
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  std::vector<double> x_ticks, y_ticks;
  std::string x_caption, y_caption;
  double tick_width = 0;    // the widest y tick label
  double legend_width = 0;  // 0: no legend
  SceneRect area;

  double X(double x) const { return area.left + (x - x0) / (x1 - x0) * area.width; }
  double Y(double y) const { return area.bottom() - (y - y0) / (y1 - y0) * area.height; }
};

PlotFrame FramePlot(const StudyResult& result, const ParameterName& first, const PlotData& data,
                    const StudyColumn& plotted) {
  PlotFrame f;
  // Ranges: every variant's x, refused ones too, and every value shown.
  f.x0 = HUGE_VAL, f.x1 = -HUGE_VAL, f.y0 = HUGE_VAL, f.y1 = -HUGE_VAL;
  for (const VariantResult& v : result.variants) {
    const double x = ValueOf(first, v.values.front());
    f.x0 = std::min(f.x0, x);
    f.x1 = std::max(f.x1, x);
  }
  for (const Series& s : data.series) {
    for (const Point& p : s.points) {
      f.y0 = std::min(f.y0, p.y);
      f.y1 = std::max(f.y1, p.y);
    }
  }
  if (!(f.y0 <= f.y1)) f.y0 = 0, f.y1 = 1;
  if (!(f.x0 <= f.x1)) f.x0 = 0, f.x1 = 1;
  Padded(&f.x0, &f.x1, 0.04);
  Padded(&f.y0, &f.y1, 0.12);  // room under the lowest point for its label
  f.x_ticks = Ticks(f.x0, f.x1, 8, first.kind == ValueKind::kInteger);
  f.y_ticks = Ticks(f.y0, f.y1, 6, false);

  // Layout: title lines on top, the legend on the right when there are
  // several series, tick labels left of and below the plot.
  f.y_caption = plotted.axis_caption;
  const std::string unit = UnitOf(result, first);
  f.x_caption = std::string(first.symbol) + ", " + std::string(first.label) + (unit.empty() ? "" : " (" + unit + ")");
  for (const double t : f.y_ticks) f.tick_width = std::max(f.tick_width, Width(ShortText(t)));
  if (data.series.size() > 1 || !data.refused_x.empty()) {
    for (const Series& s : data.series) f.legend_width = std::max(f.legend_width, 34 + Width(s.name));
    if (!data.refused_x.empty()) f.legend_width = std::max(f.legend_width, 34 + Width("refused"));
    f.legend_width += 20;
  }
  f.area = {28 + f.tick_width + 12, 112, 0, 0};
  f.area.width = kWidth - f.area.left - 24 - f.legend_width;
  f.area.height = kHeight - f.area.top - 72;
  return f;
}

// The title, the count of combinations and refusals, and the variant of
// the smallest value (the lightest, for the mass) with its values and
// figure.
void AddTitles(Scene& scene, const StudyResult& result, const ParameterName& first, const StudyColumn& plotted,
               std::int64_t smallest) {
  const std::string what(StudyColumnName(plotted.caption));
  const std::string geom = TextOfPath(PathFromText(result.geom_file).filename());
  scene.items.push_back(Text(
      28, 30, what + " against " + std::string(first.label) + " " + std::string(first.symbol) + ": " + geom, 15, true));
  std::size_t refused_count = 0;
  for (const VariantResult& v : result.variants) refused_count += v.refusals.empty() ? 0 : 1;
  std::string subtitle =
      std::to_string(result.variants.size()) + " combinations, " + std::to_string(refused_count) + " refused";
  scene.items.push_back(Text(28, 52, subtitle));
  if (smallest >= 0) {
    const VariantResult& best = result.variants[static_cast<std::size_t>(smallest)];
    std::string values;
    for (std::size_t n = 0; n < result.names.size(); ++n) {
      values += (n > 0 ? ", " : "") + NamedValue(result, *result.names[n], best.values[n]);
    }
    const std::string& caption = plotted.caption;
    const std::size_t open = caption.find(" (");
    std::string value_unit;
    if (open != std::string::npos) {
      value_unit.append(1, ' ').append(caption, open + 2, caption.find(')', open) - open - 2);
    }
    scene.items.push_back(Text(28, 72,
                               std::string(what == kDefaultPlot ? "Lightest: " : "Smallest " + what + ": ") +
                                   best.file_name + " (" + values + "), " +
                                   ShortText(plotted.values[static_cast<std::size_t>(smallest)]) + value_unit,
                               kTextPixels, true));
  }
}

// The grid, the frame, the ticks and their labels, and the axes' captions.
void AddAxes(Scene& scene, const PlotFrame& f) {
  const SceneRect& area = f.area;
  SceneLines grid{{kGrid, 1, false}, {}};
  SceneLines frame{{kInk, 1, false}, {}};
  for (const double t : f.x_ticks) {
    const double x = f.X(t);
    grid.segments.push_back({ScenePoint{x, area.top}, ScenePoint{x, area.bottom()}});
    frame.segments.push_back({ScenePoint{x, area.bottom()}, ScenePoint{x, area.bottom() + 5}});
  }
  for (const double t : f.y_ticks) {
    const double y = f.Y(t);
    grid.segments.push_back({ScenePoint{area.left, y}, ScenePoint{area.right(), y}});
    frame.segments.push_back({ScenePoint{area.left - 5, y}, ScenePoint{area.left, y}});
  }
  frame.segments.push_back({ScenePoint{area.left, area.top}, ScenePoint{area.left, area.bottom()}});
  frame.segments.push_back({ScenePoint{area.left, area.bottom()}, ScenePoint{area.right(), area.bottom()}});
  frame.segments.push_back({ScenePoint{area.right(), area.top}, ScenePoint{area.right(), area.bottom()}});
  frame.segments.push_back({ScenePoint{area.left, area.top}, ScenePoint{area.right(), area.top}});
  scene.items.push_back(std::move(grid));
  scene.items.push_back(std::move(frame));
  for (const double t : f.x_ticks) {
    const std::string label = ShortText(t);
    scene.items.push_back(Text(f.X(t) - Width(label) / 2, area.bottom() + 20, label));
  }
  for (const double t : f.y_ticks) {
    const std::string label = ShortText(t);
    scene.items.push_back(Text(area.left - 9 - Width(label), f.Y(t) + 4, label));
  }
  scene.items.push_back(Text(area.left + (area.width - Width(f.x_caption)) / 2, area.bottom() + 48, f.x_caption));
  scene.items.push_back(Text(area.left - 9 - f.tick_width, area.top - 10, f.y_caption));
}

// Each series as a polyline with a dot at each variant.
void AddSeries(Scene& scene, const PlotFrame& f, const std::vector<Series>& series) {
  for (std::size_t k = 0; k < series.size(); ++k) {
    const Colour colour = kSeries[k % std::size(kSeries)];
    ScenePolyline line{{colour, 2, true}, {}, series[k].name};
    SceneDots dots{colour, 3.5, {}};
    for (const Point& p : series[k].points) {
      line.points.push_back({f.X(p.x), f.Y(p.y)});
      dots.centres.push_back({f.X(p.x), f.Y(p.y)});
    }
    scene.items.push_back(std::move(line));
    scene.items.push_back(std::move(dots));
  }
}

// A red cross centred at (x, y).
SceneLines Cross(double x, double y) {
  SceneLines c{{kRefused, 2, true}, {}};
  c.segments.push_back({ScenePoint{x - 5, y - 5}, ScenePoint{x + 5, y + 5}});
  c.segments.push_back({ScenePoint{x - 5, y + 5}, ScenePoint{x + 5, y - 5}});
  return c;
}

// Refused combinations: a cross on the x axis at each of their values.
void AddRefused(Scene& scene, const PlotFrame& f, std::vector<double> refused_x) {
  if (refused_x.empty()) return;
  SceneLines crosses{{kRefused, 2, true}, {}};
  std::sort(refused_x.begin(), refused_x.end());
  refused_x.erase(std::unique(refused_x.begin(), refused_x.end()), refused_x.end());
  for (const double x : refused_x) {
    const SceneLines c = Cross(f.X(x), f.area.bottom() - 8);
    crosses.segments.insert(crosses.segments.end(), c.segments.begin(), c.segments.end());
  }
  scene.items.push_back(std::move(crosses));
}

// The variant of the smallest value ringed, with "lightest" (for the mass)
// or "smallest" below the ring.
void AddSmallest(Scene& scene, const PlotFrame& f, const std::vector<Series>& series, std::int64_t smallest,
                 bool mass) {
  if (smallest < 0) return;
  for (const Series& s : series) {
    for (const Point& p : s.points) {
      if (p.variant != static_cast<std::size_t>(smallest)) continue;
      const ScenePoint c{f.X(p.x), f.Y(p.y)};
      scene.items.push_back(SceneCircle{c, 9, {kInk, 2, false}});
      // Below the ring, where a minimum leaves room, and inside the plot.
      const std::string label = mass ? "lightest" : "smallest";
      const double width = Width(label, kTextPixels, true);
      const double left = std::clamp(c.x - width / 2, f.area.left + 3, f.area.right() - 3 - width);
      scene.items.push_back(Text(left, c.y + 24, label, kTextPixels, true));
    }
  }
}

// The legend right of the plot: a sample line a series, and the cross of
// the refused combinations.
void AddLegend(Scene& scene, const PlotFrame& f, const PlotData& data) {
  if (f.legend_width <= 0) return;
  double y = f.area.top + 8;
  const double x = f.area.right() + 20;
  for (std::size_t k = 0; k < data.series.size(); ++k) {
    const Colour colour = kSeries[k % std::size(kSeries)];
    scene.items.push_back(SceneLines{{colour, 2, true}, {{ScenePoint{x, y}, ScenePoint{x + 24, y}}}});
    scene.items.push_back(Text(x + 32, y + 4, data.series[k].name));
    y += 20;
  }
  if (!data.refused_x.empty()) {
    scene.items.push_back(Cross(x + 12, y));
    scene.items.push_back(Text(x + 32, y + 4, "refused"));
  }
}

}  // namespace

Scene StudyPlotScene(const StudyResult& result) {
  Scene scene;
  scene.width = kWidth;
  scene.height = kHeight;
  scene.items.push_back(SceneFill{{0, 0, kWidth, kHeight}, Colour{255, 255, 255, 255}});
  if (result.names.empty()) return scene;
  const ParameterName& first = *result.names.front();
  const std::vector<StudyColumn> columns = StudyColumns(result);
  const StudyColumn& plotted = PlottedColumn(columns, result);
  const PlotData data = CollectSeries(result, first, plotted);
  const PlotFrame frame = FramePlot(result, first, data, plotted);
  AddTitles(scene, result, first, plotted, data.smallest);
  AddAxes(scene, frame);
  AddSeries(scene, frame, data.series);
  AddRefused(scene, frame, data.refused_x);
  AddSmallest(scene, frame, data.series, data.smallest, StudyColumnName(plotted.caption) == kDefaultPlot);
  AddLegend(scene, frame, data);
  return scene;
}

std::string StudyPlotSvg(const StudyResult& result) {
  std::ostringstream out;
  const std::vector<StudyColumn> columns = StudyColumns(result);
  const std::string title = std::string(StudyColumnName(PlottedColumn(columns, result).caption)) + " against " +
                            (result.names.empty() ? std::string() : std::string(result.names.front()->symbol));
  preview::WriteSvg(StudyPlotScene(result), title, "A Kelvara parameter study of " + result.geom_file, out);
  return out.str();
}

}  // namespace kelvara
