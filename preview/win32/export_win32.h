// SPDX-License-Identifier: MIT
// Export of the drawing on Windows: the SVG, the DXF drawing and the
// CalculiX deck through the shared writers (the same bytes as on Linux), the
// PNG painted and encoded by GDI+, the PDF report by the shared report
// (exports/report.h), the same document as on Linux. The file is written
// through a temporary file beside it and put in place only when complete, so
// a failure leaves an existing file as it was.
#ifndef KELVARA_PREVIEW_WIN32_EXPORT_WIN32_H_
#define KELVARA_PREVIEW_WIN32_EXPORT_WIN32_H_

#include <string>

#include "analysis_file/analysis_reader.h"
#include "io/status.h"
#include "exports/export_plan.h"

namespace kelvara::preview {

// Writes the drawing to `path` (UTF-8), its format by the extension. A
// failure names the path and the reason. `outcome` may be null.
Status ExportDrawing(const AnalysisModel& model, const std::string& path, const ExportOptions& options,
                     ExportOutcome* outcome);

// The PNG encoding of a top-down 32-bit BGR image, or "" when GDI+ fails.
std::string EncodePng(const void* pixels, int width, int height);

}  // namespace kelvara::preview

#endif  // KELVARA_PREVIEW_WIN32_EXPORT_WIN32_H_
