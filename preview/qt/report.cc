// SPDX-License-Identifier: MIT
#include "preview/qt/report.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "model/model.h"
#include "number_text/number_text.h"
#include "preview/summary.h"
#include "preview/qt/truss_drawing.h"
#include "toolkit/qt/qt_text.h"

namespace kelvara::preview {
namespace {

// The report is laid out in points: the writer runs at 72 dots per inch.
constexpr int kDotsPerInch = 72;
// Applied on all four sides by WriteReport's page layout, so each page's drawable width and
// height, which Pages reads from the writer, lie inside these margins.
constexpr double kMarginMm = 15;
// Body size for table cells and wrapped lines; TitleBlock sets its lines one point larger.
constexpr double kTextPoints = 9;
// Vertical space, in points, left after the title block, the drawing and each table.
constexpr double kGap = 14;
// The drawing's numbers are never set smaller than this many points.
constexpr double kSmallestNumberPoints = 4;
// Tables wider than the page are set smaller, down to this many points.
constexpr double kSmallestTablePoints = 5;
// The drawing takes at most this part of the page's height.
constexpr double kDrawingShare = 0.45;

// A text of the file (a title, a unit name) or one made from it, as Qt shows it.
QString Text(const std::string& s) { return qt_text::FromFileText(s); }

// Caption suffix for a unit: "m" gives " (m)", so "Length" becomes "Length (m)"; an empty unit
// adds nothing, leaving the bare caption.
QString InUnit(const std::string& unit) { return unit.empty() ? QString() : " (" + Text(unit) + ")"; }

// Element numbers as text: 3,3 gives "3" and 3,7 gives "3–7"; a last below the first means the
// range holds no elements.
QString Range(std::int32_t first, std::int32_t last) {
  if (last < first) return QStringLiteral("none");
  if (first == last) return QString::number(first);
  return QStringLiteral("%1–%2").arg(first).arg(last);
}

// The scene's font family at a point size, so report text matches the drawing's lettering; bold is
// used for headings, header rows and the Total row.
QFont ReportFont(double points, bool bold = false) {
  QFont font(QString::fromLatin1(kSceneFontFamily));
  font.setPointSizeF(points);
  font.setBold(bold);
  // No ligatures: the text read back from the PDF is the text written.
  font.setStyleStrategy(QFont::PreferNoShaping);
  return font;
}

// A page cursor: writes blocks top to bottom and starts a new page when the
// next block does not fit.
class Pages {
 public:
  // Holds references only, so the writer and painter must outlive it; the cursor y_ starts at 0,
  // the top of the first page.
  Pages(QPdfWriter& writer, QPainter& painter) : writer_(writer), painter_(painter) {}

  // In points, because WriteReport sets the writer to 72 dots per inch.
  double width() const { return writer_.width(); }
  double height() const { return writer_.height(); }
  double y() const { return y_; }
  // Moves the cursor without a page check; TitleBlock and Drawing draw at y() themselves and call
  // this afterwards.
  void Advance(double dy) { y_ += dy; }

  // Makes room for `h` points below the cursor.
  void Need(double h) {
    // The y_ > 0 test keeps a block taller than a whole page from producing blank pages: at a
    // page's top it is drawn as is, running past the bottom.
    if (y_ > 0 && y_ + h > height()) {
      writer_.newPage();
      y_ = 0;
    }
  }

  void Heading(const QString& text) {
    const QFont font = ReportFont(12, true);
    const double h = QFontMetricsF(font).height();
    // Reserves the heading plus four body rows, so a heading that would be followed by fewer rows
    // moves to the next page with them.
    Need(h + 4 * RowHeight());  // a heading never ends a page alone
    painter_.setFont(font);
    painter_.setPen(Qt::black);
    painter_.drawText(QRectF(0, y_, width(), h), Qt::AlignLeft | Qt::AlignVCenter, text);
    y_ += h + 4;
  }

  // Measured at kTextPoints whatever size a table is shrunk to, so shrunk tables keep the full row
  // height.
  static double RowHeight() { return QFontMetricsF(ReportFont(kTextPoints)).height() + 4; }

  // A table: a header row, then the rows; the first column left-aligned,
  // the others right-aligned; `bold_last` sets the last row in bold.
  void Table(const QStringList& header, const std::vector<QStringList>& rows, bool bold_last = false) {
    // A table wider than the page is set in a smaller size.
    double points = kTextPoints;
    std::vector<double> widths;
    double total = 0;
    constexpr double kPadding = 12;  // per column, whatever the size
    const double padding = kPadding * static_cast<double>(header.size());
    // Up to six passes: measure each column with bold metrics plus 12 points of padding, stop if
    // the sum fits or the floor is reached, else rescale. With width 515, six columns (padding 72)
    // and total 700: 9 × 443 / 628 × 0.98 ≈ 6.22 points for the next pass.
    for (int attempt = 0; attempt < 6; ++attempt) {
      const QFontMetricsF bold_metrics(ReportFont(points, true));
      widths.assign(static_cast<std::size_t>(header.size()), 0);
      auto widen = [&](const QStringList& row) {
        // Cells beyond the header's column count are neither measured nor drawn; short rows leave
        // later columns to other rows.
        for (int c = 0; c < row.size() && c < header.size(); ++c) {
          widths[static_cast<std::size_t>(c)] =
              std::max(widths[static_cast<std::size_t>(c)], bold_metrics.horizontalAdvance(row[c]) + kPadding);
        }
      };
      widen(header);
      for (const QStringList& row : rows) widen(row);
      total = 0;
      for (double w : widths) total += w;
      if (total <= width() || points <= kSmallestTablePoints) break;
      // The text shrinks with the size, the padding does not.
      points = std::max(kSmallestTablePoints, points * (width() - padding) / std::max(total - padding, 1.0) * 0.98);
    }
    // Still too wide at the smallest size: the columns share the width.
    if (total > width()) {
      // At kSmallestTablePoints and still too wide, every column is scaled by width / total so the
      // table exactly spans the page.
      for (double& w : widths) w *= width() / total;
      total = width();
    }
    const QFont font = ReportFont(points);
    const QFont bold = ReportFont(points, true);
    // Spread what is left of the width over the columns, if the table is narrower.
    if (total < width()) {
      // Spare width is shared evenly but at most 40 points per column, so a two-column table does
      // not stretch across the page.
      const double extra = std::min((width() - total) / static_cast<double>(widths.size()), 40.0);
      for (double& w : widths) w += extra;
    }
    const double row_h = RowHeight();
    // Need() runs per row, so a long table breaks between rows; the header is not repeated on the
    // following page. Each cell is inset 4 points on both sides.
    auto draw_row = [&](const QStringList& row, const QFont& f, bool ruled) {
      Need(row_h);
      painter_.setFont(f);
      painter_.setPen(Qt::black);
      double x = 0;
      for (int c = 0; c < row.size() && c < header.size(); ++c) {
        const double w = widths[static_cast<std::size_t>(c)];
        const Qt::Alignment align = (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
        painter_.drawText(QRectF(x + 4, y_, w - 8, row_h), align, row[c]);
        x += w;
      }
      // Only the header row passes ruled, drawing a rule under it as long as the columns drawn.
      if (ruled) {
        painter_.setPen(QPen(Qt::black, 0.6));
        painter_.drawLine(QPointF(0, y_ + row_h), QPointF(x, y_ + row_h));
      }
      y_ += row_h;
    };
    draw_row(header, bold, true);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const bool last = r + 1 == rows.size();
      // For a totals table, a rule goes above the last row before that row is drawn in bold.
      if (last && bold_last) {
        painter_.setPen(QPen(Qt::black, 0.6));
        painter_.drawLine(QPointF(0, y_), QPointF(std::min(total, width()), y_));
      }
      draw_row(rows[r], last && bold_last ? bold : font, false);
    }
    // Each table ends with kGap below its last row.
    y_ += kGap;
  }

  void Line(const QString& text, double points = kTextPoints) {
    const QFont font = ReportFont(points);
    const QFontMetricsF metrics(font);
    // Measured with an effectively unlimited height so the box gives the full wrapped height,
    // which Need() then reserves before drawing.
    const QRectF box = metrics.boundingRect(QRectF(0, 0, width(), 1e6), Qt::TextWordWrap, text);
    Need(box.height());
    painter_.setFont(font);
    painter_.setPen(Qt::black);
    painter_.drawText(QRectF(0, y_, width(), box.height()), Qt::TextWordWrap | Qt::AlignLeft, text);
    // Two points of space follow each line.
    y_ += box.height() + 2;
  }

 private:
  QPdfWriter& writer_;
  QPainter& painter_;
  double y_ = 0;
};

// Drawn at the cursor with no Need() call; WriteReport calls it first, at the top of page one.
// Missing units show as "?".
void TitleBlock(QPainter& painter, Pages& pages, const AnalysisModel& model, const ExportOptions& options) {
  auto unit = [](const std::string& u) { return u.empty() ? QStringLiteral("?") : Text(u); };
  // The file name is the last path part of options.source when it is set, else model.own_path as
  // it stands.
  const QString file = Text(options.source.empty() ? model.own_path : QFileInfo(Text(options.source)).fileName().toStdString());
  const QStringList lines = {
      QStringLiteral("File: %1").arg(file),
      QStringLiteral("Written: %1").arg(model.written.empty() ? QStringLiteral("(no date line)") : Text(model.written)),
      QStringLiteral("Units: length %1, area %2, force %3")
          .arg(unit(model.unit_length), unit(model.unit_area), unit(model.unit_force)),
      QStringLiteral("Layout: %1").arg(model.layout == AnalysisLayout::kHangers ? "cables connected with hangers"
                                                                                 : "cables meeting at the central node"),
  };
  const QFont title_font = ReportFont(16, true);
  const QFont font = ReportFont(kTextPoints + 1);
  const double title_h = QFontMetricsF(title_font).height();
  const double line_h = QFontMetricsF(font).height();
  // The box height is 10 points of top padding, the title row, 6 points, one row per line, then 10
  // points of bottom padding.
  const double h = 10 + title_h + 6 + line_h * static_cast<double>(lines.size()) + 10;
  const QRectF box(0, pages.y(), pages.width(), h);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(box);
  painter.setFont(title_font);
  painter.drawText(QRectF(10, box.top() + 10, box.width() - 20, title_h), Qt::AlignLeft | Qt::AlignVCenter,
                   model.title.empty() ? QStringLiteral("(no title)") : Text(model.title));
  painter.setFont(font);
  // Drawn into the same rectangle as the title but right-aligned, so both share the first row.
  painter.drawText(QRectF(10, box.top() + 10, box.width() - 20, title_h), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Kelvara report"));
  double y = box.top() + 10 + title_h + 6;
  for (const QString& line : lines) {
    painter.drawText(QRectF(10, y, box.width() - 20, line_h), Qt::AlignLeft | Qt::AlignVCenter, line);
    y += line_h;
  }
  pages.Advance(h + kGap);
}

// The drawing at the page's width: on a scene page as wide as every number
// needs, shrunk onto the paper, but with the numbers no smaller than
// kSmallestNumberPoints.
void Drawing(QPainter& painter, Pages& pages, const AnalysisModel& model, const ExportOptions& options,
             ExportOutcome* outcome) {
  const TrussScene truss(model);
  const MeasureText measure = QtTextMeasure();
  ExportOptions page_options = options;
  // Width 0 plans the scene page at its natural width, as wide as its numbers need.
  page_options.width = 0;
  std::int64_t left_out = 0;
  SceneRect page = PlanExportPage(truss, ExportFormat::kSvg, page_options, measure, &left_out);
  // The drawing is scaled by pages.width / page.width, so numbers set at kNumberPixels land at
  // kNumberPixels × that factor points; a scene page no wider than this keeps them at or above
  // kSmallestNumberPoints.
  const double widest = pages.width() * kNumberPixels / kSmallestNumberPoints;
  if (page.width > widest) {
    page_options.width = static_cast<int>(widest);
    page = PlanExportPage(truss, ExportFormat::kPng, page_options, measure, &left_out);
  }
  // No empty band above and below a flat truss: the box is as high as the
  // drawing and its margins need.
  page.height = std::min(page.height, TightPageHeight(model, page.width));
  // k first fits the page width, then is lowered so the drawing is at most kDrawingShare of the
  // page height: with a height of 770 points the cap is 346.5, and a 500-point-high result is
  // scaled down to it.
  double k = pages.width() / page.width;
  const double most = pages.height() * kDrawingShare;
  if (page.height * k > most) k = most / page.height;
  SceneOptions scene_options;
  scene_options.numbers = options.numbers;
  scene_options.detail = Detail::kEveryItem;
  scene_options.title = false;  // the title block above says it
  // Built for the planned page with every item drawn; the scene's label count and its count of
  // numbers that found no place go into the outcome.
  const Scene scene = truss.Build(truss.Fit(page), page, scene_options, measure);
  outcome->numbers_shown = static_cast<std::int64_t>(scene.labels.size());
  outcome->numbers_left_out = scene.numbers_left_out;

  // Moves to a new page first if the scaled drawing does not fit below the cursor.
  pages.Need(page.height * k);
  painter.save();
  painter.translate((pages.width() - page.width * k) / 2, pages.y());
  painter.scale(k, k);
  // Clipping is in scene units, after scaling, so nothing spills outside the planned page.
  painter.setClipRect(QRectF(0, 0, page.width, page.height));
  PaintScene(painter, scene);
  painter.restore();
  painter.setPen(QPen(Qt::black, 0.6));
  painter.setBrush(Qt::NoBrush);
  // The frame is drawn after restore(), in page points, so its 0.6-point line is not scaled by k.
  painter.drawRect(QRectF((pages.width() - page.width * k) / 2, pages.y(), page.width * k, page.height * k));
  pages.Advance(page.height * k + kGap);
}

}  // namespace

// Blocks go down the pages in a fixed order: title block, drawing, groups, materials, summary,
// totals, notes. Each one starts at the cursor the previous block left.
Status WriteReport(const AnalysisModel& model, const ExportOptions& options, QIODevice* out, ExportOutcome* outcome) {
  QPdfWriter writer(out);
  // One device unit is then one point, the unit every size in this file uses.
  writer.setResolution(kDotsPerInch);
  const QPageSize size(options.paper == PaperSize::kA4 ? QPageSize::A4 : QPageSize::Letter);
  writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait,
                                   QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
  writer.setTitle(model.title.empty() ? QStringLiteral("Cable truss") : Text(model.title));
  writer.setCreator(QStringLiteral("Kelvara " KELVARA_VERSION));
  QPainter painter;
  // Fails before anything is drawn if the painter cannot open the writer.
  if (!painter.begin(&writer)) return Status::Error("the PDF could not be started");
  painter.setRenderHint(QPainter::Antialiasing, true);
  Pages pages(writer, painter);

  TitleBlock(painter, pages, model, options);
  Drawing(painter, pages, model, options, outcome);

  const Summary sum = Summarize(model);
  std::string density_unit;
  const std::string mass_unit = MassUnit(model, &density_unit);
  const QString mass_caption = mass_unit.empty() ? QStringLiteral("Mass (in the file's units)")
                                                 : QStringLiteral("Mass (%1)").arg(Text(mass_unit));
  const QString length_caption = "Length" + InUnit(model.unit_length);

  pages.Heading(QStringLiteral("Element groups"));
  std::vector<QStringList> group_rows;
  // Groups are numbered from 1, while sum.groups is indexed from 0 and read in the same order.
  for (std::int32_t g = 1; g <= static_cast<std::int32_t>(model.groups.size()); ++g) {
    const AnalysisGroup& group = model.Group(g);
    const GroupSummary& gs = sum.groups[static_cast<std::size_t>(g - 1)];
    group_rows.push_back({Text(GroupName(model, g)), Range(group.first, group.last), Text(ValueText(group.area)),
                          Text(ValueText(group.force)), Text(NumberText(gs.length)), Text(NumberText(gs.mass))});
  }
  pages.Table({QStringLiteral("Group"), QStringLiteral("Elements"), "Area" + InUnit(model.unit_area),
               "Initial force" + InUnit(model.unit_force), length_caption, mass_caption},
              group_rows);

  pages.Heading(QStringLiteral("Materials"));
  std::vector<QStringList> material_rows;
  // Each material covers the elements after the previous end up to its type_end: ends 4 and 9 give
  // "1–4" and "5–9". An end not above the previous one gives "none", and the max keeps covered
  // from falling back.
  std::int32_t covered = 0;
  for (std::int32_t k = 1; k <= static_cast<std::int32_t>(model.materials.size()); ++k) {
    const AnalysisMaterial& material = model.Material(k);
    QStringList row = {QString::number(k), Range(covered + 1, material.type_end)};
    covered = std::max(covered, material.type_end);
    for (const float v : material.values) row << Text(ValueText(v));
    material_rows.push_back(row);
  }
  QStringList material_headings = {QStringLiteral("Material"), QStringLiteral("Elements")};
  // Value headings follow kMaterialColumnNames, the order of material.values in each row.
  for (const MaterialColumnName& column : kMaterialColumnNames) material_headings << QString::fromUtf8(column.heading);
  pages.Table(material_headings, material_rows);

  pages.Heading(QStringLiteral("Summary"));
  pages.Table({QStringLiteral("Figure"), QStringLiteral("Value")},
              {{"Span" + InUnit(model.unit_length), Text(NumberText(sum.span))},
               {"Height" + InUnit(model.unit_length), Text(NumberText(sum.height))},
               {QStringLiteral("Nodes"), QString::number(sum.nodes)},
               {QStringLiteral("Elements"), QString::number(sum.elements)}});
  std::vector<QStringList> total_rows;
  // Totals are summed in double across groups, then formatted like the group rows; bold_last sets
  // them off as the Total row.
  double total_length = 0, total_mass = 0;
  std::int64_t total_elements = 0;
  for (std::int32_t g = 1; g <= static_cast<std::int32_t>(sum.groups.size()); ++g) {
    const GroupSummary& gs = sum.groups[static_cast<std::size_t>(g - 1)];
    total_rows.push_back({Text(GroupName(model, g)), QString::number(gs.elements), Text(NumberText(gs.length)),
                          Text(NumberText(gs.mass))});
    total_length += gs.length;
    total_mass += gs.mass;
    total_elements += gs.elements;
  }
  total_rows.push_back({QStringLiteral("Total"), QString::number(total_elements), Text(NumberText(total_length)),
                        Text(NumberText(total_mass))});
  pages.Table({QStringLiteral("Group"), QStringLiteral("Elements"), length_caption, mass_caption}, total_rows, true);
  // The note names the density unit only when MassUnit found a mass unit; otherwise masses stay in
  // the file's units.
  pages.Line(mass_unit.empty()
                 ? QStringLiteral("Mass is length × area × mass density of the element's material, in the file's "
                                  "units. Lengths are distances between the end nodes; sums are taken in double "
                                  "precision and shown with 7 significant digits.")
                 : QStringLiteral("Mass is length × area × mass density of the element's material, with the mass "
                                  "densities read as %1. Lengths are distances between the end nodes; sums are taken "
                                  "in double precision and shown with 7 significant digits.")
                       .arg(Text(density_unit)));
  pages.Line(QStringLiteral("Made by Kelvara %1.").arg(KELVARA_VERSION), 7);
  // Finishing the PDF can fail on its own; that failure is reported separately from a failed
  // start.
  if (!painter.end()) return Status::Error("the PDF could not be finished");
  return Status::Ok();
}

}  // namespace kelvara::preview
