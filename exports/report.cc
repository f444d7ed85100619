// SPDX-License-Identifier: MIT
#include "exports/report.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <future>
#include <ostream>
#include <set>
#include <system_error>

#include "io/files.h"
#include "io/text_encoding.h"
#include "figures/figures.h"
#include "model/force_model.h"
#include "model/generate.h"
#include "number_text/figure_text.h"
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

// An empty unit name is shown as "?" so the units line and the scale label never end in a bare
// gap.
std::string UnitOrQuery(const std::string& unit) { return unit.empty() ? std::string("?") : unit; }

// Gathers the block's lines first and wraps them, so its height is known before anything is drawn
// and the frame can be laid around it. Example: one title line and seven body lines give h = 10 +
// LineHeight(kTitlePoints) + 6 + 7 × LineHeight(kBodyPoints + 0.5) + 8.
void TitleBlock(Pages& pages, const AnalysisModel& model, const ReportSource& source) {
  std::vector<std::string> lines;
  lines.push_back("File: " + (source.name.empty() ? model.own_path : source.name));
  // A report made from a Geom file has no date line; otherwise the model's written date is shown,
  // or "none" when it is empty.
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
  // Ten points of padding inside each side of the frame.
  const double inner = pages.width() - 20;
  const std::string title = model.title.empty() ? std::string("(no title)") : model.title;
  const double tag_w = TextWidth("Kelvara report", kBodyPoints);
  // The title is wrapped to the room left of the grey tag, less a 12-point gap, so a long title
  // never runs under it.
  const std::vector<std::string> title_lines = WrapText(title, kTitlePoints, true, inner - tag_w - 12);
  std::vector<std::string> body;
  for (const std::string& line : lines) {
    for (std::string& part : WrapText(line, kBodyPoints, false, inner)) body.push_back(std::move(part));
  }
  const double title_h = Pages::LineHeight(kTitlePoints) * static_cast<double>(title_lines.size());
  // This step must match the one in the drawing loop below, or the frame would not fit the text.
  const double body_h = Pages::LineHeight(kBodyPoints + 0.5) * static_cast<double>(body.size());
  const double h = 10 + title_h + 6 + body_h + 8;
  const double top = pages.y();
  double y = top + 10;
  // The tag shares the baseline of the title's first line.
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
  // The frame's four sides, drawn from the block's top to its computed bottom b.
  pages.page().items.emplace_back(SceneLines{{kBlack, 0.8, false},
                                             {{ScenePoint{l, top}, ScenePoint{r, top}},
                                              {ScenePoint{r, top}, ScenePoint{r, b}},
                                              {ScenePoint{r, b}, ScenePoint{l, b}},
                                              {ScenePoint{l, b}, ScenePoint{l, top}}}});
  pages.Advance(h + kGap + 4);
}

std::string FamilyMaterial(std::int32_t type) { return type > 0 ? std::to_string(type) : std::string("none"); }

// Two forms: with the Geom file's parameters, the inputs that generate the model and its families
// and materials; without them, figures read off the model and each group's initial force.
void Inputs(Pages& pages, const AnalysisModel& model, const ReportSource& source) {
  if (source.has_inputs) {
    const ParameterSet& ps = source.inputs;
    std::string from = "From the Geom file " + source.geom_name + ", which generates exactly the model of this report";
    // || binds tighter than ?:, so the digest is added only when the source is not a Geom file and
    // a digest exists; otherwise the sentence just ends.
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
        {"Module length" + length, "LM", FigureText(ps.LM)},
        {"Sag of the upper cable" + length, "FS", FigureText(ps.FS)},
        {"Rise of the bottom cable" + length, "FI", FigureText(ps.FI)},
        {"Truss height" + length, "H", FigureText(ps.H)},
        {"Pretensioning force" + force, "H0", FigureText(ps.H0)},
    };
    // The room asked for with the heading covers the two-line paragraph and the start of the
    // table, so the heading does not stand alone at a page's foot.
    pages.Heading("Inputs", Pages::LineHeight(kBodyPoints) * 2 + Pages::TableStart(figures));
    pages.Paragraph(from);
    pages.Advance(4);
    pages.DrawTable(figures);
    // Half a gap is taken back so the layout sentence sits close under the table.
    pages.Advance(-kGap / 2);
    pages.Paragraph(ps.cables_meet
                        ? "Layout: FS + FI reaches H, so the cables meet at the central node."
                        : "Layout: FS + FI is less than H, so hangers connect the cables over the whole span.");
    pages.Advance(kGap);
    Table families;
    families.columns = {"Member family", "Area" + area, "Material type"};
    families.left_aligned = {true, false, false};
    families.rows = {{"Upper cable", FigureText(ps.area_upper), FamilyMaterial(ps.material_type_upper)},
                     {"Bottom cable", FigureText(ps.area_bottom), FamilyMaterial(ps.material_type_bottom)},
                     {"Hangers", FigureText(ps.area_hanger), FamilyMaterial(ps.material_type_hanger)}};
    // Room for the table's start is asked for before drawing it, as for the material table below.
    pages.Need(Pages::TableStart(families));
    pages.DrawTable(families);
    Table materials;
    materials.columns = {"Material type"};
    for (int c = 0; c < kMaterialColumns; ++c) materials.columns.push_back(MaterialHeading(model, c));
    materials.left_aligned = {true, false, false, false, false, false, false};
    // Material types run from 1 to material_rows; with no rows the table has only its heading row.
    for (std::int32_t k = 1; k <= ps.material_rows; ++k) {
      std::vector<std::string> row = {std::to_string(k)};
      for (const float v : ps.Material(k)) row.push_back(FigureText(v));
      materials.rows.push_back(std::move(row));
    }
    pages.Need(Pages::TableStart(materials));
    pages.DrawTable(materials);
    pages.Advance(-kGap / 2);
    pages.Paragraph(kUnusedMaterialValues);
    pages.Advance(kGap);
    return;
  }
  // Without Geom inputs the figures come from the model itself, and groups are numbered from 1 as
  // model.Group expects.
  const Summary sum = Summarize(model);
  Table shown;
  shown.columns = {"Figure", "Value"};
  shown.left_aligned = {true, false};
  shown.rows = {{"Span" + InUnit(model.unit_length), FigureText(sum.span)},
                {"Height" + InUnit(model.unit_length), FigureText(sum.height)},
                {"Nodes", std::to_string(sum.nodes)},
                {"Elements", std::to_string(sum.elements)},
                {"Element groups", std::to_string(model.groups.size())},
                {"Materials", std::to_string(model.materials.size())}};
  for (std::int32_t g = 1; g <= static_cast<std::int32_t>(model.groups.size()); ++g) {
    shown.rows.push_back({"Initial force, " + GroupName(model, g) + InUnit(model.unit_force),
                          FigureText(model.Group(g).force)});
  }
  pages.Heading("Inputs", Pages::LineHeight(kBodyPoints) * 3 + Pages::TableStart(shown));
  // The note here is the source's own inputs_note, given room for up to three lines by the
  // heading.
  pages.Paragraph(source.inputs_note);
  pages.Advance(4);
  pages.DrawTable(shown);
}

// The paper's width and height in points.
double PaperWidth(const ExportOptions& options) { return options.paper == PaperSize::kA4 ? 595 : 612; }
// A4 is 595 × 842 points; every other paper size gets 612 × 792.
double PaperHeight(const ExportOptions& options) { return options.paper == PaperSize::kA4 ? 842 : 792; }

// The drawing's strips for the paper's width and a share of its height.
ReportDrawing PlanDrawing(const AnalysisModel& model, const ExportOptions& options) {
  // Points become drawing pixels by dividing by k. The 4 pixels taken off the width are the
  // 2-pixel margin Drawing leaves on each side of a strip inside its frame; the height is the page
  // less its top and bottom margins, of which a strip may take kStripShare.
  const double k = kPointsPerPixel;
  const double width = PaperWidth(options) - 2 * kMargin;
  const double usable_h = (PaperHeight(options) - kMargin) - kMargin;
  return PlanReportDrawing(model, options.numbers, width / k - 4, usable_h * kStripShare / k);
}

// A formula of the force model as a report sets it: x for the product, a
// superscript square.
std::string Typeset(std::string formula) {
  // Resuming at the replacement's start cannot loop, since neither " × " nor "²" contains the
  // pattern. Example: "H0 * FI / FS" becomes "H0 × FI / FS" and "span^2" becomes "span²".
  for (std::size_t at = formula.find(" * "); at != std::string::npos; at = formula.find(" * ", at)) {
    formula.replace(at, 3, " \u00d7 ");
  }
  for (std::size_t at = formula.find("^2"); at != std::string::npos; at = formula.find("^2", at)) {
    formula.replace(at, 2, "\u00b2");
  }
  return formula;
}

// "80 kN", or "80" where the file names no force unit.
std::string Measured(double value, const std::string& unit) {
  return FigureText(value) + (unit.empty() ? std::string() : " " + unit);
}

// The force model, stated with this model's numbers: how each family's
// initial force is formed, what a cable's force means for its elements,
// the supports and the self weight.
void Method(Pages& pages, const AnalysisModel& model, const ReportSource& source) {
  const std::string force_unit = model.unit_force;
  const std::string length_unit = model.unit_length;
  // Only a model with exactly as many groups as kFamilyForceRules is read as the families, group f
  // + 1 taking rule f; any other count gets the one general paragraph and nothing more.
  const bool families = model.groups.size() == kFamilyForceRules.size();
  pages.Heading("Method and assumptions", Pages::LineHeight(kBodyPoints) * 4);
  if (!families) {
    pages.Paragraph("The file's " + std::to_string(model.groups.size()) +
                    " element groups are not Kelvara's three member families: each group's initial force is taken "
                    "as the axial force of its elements. Stresses are N / A; the utilisation is the stress over the "
                    "tension sigma of the element's material.");
    pages.Advance(kGap);
    return;
  }
  // The summary's span is used when no Geom inputs give NM × LM.
  const Summary sum = Summarize(model);
  if (source.has_inputs) {
    const ParameterSet& ps = source.inputs;
    // The span is NM × LM taken in double, so a large NM cannot overflow; with NM = 10 and LM = 4
    // the sentence names 10 modules of 4 and a span of 40.
    pages.Paragraph("Both cables are quadratic parabolas over the span of NM = " + std::to_string(ps.NM) +
                    " modules of LM = " + Measured(ps.LM, length_unit) + ", " +
                    Measured(static_cast<double>(ps.NM) * double{ps.LM}, length_unit) +
                    ". The upper cable hangs from supports at the height H = " + Measured(ps.H, length_unit) +
                    " and sags by FS = " + Measured(ps.FS, length_unit) +
                    "; the bottom cable is anchored at height 0 and rises by FI = " + Measured(ps.FI, length_unit) +
                    ".");
  } else {
    pages.Paragraph("Both cables are quadratic parabolas over the span of " + Measured(sum.span, length_unit) +
                    ", as the nodes of the file give it.");
  }
  pages.Advance(4);
  pages.Paragraph(
      "H0 is the bottom cable's horizontal force. The upper cable's horizontal force, H0 \u00d7 FI / FS, balances "
      "the bottom cable's pull on the hangers, and each hanger carries the bottom cable's deviation force over one "
      "module, 8 \u00d7 H0 \u00d7 FI \u00d7 LM / span\u00b2:");
  pages.Advance(4);
  Table rules;
  rules.columns = {"Member family", "Initial force", "With this model's values", "Value" + InUnit(force_unit)};
  rules.left_aligned = {true, true, true, false};
  // The values column writes the rule out with the Geom numbers, by position: rule 0 as H0 × FI /
  // FS, rule 1 as H0 itself, any later one as the hanger formula. With H0 = 80, FI = 2 and FS = 4
  // the first row reads 80 × 2 / 4; the last column is still the group's force from the model, not
  // this sum.
  for (std::size_t f = 0; f < kFamilyForceRules.size(); ++f) {
    const FamilyForceRule& rule = kFamilyForceRules[f];
    const std::int32_t g = static_cast<std::int32_t>(f) + 1;
    std::string values = "as the file gives it";
    if (source.has_inputs) {
      const ParameterSet& ps = source.inputs;
      const std::string h0 = FigureText(ps.H0), fi = FigureText(ps.FI);
      values = f == 0   ? h0 + " \u00d7 " + fi + " / " + FigureText(ps.FS)
               : f == 1 ? h0
                        : "8 \u00d7 " + h0 + " \u00d7 " + fi + " \u00d7 " + FigureText(ps.LM) + " / " +
                              FigureText(static_cast<double>(ps.NM) * double{ps.LM}) + "\u00b2";
    }
    rules.rows.push_back({GroupName(model, g),
                          Typeset(rule.formula) + (rule.horizontal ? ", horizontal" : ", axial"), values,
                          FigureText(model.Group(g).force)});
  }
  pages.Need(Pages::TableStart(rules));
  pages.DrawTable(rules);
  pages.Advance(-kGap / 2);

  std::string cable = "A cable's initial force F is the horizontal component of its force, so an element of it "
                      "carries the axial force N = F \u00d7 length / horizontal length";
  const AnalysisGroup& upper = model.Group(1);
  // The example uses the upper cable's first element only when the group has elements (first from
  // 1 up to last). With F = 40, a length of 5.1 and a horizontal run of 5 it shows 40 × 5.1 / 5 =
  // 40.8; a vertical element (dx 0) or a non-finite force leaves the example out.
  if (upper.first >= 1 && upper.first <= upper.last) {
    const std::int32_t e = upper.first;
    const AnalysisElement& el = model.Element(e);
    const double dx = std::abs(double{model.Node(el.node2).x} - double{model.Node(el.node1).x});
    const double n = InitialAxialForce(model, e);
    if (dx > 0 && std::isfinite(n)) {
      cable += ": element " + std::to_string(e) + " of the upper cable, " +
               Measured(ElementLength(model, e), length_unit) + " long over " + Measured(dx, length_unit) +
               ", carries " + FigureText(upper.force) + " \u00d7 " + FigureText(ElementLength(model, e)) + " / " +
               FigureText(dx) + " = " + Measured(n, force_unit) + ", not " + Measured(upper.force, force_unit);
    }
  }
  pages.Paragraph(cable + ". A hanger carries its F. With these forces every node of the two parabolas is in "
                          "equilibrium.");
  pages.Advance(4);
  const std::string stress_unit = StressUnit(model);
  pages.Paragraph("Stresses are N / A" + (stress_unit.empty() ? std::string() : ", in " + stress_unit) +
                  "; the utilisation is the stress over the tension sigma of the element's material (the largest of "
                  "each member family are under Stresses below).");
  pages.Advance(4);
  std::string supports = "The supports";
  // The node range is named only when it is set and in order.
  if (model.support_first >= 1 && model.support_last >= model.support_first) {
    supports += " (nodes " + std::to_string(model.support_first) + " to " + std::to_string(model.support_last) + ")";
  }
  pages.Paragraph(supports +
                  " are pinned: held in both directions, free to turn. The self weight is not part of the form: the "
                  "initial forces hold the cables in their parabolas under pretension alone, and the self weight "
                  "and any load come on top of them.");
  pages.Advance(kGap);
}

// Which parts of the pages a layout makes: all of them, or all but the
// strips' drawings, whose room alone decides where everything goes.
enum class Strips { kDrawn, kRoomOnly };

// Each strip is framed and captioned in both kinds of layout; only the scene inside depends on
// strips, so both passes of WriteReportFile break the pages in the same places.
void Drawing(Pages& pages, const AnalysisModel& model, const ReportDrawing& drawing, Strips strips,
             ExportOutcome* outcome) {
  const double k = kPointsPerPixel;
  // outcome is never null here: the public entry points put a local in its place.
  outcome->numbers_shown = drawing.numbers_shown;
  outcome->numbers_left_out = drawing.numbers_left_out;
  const std::size_t n = drawing.strips.size();
  const double caption_h = Pages::LineHeight(kSmallPoints) + 1;
  // A strip with its frame, 2 pixels outside it, where its lines are cut off.
  auto strip_h = [&](std::size_t i) { return (drawing.strips[i].area.bottom() + 4) * k; };

  std::string intro = "Drawn to one scale";
  // The explanation of strips and stations is given only when the drawing needs more than one
  // strip.
  if (n > 1) {
    intro += " in " + std::to_string(n) +
             " strips; each strip begins at the station where the one before it ends, and its caption names the "
             "stations it shows";
  }
  // The cast drops any fraction of the point size.
  intro += ". Numbers are set at " + std::to_string(static_cast<int>(kReportNumberPoints)) + " pt";
  if (drawing.numbers_left_out > 0) {
    intro += "; " + std::to_string(drawing.numbers_left_out) + " of " +
             std::to_string(drawing.numbers_left_out + drawing.numbers_shown) + " found no room and are left out";
  }
  intro += ".";
  // The heading asks for room for the intro, the first caption and the first strip, so it is not
  // left alone at the bottom of a page.
  pages.Heading("Drawing", Pages::LineHeight(kBodyPoints) * 2 + caption_h + (n > 0 ? strip_h(0) : 0));
  pages.Paragraph(intro);
  pages.Advance(6);

  const std::string unit = UnitOrQuery(model.unit_length);
  for (std::size_t i = 0; i < n; ++i) {
    const ReportStrip& strip = drawing.strips[i];
    // Each caption and its strip are kept together on one page, with 4 points to spare.
    pages.Need(caption_h + strip_h(i) + 4);
    std::string caption;
    if (n > 1) caption = "Strip " + std::to_string(i + 1) + " of " + std::to_string(n) + ": ";
    // With two or more strips the caption is numbered; a negative station at either end leaves the
    // station range out, while the x range is always given.
    if (strip.first_station >= 0 && strip.last_station >= 0) {
      caption += (n > 1 ? "stations " : "Stations ") + std::to_string(strip.first_station) + " to " +
                 std::to_string(strip.last_station) + ", ";
    }
    caption += "x = " + FigureText(strip.x0) + " to " + FigureText(strip.x1) + " " + unit;
    pages.Text(pages.left(), pages.y() + kSmallPoints, caption, kSmallPoints, false, kGrey);
    pages.Advance(caption_h);
    const double top = pages.y();
    if (strips == Strips::kDrawn) {
      // The scene is drawn 2 pixels in from the frame's corner, scaled by k to points like the
      // rest of the strip.
      AppendScene(pages.page(), drawing.StripScene(i), {pages.left() + 2 * k, top + 2 * k}, k);
    }
    // The frame's right and bottom edges lie 4 pixels beyond the scene area's right and bottom.
    const double l = pages.left(), r = pages.left() + (strip.area.right() + 4) * k, b = top + strip_h(i), t = top;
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
  // Legend samples and names are centred on one row halfway down the legend's height.
  const double row_y = pages.y() + legend_h / 2;
  double x = pages.left();
  for (std::int32_t g = 1; g <= static_cast<std::int32_t>(model.groups.size()); ++g) {
    const std::string name = GroupName(model, g);
    const double w = 18 + 4 + TextWidth(name, kSmallPoints) + 12;
    // The first group is always placed; a later one that would reach past 70% of the width stops
    // the legend, and the groups after it are not listed.
    if (x + w > pages.left() + pages.width() * 0.7 && x > pages.left()) break;  // the rest would crowd the bar
    pages.page().items.emplace_back(SceneFill{{x, row_y - 1, 18, 2}, TrussScene::GroupColour(g)});
    pages.Text(x + 22, row_y + kSmallPoints * 0.35, name, kSmallPoints);
    x += w;
  }
  if (drawing.scale > 0 && std::isfinite(drawing.scale)) {
    // The bar stands for about 100 pixels of the drawing, rounded by RoundLength to the length it
    // shows. Example: at a scale of 4 pixels a unit, 100 / 4 = 25 units, and if RoundLength keeps
    // 25 the bar is 25 × 4 × k points long.
    const double length = RoundLength(100 / drawing.scale);
    const double bar = length * drawing.scale * k;
    const std::string label = FigureText(length) + " " + unit;
    const double right = pages.left() + pages.width();
    pages.page().items.emplace_back(
        SceneLines{{kBlack, 0.8, false},
                   {{ScenePoint{right - bar, row_y + 2}, ScenePoint{right, row_y + 2}},
                    {ScenePoint{right - bar, row_y - 1}, ScenePoint{right - bar, row_y + 5}},
                    {ScenePoint{right, row_y - 1}, ScenePoint{right, row_y + 5}}}});
    // The label sits 6 points left of the bar, its right end against it.
    pages.Text(right - bar - 6 - TextWidth(label, kSmallPoints), row_y + kSmallPoints * 0.6, label, kSmallPoints);
  }
  pages.Advance(legend_h + kGap);
}

// How the report shows its figures.
constexpr char kFiguresNote[] =
    "Figures outside the appendix are rounded to 4 significant digits; the appendix quotes the Analysis geometry "
    "file.";

// Each group's most utilised element (the most stressed where no element
// has a tension sigma) under the initial forces.
void Stresses(Pages& pages, const AnalysisModel& model, const Summary& sum) {
  const std::string stress = InUnit(StressUnit(model));
  Table table;
  table.columns = {"Group",  "Element", "Axial force" + InUnit(model.unit_force), "Area" + InUnit(model.unit_area),
                   "Stress" + stress, "Tension sigma" + stress, "Utilisation"};
  table.left_aligned = {true, false, false, false, false, false, false};
  for (std::int32_t g = 1; g <= static_cast<std::int32_t>(sum.groups.size()); ++g) {
    const GroupSummary& gs = sum.groups[static_cast<std::size_t>(g - 1)];
    // The most utilised element is shown where one exists, the most stressed otherwise; 0 for both
    // leaves a row of dashes with only the group's largest force and area.
    const std::int32_t e = gs.utilisation_element != 0 ? gs.utilisation_element : gs.stress_element;
    if (e == 0) {
      table.rows.push_back({GroupName(model, g), "\u2013", FigureText(gs.largest_force),
                            FigureText(model.Group(g).area), "\u2013", "\u2013", "\u2013"});
      continue;
    }
    const ElementStress s = ElementStressOf(model, e);
    table.rows.push_back({GroupName(model, g), std::to_string(e), FigureText(s.axial_force),
                          FigureText(model.Group(g).area), FigureText(s.stress), FigureText(s.tension_sigma),
                          FigureText(s.utilisation)});
  }
  pages.Heading("Stresses", Pages::LineHeight(kBodyPoints) * 3 + Pages::TableStart(table));
  pages.Paragraph(
      "Each member family's most utilised element under the initial forces: the axial force N by the force model "
      "above, the stress N / A and the utilisation, the stress over the tension sigma of the element's material "
      "(\u2013 where the material gives no tension sigma).");
  pages.Advance(4);
  pages.DrawTable(table);
  pages.Advance(kGap / 2);
}

void Figures(Pages& pages, const AnalysisModel& model) {
  const Summary sum = Summarize(model);
  const std::string mass_unit = MassUnit(model);
  // Without a mass unit the mass column says the figures are in the file's own units.
  const std::string mass_caption = mass_unit.empty() ? "Mass (in the file's units)" : "Mass (" + mass_unit + ")";
  const std::string length_caption = "Length" + InUnit(model.unit_length);

  // The panel's groups table without the rule of each force, which the
  // method above states in full.
  Table groups;
  const PanelTable panel_groups = GroupsTable(model);
  constexpr std::size_t kGroupColumns = 4;
  // Only the panel's first four columns are kept; length and mass are added from the summary, row
  // g taking sum.groups[g] by index.
  groups.columns.assign(panel_groups.columns.begin(), panel_groups.columns.begin() + kGroupColumns);
  groups.columns.push_back(length_caption);
  groups.columns.push_back(mass_caption);
  groups.left_aligned = {true, false, false, false, false, false};
  for (std::size_t g = 0; g < panel_groups.cells.size(); ++g) {
    std::vector<std::string> row(panel_groups.cells[g].begin(), panel_groups.cells[g].begin() + kGroupColumns);
    row.push_back(FigureText(sum.groups[g].length));
    row.push_back(FigureText(sum.groups[g].mass));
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
  // The panel is transposed: its columns are materials and its row names the properties. Example:
  // two materials with six properties become two rows of seven cells, the first the material's
  // number from 1.
  for (std::size_t m = 0; m < panel_materials.columns.size(); ++m) {
    std::vector<std::string> row = {std::to_string(m + 1)};
    for (const std::vector<std::string>& cells : panel_materials.cells) row.push_back(cells[m]);
    materials.rows.push_back(std::move(row));
  }
  pages.Heading("Materials", Pages::TableStart(materials));
  pages.DrawTable(materials);
  pages.Advance(-kGap / 2);
  pages.Paragraph(kUnusedMaterialValues);
  pages.Advance(kGap);

  // Stresses reuses this summary rather than computing its own.
  Stresses(pages, model, sum);

  Table figures;
  figures.columns = {"Figure", "Value"};
  figures.left_aligned = {true, false};
  figures.rows = {{"Span" + InUnit(model.unit_length), FigureText(sum.span)},
                  {"Height" + InUnit(model.unit_length), FigureText(sum.height)},
                  {"Nodes", std::to_string(sum.nodes)},
                  {"Elements", std::to_string(sum.elements)}};
  pages.Heading("Summary", Pages::TableStart(figures));
  pages.DrawTable(figures);
  Table totals;
  totals.columns = {"Group", "Elements", length_caption, mass_caption};
  totals.left_aligned = {true, false, false, false};
  totals.bold_last = true;
  // Summed in 64 bits, so the total row cannot overflow whatever the group counts.
  std::int64_t total_elements = 0;
  for (std::int32_t g = 1; g <= static_cast<std::int32_t>(sum.groups.size()); ++g) {
    const GroupSummary& gs = sum.groups[static_cast<std::size_t>(g - 1)];
    totals.rows.push_back(
        {GroupName(model, g), std::to_string(gs.elements), FigureText(gs.length), FigureText(gs.mass)});
    total_elements += gs.elements;
  }
  // The last row is the totals, set bold through bold_last.
  totals.rows.push_back(
      {"Total", std::to_string(total_elements), FigureText(sum.TotalLength()), FigureText(sum.TotalMass())});
  pages.Need(Pages::TableStart(totals));
  pages.DrawTable(totals);
  pages.Paragraph(MassNote(model) + " Lengths are distances between the end nodes; sums are taken in double precision. " +
                  kFiguresNote);
  pages.Advance(kGap);

  pages.Heading("Geometry warnings", Pages::LineHeight(kBodyPoints) * 2);
  // An empty warning list still prints "none", so the heading never stands empty.
  if (model.warnings.empty()) pages.Paragraph("none");
  for (const std::string& warning : model.warnings) pages.Paragraph(warning);
  pages.Advance(kGap);
}

// How many rows of a table of `count` the options let into the appendix.
std::int64_t RowsShown(std::int64_t count, TableRows tables) {
  // kAll shows every row; any other value caps the count at kReportTableRows, and Appendix only
  // asks for settings other than kNone.
  return tables == TableRows::kAll ? count : std::min(count, kReportTableRows);
}

void Appendix(Pages& pages, const AnalysisModel& model, const ExportOptions& options, ExportOutcome* outcome) {
  if (options.tables == TableRows::kNone) return;
  const std::string length = InUnit(model.unit_length);
  // Example: with 200 nodes shown of 1500, the note reads "Nodes 201 to 1500 are left out of this
  // table".
  auto cut_note = [&](const char* what, std::int64_t shown, std::int64_t count) {
    return std::string(what) + " " + std::to_string(shown + 1) + " to " + std::to_string(count) +
           " are left out of this table; the option --tables all puts every row in the report.";
  };

  const std::int64_t nodes = RowsShown(model.node_count, options.tables);
  // The outcome gets how many rows were cut, 0 when the table is whole.
  outcome->node_rows_left_out = model.node_count - nodes;
  Table node_table;
  node_table.columns = {"Node", "x" + length, "y" + length};
  node_table.left_aligned = {false, false, false};
  // Nodes and elements are numbered from 1, so the rows shown are always the first of the file.
  for (std::int32_t n = 1; n <= nodes; ++n) {
    const AnalysisNode& node = model.Node(n);
    node_table.rows.push_back({std::to_string(n), ValueText(node.x), ValueText(node.y)});
  }
  pages.Heading("Appendix: nodes", Pages::LineHeight(kBodyPoints) * 3 + Pages::TableStart(node_table));
  pages.Paragraph("Coordinates as written in the Analysis geometry file.");
  pages.Advance(4);
  if (nodes < model.node_count) {
    pages.Paragraph(cut_note("Nodes", nodes, model.node_count));
    pages.Advance(4);
  }
  pages.DrawTable(node_table);

  // The element table is cut by the same option as the nodes, independently of the node count.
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
  // Area and initial force belong to the element's group, so every element of a group repeats
  // them; the length is computed and printed by NumberText, unlike the quoted ValueText figures.
  for (std::int32_t e = 1; e <= elements; ++e) {
    const AnalysisElement& el = model.Element(e);
    const AnalysisGroup& group = model.Group(el.group);
    element_table.rows.push_back({std::to_string(e), std::to_string(el.node1), std::to_string(el.node2),
                                  GroupName(model, el.group), NumberText(ElementLength(model, e)),
                                  ValueText(group.area), ValueText(group.force), std::to_string(el.material)});
  }
  pages.Heading("Appendix: elements", Pages::LineHeight(kBodyPoints) * 3 + Pages::TableStart(element_table));
  pages.Paragraph(
      "Areas and initial forces as written in the Analysis geometry file; lengths computed from the coordinates, "
      "to 7 significant digits.");
  pages.Advance(4);
  if (elements < model.element_count) {
    pages.Paragraph(cut_note("Elements", elements, model.element_count));
    pages.Advance(4);
  }
  pages.DrawTable(element_table);
}

// Lays out the report with `drawing`, handing each page (without its foot)
// to `done` as soon as it is full; returns the number of pages.
std::size_t LayOut(const AnalysisModel& model, const ReportSource& source, const ExportOptions& options,
                   const ReportDrawing& drawing, Strips strips, ExportOutcome* outcome, PageDone done) {
  *outcome = {};
  // outcome was reset just above, so each layout pass writes its counts afresh. The sections
  // follow in a fixed order, each continuing from where the one before left the page.
  Pages pages(PaperWidth(options), PaperHeight(options), std::move(done));
  TitleBlock(pages, model, source);
  Inputs(pages, model, source);
  Method(pages, model, source);
  Drawing(pages, model, drawing, strips, outcome);
  Figures(pages, model);
  Appendix(pages, model, options, outcome);
  // The version is joined to the sentence at compile time by string literal concatenation.
  pages.Paragraph("Made by Kelvara " KELVARA_VERSION ".", kSmallPoints, kGrey);
  return pages.Finish();
}

// What every page's foot names: the title and the file.
std::string FootText(const AnalysisModel& model, const ReportSource& source) {
  // Example: title "Span A" and file "span_a.inp" give "Span A – span_a.inp"; with neither, just
  // "Kelvara report".
  std::string foot = source.name.empty() ? std::string("Kelvara report") : source.name;
  if (!model.title.empty()) foot = model.title + " \u2013 " + foot;
  return foot;
}

}  // namespace

// One pass with the strips drawn; the pages are kept, and their feet are added afterwards, once
// the page count is known.
std::vector<Scene> LayOutReport(const AnalysisModel& model, const ReportSource& source, const ExportOptions& options,
                                ExportOutcome* outcome) {
  ExportOutcome ignored;
  // A local stands in for a null outcome, so the layout functions can always write through the
  // pointer.
  if (outcome == nullptr) outcome = &ignored;
  std::vector<Scene> pages;
  LayOut(model, source, options, PlanDrawing(model, options), Strips::kDrawn, outcome,
         [&](Scene&& page) { pages.push_back(std::move(page)); });
  const std::string foot = FootText(model, source);
  for (std::size_t k = 0; k < pages.size(); ++k) AddFoot(pages[k], k + 1, pages.size(), foot);
  return pages;
}

Status WriteReportFile(const AnalysisModel& model, const std::string& path, const ExportOptions& options,
                       ExportOutcome* outcome) {
  ExportOutcome ignored;
  if (outcome == nullptr) outcome = &ignored;
  // The file read again for its digest, and the drawing's strips planned,
  // at once: neither needs the other.
  std::future<ReportSource> reading;
  try {
    // std::async with launch::async throws std::system_error when no thread can be started;
    // reading then stays invalid and the source is read on this thread below. The lambda captures
    // by reference, and get() runs before model and options go out of scope.
    reading = std::async(std::launch::async, [&] { return ReadReportSource(options.source, model); });
  } catch (const std::system_error&) {
    // No thread to be had: one after the other.
  }
  const ReportDrawing drawing = PlanDrawing(model, options);
  // get() waits for the read, which ran while the strips were planned.
  const ReportSource source = reading.valid() ? reading.get() : ReadReportSource(options.source, model);
  const std::string foot = FootText(model, source);
  // The document names its pages and the translucent colours they use
  // before the first page: a first pass lays the report out for them alone,
  // keeping no page, and the second writes each page as it is laid out. The
  // first pass leaves the strips' drawings out: they take the room they are
  // given, and a drawing without title and frame is opaque (TrussScene);
  // the PDF writer refuses a page with a colour it was not told of.
  std::size_t count = 0;
  // The distinct alpha values the pages use, gathered for PdfWriter.
  std::set<std::uint8_t> alphas;
  LayOut(model, source, options, drawing, Strips::kRoomOnly, outcome, [&](Scene&& page) {
    ++count;
    // Feet are added in this pass too, so the alphas collected include whatever the foot draws.
    AddFoot(page, count, count, foot);
    CollectAlphas(page, &alphas);
  });
  const std::string title = model.title.empty() ? std::string("Cable truss") : model.title;
  // The second pass runs inside the streamed write; PdfWriter is given the page count and alphas
  // of the first pass before any page.
  return WriteFileStreamed(path, [&](std::ostream& out) {
    PdfWriter writer(out, count, alphas, title, "Kelvara " KELVARA_VERSION);
    std::size_t number = 0;
    LayOut(model, source, options, drawing, Strips::kDrawn, outcome, [&](Scene&& page) {
      // number counts up to count, the total the first pass found, since both passes break the
      // pages alike.
      AddFoot(page, ++number, count, foot);
      writer.AddPage(std::move(page));
    });
    const Status s = writer.Finish();
    return s.ok() ? s : Status::Error("cannot write " + path + ": " + s.ToString());
  });
}

}  // namespace kelvara::preview
