// Export of the drawing to an SVG or a PNG file.
//
// The whole model is drawn fitted to a page (the same drawing as the window,
// with the given numbering options). The format follows the extension of the
// path, ".svg" or ".png" in any letter case. The file is written through a
// temporary file beside it and renamed into place, so a failure leaves an
// existing file as it was. Needs a QGuiApplication (the offscreen platform
// will do); needs no display.
#ifndef KELVARA_PREVIEW_EXPORT_H_
#define KELVARA_PREVIEW_EXPORT_H_

#include <QSize>
#include <QString>

#include "model/status.h"
#include "preview/truss_drawing.h"
#include "analysis_file/analysis_reader.h"

namespace kelvara::preview {

enum class ExportFormat { kNone, kSvg, kPng };

// The format the path's extension names, or kNone.
ExportFormat ExportFormatOf(const QString& path);

// The page a model is exported on: 1600 pixels wide, as high as the model's
// proportions need within 480 to 1200 pixels.
QSize ExportPageSize(const AnalysisModel& model);

// Writes the drawing to `path`. A failure names the path and the reason.
Status ExportDrawing(const AnalysisModel& model, const QString& path, const DrawOptions& options);

}  // namespace kelvara::preview

#endif  // KELVARA_PREVIEW_EXPORT_H_
