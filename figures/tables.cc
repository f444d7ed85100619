// SPDX-License-Identifier: MIT
#include "figures/tables.h"

#include <algorithm>
#include <iterator>

#include "model/force_model.h"
#include "number_text/figure_text.h"
#include "figures/summary.h"

namespace kelvara::preview {
// An empty range reads "none", one number reads alone, and more join with an en dash: (5, 4) gives
// "none", (3, 3) gives "3", (1, 12) gives "1–12".
std::string RangeText(std::int32_t first, std::int32_t last) {
  if (last < first) return "none";
  if (first == last) return std::to_string(first);
  return std::to_string(first) + "\u2013" + std::to_string(last);
}

// Two columns, caption and value, with no headings. Every group's length and mass rows come before
// any group's stress and utilisation rows.
PanelTable SummaryTable(const AnalysisModel& m) {
  const Summary sum = Summarize(m);
  const std::string mass_unit = MassUnit(m);
  const std::string stress_unit = InUnit(StressUnit(m));
  PanelTable t;
  t.left_aligned = {true, false};
  auto row = [&](std::string caption, std::string value) { t.cells.push_back({std::move(caption), std::move(value)}); };
  row("Layout", m.layout == AnalysisLayout::kHangers ? "hangers" : "central node");
  row("Span" + InUnit(m.unit_length), FigureText(sum.span));
  row("Height" + InUnit(m.unit_length), FigureText(sum.height));
  row("Nodes", std::to_string(sum.nodes));
  row("Elements", std::to_string(sum.elements));
  for (std::int32_t g = 1; g <= static_cast<std::int32_t>(sum.groups.size()); ++g) {
    const GroupSummary& gs = sum.groups[static_cast<std::size_t>(g - 1)];
    const std::string name = GroupName(m, g);
    row(name + ": length" + InUnit(m.unit_length), FigureText(gs.length));
    // The mass caption puts the unit in brackets only when MassUnit finds one, in the same way
    // InUnit does.
    row(name + ": mass" + (mass_unit.empty() ? std::string() : " (" + mass_unit + ")"), FigureText(gs.mass));
  }
  for (std::int32_t g = 1; g <= static_cast<std::int32_t>(sum.groups.size()); ++g) {
    const GroupSummary& gs = sum.groups[static_cast<std::size_t>(g - 1)];
    const std::string name = GroupName(m, g);
    row(name + ": largest stress" + stress_unit, FigureText(gs.largest_stress));
    row(name + ": largest utilisation", FigureText(gs.largest_utilisation));
  }
  return t;
}

PanelTable GroupsTable(const AnalysisModel& m) {
  PanelTable t;
  // The "Initial force is" column appears only when the group count equals the number of family
  // force rules, which keeps the g - 1 index into kFamilyForceRules in range.
  const bool families = m.groups.size() == kFamilyForceRules.size();
  t.columns = {"Group", "Elements", "Area" + InUnit(m.unit_area), "Initial force" + InUnit(m.unit_force)};
  t.left_aligned = {true, false, false, false};
  if (families) {
    t.columns.emplace_back("Initial force is");
    t.left_aligned.push_back(true);
  }
  for (std::int32_t g = 1; g <= static_cast<std::int32_t>(m.groups.size()); ++g) {
    const AnalysisGroup& group = m.Group(g);
    t.cells.push_back({GroupName(m, g), RangeText(group.first, group.last), FigureText(group.area),
                       FigureText(group.force)});
    if (families) t.cells.back().emplace_back(kFamilyForceRules[static_cast<std::size_t>(g - 1)].in_short);
  }
  return t;
}

// Transposed: one column per material and one row per material value, below a first "Elements"
// row.
PanelTable MaterialsTable(const AnalysisModel& m) {
  PanelTable t;
  t.row_names = {"Elements"};
  for (int c = 0; c < kMaterialColumns; ++c) t.row_names.push_back(MaterialHeading(m, c));
  t.cells.resize(t.row_names.size());
  std::int32_t covered = 0;
  for (std::int32_t k = 1; k <= static_cast<std::int32_t>(m.materials.size()); ++k) {
    const AnalysisMaterial& material = m.Material(k);
    t.columns.push_back("Material " + std::to_string(k));
    t.left_aligned.push_back(false);
    // Material k covers from one past the highest type_end seen so far to its own type_end:
    // type_ends 10 then 25 give "1–10" and "11–25", while a later type_end of 8 gives "none" and
    // leaves covered at 10 through the max.
    t.cells[0].push_back(RangeText(covered + 1, material.type_end));
    covered = std::max(covered, material.type_end);
    for (int c = 0; c < kMaterialColumns; ++c) {
      t.cells[static_cast<std::size_t>(c) + 1].push_back(FigureText(material.values[static_cast<std::size_t>(c)]));
    }
  }
  return t;
}

std::string MassNote(const AnalysisModel& m) {
  std::string density_unit;
  const std::string mass_unit = MassUnit(m, &density_unit);
  const std::string text = "Mass: length \u00d7 area \u00d7 mass density of the element's material, ";
  // Without a mass unit the note says the figures stay in the file's units instead of naming a
  // unit.
  if (mass_unit.empty()) return text + "in the file's own units.";
  return text + "in " + mass_unit + " (mass densities read as " + density_unit + ").";
}

// With row names, every line starts with a name field (empty on the heading line and for rows past
// the names), so the cells stay in the same columns. With row_names {"A"}, columns {"x", "y"} and
// cells {{"1", "2"}} the text is "\tx\ty\nA\t1\t2\n".
std::string TableAsTsv(const PanelTable& table) {
  std::string out;
  const bool row_names = !table.row_names.empty();
  auto line = [&](const std::string* first, const std::vector<std::string>& cells) {
    std::string text;
    if (row_names) text = first != nullptr ? *first : std::string();
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (c > 0 || row_names) text += '\t';
      text += cells[c];
    }
    out += text + '\n';
  };
  // The heading line is written only when the table has columns; the summary table has none, so
  // its text starts with its first row.
  if (!table.columns.empty()) line(nullptr, table.columns);
  for (std::size_t r = 0; r < table.cells.size(); ++r) {
    line(row_names && r < table.row_names.size() ? &table.row_names[r] : nullptr, table.cells[r]);
  }
  return out;
}

}  // namespace kelvara::preview
