// SPDX-License-Identifier: MIT
#include "preview/qt/export.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

#include "exports/model_export.h"
#include "exports/report.h"
#include "preview/qt/scene_painter.h"

namespace kelvara::preview {
namespace {

// Builds the error every PNG step returns, in the form "cannot write PATH: REASON".
Status WriteFailure(const QString& path, const QString& reason) {
  return Status::Error(("cannot write " + path + ": " + reason).toStdString());
}

}  // namespace

// Takes the rectangle StartPage gives the model and truncates its width and height to whole
// pixels.
QSize ExportPageSize(const AnalysisModel& model) {
  const SceneRect page = StartPage(model);
  return {static_cast<int>(page.width), static_cast<int>(page.height)};
}

// Wraps the number switches in otherwise default ExportOptions and asks for no outcome.
Status ExportDrawing(const AnalysisModel& model, const QString& path, const DrawOptions& options) {
  ExportOptions export_options;
  export_options.numbers = options;
  return ExportDrawing(model, path, export_options, nullptr);
}

Status ExportDrawing(const AnalysisModel& model, const QString& path, const ExportOptions& options,
                     ExportOutcome* outcome) {
  // The format comes from the extension alone; kNone is rejected before any file is opened.
  const ExportFormat format = ExportFormatOf(path);
  if (format == ExportFormat::kNone) {
    return Status::Error("cannot export to " + path.toStdString() + ": the name must end in " + kExportExtensions);
  }
  // Model exports return here, before the null outcome is replaced, so they get the caller's
  // pointer as it was, null included.
  if (IsModelExport(format)) return WriteModelExport(model, path.toStdString(), options, outcome);
  // A local stands in for a null outcome so the later steps can always write to it; the reset
  // clears counts left from an earlier export.
  ExportOutcome ignored;
  if (outcome == nullptr) outcome = &ignored;
  *outcome = {};
  // The report is the shared one, the same document on every system.
  if (format == ExportFormat::kPdf) return WriteReportFile(model, path.toStdString(), options, outcome);
  if (format == ExportFormat::kSvg) return WriteSvgFile(model, path.toStdString(), options, outcome);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return WriteFailure(path, file.errorString());
  // The PNG is drawn from a scene with every item, and ExportScene records in the outcome the
  // numbers it could not place.
  const TrussScene truss(model, Detail::kEveryItem);
  const Scene scene = ExportScene(truss, format, options, QtTextMeasure(), outcome);
  QImage image(static_cast<int>(scene.width), static_cast<int>(scene.height), QImage::Format_RGB32);
  if (image.isNull()) return WriteFailure(path, QStringLiteral("not enough memory for the image"));
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    PaintScene(painter, scene);
  }
  if (!image.save(&file, "PNG")) return WriteFailure(path, file.errorString());
  // Without commit the temporary file is discarded and an existing file at the path stays as it
  // was.
  if (!file.commit()) return WriteFailure(path, file.errorString());
  return Status::Ok();
}

}  // namespace kelvara::preview
