/*
 * Draws a truss model to scale with Qt and finds what lies under the pointer. The constructor
 * caches the node bounds and the median element length. Fit maps the bounds into a widget area.
 * ViewTransform maps model points to device points with y pointing up in the model. Paint draws,
 * in order, group lines, highlights, supports, node dots and numbers (placed by PlaceLabels
 * through an occupancy grid), then the title, legend and scale bar from PaintFrame. PickAt returns
 * a node within the tolerance if there is one, and only otherwise the nearest element.
 */
#include "preview/truss_drawing.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLineF>
#include <QPaintEngine>
#include <QPolygonF>
#include <QString>
#include <QStringDecoder>
#include <QVector>
#include <algorithm>
#include <cmath>

#include "preview/summary.h"

namespace kelvara::preview {
namespace {

// Room the fitted drawing leaves around the model, in pixels.
constexpr double kSideMargin = 40;
// The top and bottom margins are larger than the sides because PaintFrame puts the title block at
// the top and the legend and scale bar at the bottom.
constexpr double kTopMargin = 64;
constexpr double kBottomMargin = 56;

constexpr double kNodeRadius = 2.5;
constexpr double kSupportSize = 12;
constexpr double kLineWidth = 1.6;
// Node dots are drawn when elements are at least this long on screen.
constexpr double kMinDotSpacing = 8;
// More candidates than this in view cannot carry readable numbers.
constexpr std::size_t kMaxLabels = 4000;
// With 2-pixel cells, a 300 × 200 label area becomes a 150 × 100 grid.
constexpr double kLabelCell = 2;  // pixels per cell of the label occupancy map
constexpr double kLabelPoints = 7.5;

const QColor kInk(40, 40, 40);
const QColor kHover(255, 170, 0);
const QColor kSelected(230, 100, 0);

// Which parts of the area labels already cover.
class Occupancy {
 public:
  // Counts round up and are at least 1, so every point of the area maps to a cell even for a
  // zero-sized area. For example, width 301 gives 151 columns.
  explicit Occupancy(const QRectF& area)
      : area_(area),
        cols_(std::max(1, static_cast<int>(std::ceil(area.width() / kLabelCell)))),
        rows_(std::max(1, static_cast<int>(std::ceil(area.height() / kLabelCell)))),
        used_(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_), 0) {}

  // Marks r as used when it lies inside the area and overlaps nothing marked.
  bool Claim(const QRectF& r) {
    // A box reaching outside the area is refused whole. This keeps labels off the title and the
    // legend.
    if (!area_.contains(r)) return false;
    // Subtracting 0.01 stops a box that ends exactly on a cell edge from taking the next cell. A
    // box from x 0 to 4 takes columns 0 and 1, not 2.
    const int c0 = Col(r.left()), c1 = Col(r.right() - 0.01), r0 = Row(r.top()), r1 = Row(r.bottom() - 0.01);
    for (int y = r0; y <= r1; ++y) {
      for (int x = c0; x <= c1; ++x) {
        if (used_[Index(x, y)]) return false;
      }
    }
    Mark(r);
    return true;
  }

  // Marks the part of r inside the area as used.
  void Mark(const QRectF& r) {
    // Mark accepts boxes only partly inside; Col and Row clamp their edges into the grid.
    if (!area_.intersects(r)) return;
    const int c0 = Col(r.left()), c1 = Col(r.right() - 0.01), r0 = Row(r.top()), r1 = Row(r.bottom() - 0.01);
    for (int y = r0; y <= r1; ++y) {
      for (int x = c0; x <= c1; ++x) used_[Index(x, y)] = 1;
    }
  }

 private:
  // Clamping keeps any coordinate, even far outside the area, a valid grid index.
  int Col(double x) const { return static_cast<int>(std::clamp((x - area_.left()) / kLabelCell, 0.0, cols_ - 1.0)); }
  int Row(double y) const { return static_cast<int>(std::clamp((y - area_.top()) / kLabelCell, 0.0, rows_ - 1.0)); }
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(x);
  }

  QRectF area_;
  int cols_;
  int rows_;
  std::vector<unsigned char> used_;
};

// Compares bounding boxes only, as a cheap first test. It can pass a diagonal segment that misses
// the rectangle, which ClipSegment then rejects.
bool SegmentMeets(const QPointF& a, const QPointF& b, const QRectF& r) {
  return std::max(a.x(), b.x()) >= r.left() && std::min(a.x(), b.x()) <= r.right() &&
         std::max(a.y(), b.y()) >= r.top() && std::min(a.y(), b.y()) <= r.bottom();
}

// Cuts the segment a-b to the part inside r (Liang-Barsky), so that a view
// zoomed far in never hands the painter coordinates far outside the device.
// Returns false when no part is inside.
bool ClipSegment(QPointF& a, QPointF& b, const QRectF& r) {
  // Points of the segment are a + t·(dx, dy) for t in [0, 1]. Each pair p[i], q[i] describes one
  // edge of r: left, right, top, bottom.
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  double t0 = 0, t1 = 1;
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
  for (int i = 0; i < 4; ++i) {
    // A segment parallel to an edge lies wholly outside when q is negative, and otherwise that
    // edge does not cut it.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    // Where p < 0 the segment enters across that edge, raising t0; where p > 0 it leaves, lowering
    // t1. For a = (−10, 5), b = (10, 5) and r = [0, 20] × [0, 10], the left edge gives t = 0.5, so
    // a becomes (0, 5).
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  // The start is copied because `a` is overwritten before `b` is computed from it.
  const QPointF start = a;
  a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
  b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
  return true;
}

double DistanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b) {
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  const double len2 = dx * dx + dy * dy;
  double u = 0;
  // The projection is clamped to the segment's ends. A zero-length segment leaves u at 0, giving
  // the distance to `a`.
  if (len2 > 0) u = std::clamp(((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len2, 0.0, 1.0);
  return std::hypot(p.x() - (a.x() + u * dx), p.y() - (a.y() + u * dy));
}

// The files hold titles and units in Latin-1; one edited by hand may hold
// UTF-8, shown as such when it is valid.
QString Text(const std::string& s) {
  // A stateless decoder reports any invalid UTF-8 through hasError; in that case the whole string
  // is read as Latin-1 instead.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = utf8.decode(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
  return utf8.hasError() ? QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())) : decoded;
}

// A round length (1, 2 or 5 times a power of ten) near `target`.
double RoundLength(double target) {
  // Takes the largest of 5, 2 or 1 times the decade not above the target. Target 37 gives decade
  // 10 and returns 20; target 0.8 gives 0.5.
  const double decade = std::pow(10.0, std::floor(std::log10(target)));
  for (double f : {5.0, 2.0, 1.0}) {
    if (f * decade <= target) return f * decade;
  }
  return decade;
}

}  // namespace

// The model point under `device` is found before scaling. The offsets are then solved so that
// point maps back to `device`, with x going to tx + x·scale and y to ty − y·scale.
void ViewTransform::ZoomAround(const QPointF& device, double factor) {
  const QPointF m = ToModel(device);
  scale *= factor;
  tx = device.x() - m.x() * scale;
  ty = device.y() + m.y() * scale;
}

TrussDrawing::TrussDrawing(const AnalysisModel& model) : model_(model) {
  // With no nodes, bounds_ stays an empty rectangle.
  if (!model.nodes.empty()) {
    const Extent e = NodeExtent(model);
    bounds_ = QRectF(QPointF(e.x0, e.y0), QPointF(e.x1, e.y1));
  }
  std::vector<double> lengths;
  lengths.reserve(model.elements.size());
  for (std::int32_t e = 1; e <= static_cast<std::int32_t>(model.elements.size()); ++e) {
    lengths.push_back(ElementLength(model, e));
  }
  if (!lengths.empty()) {
    // nth_element finds the median in linear time. With an even count it takes the upper middle:
    // of 4 lengths, the one at sorted index 2.
    const auto mid = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2);
    std::nth_element(lengths.begin(), mid, lengths.end());
    typical_length_ = *mid;
  }
}

QColor TrussDrawing::GroupColour(std::int32_t g) {
  static const QColor kColours[] = {
      QColor(31, 95, 191),   // upper cable: blue
      QColor(192, 57, 43),   // bottom cable: red
      QColor(39, 139, 87),   // hangers: green
      QColor(142, 68, 173),  QColor(211, 84, 0), QColor(0, 128, 128), QColor(121, 85, 72),
  };
  constexpr std::int32_t n = static_cast<std::int32_t>(std::size(kColours));
  // Colours repeat every seven groups. The double modulo also maps g ≤ 0 into range: g = 0 gives
  // index 6, and g = 8 gives index 0.
  return kColours[static_cast<std::size_t>(((g - 1) % n + n) % n)];
}

ViewTransform TrussDrawing::Fit(const QRectF& area) const {
  // The room inside the margins is clamped to at least 1 pixel each way, so a tiny widget still
  // gives a finite, positive scale.
  const QRectF room = area.adjusted(kSideMargin, kTopMargin, -kSideMargin, -kBottomMargin);
  const double w = std::max(room.width(), 1.0);
  const double h = std::max(room.height(), 1.0);
  ViewTransform t;
  const double bw = bounds_.width(), bh = bounds_.height();
  // The smaller ratio makes the model fit both ways. Nodes on one horizontal or vertical line use
  // the single nonzero extent. With both extents zero, scale keeps ViewTransform's default.
  if (bw > 0 && bh > 0) {
    t.scale = std::min(w / bw, h / bh);
  } else if (bw > 0) {
    t.scale = w / bw;
  } else if (bh > 0) {
    t.scale = h / bh;
  }
  const QPointF centre = room.center();
  // These offsets centre the bounds in the room; ty adds because model y grows upward while device
  // y grows downward.
  t.tx = centre.x() - bounds_.center().x() * t.scale;
  t.ty = centre.y() + bounds_.center().y() * t.scale;
  return t;
}

// For example, a median element of 0.5 at 20 pixels per unit spans 10 pixels, so dots are drawn.
bool TrussDrawing::ShowNodeDots(const ViewTransform& t) const { return typical_length_ * t.scale >= kMinDotSpacing; }

std::vector<QPointF> TrussDrawing::DevicePositions(const ViewTransform& t) const {
  std::vector<QPointF> at;
  at.reserve(model_.nodes.size());
  for (const AnalysisNode& n : model_.nodes) at.push_back(t.ToDevice(n.x, n.y));
  return at;
}

// A support above the model's vertical centre is drawn hanging from above.
bool TrussDrawing::SupportAbove(std::int32_t n) const { return model_.Node(n).y > bounds_.center().y(); }

// The box holds the triangle and its hatching, with 4 pixels of slack at each side and 5 beyond
// the base. normalized() is needed because dir = −1 puts the base above the node.
QRectF TrussDrawing::SupportBox(std::int32_t n, const QPointF& p) const {
  const double dir = SupportAbove(n) ? -1.0 : 1.0;
  const double half = kSupportSize * 0.6;
  return QRectF(QPointF(p.x() - half - 4, p.y()), QPointF(p.x() + half + 4, p.y() + dir * (kSupportSize + 5)))
      .normalized();
}

void TrussDrawing::Paint(QPainter& painter, const ViewTransform& t, const QRectF& area, const DrawOptions& options,
                         Pick hover, Pick selected) const {
  painter.save();
  painter.setClipRect(area);
  painter.fillRect(area, Qt::white);
  const std::vector<QPointF> at = DevicePositions(t);
  // The view reaches 2 pixels beyond the area on each side. Lines, dots and supports at the very
  // edge are still drawn, and the clip trims them.
  const QRectF view = area.adjusted(-2, -2, 2, 2);
  // Node numbers are 1-based, so node n is at index n - 1.
  auto end1 = [&](const AnalysisElement& el) -> const QPointF& { return at[static_cast<std::size_t>(el.node1 - 1)]; };
  auto end2 = [&](const AnalysisElement& el) -> const QPointF& { return at[static_cast<std::size_t>(el.node2 - 1)]; };

  // Elements, a batch of lines per group. On a raster, an element shorter
  // than a pixel adds nothing to a pixel its group has already drawn, so a
  // zoomed-out large model costs pixels, not elements. Vector output (SVG)
  // keeps every element: it can be enlarged later.
  const bool raster = painter.paintEngine() == nullptr || painter.paintEngine()->type() != QPaintEngine::SVG;
  std::vector<QVector<QLineF>> lines(model_.groups.size());
  std::vector<std::vector<bool>> drawn(model_.groups.size());  // per group: pixels drawn by short elements
  const int pixels_w = static_cast<int>(std::ceil(view.width())) + 1;
  const int pixels_h = static_cast<int>(std::ceil(view.height())) + 1;
  std::size_t visible = 0;
  for (const AnalysisElement& el : model_.elements) {
    QPointF a = end1(el);
    QPointF b = end2(el);
    if (!SegmentMeets(a, b, view) || !ClipSegment(a, b, view)) continue;
    const std::size_t g = static_cast<std::size_t>(el.group - 1);
    // On a raster, an element whose clipped span is under a pixel both ways is drawn only if no
    // earlier short element of its group hit the same pixel. Each group's pixel grid is allocated
    // on its first short element.
    if (raster && std::abs(a.x() - b.x()) < 1 && std::abs(a.y() - b.y()) < 1) {
      const int x = std::clamp(static_cast<int>(a.x() - view.left()), 0, pixels_w - 1);
      const int y = std::clamp(static_cast<int>(a.y() - view.top()), 0, pixels_h - 1);
      std::vector<bool>& pixels = drawn[g];
      if (pixels.empty()) pixels.assign(static_cast<std::size_t>(pixels_w) * static_cast<std::size_t>(pixels_h), false);
      const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels_w) + static_cast<std::size_t>(x);
      if (pixels[i]) continue;
      pixels[i] = true;
    }
    lines[g].append(QLineF(a, b));
    ++visible;
  }
  // The last group first, so the cables lie over the hangers.
  painter.setRenderHint(QPainter::Antialiasing, visible < 20000);
  // Counting down with g-- > 0 visits the last group first and stops cleanly at 0, even with no
  // groups.
  for (std::size_t g = lines.size(); g-- > 0;) {
    if (lines[g].isEmpty()) continue;
    painter.setPen(QPen(GroupColour(static_cast<std::int32_t>(g + 1)), kLineWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawLines(lines[g]);
  }
  painter.setRenderHint(QPainter::Antialiasing, true);

  // Highlighted elements under the nodes, highlighted nodes over them.
  for (const auto& [pick, colour] : {std::pair(hover, kHover), std::pair(selected, kSelected)}) {
    // The range check skips picks that name nothing in this model.
    if (pick.kind != Pick::Kind::kElement || pick.number < 1 || pick.number > model_.element_count) continue;
    const AnalysisElement& el = model_.Element(pick.number);
    QPointF a = end1(el);
    QPointF b = end2(el);
    if (!ClipSegment(a, b, view)) continue;
    painter.setPen(QPen(colour, 4.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(a, b);
  }

  // Support symbols: a triangle with its tip at the node, hatched at its
  // base; supports of the upper cable hang from above.
  painter.setPen(QPen(kInk, 1.2));
  painter.setBrush(QColor(225, 225, 225));
  // Supports are the nodes support_first through support_last; the loop draws none when first is
  // greater than last.
  for (std::int32_t n = model_.support_first; n <= model_.support_last; ++n) {
    const QPointF p = at[static_cast<std::size_t>(n - 1)];
    if (!view.intersects(SupportBox(n, p))) continue;
    const double dir = SupportAbove(n) ? -1.0 : 1.0;
    const double base_y = p.y() + dir * kSupportSize;
    const double half = kSupportSize * 0.6;
    painter.drawPolygon(QPolygonF({p, QPointF(p.x() - half, base_y), QPointF(p.x() + half, base_y)}));
    painter.drawLine(QPointF(p.x() - half - 3, base_y), QPointF(p.x() + half + 3, base_y));
    for (int i = 0; i < 5; ++i) {
      // Five strokes spread evenly over the base plus 1 pixel each side. With half = 7.2, they
      // start 4.1 pixels apart.
      const double x = p.x() - half - 1 + i * (2 * half + 2) / 4;
      painter.drawLine(QPointF(x, base_y), QPointF(x - 4, base_y + dir * 4));
    }
  }

  if (ShowNodeDots(t)) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    for (const QPointF& p : at) {
      if (view.contains(p)) painter.drawEllipse(p, kNodeRadius, kNodeRadius);
    }
  }
  painter.setBrush(Qt::NoBrush);
  for (const auto& [pick, colour] : {std::pair(hover, kHover), std::pair(selected, kSelected)}) {
    if (pick.kind != Pick::Kind::kNode || pick.number < 1 || pick.number > model_.node_count) continue;
    painter.setPen(QPen(colour, 2.5));
    // The ring is drawn whether or not node dots are shown, so a picked node stays visible when
    // zoomed out.
    painter.drawEllipse(at[static_cast<std::size_t>(pick.number - 1)], 6.0, 6.0);
  }

  // Numbers.
  QFont font = painter.font();
  font.setPointSizeF(kLabelPoints);
  painter.setFont(font);
  // Metrics come from the painter's device, so label boxes fit the text at that device's
  // resolution.
  for (const Label& label : PlaceLabels(at, t, area, options, QFontMetricsF(font, painter.device()))) {
    const QString text = QString::number(label.item.number);
    if (label.item.kind == Pick::Kind::kNode) {
      painter.setPen(kInk);
    } else {
      // On the element's middle, on a white ground that interrupts the line.
      painter.fillRect(label.box, Qt::white);
      // Element numbers take a darker shade of their group's colour.
      painter.setPen(GroupColour(model_.Element(label.item.number).group).darker(130));
    }
    painter.drawText(label.box, Qt::AlignCenter, text);
  }
  painter.setClipping(false);
  PaintFrame(painter, t, area);
  // restore undoes the pen, brush, font, clip and render hints set above.
  painter.restore();
}

std::vector<TrussDrawing::Label> TrussDrawing::PlaceLabels(const ViewTransform& t, const QRectF& area,
                                                          const DrawOptions& options,
                                                          const QFontMetricsF& metrics) const {
  return PlaceLabels(DevicePositions(t), t, area, options, metrics);
}

std::vector<TrussDrawing::Label> TrussDrawing::PlaceLabels(const std::vector<QPointF>& at, const ViewTransform& t,
                                                          const QRectF& area, const DrawOptions& options,
                                                          const QFontMetricsF& metrics) const {
  std::vector<Label> labels;
  // With neither kind of number requested, no labels are placed.
  if (!options.node_numbers && !options.element_numbers) return labels;
  // The label area starts 56 pixels below the top and ends 30 pixels above the bottom of the area.
  const QRectF inner = area.adjusted(2, kTopMargin - 8, -2, -30);  // clear of the title and the legend
  Occupancy occupancy(inner);

  // A label goes only where it overlaps no label, node dot or support
  // symbol placed before it.
  for (std::int32_t n = model_.support_first; n <= model_.support_last; ++n) {
    occupancy.Mark(SupportBox(n, at[static_cast<std::size_t>(n - 1)]));
  }
  std::vector<std::int32_t> nodes;  // the nodes in view, when few enough to matter
  // The scan stops once the list exceeds kMaxLabels. With 4001 nodes in view, few_nodes is false
  // and no node numbers are shown.
  for (std::int32_t n = 1; n <= model_.node_count && nodes.size() <= kMaxLabels; ++n) {
    if (inner.contains(at[static_cast<std::size_t>(n - 1)])) nodes.push_back(n);
  }
  const bool few_nodes = nodes.size() <= kMaxLabels;
  // Dots are marked only when Paint draws them, so hidden dots take no room from labels.
  if (few_nodes && ShowNodeDots(t)) {
    for (std::int32_t n : nodes) {
      const QPointF& p = at[static_cast<std::size_t>(n - 1)];
      occupancy.Mark(QRectF(p.x() - kNodeRadius, p.y() - kNodeRadius, 2 * kNodeRadius, 2 * kNodeRadius));
    }
  }
  const double h = metrics.height();
  auto width = [&](std::int32_t number) { return metrics.horizontalAdvance(QString::number(number)) + 2; };

  if (options.node_numbers && few_nodes) {
    for (std::int32_t n : nodes) {
      const QPointF& p = at[static_cast<std::size_t>(n - 1)];
      const double w = width(n);
      // Above right, below right, above left, below left of the node.
      for (const QRectF& box : {QRectF(p.x() + 4, p.y() - h - 2, w, h), QRectF(p.x() + 4, p.y() + 2, w, h),
                                QRectF(p.x() - 4 - w, p.y() - h - 2, w, h), QRectF(p.x() - 4 - w, p.y() + 2, w, h)}) {
        if (occupancy.Claim(box)) {
          labels.push_back({box, {Pick::Kind::kNode, n}});
          break;
        }
      }
    }
  }
  // Element numbers are placed after node numbers, so a node number wins any overlap.
  if (options.element_numbers) {
    std::vector<std::pair<std::int32_t, QPointF>> elements;
    for (std::int32_t e = 1; e <= model_.element_count && elements.size() <= kMaxLabels; ++e) {
      const AnalysisElement& el = model_.Element(e);
      const QPointF mid = (at[static_cast<std::size_t>(el.node1 - 1)] + at[static_cast<std::size_t>(el.node2 - 1)]) / 2;
      if (inner.contains(mid)) elements.emplace_back(e, mid);
    }
    if (elements.size() <= kMaxLabels) {
      for (const auto& [e, mid] : elements) {
        // Two extra pixels widen the white ground the number sits on.
        const double w = width(e) + 2;
        const QRectF box(mid.x() - w / 2, mid.y() - h / 2, w, h);
        if (occupancy.Claim(box)) labels.push_back({box, {Pick::Kind::kElement, e}});
      }
    }
  }
  return labels;
}

void TrussDrawing::PaintFrame(QPainter& painter, const ViewTransform& t, const QRectF& area) const {
  const QColor veil(255, 255, 255, 215);
  QFont font = painter.font();

  // Title and units, top left.
  font.setPointSizeF(11);
  font.setBold(true);
  painter.setFont(font);
  const QString title = model_.title.empty() ? QStringLiteral("(no title)") : Text(model_.title);
  // Title metrics are taken while the bold 11-point font is set. The font is then switched to
  // measure the small text and set again before each draw.
  const QFontMetricsF title_metrics(font, painter.device());
  font.setPointSizeF(8.5);
  font.setBold(false);
  const QFontMetricsF small(font, painter.device());
  // A missing unit shows as "?".
  auto unit = [](const std::string& u) { return u.empty() ? QStringLiteral("?") : Text(u); };
  const QString units = QStringLiteral("Units: length %1, area %2, force %3")
                            .arg(unit(model_.unit_length), unit(model_.unit_area), unit(model_.unit_force));
  // The block fits the wider of the title and the units line, plus 8 pixels on each side.
  const double block_w = std::max(title_metrics.horizontalAdvance(title), small.horizontalAdvance(units)) + 16;
  const QRectF block(area.left() + 4, area.top() + 4, block_w, title_metrics.height() + small.height() + 10);
  painter.fillRect(block, veil);
  painter.setPen(kInk);
  font.setPointSizeF(11);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QPointF(block.left() + 8, block.top() + 4 + title_metrics.ascent()), title);
  font.setPointSizeF(8.5);
  font.setBold(false);
  painter.setFont(font);
  painter.setPen(QColor(90, 90, 90));
  painter.drawText(QPointF(block.left() + 8, block.top() + 6 + title_metrics.height() + small.ascent()), units);

  // Legend, bottom left: one sample line per group.
  const double row_y = area.bottom() - 14;
  double x = area.left() + 12;
  std::vector<std::pair<QString, QColor>> legend;
  for (std::int32_t g = 1; g <= static_cast<std::int32_t>(model_.groups.size()); ++g) {
    legend.emplace_back(Text(GroupName(model_, g)), GroupColour(g));
  }
  double legend_w = 8;
  // Each legend entry takes a 24-pixel sample plus a 6-pixel gap (30 in all), then the name, then
  // a 14-pixel gap.
  for (const auto& [name, colour] : legend) legend_w += 30 + small.horizontalAdvance(name) + 14;
  painter.fillRect(QRectF(area.left() + 4, row_y - small.height() / 2 - 5, legend_w, small.height() + 10), veil);
  for (const auto& [name, colour] : legend) {
    painter.fillRect(QRectF(x, row_y - 1.5, 24, 3), colour);
    x += 30;
    painter.setPen(kInk);
    painter.drawText(QPointF(x, row_y + small.ascent() / 2 - 1), name);
    x += small.horizontalAdvance(name) + 14;
  }

  // Scale bar, bottom right: a round length about 100 pixels long.
  if (t.scale > 0 && std::isfinite(t.scale)) {
    // At 3.7 pixels per unit, the target is about 27, so the bar is 20 units, about 74 pixels
    // long.
    const double length = RoundLength(100 / t.scale);
    const double px = length * t.scale;
    const QString label = Text(NumberText(length)) + " " + unit(model_.unit_length);
    const double label_w = small.horizontalAdvance(label);
    const double right = area.right() - 16;
    // The veil spans the wider of the bar and its label.
    painter.fillRect(QRectF(right - std::max(px, label_w) - 8, row_y - small.height() - 6,
                            std::max(px, label_w) + 16, small.height() + 14),
                     veil);
    painter.setPen(QPen(kInk, 1.5));
    painter.drawLine(QPointF(right - px, row_y + 3), QPointF(right, row_y + 3));
    painter.drawLine(QPointF(right - px, row_y - 1), QPointF(right - px, row_y + 7));
    painter.drawLine(QPointF(right, row_y - 1), QPointF(right, row_y + 7));
    painter.drawText(QPointF(right - px / 2 - label_w / 2, row_y - 3), label);
  }
}

Pick TrussDrawing::PickAt(const ViewTransform& t, const QPointF& device, double tolerance) const {
  Pick best;
  // Starting at the tolerance excludes anything farther away. Because the test is <=, a later item
  // at an equal distance replaces an earlier one.
  double best_distance = tolerance;
  for (std::int32_t n = 1; n <= model_.node_count; ++n) {
    const AnalysisNode& node = model_.Node(n);
    const double d = QLineF(t.ToDevice(node.x, node.y), device).length();
    if (d <= best_distance) {
      best = {Pick::Kind::kNode, n};
      best_distance = d;
    }
  }
  // Any node within the tolerance wins over elements, even one that is closer.
  if (best.kind == Pick::Kind::kNode) return best;
  for (std::int32_t e = 1; e <= model_.element_count; ++e) {
    const AnalysisElement& el = model_.Element(e);
    const AnalysisNode& a = model_.Node(el.node1);
    const AnalysisNode& b = model_.Node(el.node2);
    const double d = DistanceToSegment(device, t.ToDevice(a.x, a.y), t.ToDevice(b.x, b.y));
    if (d <= best_distance) {
      best = {Pick::Kind::kElement, e};
      best_distance = d;
    }
  }
  return best;
}

}  // namespace kelvara::preview
