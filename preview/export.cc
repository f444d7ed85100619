// SPDX-License-Identifier: MIT
#include "preview/export.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <sstream>

#include "preview/report.h"
#include "preview/svg_writer.h"
#include "preview/truss_drawing.h"

namespace kelvara::preview {
namespace {

// Writes a model's drawing to an SVG or PNG file, or a PDF through the report writer, always
// through a QSaveFile. PlanExportPage widens the page step by step until every number has room.
// ExportDrawing then builds the scene once more on that page, writes it, and records in the
// ExportOutcome how many numbers were shown and left out. PageHeight keeps each page in proportion
// to the model's node extent.
constexpr double kPageWidth = 1600;
constexpr double kMinPageHeight = 480;
constexpr double kMaxPageHeight = 1200;
// Each step widens the page by a quarter: 1600, 2000, 2500, 3125 pixels, and so on.
constexpr double kGrowth = 1.25;
// How far a page may grow: an SVG only gets longer, a PNG takes memory.
constexpr double kMaxSvgWidth = 2e6;
constexpr double kMaxPngPixels = 1.5e8;

Status WriteFailure(const QString& path, const QString& reason) {
  return Status::Error(("cannot write " + path + ": " + reason).toStdString());
}

// The model at the page's width plus the margins of the drawing, as high as
// its proportions need, between the smallest page and three quarters of the
// width (1200 pixels at least).
double PageHeight(const Extent& e, double width) {
  double height = std::max(kMaxPageHeight, 0.75 * width);
  // The height follows the model's aspect over the width less 80, plus 120. A model 100 wide and
  // 10 high on a 1600 page gives 10/100*1520+120 = 272, which the clamp raises to 480. A model
  // with no horizontal extent keeps the upper bound.
  if (e.x1 > e.x0) height = (e.y1 - e.y0) / (e.x1 - e.x0) * (width - 80) + 120;
  return std::clamp(height, kMinPageHeight, std::max(kMaxPageHeight, 0.75 * width));
}

}  // namespace

ExportFormat ExportFormatOf(const QString& path) {
  // The suffix is the text after the last dot, lower-cased, so "truss.SVG" counts as an SVG.
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == "svg") return ExportFormat::kSvg;
  if (suffix == "png") return ExportFormat::kPng;
  if (suffix == "pdf") return ExportFormat::kPdf;
  return ExportFormat::kNone;
}

QSize ExportPageSize(const AnalysisModel& model) {
  return {static_cast<int>(kPageWidth), static_cast<int>(PageHeight(NodeExtent(model), kPageWidth))};
}

SceneRect PlanExportPage(const TrussScene& scene, ExportFormat format, const ExportOptions& options,
                         const MeasureText& measure, std::int64_t* left_out) {
  const Extent extent = NodeExtent(scene.model());
  double width = options.width > 0 && format == ExportFormat::kPng ? options.width : kPageWidth;
  // A PNG whose width was given keeps that width and never grows.
  const bool grows = !(options.width > 0 && format == ExportFormat::kPng);
  for (;;) {
    const SceneRect page{0, 0, width, std::floor(PageHeight(extent, width))};
    scene.PlaceLabels(scene.Fit(page), page, options.numbers, Detail::kEveryItem, measure, left_out);
    // PlaceLabels sets *left_out for this page, and the loop stops as soon as every number fits.
    if (*left_out == 0 || !grows) return page;
    const double next = std::ceil(width * kGrowth);
    // Growth stops before a page that would pass the format's limit. The current page is then
    // returned with its numbers still left out. For a PNG, the area at the next width is checked
    // as well.
    const bool too_big = format == ExportFormat::kPng
                             ? next > kMaxPngWidth || next * PageHeight(extent, next) > kMaxPngPixels
                             : next > kMaxSvgWidth;
    if (too_big) return page;
    width = next;
  }
}

Status ExportDrawing(const AnalysisModel& model, const QString& path, const DrawOptions& options) {
  ExportOptions export_options;
  export_options.numbers = options;
  return ExportDrawing(model, path, export_options, nullptr);
}

Status ExportDrawing(const AnalysisModel& model, const QString& path, const ExportOptions& options,
                     ExportOutcome* outcome) {
  const ExportFormat format = ExportFormatOf(path);
  if (format == ExportFormat::kNone) {
    return Status::Error(("cannot export to " + path + ": the name must end in .svg, .png or .pdf").toStdString());
  }
  ExportOutcome ignored;
  // A null outcome is replaced by a local one, so later lines can always write through it. It is
  // reset to empty on every call.
  if (outcome == nullptr) outcome = &ignored;
  *outcome = {};
  // QSaveFile writes to a temporary file, and only commit replaces the target. An early return
  // discards the temporary file.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return WriteFailure(path, file.errorString());
  if (format == ExportFormat::kPdf) {
    const Status s = WriteReport(model, options, &file, outcome);
    if (!s.ok()) return WriteFailure(path, QString::fromStdString(s.ToString()));
  } else {
    const TrussScene truss(model);
    const MeasureText measure = QtTextMeasure();
    std::int64_t left_out = 0;
    const SceneRect page = PlanExportPage(truss, format, options, measure, &left_out);
    SceneOptions scene_options;
    scene_options.numbers = options.numbers;
    scene_options.detail = Detail::kEveryItem;
    // The scene is built again on the planned page; its labels and its left-out count fill the
    // outcome.
    const Scene scene = truss.Build(truss.Fit(page), page, scene_options, measure);
    outcome->numbers_shown = static_cast<std::int64_t>(scene.labels.size());
    outcome->numbers_left_out = scene.numbers_left_out;
    if (format == ExportFormat::kSvg) {
      std::ostringstream svg;
      WriteSvg(scene, model.title, "Cable truss drawn by Kelvara", svg);
      const std::string text = svg.str();
      if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        return WriteFailure(path, file.errorString());
      }
    } else {
      QImage image(static_cast<int>(page.width), static_cast<int>(page.height), QImage::Format_RGB32);
      if (image.isNull()) return WriteFailure(path, QStringLiteral("not enough memory for the image"));
      // Format_RGB32 leaves pixels undefined, so the background is filled before painting.
      image.fill(Qt::white);
      {
        // The painter lives in its own block so painting has ended before the image is saved.
        QPainter painter(&image);
        PaintScene(painter, scene);
      }
      if (!image.save(&file, "PNG")) return WriteFailure(path, file.errorString());
    }
  }
  if (!file.commit()) return WriteFailure(path, file.errorString());
  return Status::Ok();
}

}  // namespace kelvara::preview
