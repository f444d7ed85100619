// SPDX-License-Identifier: MIT
#include "exports/report.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "io/files.h"
#include "io/text_encoding.h"
#include "number_text/number_text.h"
#include "figures/tables.h"
#include "drawing/pdf/pdf_writer.h"
#include "exports/report_pages.h"
#include "figures/summary.h"

namespace kelvara::preview {
namespace {

using namespace page_layout;

// Points on paper a pixel of the drawing's scenes takes: numbers of
// kNumberPixels come out at kReportNumberPoints.
constexpr double kPointsPerPixel = kReportNumberPoints / kNumberPixels;
// A strip takes at most this part of a page's height.
constexpr double kStripShare = 0.5;

std::string UnitOrQuery(const std::string& unit) { return unit.empty() ? std::string("?") : unit; }

void TitleBlock(Pages& pages, const AnalysisModel& model, const ReportSource& source) {
  std::vector<std::string> lines;
  lines.push_back("File: " + (source.name.empty() ? model.own_path : source.name));
  if (source.geom) {
    lines.push_back("Date line: none (a Geom file has none)");
  } else {
    lines.push_back("Date line: " + (model.written.empty() ? std::string("none") : model.written));
  }
  lines.push_back("Units: length " + UnitOrQuery(model.unit_length) + ", area " + UnitOrQuery(model.unit_area) +
                  ", force " + UnitOrQuery(model.unit_force));
  lines.push_back(std::string("Layout: ") + (model.layout == AnalysisLayout::kHangers
                                                 ? "cables connected with hangers"
                                                 : "cables connected at the central node"));
  if (source.geom) {
    lines.push_back("No Analysis geometry file was read: the model is generated from the Geom file.");
    lines.push_back(source.sha256.empty() ? "SHA-256 of the Geom file: not given: " + source.sha256_note
                                          : "SHA-256 of the Geom file: " + source.sha256);
  } else {
    lines.push_back(source.sha256.empty() ? "SHA-256 of the Analysis geometry file: not given: " + source.sha256_note
                                          : "SHA-256 of the Analysis geometry file: " + source.sha256);
  }
  const double inner = pages.width() - 20;
  const std::string title = model.title.empty() ? std::string("(no title)") : model.title;
  const double tag_w = TextWidth("Kelvara report", kBodyPoints);
  const std::vector<std::string> title_lines = WrapText(title, kTitlePoints, true, inner - tag_w - 12);
  std::vector<std::string> body;
  for (const std::string& line : lines) {
    for (std::string& part : WrapText(line, kBodyPoints, false, inner)) body.push_back(std::move(part));
  }
  const double title_h = Pages::LineHeight(kTitlePoints) * static_cast<double>(title_lines.size());
  const double body_h = Pages::LineHeight(kBodyPoints + 0.5) * static_cast<double>(body.size());
  const double h = 10 + title_h + 6 + body_h + 8;
  const double top = pages.y();
  double y = top + 10;
  pages.Text(pages.left() + pages.width() - 10 - tag_w, y + kTitlePoints * 0.8, "Kelvara report", kBodyPoints, false,
             kGrey);
  for (const std::string& line : title_lines) {
    pages.Text(pages.left() + 10, y + kTitlePoints * 0.8, line, kTitlePoints, true);
    y += Pages::LineHeight(kTitlePoints);
  }
  y += 6;
  for (const std::string& line : body) {
    pages.Text(pages.left() + 10, y + kBodyPoints, line, kBodyPoints);
    y += Pages::LineHeight(kBodyPoints + 0.5);
  }
  const double l = pages.left(), r = pages.left() + pages.width(), b = top + h;
  pages.page().items.emplace_back(SceneLines{{kBlack, 0.8, false},
                                             {{ScenePoint{l, top}, ScenePoint{r, top}},
                                              {ScenePoint{r, top}, ScenePoint{r, b}},
                                              {ScenePoint{r, b}, ScenePoint{l, b}},
                                              {ScenePoint{l, b}, ScenePoint{l, top}}}});
  pages.Advance(h + kGap + 4);
}

std::string FamilyMaterial(std::int32_t type) { return type > 0 ? std::to_string(type) : std::string("none"); }

void Inputs(Pages& pages, const AnalysisModel& model, const ReportSource& source) {
  if (source.has_inputs) {
    const ParameterSet& ps = source.inputs;
    std::string from = "From the Geom file " + source.geom_name + ", which generates exactly the model of this report";
    from += source.geom || source.geom_sha256.empty() ? "." : " (its SHA-256: " + source.geom_sha256 + ").";
    Table figures;
    figures.columns = {"Input", "Symbol", "Value"};
    figures.left_aligned = {true, true, false};
    // The Geom file's unit names are its bytes; the report shows their characters.
    const std::string length = InUnit(ShownText(ps.unit_length.Trimmed()));
    const std::string area = InUnit(ShownText(ps.unit_area.Trimmed()));
    const std::string force = InUnit(ShownText(ps.unit_force.Trimmed()));
    figures.rows = {
        {"Number of modules", "NM", std::to_string(ps.NM)},
        {"Module length" + length, "LM", ValueText(ps.LM)},
        {"Sag of the upper cable" + length, "FS", ValueText(ps.FS)},
        {"Rise of the bottom cable" + length, "FI", ValueText(ps.FI)},
        {"Truss height" + length, "H", ValueText(ps.H)},
        {"Pretensioning force" + force, "H0", ValueText(ps.H0)},
    };
    pages.Heading("Inputs", Pages::LineHeight(kBodyPoints) * 2 + Pages::TableStart(figures));
    pages.Paragraph(from);
    pages.Advance(4);
    pages.DrawTable(figures);
    pages.Advance(-kGap / 2);
    pages.Paragraph(ps.cables_meet
                        ? "Layout: FS + FI reaches H, so the cables meet at the central node."
                        : "Layout: FS + FI is less than H, so hangers connect the cables over the whole span.");
    pages.Advance(kGap);
    Table families;
    families.columns = {"Member family", "Area" + area, "Material type"};
    families.left_aligned = {true, false, false};
    families.rows = {{"Upper cable", ValueText(ps.area_upper), FamilyMaterial(ps.material_type_upper)},
                     {"Bottom cable", ValueText(ps.area_bottom), FamilyMaterial(ps.material_type_bottom)},
                     {"Hangers", ValueText(ps.area_hanger), FamilyMaterial(ps.material_type_hanger)}};
    pages.Need(Pages::TableStart(families));
    pages.DrawTable(families);
    Table materials;
    materials.columns = {"Material type", "Mass density", "Elasticity modulus", "Tension sigma", "Compression sigma",
                         "Value 5",       "Value 6"};
    materials.left_aligned = {true, false, false, false, false, false, false};
    for (std::int32_t k = 1; k <= ps.material_rows; ++k) {
      std::vector<std::string> row = {std::to_string(k)};
      for (const float v : ps.Material(k)) row.push_back(ValueText(v));
      materials.rows.push_back(std::move(row));
    }
    pages.Need(Pages::TableStart(materials));
    pages.DrawTable(materials);
    return;
  }
  const Summary sum = Summarize(model);
  Table shown;
  shown.columns = {"Figure", "Value"};
  shown.left_aligned = {true, false};
  shown.rows = {{"Span" + InUnit(model.unit_length), NumberText(sum.span)},
                {"Height" + InUnit(model.unit_length), NumberText(sum.height)},
                {"Nodes", std::to_string(sum.nodes)},
                {"Elements", std::to_string(sum.elements)},
                {"Element groups", std::to_string(model.groups.size())},
                {"Materials", std::to_string(model.materials.size())}};
  for (std::int32_t g = 1; g <= static_cast<std::int32_t>(model.groups.size()); ++g) {
    shown.rows.push_back(
        {"Initial force, " + GroupName(model, g) + InUnit(model.unit_force), ValueText(model.Group(g).force)});
  }
  pages.Heading("Inputs", Pages::LineHeight(kBodyPoints) * 3 + Pages::TableStart(shown));
  pages.Paragraph(source.inputs_note);
  pages.Advance(4);
  pages.DrawTable(shown);
}

void Drawing(Pages& pages, const AnalysisModel& model, const ExportOptions& options, ExportOutcome* outcome) {
  const double k = kPointsPerPixel;
  const double usable_h = pages.bottom() - kMargin;
  const ReportDrawing drawing =
      PlanReportDrawing(model, options.numbers, pages.width() / k - 4, usable_h * kStripShare / k);
  outcome->numbers_shown = drawing.numbers_shown;
  outcome->numbers_left_out = drawing.numbers_left_out;
  const std::size_t n = drawing.strips.size();
  const double caption_h = Pages::LineHeight(kSmallPoints) + 1;
  // A strip with its frame, 2 pixels outside it, where its lines are cut off.
  auto strip_h = [&](std::size_t i) { return (drawing.strips[i].scene.height + 4) * k; };

  std::string intro = "Drawn to one scale";
  if (n > 1) {
    intro += " in " + std::to_string(n) +
             " strips; each strip begins at the station where the one before it ends, and its caption names the "
             "stations it shows";
  }
  intro += ". Numbers are set at " + std::to_string(static_cast<int>(kReportNumberPoints)) + " pt";
  if (drawing.numbers_left_out > 0) {
    intro += "; " + std::to_string(drawing.numbers_left_out) + " of " +
             std::to_string(drawing.numbers_left_out + drawing.numbers_shown) + " found no room and are left out";
  }
  intro += ".";
  pages.Heading("Drawing", Pages::LineHeight(kBodyPoints) * 2 + caption_h + (n > 0 ? strip_h(0) : 0));
  pages.Paragraph(intro);
  pages.Advance(6);

  const std::string unit = UnitOrQuery(model.unit_length);
  for (std::size_t i = 0; i < n; ++i) {
    const ReportStrip& strip = drawing.strips[i];
    pages.Need(caption_h + strip_h(i) + 4);
    std::string caption;
    if (n > 1) caption = "Strip " + std::to_string(i + 1) + " of " + std::to_string(n) + ": ";
    if (strip.first_station >= 0 && strip.last_station >= 0) {
      caption += (n > 1 ? "stations " : "Stations ") + std::to_string(strip.first_station) + " to " +
                 std::to_string(strip.last_station) + ", ";
    }
    caption += "x = " + NumberText(strip.x0) + " to " + NumberText(strip.x1) + " " + unit;
    pages.Text(pages.left(), pages.y() + kSmallPoints, caption, kSmallPoints, false, kGrey);
    pages.Advance(caption_h);
    const double top = pages.y();
    AppendScene(pages.page(), strip.scene, {pages.left() + 2 * k, top + 2 * k}, k);
    const double l = pages.left(), r = pages.left() + (strip.scene.width + 4) * k, b = top + strip_h(i), t = top;
    pages.page().items.emplace_back(SceneLines{{kLightGrey, 0.5, false},
                                               {{ScenePoint{l, t}, ScenePoint{r, t}},
                                                {ScenePoint{r, t}, ScenePoint{r, b}},
                                                {ScenePoint{r, b}, ScenePoint{l, b}},
                                                {ScenePoint{l, b}, ScenePoint{l, t}}}});
    pages.Advance(strip_h(i) + 6);
  }

  // The legend: a sample line a group, and the scale bar.
  const double legend_h = Pages::LineHeight(kBodyPoints) + 6;
  pages.Need(legend_h);
  const double row_y = pages.y() + legend_h / 2;
  double x = pages.left();
  for (std::int32_t g = 1; g <= static_cast<std::int32_t>(model.groups.size()); ++g) {
    const std::string name = GroupName(model, g);
    const double w = 18 + 4 + TextWidth(name, kSmallPoints) + 12;
    if (x + w > pages.left() + pages.width() * 0.7 && x > pages.left()) break;  // the rest would crowd the bar
    pages.page().items.emplace_back(SceneFill{{x, row_y - 1, 18, 2}, TrussScene::GroupColour(g)});
    pages.Text(x + 22, row_y + kSmallPoints * 0.35, name, kSmallPoints);
    x += w;
  }
  if (drawing.scale > 0 && std::isfinite(drawing.scale)) {
    const double length = RoundLength(100 / drawing.scale);
    const double bar = length * drawing.scale * k;
    const std::string label = NumberText(length) + " " + unit;
    const double right = pages.left() + pages.width();
    pages.page().items.emplace_back(
        SceneLines{{kBlack, 0.8, false},
                   {{ScenePoint{right - bar, row_y + 2}, ScenePoint{right, row_y + 2}},
                    {ScenePoint{right - bar, row_y - 1}, ScenePoint{right - bar, row_y + 5}},
                    {ScenePoint{right, row_y - 1}, ScenePoint{right, row_y + 5}}}});
    pages.Text(right - bar - 6 - TextWidth(label, kSmallPoints), row_y + kSmallPoints * 0.6, label, kSmallPoints);
  }
  pages.Advance(legend_h + kGap);
}

void Figures(Pages& pages, const AnalysisModel& model) {
  const Summary sum = Summarize(model);
  const std::string mass_unit = MassUnit(model);
  const std::string mass_caption = mass_unit.empty() ? "Mass (in the file's units)" : "Mass (" + mass_unit + ")";
  const std::string length_caption = "Length" + InUnit(model.unit_length);

  Table groups;
  const PanelTable panel_groups = GroupsTable(model);
  groups.columns = panel_groups.columns;
  groups.columns.push_back(length_caption);
  groups.columns.push_back(mass_caption);
  groups.left_aligned = {true, false, false, false, false, false};
  for (std::size_t g = 0; g < panel_groups.cells.size(); ++g) {
    std::vector<std::string> row = panel_groups.cells[g];
    row.push_back(NumberText(sum.groups[g].length));
    row.push_back(NumberText(sum.groups[g].mass));
    groups.rows.push_back(std::move(row));
  }
  pages.Heading("Element groups", Pages::TableStart(groups));
  pages.DrawTable(groups);

  // The panel's table has a column a material; here a row a material.
  Table materials;
  const PanelTable panel_materials = MaterialsTable(model);
  materials.columns = {"Material"};
  materials.columns.insert(materials.columns.end(), panel_materials.row_names.begin(), panel_materials.row_names.end());
  materials.left_aligned.assign(materials.columns.size(), false);
  materials.left_aligned[0] = true;
  for (std::size_t m = 0; m < panel_materials.columns.size(); ++m) {
    std::vector<std::string> row = {std::to_string(m + 1)};
    for (const std::vector<std::string>& cells : panel_materials.cells) row.push_back(cells[m]);
    materials.rows.push_back(std::move(row));
  }
  pages.Heading("Materials", Pages::TableStart(materials));
  pages.DrawTable(materials);

  Table figures;
  figures.columns = {"Figure", "Value"};
  figures.left_aligned = {true, false};
  figures.rows = {{"Span" + InUnit(model.unit_length), NumberText(sum.span)},
                  {"Height" + InUnit(model.unit_length), NumberText(sum.height)},
                  {"Nodes", std::to_string(sum.nodes)},
                  {"Elements", std::to_string(sum.elements)}};
  pages.Heading("Summary", Pages::TableStart(figures));
  pages.DrawTable(figures);
  Table totals;
  totals.columns = {"Group", "Elements", length_caption, mass_caption};
  totals.left_aligned = {true, false, false, false};
  totals.bold_last = true;
  std::int64_t total_elements = 0;
  for (std::int32_t g = 1; g <= static_cast<std::int32_t>(sum.groups.size()); ++g) {
    const GroupSummary& gs = sum.groups[static_cast<std::size_t>(g - 1)];
    totals.rows.push_back(
        {GroupName(model, g), std::to_string(gs.elements), NumberText(gs.length), NumberText(gs.mass)});
    total_elements += gs.elements;
  }
  totals.rows.push_back(
      {"Total", std::to_string(total_elements), NumberText(sum.TotalLength()), NumberText(sum.TotalMass())});
  pages.Need(Pages::TableStart(totals));
  pages.DrawTable(totals);
  pages.Paragraph(MassNote(model) +
                  " Lengths are distances between the end nodes; sums are taken in double precision and shown with 7 "
                  "significant digits.");
  pages.Advance(kGap);

  pages.Heading("Geometry warnings", Pages::LineHeight(kBodyPoints) * 2);
  if (model.warnings.empty()) pages.Paragraph("none");
  for (const std::string& warning : model.warnings) pages.Paragraph(warning);
  pages.Advance(kGap);
}

// How many rows of a table of `count` the options let into the appendix.
std::int64_t RowsShown(std::int64_t count, TableRows tables) {
  return tables == TableRows::kAll ? count : std::min(count, kReportTableRows);
}

void Appendix(Pages& pages, const AnalysisModel& model, const ExportOptions& options, ExportOutcome* outcome) {
  if (options.tables == TableRows::kNone) return;
  const std::string length = InUnit(model.unit_length);
  auto cut_note = [&](const char* what, std::int64_t shown, std::int64_t count) {
    return std::string(what) + " " + std::to_string(shown + 1) + " to " + std::to_string(count) +
           " are left out of this table; the option --tables all puts every row in the report.";
  };

  const std::int64_t nodes = RowsShown(model.node_count, options.tables);
  outcome->node_rows_left_out = model.node_count - nodes;
  Table node_table;
  node_table.columns = {"Node", "x" + length, "y" + length};
  node_table.left_aligned = {false, false, false};
  for (std::int32_t n = 1; n <= nodes; ++n) {
    const AnalysisNode& node = model.Node(n);
    node_table.rows.push_back({std::to_string(n), ValueText(node.x), ValueText(node.y)});
  }
  pages.Heading("Appendix: nodes", Pages::LineHeight(kBodyPoints) * 2 + Pages::TableStart(node_table));
  if (nodes < model.node_count) {
    pages.Paragraph(cut_note("Nodes", nodes, model.node_count));
    pages.Advance(4);
  }
  pages.DrawTable(node_table);

  const std::int64_t elements = RowsShown(model.element_count, options.tables);
  outcome->element_rows_left_out = model.element_count - elements;
  Table element_table;
  element_table.columns = {"Element",
                           "Node 1",
                           "Node 2",
                           "Family",
                           "Length" + length,
                           "Area" + InUnit(model.unit_area),
                           "Initial force" + InUnit(model.unit_force),
                           "Material"};
  element_table.left_aligned = {false, false, false, true, false, false, false, false};
  for (std::int32_t e = 1; e <= elements; ++e) {
    const AnalysisElement& el = model.Element(e);
    const AnalysisGroup& group = model.Group(el.group);
    element_table.rows.push_back({std::to_string(e), std::to_string(el.node1), std::to_string(el.node2),
                                  GroupName(model, el.group), NumberText(ElementLength(model, e)),
                                  ValueText(group.area), ValueText(group.force), std::to_string(el.material)});
  }
  pages.Heading("Appendix: elements", Pages::LineHeight(kBodyPoints) * 2 + Pages::TableStart(element_table));
  if (elements < model.element_count) {
    pages.Paragraph(cut_note("Elements", elements, model.element_count));
    pages.Advance(4);
  }
  pages.DrawTable(element_table);
}

}  // namespace

std::vector<Scene> LayOutReport(const AnalysisModel& model, const ReportSource& source, const ExportOptions& options,
                                ExportOutcome* outcome) {
  ExportOutcome ignored;
  if (outcome == nullptr) outcome = &ignored;
  *outcome = {};
  Pages pages(options.paper == PaperSize::kA4 ? 595 : 612, options.paper == PaperSize::kA4 ? 842 : 792);
  TitleBlock(pages, model, source);
  Inputs(pages, model, source);
  Drawing(pages, model, options, outcome);
  Figures(pages, model);
  Appendix(pages, model, options, outcome);
  pages.Paragraph("Made by Kelvara " KELVARA_VERSION ".", kSmallPoints, kGrey);
  std::string foot = source.name.empty() ? std::string("Kelvara report") : source.name;
  if (!model.title.empty()) foot = model.title + " \u2013 " + foot;
  return pages.Finish(foot);
}

Status WriteReportFile(const AnalysisModel& model, const std::string& path, const ExportOptions& options,
                       ExportOutcome* outcome) {
  const ReportSource source = ReadReportSource(options.source, model);
  const std::vector<Scene> pages = LayOutReport(model, source, options, outcome);
  const std::string title = model.title.empty() ? std::string("Cable truss") : model.title;
  const std::string pdf = PdfDocument(pages, title, "Kelvara " KELVARA_VERSION);
  // A failure names the path and the reason already.
  return WriteFileAtomically(path, pdf);
}

}  // namespace kelvara::preview
