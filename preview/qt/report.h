// SPDX-License-Identifier: MIT
// The report: a PDF an engineer can file with a calculation.
//
// On A4 or US Letter (portrait, 15 mm margins) it holds, from the top: a
// title block (the title, the file name and its date line, the units, the
// layout), the drawing scaled to the page's width, the element groups
// (elements, area, initial force, length, mass), the materials, and the
// summary (span, height, counts, and length and mass per group with a Total
// row). Tables that do not fit continue on a new page. Sums are formed in
// double precision and shown with 7 significant digits; masses carry the
// unit MassUnit() derives, or say they are in the file's units.
//
// The drawing's numbers are those switched on in the options. They are set
// as small as 4 points if the page needs it; any that still find no place
// are counted in the outcome. Needs a QGuiApplication; needs no display.
#ifndef KELVARA_PREVIEW_QT_REPORT_H_
#define KELVARA_PREVIEW_QT_REPORT_H_

#include <QIODevice>

#include "analysis_file/analysis_reader.h"
#include "io/status.h"
#include "preview/qt/export.h"

namespace kelvara::preview {

// Writes the report of `model` as a PDF to `out` (open for writing).
Status WriteReport(const AnalysisModel& model, const ExportOptions& options, QIODevice* out, ExportOutcome* outcome);

}  // namespace kelvara::preview

#endif  // KELVARA_PREVIEW_QT_REPORT_H_
