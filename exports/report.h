// SPDX-License-Identifier: MIT
// The report: a PDF an engineer can hand in with a calculation, the same
// document on every system. Standard library only (zlib through the PDF
// writer); its pages are scenes in points, written by drawing/pdf/pdf_writer.h,
// and every text is measured with the standard Helvetica metrics.
//
// On A4 or US Letter (portrait, 15 mm margins, "Page k of n" at the foot of
// every page) it holds:
//  1. a title block: the title, the file's name, its date line, the units,
//     the layout, and the SHA-256 of the Analysis geometry file read (for
//     a Geom file: that no Analysis geometry file was read, and the Geom
//     file's SHA-256);
//  2. the inputs: NM, LM, FS, FI, H, H0, the member families and the
//     material table from the Geom file, when the preview opened one or one
//     with the same name lies beside the Analysis geometry file and
//     generates exactly its model (exports/report_source.h); otherwise the
//     span, height, counts and group forces the file itself shows, and why;
//  3. the method and assumptions: the force model (model/force_model.h)
//     with this model's numbers (each family's initial force, its formula
//     and values; a cable element's axial force worked out for the upper
//     cable's first element), stresses and utilisation, the pinned
//     supports, the self weight outside the form;
//  4. the drawing, in strips of consecutive stations (PlanReportDrawing,
//     exports/report_strips.h);
//  5. the element groups, the materials (with their units, and what the
//     fifth and sixth values are), each family's most utilised element
//     (axial force, area, stress, tension sigma, utilisation), the summary
//     with its Total row, the mass note, and the model's warnings as the
//     window shows them under "Geometry warnings" (or "none");
//  6. an appendix: the node table (number, x, y) and the element table
//     (number, its two nodes, family, length, area, initial force,
//     material), each cut after kReportTableRows rows unless the options ask
//     for all, with one sentence saying what is left out and how to get it;
//     or no appendix when they ask for none. It quotes the Analysis
//     geometry file's number texts, and says so.
// The pages are filled by the page engine of exports/report_pages.h: a
// heading never ends a page alone, and a table that goes on over a page
// repeats its header row. Sums are formed in double precision. Outside the
// appendix every figure is shown by FigureText (number_text/figure_text.h):
// 4 significant digits in plain decimal.
#ifndef KELVARA_EXPORTS_REPORT_H_
#define KELVARA_EXPORTS_REPORT_H_

#include <string>
#include <vector>

#include "analysis_file/analysis_reader.h"
#include "io/status.h"
#include "exports/export_plan.h"
#include "exports/report_source.h"
#include "drawing/scene.h"
#include "exports/report_strips.h"

namespace kelvara::preview {

// The drawing's numbers are set at this size in points on paper.
inline constexpr double kReportNumberPoints = 7;

// The report's pages: scenes in points, y downward, all of them at once
// (for a short report; WriteReportFile keeps none).
std::vector<Scene> LayOutReport(const AnalysisModel& model, const ReportSource& source, const ExportOptions& options,
                                ExportOutcome* outcome);

// Writes the report of `model`, read from options.source, to `path` as a
// PDF, atomically: a failure, which names the path and the reason, leaves
// an existing file as it was. `outcome` may be null. Each page is written as
// soon as it is laid out, so the memory the report takes does not grow with
// its length: the pages are laid out twice, first only to count them and
// the colours they use, which the PDF names before its first page.
Status WriteReportFile(const AnalysisModel& model, const std::string& path, const ExportOptions& options,
                       ExportOutcome* outcome);

}  // namespace kelvara::preview

#endif  // KELVARA_EXPORTS_REPORT_H_
