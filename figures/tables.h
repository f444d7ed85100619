// SPDX-License-Identifier: MIT
// A model's figures as tables of cells: the summary, the element groups and
// the materials, and the note on masses. Standard library only, so the
// preview's panel on every system and the report show the same words and
// figures, and Ctrl+C copies the same tab-separated text. All texts are
// UTF-8.
#ifndef KELVARA_FIGURES_TABLES_H_
#define KELVARA_FIGURES_TABLES_H_

#include <string>
#include <vector>

#include "analysis_file/analysis_reader.h"

namespace kelvara::preview {

struct PanelTable {
  std::vector<std::string> columns;             // column captions; none: no header row
  std::vector<std::string> row_names;           // row captions; none: no caption column
  std::vector<std::vector<std::string>> cells;  // [row][column]
  std::vector<bool> left_aligned;               // per column: text rather than figures
};

// Figure, value: layout, span, height, counts, length and mass per group,
// and each group's largest stress and utilisation (figures/figures.h). The
// mass captions carry the unit MassUnit() derives, when it derives one.
// Figures are shown by FigureText (number_text/figure_text.h), here and in
// every table below.
PanelTable SummaryTable(const AnalysisModel& model);

// Group, elements, area, initial force; one row a group. A file of
// Kelvara's three member families adds how each force is formed
// (model/force_model.h: "H0 * FI / FS (horizontal)").
PanelTable GroupsTable(const AnalysisModel& model);

// One column a material: the elements it covers, then its values, each
// row captioned by MaterialHeading (with its unit).
PanelTable MaterialsTable(const AnalysisModel& model);

// How the masses are formed and in which unit.
std::string MassNote(const AnalysisModel& model);

// The table as tab-separated lines, the header first when there is one and
// a blank first cell above the row captions; each line ends in '\n'.
std::string TableAsTsv(const PanelTable& table);

// "4", "1–6" or "none" for the elements first..last.
std::string RangeText(std::int32_t first, std::int32_t last);

}  // namespace kelvara::preview

#endif  // KELVARA_FIGURES_TABLES_H_
