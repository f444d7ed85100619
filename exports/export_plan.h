// SPDX-License-Identifier: MIT
// What an export of the drawing holds and on which page, and the drawing as
// an SVG document. Standard library only, so every system's preview plans
// the same page and writes the same SVG.
//
// The drawing is the scene of drawing/scene.h with every element and the
// node and element numbers switched on in the options: the page starts 1600
// pixels wide and grows, keeping the model's proportions, until each of
// those numbers has its place at the numbers' fixed, legible size (up to a
// limit of the format). A PNG of a given width stays that wide. Numbers that
// found no place are counted in the outcome; the command line reports them.
#ifndef KELVARA_EXPORTS_EXPORT_PLAN_H_
#define KELVARA_EXPORTS_EXPORT_PLAN_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis_file/analysis_reader.h"
#include "drawing/scene.h"
#include "io/status.h"

namespace kelvara::preview {

// The drawing (SVG, PNG), the report (PDF), and the model for other
// programs: a DXF drawing for CAD and a CalculiX input deck (.inp).
enum class ExportFormat { kNone, kSvg, kPng, kPdf, kDxf, kCalculix };

// The extensions an export may have, as messages list them.
inline constexpr char kExportExtensions[] = ".svg, .png, .pdf, .dxf or .inp";

enum class PaperSize { kA4, kLetter };

// How much of the node and element tables the report's appendix holds.
enum class TableRows {
  kNone,   // no appendix
  kFirst,  // the first kReportTableRows rows of each table
  kAll,    // every row
};
inline constexpr std::int64_t kReportTableRows = 2000;

struct ExportOptions {
  DrawOptions numbers;
  int width = 0;  // PNG page width in pixels; 0 lets the page grow
  PaperSize paper = PaperSize::kA4;
  TableRows tables = TableRows::kFirst;
  std::string source;  // the file the model was read from, as the report names it
};

struct ExportOutcome {
  std::int64_t numbers_shown = 0;
  std::int64_t numbers_left_out = 0;
  // The report's appendix: rows of the node and element tables left out.
  std::int64_t node_rows_left_out = 0;
  std::int64_t element_rows_left_out = 0;
  std::string note;  // what the user should know about the file written, or ""
};

// The smallest and largest PNG width --width accepts.
inline constexpr int kMinPngWidth = 200;
inline constexpr int kMaxPngWidth = 32000;

// The format the path's extension names (".svg", ".png", ".pdf", ".dxf" or
// ".inp" in any letter case), or kNone.
ExportFormat ExportFormatOf(std::string_view path);

// The page an export starts from: 1600 pixels wide, as high as the model's
// proportions need within 480 to 1200 pixels.
SceneRect StartPage(const AnalysisModel& model);

// The height of a page `width` pixels wide that holds the model's drawing
// and the drawing's margins exactly, with no lower or upper limit: for
// places, like the report, where a flat truss should not sit in an empty band.
double TightPageHeight(const AnalysisModel& model, double width);

// The page of the drawing's export for `format` (see above): the first of
// the growing pages on which every number finds its place, else the largest.
SceneRect PlanExportPage(const TrussScene& scene, ExportFormat format, const ExportOptions& options,
                         const MeasureText& measure);

// The drawing of the export for `format` on its planned page.
Scene ExportScene(const TrussScene& scene, ExportFormat format, const ExportOptions& options,
                  const MeasureText& measure, ExportOutcome* outcome);

// The drawing as an SVG document, written to `out` as it is made. Its texts
// are measured by the font's own advances (EstimateText), not by a toolkit,
// so the document is the same bytes whichever system writes it; a viewer
// sets the text in its own copy of the font anyway.
void WriteSvgDrawing(const AnalysisModel& model, const ExportOptions& options, ExportOutcome* outcome,
                     std::ostream& out);

// The SVG document written to `path` through AtomicFile, streamed: a
// failure, which names the path and the reason, leaves an existing file as
// it was.
Status WriteSvgFile(const AnalysisModel& model, const std::string& path, const ExportOptions& options,
                    ExportOutcome* outcome);

// What an export left out, one note a kind: "N of M numbers left out: no
// room for them", "N of M node rows left out: --tables all puts them in"
// (and the same for element rows). Empty when nothing was left out.
std::vector<std::string> LeftOutNotes(const ExportOutcome& outcome, const AnalysisModel& model);

// The notes of LeftOutNotes joined by "; ", or "" when none.
std::string LeftOutText(const ExportOutcome& outcome, const AnalysisModel& model);

}  // namespace kelvara::preview

#endif  // KELVARA_EXPORTS_EXPORT_PLAN_H_
