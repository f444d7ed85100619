// SPDX-License-Identifier: MIT
#include "exports/export_plan.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>

#include "drawing/svg_writer.h"
#include "io/files.h"

namespace kelvara::preview {
namespace {

// Each page the export plans starts from this width; a PNG given a width starts from that width
// instead.
constexpr double kPageWidth = 1600;
constexpr double kMinPageHeight = 480;
constexpr double kMaxPageHeight = 1200;
// Each step widens the page by a quarter, rounded up: 1600, 2000, 2500, 3125, 3907 and so on.
constexpr double kGrowth = 1.25;
// How far a page may grow: an SVG only gets longer, a PNG takes memory.
constexpr double kMaxSvgWidth = 2e6;
// This is the limit on width times height of a PNG page, checked before the page is widened.
constexpr double kMaxPngPixels = 1.5e8;

// The model at the page's width plus the margins of the drawing, as high as
// its proportions need, between the smallest page and three quarters of the
// width (1200 pixels at least).
double PageHeight(const Extent& e, double width) {
  // When the nodes span no width, the ratio below has no meaning, so the page takes the upper
  // limit.
  double height = std::max(kMaxPageHeight, 0.75 * width);
  // 80 pixels of the width and 120 of the height go to margins. For example, a span of 100 with a
  // rise of 10 on a 1600-pixel page gives 10 / 100 * 1520 + 120 = 272, which the clamp raises to
  // 480.
  if (e.x1 > e.x0) height = (e.y1 - e.y0) / (e.x1 - e.x0) * (width - 80) + 120;
  return std::clamp(height, kMinPageHeight, std::max(kMaxPageHeight, 0.75 * width));
}

}  // namespace

ExportFormat ExportFormatOf(std::string_view path) {
  // The last dot counts only when no path separator follows it, so "out.d/plan" has no extension
  // and yields kNone.
  const std::size_t dot = path.find_last_of("./\\");
  if (dot == std::string_view::npos || path[dot] != '.') return ExportFormat::kNone;
  std::string suffix(path.substr(dot + 1));
  // The cast to unsigned char keeps tolower defined for bytes above 127.
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (suffix == "svg") return ExportFormat::kSvg;
  if (suffix == "png") return ExportFormat::kPng;
  if (suffix == "pdf") return ExportFormat::kPdf;
  if (suffix == "dxf") return ExportFormat::kDxf;
  if (suffix == "inp") return ExportFormat::kCalculix;
  return ExportFormat::kNone;
}

double TightPageHeight(const AnalysisModel& model, double width) {
  const Extent e = NodeExtent(model);
  // A drawing that spans no width falls back to the clamped height, since the ratio cannot be
  // formed.
  if (e.x1 <= e.x0) return PageHeight(e, width);
  return std::ceil((e.y1 - e.y0) / (e.x1 - e.x0) * (width - 80) + 120);
}

SceneRect StartPage(const AnalysisModel& model) {
  return {0, 0, kPageWidth, std::floor(PageHeight(NodeExtent(model), kPageWidth))};
}

SceneRect PlanExportPage(const TrussScene& scene, ExportFormat format, const ExportOptions& options,
                         const MeasureText& measure) {
  const Extent extent = NodeExtent(scene.model());
  double width = options.width > 0 && format == ExportFormat::kPng ? options.width : kPageWidth;
  // A PNG of a given width never grows: its first page is returned whether or not every number
  // fits.
  const bool grows = !(options.width > 0 && format == ExportFormat::kPng);
  SceneOptions scene_options;
  scene_options.numbers = options.numbers;
  scene_options.detail = Detail::kEveryItem;
  for (;;) {
    const SceneRect page{0, 0, width, std::floor(PageHeight(extent, width))};
    // A page is returned as soon as the scene fitted to it places every number.
    if (!grows || scene.PlacesEveryNumber(scene.Fit(page), page, scene_options, measure)) return page;
    const double next = std::ceil(width * kGrowth);
    // A PNG is also bounded by its pixel count, taken at the height the wider page would have.
    const bool too_big = format == ExportFormat::kPng
                             ? next > kMaxPngWidth || next * PageHeight(extent, next) > kMaxPngPixels
                             : next > kMaxSvgWidth;
    // When the next width would pass the format's limit, the current page, the largest allowed, is
    // kept even though some numbers find no place.
    if (too_big) return page;
    width = next;
  }
}

Scene ExportScene(const TrussScene& truss, ExportFormat format, const ExportOptions& options,
                  const MeasureText& measure, ExportOutcome* outcome) {
  const SceneRect page = PlanExportPage(truss, format, options, measure);
  SceneOptions scene_options;
  scene_options.numbers = options.numbers;
  scene_options.detail = Detail::kEveryItem;
  // The scene is built with the same options and measure that planning tested, on the page
  // planning chose.
  Scene scene = truss.Build(truss.Fit(page), page, scene_options, measure);
  if (outcome != nullptr) {
    // The outcome is optional: a null pointer skips the counts.
    outcome->numbers_shown = static_cast<std::int64_t>(scene.labels.size());
    outcome->numbers_left_out = scene.numbers_left_out;
  }
  return scene;
}

void WriteSvgDrawing(const AnalysisModel& model, const ExportOptions& options, ExportOutcome* outcome,
                     std::ostream& out) {
  const TrussScene truss(model, Detail::kEveryItem);
  const Scene scene = ExportScene(truss, ExportFormat::kSvg, options, EstimateText, outcome);
  WriteSvg(scene, model.title, "Cable truss drawn by Kelvara", out);
}

Status WriteSvgFile(const AnalysisModel& model, const std::string& path, const ExportOptions& options,
                    ExportOutcome* outcome) {
  return WriteFileStreamed(path, [&](std::ostream& out) {
    WriteSvgDrawing(model, options, outcome, out);
    // The lambda itself always reports success, so any failure comes from writing the file.
    return Status::Ok();
  });
}

std::vector<std::string> LeftOutNotes(const ExportOutcome& outcome, const AnalysisModel& model) {
  std::vector<std::string> notes;
  if (outcome.numbers_left_out > 0) {
    // M is the shown and left-out numbers together, so 12 left out and 88 shown reads "12 of 100".
    notes.push_back(std::to_string(outcome.numbers_left_out) + " of " +
                    std::to_string(outcome.numbers_left_out + outcome.numbers_shown) +
                    " numbers left out: no room for them");
  }
  if (outcome.node_rows_left_out > 0) {
    notes.push_back(std::to_string(outcome.node_rows_left_out) + " of " + std::to_string(model.node_count) +
                    " node rows left out: --tables all puts them in");
  }
  if (outcome.element_rows_left_out > 0) {
    notes.push_back(std::to_string(outcome.element_rows_left_out) + " of " + std::to_string(model.element_count) +
                    " element rows left out: --tables all puts them in");
  }
  return notes;
}

std::string LeftOutText(const ExportOutcome& outcome, const AnalysisModel& model) {
  std::string text;
  // "; " goes only between notes, never before the first one.
  for (const std::string& note : LeftOutNotes(outcome, model)) text += (text.empty() ? "" : "; ") + note;
  return text;
}

}  // namespace kelvara::preview
