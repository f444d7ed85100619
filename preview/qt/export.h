// SPDX-License-Identifier: MIT
// Export of the drawing to an SVG or a PNG file, and of the report to a PDF.
//
// The drawing is the scene of drawing/scene.h with every element and every
// node and element number switched on: the page starts 1600 pixels wide and
// grows, keeping the model's proportions, until each of those numbers has
// its place at the numbers' fixed, legible size (up to a limit of the
// format). A PNG of a given width stays that wide. Numbers that found no
// place are counted in the outcome; the command line reports them.
//
// The format follows the extension of the path, ".svg", ".png", ".pdf",
// ".dxf" or ".inp" in any letter case; the SVG is written by the plain SVG
// writer, the PNG through QPainter, the PDF report by the shared report
// (exports/report.h), the DXF drawing and the CalculiX deck by the shared
// model export (exports/model_export.h). The file is written through a
// temporary file beside it and renamed into place, so a failure leaves an
// existing file as it was. Needs a QGuiApplication (the offscreen platform
// will do); needs no display.
#ifndef KELVARA_PREVIEW_QT_EXPORT_H_
#define KELVARA_PREVIEW_QT_EXPORT_H_

#include <QSize>
#include <QString>

#include "analysis_file/analysis_reader.h"
#include "io/status.h"
#include "exports/export_plan.h"
#include "drawing/scene.h"

namespace kelvara::preview {

// The format the path's extension names, or kNone.
inline ExportFormat ExportFormatOf(const QString& path) { return ExportFormatOf(path.toStdString()); }

// The page an export starts from: 1600 pixels wide, as high as the model's
// proportions need within 480 to 1200 pixels.
QSize ExportPageSize(const AnalysisModel& model);

// Writes the drawing (or, for ".pdf", the report) to `path`. A failure names
// the path and the reason. `outcome` may be null.
Status ExportDrawing(const AnalysisModel& model, const QString& path, const ExportOptions& options,
                     ExportOutcome* outcome);
Status ExportDrawing(const AnalysisModel& model, const QString& path, const DrawOptions& options);

}  // namespace kelvara::preview

#endif  // KELVARA_PREVIEW_QT_EXPORT_H_
