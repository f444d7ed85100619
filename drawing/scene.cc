// SPDX-License-Identifier: MIT
#include "drawing/scene.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "io/text_encoding.h"

namespace kelvara::preview {
namespace {

// Room the fitted drawing leaves around the model, in pixels.
constexpr double kSideMargin = 40;
// The top margin also keeps numbers off the title: PlaceLabels starts its label area kTopMargin −
// 8 below the top when a title is drawn.
constexpr double kTopMargin = 64;
constexpr double kBottomMargin = 56;

// Height of a support triangle in pixels at unit 1; its base reaches 0.6 of this to each side of
// the tip.
constexpr double kSupportSize = 12;
// Width of element lines in pixels; half of it pads the coarse blocks and the lines filed for
// label placement.
constexpr double kLineWidth = 1.6;
// Node dots are drawn when elements are at least this long on screen.
constexpr double kMinDotSpacing = 8;
// On screen, more candidates than this in view cannot carry readable numbers.
constexpr std::size_t kMaxScreenLabels = 4000;
// On screen, no numbers are tried when the typical element is shorter than this many pixels.
constexpr double kMinLabelSpacing = 2;
// The finest cell of the coarse raster, as a part of the typical element.
constexpr double kFinestCellPart = 0.25;
// On screen, elements up to this many pixels are drawn from the coarse raster.
constexpr double kCoarsePixels = 2;

const Colour kInk{40, 40, 40};
const Colour kWhite{255, 255, 255};
// Translucent white laid under the title block, the legend and the scale bar.
const Colour kVeil{255, 255, 255, 215};
const Colour kHover{255, 170, 0};
const Colour kSelected{230, 100, 0};
const Colour kGrey{90, 90, 90};

Colour Darker(Colour c) {
  // Divides each channel by 1.3 and rounds, keeping alpha: 192 becomes 148. Element numbers use it
  // in their group's hue.
  auto d = [](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(v / 1.3)); };
  return {d(c.r), d(c.g), d(c.b), c.a};
}

// Cuts the segment a-b to the part inside r (Liang-Barsky), so that a view
// zoomed far in never hands a painter coordinates far outside the page.
// Returns false when no part is inside.
bool ClipSegment(ScenePoint& a, ScenePoint& b, const SceneRect& r) {
  // p and q hold, for the left, right, top and bottom edges, the direction and distance terms; t0
  // is the latest entry and t1 the earliest exit along a + t·(b − a). For a = (−10, 5), b = (10,
  // 5) and r from x 0 to 20, the left edge gives t = −10 / −20 = 0.5, so a moves to (0, 5).
  const double dx = b.x - a.x, dy = b.y - a.y;
  double t0 = 0, t1 = 1;
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {a.x - r.left, r.right() - a.x, a.y - r.top, r.bottom() - a.y};
  for (int i = 0; i < 4; ++i) {
    // A segment parallel to an edge is wholly outside when its start lies beyond that edge;
    // otherwise that edge cannot cut it.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  // a is overwritten first, so b is computed from a saved copy of the start.
  const ScenePoint start = a;
  a = {start.x + t0 * dx, start.y + t0 * dy};
  b = {start.x + t1 * dx, start.y + t1 * dy};
  return true;
}

// Which parts of the page labels, dots and symbols already cover, and where
// the elements' lines run: each filed under the cells of a coarse grid it
// touches, so that a page of any size costs memory only for what is on it.
class LabelSpace {
 public:
  // Only inner matters: marks and lines outside it are not filed, and Free rejects any rectangle
  // not wholly inside.
  explicit LabelSpace(const SceneRect& inner) : inner_(inner) {}

  // True when r lies inside the drawing and overlaps nothing marked.
  bool Free(const SceneRect& r) const { return inner_.Contains(r) && !Blocked(r); }

  // Files r under every cell it touches within inner; a rectangle that misses inner is dropped.
  void Mark(const SceneRect& r) {
    if (!inner_.Intersects(r)) return;
    ForCells(r, [&](std::uint64_t key) {
      cells_[key].push_back(r);
      return true;
    });
  }

  // Files the line of element e, a-b, drawn `width` wide.
  void AddLine(std::int32_t e, const ScenePoint& a, const ScenePoint& b, double width) {
    // The bounding box of the line grown by half its width; a line that misses inner entirely is
    // not filed.
    const double pad = width / 2;
    const SceneRect around{std::min(a.x, b.x) - pad, std::min(a.y, b.y) - pad, std::abs(b.x - a.x) + 2 * pad,
                           std::abs(b.y - a.y) + 2 * pad};
    if (!inner_.Intersects(around)) return;
    // Lines are stored once in lines_; the cells keep indexes into it.
    const std::size_t index = lines_.size();
    lines_.push_back({e, a, b, pad});
    // Column by column, only the rows the line passes in that column.
    const double x0 = std::max(around.left, inner_.left), x1 = std::min(around.right(), inner_.right());
    // cx starts at the grid column boundary at or left of the line's leftmost visible x, so the
    // columns line up with ForCells' cells.
    for (double cx = inner_.left + std::floor((x0 - inner_.left) / kCell) * kCell; cx <= x1; cx += kCell) {
      double ya = a.y, yb = b.y;
      if (b.x != a.x) {
        // For a sloped line, y_at gives its y at x clamped to the line's own x range, so a column
        // past an end uses that end's y instead of extending the line. A vertical line keeps both
        // ends' y.
        const auto y_at = [&](double x) {
          return a.y + (b.y - a.y) * (std::clamp(x, std::min(a.x, b.x), std::max(a.x, b.x)) - a.x) / (b.x - a.x);
        };
        ya = y_at(cx);
        yb = y_at(cx + kCell);
      }
      // Half a cell wide so ForCells sees only this column: a full kCell width would reach the
      // next column's boundary and file the line there too.
      const SceneRect column{cx, std::min(ya, yb) - pad, kCell * 0.5, std::abs(yb - ya) + 2 * pad};
      ForCells(column, [&](std::uint64_t key) {
        std::vector<std::size_t>& in_cell = line_cells_[key];
        // Indexes enter a cell in filing order, so a repeat of this line could only be at the
        // back.
        if (in_cell.empty() || in_cell.back() != index) in_cell.push_back(index);
        return true;
      });
    }
  }

  // True when r crosses the line of an element other than `own`.
  bool CrossesLine(const SceneRect& r, std::int32_t own) const {
    // A line counts as crossing when it passes within its half width of r, found by clipping it
    // against r grown by pad on every side; the search stops at the first crossing.
    bool crosses = false;
    ForCells(r, [&](std::uint64_t key) {
      const auto found = line_cells_.find(key);
      if (found == line_cells_.end()) return true;
      for (const std::size_t i : found->second) {
        const Line& line = lines_[i];
        if (line.element == own) continue;
        ScenePoint a = line.a, b = line.b;
        if (ClipSegment(a, b, r.Adjusted(-line.pad, -line.pad, line.pad, line.pad))) {
          crosses = true;
          return false;
        }
      }
      return true;
    });
    return crosses;
  }

 private:
  // Grid cells are 32 pixels square, counted from inner's top-left corner.
  static constexpr double kCell = 32;

  struct Line {
    std::int32_t element;
    ScenePoint a, b;
    // Half the drawn width of the line.
    double pad;
  };

  // True when r overlaps any rectangle filed in a cell it touches; the search stops at the first
  // overlap.
  bool Blocked(const SceneRect& r) const {
    bool blocked = false;
    ForCells(r, [&](std::uint64_t key) {
      const auto found = cells_.find(key);
      if (found == cells_.end()) return true;
      for (const SceneRect& other : found->second) {
        if (other.Intersects(r)) {
          blocked = true;
          return false;
        }
      }
      return true;
    });
    return blocked;
  }

  // Calls visit(key) for every grid cell r touches, until it returns false.
  template <class Visit>
  void ForCells(const SceneRect& r, Visit visit) const {
    const auto cell = [&](double v, double origin) {
      return static_cast<std::int64_t>(std::floor((v - origin) / kCell));
    };
    // r is clamped to inner before indexing, so indexes start at 0; a rectangle outside inner
    // gives c1 < c0 or r1 < r0 and visits nothing. A left edge 70 pixels right of inner.left is
    // column 2.
    const std::int64_t c0 = cell(std::max(r.left, inner_.left), inner_.left);
    const std::int64_t c1 = cell(std::min(r.right(), inner_.right()), inner_.left);
    const std::int64_t r0 = cell(std::max(r.top, inner_.top), inner_.top);
    const std::int64_t r1 = cell(std::min(r.bottom(), inner_.bottom()), inner_.top);
    for (std::int64_t y = r0; y <= r1; ++y) {
      for (std::int64_t x = c0; x <= c1; ++x) {
        // The key packs the column into the high 32 bits and the row into the low 32.
        const std::uint64_t key =
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(y);
        if (!visit(key)) return;
      }
    }
  }

  SceneRect inner_;
  // Marked rectangles by cell; a rectangle spanning several cells is stored in each.
  std::unordered_map<std::uint64_t, std::vector<SceneRect>> cells_;
  std::vector<Line> lines_;
  // Indexes into lines_, by cell.
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> line_cells_;
};

// u is the projection of p onto a–b, clamped to the segment; a zero-length segment measures to a.
// For p = (5, 3), a = (0, 0), b = (10, 0), u = 0.5 and the distance is 3.
double DistanceToSegment(const ScenePoint& p, const ScenePoint& a, const ScenePoint& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double u = 0;
  if (len2 > 0) u = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
  return std::hypot(p.x - (a.x + u * dx), p.y - (a.y + u * dy));
}

// floor keeps negative coordinates in the cell below zero: −0.5 with cell 1 is −1, not 0.
std::int64_t CellIndex(double v, double cell) { return static_cast<std::int64_t>(std::floor(v / cell)); }

// Sorts runs by column and row and joins those of one column that touch.
void MergeRuns(std::vector<TrussScene::Level::Run>& runs) {
  using Run = TrussScene::Level::Run;
  std::sort(runs.begin(), runs.end(),
            [](const Run& a, const Run& b) { return a.column != b.column ? a.column < b.column : a.row0 < b.row0; });
  std::size_t out = 0;
  for (const Run& r : runs) {
    // Runs in one column merge when the next starts at most one row past the end of the previous:
    // (3, 0–2) and (3, 3–5) become (3, 0–5), while (3, 4–5) would stay separate. Merged runs are
    // compacted to the front and the rest cut off.
    if (out > 0 && runs[out - 1].column == r.column && r.row0 <= runs[out - 1].row1 + 1) {
      runs[out - 1].row1 = std::max(runs[out - 1].row1, r.row1);
    } else {
      runs[out++] = r;
    }
  }
  runs.resize(out);
}

}  // namespace

// For "12" at 11 pixels: 2 × 1303 = 2606 units × 11/2048 ≈ 14.0 pixels wide. Ascent and descent
// are fixed at 1901 and 483 units whatever the text; bold only widens by a tenth.
TextSize EstimateText(std::string_view text, const SceneFont& font) {
  // Advances of DejaVu Sans in 1/2048 em (bold a little wider).
  double units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = NextCharacter(text, &i);  // a character, however many bytes its UTF-8 takes
    if (c >= '0' && c <= '9') {
      units += 1303;
    } else if (c == ' ' || c == '.' || c == ',' || c == ':') {
      units += 651;
    } else if (c == '-') {
      units += 739;
    } else if (c >= 'A' && c <= 'Z') {
      units += 1400;
    } else {
      units += 1180;
    }
  }
  const double em = font.pixel_size / 2048;
  return {units * em * (font.bold ? 1.1 : 1.0), 1901 * em, 483 * em};
}

std::string CoordinateText(double v) {
  // Non-finite values and values that round to zero are written as 0; the latter also keeps
  // −0.0001 from printing as "-0".
  if (!std::isfinite(v)) v = 0;
  if (std::abs(v) < 0.0005) v = 0;
  char text[64];
  // Fixed notation with three decimals; 12.500 is trimmed to "12.5" and 3.000 to "3". A conversion
  // error gives "0".
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 3);
  std::string s = ec == std::errc() ? std::string(text, end) : std::string("0");
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

// Picks the largest of 5, 2 and 1 times the power of ten at or below target; target must be
// positive. For 37 the decade is 10, 50 is too big, so 20.
double RoundLength(double target) {
  const double decade = std::pow(10.0, std::floor(std::log10(target)));
  for (double f : {5.0, 2.0, 1.0}) {
    if (f * decade <= target) return f * decade;
  }
  return decade;
}

// Maps each point p to origin + p·scale and scales pen widths, radii and font sizes alike;
// colours, text and caps are kept. With origin (100, 50) and scale 0.5, (40, 20) lands at (120,
// 60). The size and labels of `to` are left as they are.
void AppendScene(Scene& to, const Scene& from, const ScenePoint& origin, double scale) {
  const auto point = [&](const ScenePoint& p) { return ScenePoint{origin.x + p.x * scale, origin.y + p.y * scale}; };
  const auto rect = [&](const SceneRect& r) {
    return SceneRect{origin.x + r.left * scale, origin.y + r.top * scale, r.width * scale, r.height * scale};
  };
  const auto pen = [&](ScenePen p) {
    p.width *= scale;
    return p;
  };
  for (const SceneItem& item : from.items) {
    std::visit(
        [&](const auto& it) {
          using T = std::decay_t<decltype(it)>;
          // The copy carries every field over; only the geometry is then replaced.
          T copy = it;
          if constexpr (std::is_same_v<T, SceneLines>) {
            copy.pen = pen(it.pen);
            for (auto& s : copy.segments) s = {point(s[0]), point(s[1])};
          } else if constexpr (std::is_same_v<T, SceneDots>) {
            copy.radius *= scale;
            for (ScenePoint& c : copy.centres) c = point(c);
          } else if constexpr (std::is_same_v<T, SceneFill>) {
            copy.rect = rect(it.rect);
          } else if constexpr (std::is_same_v<T, SceneBlocks>) {
            for (SceneRect& r : copy.rects) r = rect(r);
          } else if constexpr (std::is_same_v<T, ScenePolygon>) {
            copy.pen = pen(it.pen);
            for (ScenePoint& c : copy.corners) c = point(c);
          } else if constexpr (std::is_same_v<T, SceneCircle>) {
            copy.pen = pen(it.pen);
            copy.centre = point(it.centre);
            copy.radius *= scale;
          } else if constexpr (std::is_same_v<T, SceneText>) {
            copy.baseline = point(it.baseline);
            copy.font.pixel_size *= scale;
          }
          to.items.emplace_back(std::move(copy));
        },
        item);
  }
}

// Keeps the model point under page where it is: tx and ty are solved from page.x = tx + m.x·scale
// and page.y = ty − m.y·scale at the new scale, the relation Fit's tx and ty also satisfy.
void SceneTransform::ZoomAround(const ScenePoint& page, double factor) {
  const ScenePoint m = ToModel(page);
  scale *= factor;
  tx = page.x - m.x * scale;
  ty = page.y + m.y * scale;
}

TrussScene::TrussScene(const AnalysisModel& model) : model_(model) {
  bounds_ = NodeExtent(model);
  const std::int32_t ne = static_cast<std::int32_t>(model.elements.size());
  std::vector<double> lengths;
  lengths.reserve(model.elements.size());
  for (std::int32_t e = 1; e <= ne; ++e) lengths.push_back(ElementLength(model, e));
  if (!lengths.empty()) {
    // nth_element puts the middle value in place without a full sort; for an even count it takes
    // the upper middle, so lengths 1, 2, 3, 4 give 3.
    const auto mid = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2);
    std::nth_element(lengths.begin(), mid, lengths.end());
    typical_length_ = *mid;
  }

  nodes_by_x_.resize(model.nodes.size());
  // Node numbers 1 to n ordered by x; the stable sort keeps equal x in number order. NodesInView
  // searches it by x.
  for (std::size_t i = 0; i < nodes_by_x_.size(); ++i) nodes_by_x_[i] = static_cast<std::int32_t>(i + 1);
  std::stable_sort(nodes_by_x_.begin(), nodes_by_x_.end(),
                   [&](std::int32_t a, std::int32_t b) { return model.Node(a).x < model.Node(b).x; });
  elements_by_x_.resize(model.elements.size());
  // Elements ordered by their left end, for ElementsInView and the element-number scan.
  for (std::size_t i = 0; i < elements_by_x_.size(); ++i) elements_by_x_[i] = static_cast<std::int32_t>(i + 1);
  std::stable_sort(elements_by_x_.begin(), elements_by_x_.end(),
                   [&](std::int32_t a, std::int32_t b) { return ElementLeft(a) < ElementLeft(b); });
  auto x_extent = [&](std::int32_t e) {
    const AnalysisElement& el = model.Element(e);
    return std::abs(double{model.Node(el.node2).x} - double{model.Node(el.node1).x});
  };
  // longest_x_ is the widest x extent of any element: an element that reaches x0 has its left end
  // at or after x0 − longest_x_, where the range searches start.
  for (std::int32_t e = 1; e <= ne; ++e) longest_x_ = std::max(longest_x_, x_extent(e));

  // The coarse raster: the finest level has cells a quarter of the typical
  // element; each next level doubles the cell, until one cell holds the model.
  const double size = std::max(bounds_.x1 - bounds_.x0, bounds_.y1 - bounds_.y0);
  // Without a positive typical length the finest cell is a millionth of the model's size; if that
  // is still not positive, or there are no elements, levels_ stays empty and AddElements draws
  // every element.
  double cell = typical_length_ > 0 ? typical_length_ * kFinestCellPart : size * 1e-6;
  if (!(cell > 0) || ne == 0) return;
  std::vector<std::int32_t> pending(static_cast<std::size_t>(ne));  // elements longer than the cells so far
  for (std::int32_t e = 1; e <= ne; ++e) pending[static_cast<std::size_t>(e - 1)] = e;
  // Runs per group accumulate over the levels: a level holds the runs of every element short
  // enough for it or any finer level.
  std::vector<std::vector<Level::Run>> runs(model.groups.size());
  // At most 64 levels; each doubles the cell.
  for (int level = 0; level < 64; ++level) {
    Level l;
    l.cell = cell;
    // The runs of the level before, at half the resolution.
    for (std::vector<Level::Run>& group_runs : runs) {
      // Halving a cell index matches doubling the cell: column 5 at cell c lies in column 2 at
      // cell 2c. The shifted runs are merged again below.
      for (Level::Run& r : group_runs) r = {r.column >> 1, r.row0 >> 1, r.row1 >> 1};
    }
    std::vector<std::int32_t> still_long;
    for (std::int32_t e : pending) {
      const AnalysisElement& el = model.Element(e);
      const AnalysisNode& a = model.Node(el.node1);
      const AnalysisNode& b = model.Node(el.node2);
      // An element wider or taller than the cell waits for a coarser level and is drawn as a line
      // at this one.
      if (std::abs(double{b.x} - double{a.x}) > cell || std::abs(double{b.y} - double{a.y}) > cell) {
        still_long.push_back(e);
        continue;
      }
      const std::int64_t c0 = CellIndex(std::min(a.x, b.x), cell), c1 = CellIndex(std::max(a.x, b.x), cell);
      const std::int64_t r0 = CellIndex(std::min(a.y, b.y), cell), r1 = CellIndex(std::max(a.y, b.y), cell);
      // A short element claims, in each column its x range touches, the rows of its y range;
      // el.group counts from 1.
      for (std::int64_t c = c0; c <= c1; ++c) runs[static_cast<std::size_t>(el.group - 1)].push_back({c, r0, r1});
    }
    for (std::vector<Level::Run>& group_runs : runs) MergeRuns(group_runs);
    pending = std::move(still_long);
    // Each level keeps a copy of the runs so far and, sorted by left end, the elements still too
    // long, with their widest x extent as ElementsInView's reach.
    l.runs = runs;
    l.long_elements = pending;
    std::stable_sort(l.long_elements.begin(), l.long_elements.end(),
                     [&](std::int32_t a, std::int32_t b) { return ElementLeft(a) < ElementLeft(b); });
    for (std::int32_t e : l.long_elements) l.longest = std::max(l.longest, x_extent(e));
    levels_.push_back(std::move(l));
    // Levels stop once the cell is more than twice the model's larger side.
    if (cell > 2 * size) break;
    cell *= 2;
  }
}

double TrussScene::ElementLeft(std::int32_t e) const {
  const AnalysisElement& el = model_.Element(e);
  // The smaller x of the element's two nodes: the sort key of elements_by_x_ and the levels' long
  // elements.
  return std::min(double{model_.Node(el.node1).x}, double{model_.Node(el.node2).x});
}

Colour TrussScene::GroupColour(std::int32_t g) {
  static const Colour kColours[] = {
      {31, 95, 191},  // upper cable: blue
      {192, 57, 43},  // bottom cable: red
      {39, 139, 87},  // hangers: green
      {142, 68, 173}, {211, 84, 0}, {0, 128, 128}, {121, 85, 72},
  };
  constexpr std::int32_t n = static_cast<std::int32_t>(std::size(kColours));
  // Groups cycle through the seven colours, so group 8 gets the first again; the double modulo
  // keeps the index non-negative, giving group 0 the seventh.
  return kColours[static_cast<std::size_t>(((g - 1) % n + n) % n)];
}

SceneTransform TrussScene::Fit(const SceneRect& area) const {
  // The drawing fits in area less the margins, at least one pixel each way. With bounds 100 by 50
  // and room 400 by 300, scale is min(4, 6) = 4, so the model fills the width. A model flat in one
  // direction is fitted by the other; with no extent at all, scale keeps its default.
  const SceneRect room = area.Adjusted(kSideMargin, kTopMargin, -kSideMargin, -kBottomMargin);
  const double w = std::max(room.width, 1.0);
  const double h = std::max(room.height, 1.0);
  SceneTransform t;
  const double bw = bounds_.x1 - bounds_.x0, bh = bounds_.y1 - bounds_.y0;
  if (bw > 0 && bh > 0) {
    t.scale = std::min(w / bw, h / bh);
  } else if (bw > 0) {
    t.scale = w / bw;
  } else if (bh > 0) {
    t.scale = h / bh;
  }
  const ScenePoint centre = room.Centre();
  // The bounds' middle lands on the room's centre; ty adds because model y runs upward and page y
  // downward.
  t.tx = centre.x - (bounds_.x0 + bounds_.x1) / 2 * t.scale;
  t.ty = centre.y + (bounds_.y0 + bounds_.y1) / 2 * t.scale;
  return t;
}

bool TrussScene::ShowNodeDots(const SceneTransform& t) const { return typical_length_ * t.scale >= kMinDotSpacing; }

// away = 1 puts the base below the tip and −1 above; unit scales every pixel size. At unit 1 the
// size is 12 and half the base 7.2.
SupportSymbol SupportSymbolAt(const ScenePoint& tip, double away, double unit) {
  const double size = kSupportSize * unit;
  const double base_y = tip.y + away * size;
  const double half = size * 0.6;
  SupportSymbol symbol;
  symbol.triangle = {tip, ScenePoint{tip.x - half, base_y}, ScenePoint{tip.x + half, base_y}};
  // The base line runs 3 units past each corner.
  symbol.hatching.push_back({ScenePoint{tip.x - half - 3 * unit, base_y}, ScenePoint{tip.x + half + 3 * unit, base_y}});
  for (int i = 0; i < 5; ++i) {
    // Five strokes spaced evenly from 1 unit outside the left corner to 1 unit outside the right:
    // at unit 1 they start at tip.x − 8.2, − 4.1, 0, + 4.1 and + 8.2, each slanting 4 units left
    // and 4 away.
    const double x = tip.x - half - unit + i * (2 * half + 2 * unit) / 4;
    symbol.hatching.push_back({ScenePoint{x, base_y}, ScenePoint{x - 4 * unit, base_y + away * 4 * unit}});
  }
  return symbol;
}

// Strictly above the middle of the bounds' y range; a node exactly on it counts as lower.
bool InUpperHalf(const Extent& bounds, const AnalysisNode& node) { return node.y > (bounds.y0 + bounds.y1) / 2; }

bool TrussScene::InUpperHalf(std::int32_t n) const { return preview::InUpperHalf(bounds_, model_.Node(n)); }

// Supports in the upper half hang from above.
bool TrussScene::SupportAbove(std::int32_t n) const { return InUpperHalf(n); }

SceneRect TrussScene::SupportBox(std::int32_t n, const ScenePoint& p) const {
  // The whole symbol with a pixel to spare: the triangle, its base line
  // (3 pixels past its corners) and the hatching strokes, which reach 4
  // pixels left and 4 pixels beyond the base from 1 pixel outside a corner.
  const double half = kSupportSize * 0.6;
  // At unit 1 the left edge, p.x − 13.2, is the left corner at 7.2 less the 1-unit start and the
  // 4-unit slant, plus a spare pixel; the right edge, p.x + 11.2, is the base line's 10.2 plus
  // one. The depth 17 is the triangle's 12, the strokes' 4 and one.
  const double depth = kSupportSize + 5;
  const double top = SupportAbove(n) ? p.y - depth : p.y;
  return {p.x - half - 6, top, 2 * half + 10, depth};
}

std::vector<std::int32_t> TrussScene::NodesInView(const SceneTransform& t, const SceneRect& view,
                                                  std::size_t limit) const {
  std::vector<std::int32_t> nodes;
  // The view's x range in model units, found by binary search in nodes_by_x_; this relies on page
  // x growing with model x. Each node is then tested against the whole view, y included.
  const double x0 = t.ToModel({view.left, 0}).x, x1 = t.ToModel({view.right(), 0}).x;
  auto first = std::lower_bound(nodes_by_x_.begin(), nodes_by_x_.end(), x0,
                                [&](std::int32_t n, double x) { return model_.Node(n).x < x; });
  // The scan stops after limit nodes, so a result of limit nodes may be incomplete; callers
  // compare its size with limit. The result is sorted by node number.
  for (auto it = first; it != nodes_by_x_.end() && model_.Node(*it).x <= x1 && nodes.size() < limit; ++it) {
    const AnalysisNode& node = model_.Node(*it);
    if (view.Contains(t.ToPage(node.x, node.y))) nodes.push_back(*it);
  }
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

std::vector<std::int32_t> TrussScene::ElementsInView(const std::vector<std::int32_t>& sorted, double reach,
                                                     const SceneTransform& t, const SceneRect& view) const {
  std::vector<std::int32_t> elements;
  // sorted must be ordered by ElementLeft and reach be at least its widest x extent, so starting
  // at x0 − reach misses no element reaching into the view. The result is every element
  // overlapping the view's x range, in left-end order; y is not tested, and callers clip.
  const double x0 = t.ToModel({view.left, 0}).x, x1 = t.ToModel({view.right(), 0}).x;
  auto first = std::lower_bound(sorted.begin(), sorted.end(), x0 - reach,
                                [&](std::int32_t e, double x) { return ElementLeft(e) < x; });
  for (auto it = first; it != sorted.end() && ElementLeft(*it) <= x1; ++it) elements.push_back(*it);
  return elements;
}

void TrussScene::AddElements(Scene& scene, const SceneTransform& t, const SceneRect& view, Detail detail) const {
  const std::size_t groups = model_.groups.size();
  // Each group gets one lines item and one blocks item, in its colour.
  std::vector<SceneLines> lines(groups);
  std::vector<SceneBlocks> blocks(groups);
  for (std::size_t g = 0; g < groups; ++g) {
    lines[g].pen = {GroupColour(static_cast<std::int32_t>(g + 1)), kLineWidth, true};
    blocks[g].fill = lines[g].pen.colour;
  }
  auto add = [&](std::int32_t e) {
    const AnalysisElement& el = model_.Element(e);
    ScenePoint a = t.ToPage(model_.Node(el.node1).x, model_.Node(el.node1).y);
    ScenePoint b = t.ToPage(model_.Node(el.node2).x, model_.Node(el.node2).y);
    // Segments are clipped to view; an element wholly outside it is skipped.
    if (!ClipSegment(a, b, view)) return;
    lines[static_cast<std::size_t>(el.group - 1)].segments.push_back({a, b});
  };

  // On screen, the coarsest level whose cells are at most kCoarsePixels: a
  // block per run of cells, widened by half the line width up and down,
  // covers the pixels the elements in it would, give or take a pixel.
  const Level* level = nullptr;
  // levels_ runs from fine to coarse, so the last level small enough wins: with cells of 0.5 and 1
  // model units at scale 3, they are 1.5 and 3 pixels, so the 0.5 level is used. Other detail
  // settings always draw every element.
  if (detail == Detail::kScreen) {
    for (const Level& l : levels_) {
      if (l.cell * t.scale <= kCoarsePixels) level = &l;
    }
  }
  if (level == nullptr) {
    for (std::int32_t e : ElementsInView(elements_by_x_, longest_x_, t, view)) add(e);
  } else {
    for (std::int32_t e : ElementsInView(level->long_elements, level->longest, t, view)) add(e);
    const double c = level->cell;
    const double pad = kLineWidth / 2;
    // One column of margin each side catches runs at the edges; runs are sorted by column, so
    // lower_bound finds the first.
    const std::int64_t col0 = CellIndex(t.ToModel({view.left, 0}).x, c) - 1;
    const std::int64_t col1 = CellIndex(t.ToModel({view.right(), 0}).x, c) + 1;
    for (std::size_t g = 0; g < groups; ++g) {
      const std::vector<Level::Run>& runs = level->runs[g];
      auto it = std::lower_bound(runs.begin(), runs.end(), col0,
                                 [](const Level::Run& r, std::int64_t col) { return r.column < col; });
      for (; it != runs.end() && it->column <= col1; ++it) {
        // A run covers model y from row0·c to (row1 + 1)·c; the top of that range maps to the top
        // of the page rectangle since page y runs downward.
        const ScenePoint top_left =
            t.ToPage(static_cast<double>(it->column) * c, static_cast<double>(it->row1 + 1) * c);
        const ScenePoint bottom_right =
            t.ToPage(static_cast<double>(it->column + 1) * c, static_cast<double>(it->row0) * c);
        const SceneRect r{top_left.x, top_left.y - pad, bottom_right.x - top_left.x,
                          bottom_right.y - top_left.y + 2 * pad};
        if (r.Intersects(view)) blocks[g].rects.push_back(r);
      }
    }
  }
  // The last group first, so the cables lie over the hangers.
  for (std::size_t g = groups; g-- > 0;) {
    if (!blocks[g].rects.empty()) scene.items.emplace_back(std::move(blocks[g]));
    if (!lines[g].segments.empty()) scene.items.emplace_back(std::move(lines[g]));
  }
}

// Items paint in the order added: white ground, elements, highlighted elements, supports, dots,
// highlighted nodes, numbers, title and frame. The page size is area's right and bottom edges, so
// area may be offset from the origin.
Scene TrussScene::Build(const SceneTransform& t, const SceneRect& area, const SceneOptions& options,
                        const MeasureText& measure) const {
  Scene scene;
  scene.width = area.right();
  scene.height = area.bottom();
  scene.items.emplace_back(SceneFill{area, kWhite});
  // 2 pixels beyond area, so the ends of clipped lines lie outside the page.
  const SceneRect view = area.Adjusted(-2, -2, 2, 2);
  AddElements(scene, t, view, options.detail);
  auto at = [&](std::int32_t n) { return t.ToPage(model_.Node(n).x, model_.Node(n).y); };

  // Highlighted elements under the nodes, highlighted nodes over them.
  for (const auto& [pick, colour] : {std::pair(options.hover, kHover), std::pair(options.selected, kSelected)}) {
    // Hover comes before selection so a selected element paints over a hovered one; picks of the
    // other kind or out of range are skipped.
    if (pick.kind != Pick::Kind::kElement || pick.number < 1 || pick.number > model_.element_count) continue;
    const AnalysisElement& el = model_.Element(pick.number);
    ScenePoint a = at(el.node1), b = at(el.node2);
    if (!ClipSegment(a, b, view)) continue;
    scene.items.emplace_back(SceneLines{{colour, 4.5, true}, {{a, b}}});
  }

  // Support symbols: a triangle with its tip at the node, hatched at its
  // base; supports of the upper cable hang from above.
  SceneLines hatching{{kInk, 1.2, false}, {}};
  for (std::int32_t n = model_.support_first; n <= model_.support_last; ++n) {
    const ScenePoint p = at(n);
    if (!view.Intersects(SupportBox(n, p))) continue;
    // Unit 1, the size SupportBox assumes.
    const SupportSymbol symbol = SupportSymbolAt(p, SupportAbove(n) ? -1.0 : 1.0, 1.0);
    scene.items.emplace_back(
        ScenePolygon{{symbol.triangle.begin(), symbol.triangle.end()}, {225, 225, 225}, {kInk, 1.2, false}});
    // All hatching goes into one lines item painted after every triangle.
    hatching.segments.insert(hatching.segments.end(), symbol.hatching.begin(), symbol.hatching.end());
  }
  if (!hatching.segments.empty()) scene.items.emplace_back(std::move(hatching));

  if (ShowNodeDots(t)) {
    SceneDots dots{kInk, kNodeRadius, {}};
    // No limit: every node in view gets its dot.
    for (std::int32_t n : NodesInView(t, view, std::numeric_limits<std::size_t>::max())) dots.centres.push_back(at(n));
    if (!dots.centres.empty()) scene.items.emplace_back(std::move(dots));
  }
  for (const auto& [pick, colour] : {std::pair(options.hover, kHover), std::pair(options.selected, kSelected)}) {
    if (pick.kind != Pick::Kind::kNode || pick.number < 1 || pick.number > model_.node_count) continue;
    scene.items.emplace_back(SceneCircle{at(pick.number), 6.0, {colour, 2.5, false}});
  }

  // Numbers: node numbers in ink beside their node; element numbers on the
  // element's middle, on a white ground that interrupts the line.
  scene.labels = PlaceLabels(t, area, options, measure, &scene.numbers_left_out, &scene.numbers_over_lines);
  const SceneFont font{kNumberPixels, false};
  for (const SceneLabel& label : scene.labels) {
    const std::string text = std::to_string(label.item.number);
    const TextSize size = measure(text, font);
    // The text is centred in the box, horizontally by its width and vertically by ascent plus
    // descent: in a 15-pixel box with ascent 9 and descent 3, the baseline is 1.5 + 9 below the
    // box top.
    const ScenePoint baseline{label.box.left + (label.box.width - size.width) / 2,
                              label.box.top + (label.box.height - size.ascent - size.descent) / 2 + size.ascent};
    if (label.item.kind == Pick::Kind::kNode) {
      scene.items.emplace_back(SceneText{baseline, text, font, kInk});
    } else {
      // A white fill under an element's number interrupts its line.
      scene.items.emplace_back(SceneFill{label.box, kWhite});
      scene.items.emplace_back(
          SceneText{baseline, text, font, Darker(GroupColour(model_.Element(label.item.number).group))});
    }
  }
  if (options.title) AddTitle(scene, area, measure);
  if (options.frame) AddFrame(scene, t, area, measure);
  return scene;
}

std::vector<SceneLabel> TrussScene::PlaceLabels(const SceneTransform& t, const SceneRect& area,
                                                const DrawOptions& numbers, Detail detail, const MeasureText& measure,
                                                std::int64_t* left_out) const {
  // Only numbers and detail are set; every other option keeps its default.
  SceneOptions options;
  options.numbers = numbers;
  options.detail = detail;
  return PlaceLabels(t, area, options, measure, left_out);
}

std::vector<SceneLabel> TrussScene::PlaceLabels(const SceneTransform& t, const SceneRect& area,
                                                const SceneOptions& options, const MeasureText& measure,
                                                std::int64_t* left_out, std::int64_t* over_lines) const {
  const DrawOptions& numbers = options.numbers;
  const Detail detail = options.detail;
  std::vector<SceneLabel> labels;
  std::int64_t missed = 0, crossing = 0;
  if (left_out != nullptr) *left_out = 0;
  if (over_lines != nullptr) *over_lines = 0;
  // With no numbers asked for, both counts stay 0 and no label is placed.
  if (!numbers.node_numbers && !numbers.element_numbers) return labels;
  // Clear of the title and the legend where they are drawn.
  const SceneRect inner = area.Adjusted(2, options.title ? kTopMargin - 8 : 2, -2, options.frame ? -30 : -2);
  // One more than kMaxScreenLabels, so reaching limit means more candidates than can carry
  // numbers.
  std::size_t limit = detail == Detail::kScreen ? kMaxScreenLabels + 1 : std::numeric_limits<std::size_t>::max();
  // On screen, elements a few pixels long leave no room for numbers worth trying.
  if (detail == Detail::kScreen && typical_length_ * t.scale < kMinLabelSpacing) limit = 0;
  LabelSpace space(inner);
  auto at = [&](std::int32_t n) { return t.ToPage(model_.Node(n).x, model_.Node(n).y); };

  // A label goes only where it overlaps no label, node dot or support
  // symbol placed before it, and where it can, across no line.
  for (std::int32_t n = model_.support_first; n <= model_.support_last; ++n) space.Mark(SupportBox(n, at(n)));
  // Supports are marked before any number is placed. nodes holds at most limit numbers; few_nodes
  // is false when that cap was hit.
  const std::vector<std::int32_t> nodes = NodesInView(t, inner, limit);
  const bool few_nodes = nodes.size() < limit;
  // Dots are marked only when Build draws them.
  if (few_nodes && ShowNodeDots(t)) {
    for (std::int32_t n : nodes) {
      const ScenePoint p = at(n);
      space.Mark({p.x - kNodeRadius, p.y - kNodeRadius, 2 * kNodeRadius, 2 * kNodeRadius});
    }
  }
  // The lines, where there are few enough to label anything.
  if (limit > 0) {
    const std::vector<std::int32_t> in_view = ElementsInView(elements_by_x_, longest_x_, t, inner);
    // Lines are filed only with kEveryItem or when at most four times limit are in view; otherwise
    // CrossesLine finds none and labels take their first free place.
    if (detail == Detail::kEveryItem || in_view.size() <= 4 * limit) {
      for (const std::int32_t e : in_view) {
        const AnalysisElement& el = model_.Element(e);
        space.AddLine(e, at(el.node1), at(el.node2), kLineWidth);
      }
    }
  }
  // Claims the first of the places clear of lines (but `own`'s), else the
  // first free of the rest; false when none is free.
  auto claim = [&](const auto& places, std::int32_t own, SceneRect* chosen) {
    // places are tried in order of preference: the first free place clear of other lines wins;
    // failing that, the first free place crossing a line is taken and counted in crossing.
    const SceneRect* fallback = nullptr;
    for (const SceneRect& box : places) {
      if (!space.Free(box)) continue;
      if (!space.CrossesLine(box, own)) {
        *chosen = box;
        space.Mark(box);
        return true;
      }
      if (fallback == nullptr) fallback = &box;
    }
    if (fallback == nullptr) return false;
    *chosen = *fallback;
    space.Mark(*fallback);
    ++crossing;
    return true;
  };
  const SceneFont font{kNumberPixels, false};
  const TextSize digit = measure("0", font);
  // Every label is a digit's ascent plus descent high and its number's width plus 2 pixels wide.
  const double h = digit.ascent + digit.descent;
  auto width = [&](std::int32_t number) { return measure(std::to_string(number), font).width + 2; };

  if (numbers.node_numbers) {
    // Nodes outside the drawing have no place for their number at all.
    if (detail == Detail::kEveryItem) missed += model_.node_count - static_cast<std::int64_t>(nodes.size());
    // When the scan hit limit, no node label is placed and all it found count as left out.
    if (!few_nodes) missed += static_cast<std::int64_t>(nodes.size());
    for (std::int32_t n : few_nodes ? nodes : std::vector<std::int32_t>{}) {
      const ScenePoint p = at(n);
      const double w = width(n);
      // Outside the truss first (above a node in its upper half, below one
      // in its lower half), right then left of the node; then inside, a
      // pixel clear of the dots of a cable drawn level.
      const double gap = kNodeRadius + 1;
      // With gap g, a label above the node ends g above it and one below starts g below.
      const double outside = InUpperHalf(n) ? p.y - h - gap : p.y + gap;
      const double inside = InUpperHalf(n) ? p.y + gap : p.y - h - gap;
      const std::array<SceneRect, 4> places = {SceneRect{p.x + 2, outside, w, h}, SceneRect{p.x - 2 - w, outside, w, h},
                                               SceneRect{p.x + 2, inside, w, h}, SceneRect{p.x - 2 - w, inside, w, h}};
      SceneRect box;
      // own 0 takes no element's line as its own, so a node label avoids every line it can.
      if (claim(places, 0, &box)) {
        labels.push_back({box, {Pick::Kind::kNode, n}});
      } else {
        ++missed;
      }
    }
  }
  if (numbers.element_numbers) {
    // The elements whose middle is in view, by number; on screen the scan
    // stops as soon as there are too many to label.
    std::vector<std::pair<std::int32_t, ScenePoint>> elements;
    const double x0 = t.ToModel({inner.left, 0}).x, x1 = t.ToModel({inner.right(), 0}).x;
    auto it = std::lower_bound(elements_by_x_.begin(), elements_by_x_.end(), x0 - longest_x_,
                               [&](std::int32_t e, double x) { return ElementLeft(e) < x; });
    // The scan stops at limit candidates; an element counts only if its middle lies inside inner.
    for (; it != elements_by_x_.end() && ElementLeft(*it) <= x1 && elements.size() < limit; ++it) {
      const AnalysisElement& el = model_.Element(*it);
      const ScenePoint a = at(el.node1), b = at(el.node2);
      const ScenePoint mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
      if (inner.Contains(mid)) elements.emplace_back(*it, mid);
    }
    // Ordered by number, so lower-numbered elements claim their places first.
    std::sort(elements.begin(), elements.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // On the element's middle, else a little way towards either end.
    auto along = [&](std::int32_t e, double f) {
      const AnalysisElement& el = model_.Element(e);
      const ScenePoint a = at(el.node1), b = at(el.node2);
      return ScenePoint{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
    };
    if (detail == Detail::kEveryItem) missed += model_.element_count - static_cast<std::int64_t>(elements.size());
    if (elements.size() < limit) {
      for (const auto& [e, mid] : elements) {
        // Element labels are 2 pixels wider than node labels.
        const double w = width(e) + 2;
        // Beside the middle, either side, for an element too short to carry
        // its number: just clear of the line and of the dots at its ends.
        const AnalysisElement& el = model_.Element(e);
        const ScenePoint a = at(el.node1), b = at(el.node2);
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        // The unit normal to the element on the page; a zero-length element uses straight up.
        const ScenePoint normal = len > 0 ? ScenePoint{-(b.y - a.y) / len, (b.x - a.x) / len} : ScenePoint{0, -1};
        // The box's half extent along the normal plus the dot radius and a pixel: a horizontal
        // element has normal (0, ±1), so the box moves h/2 + kNodeRadius + 1 off the line.
        const double reach = std::abs(normal.x) * w / 2 + std::abs(normal.y) * h / 2 + kNodeRadius + 1;
        std::array<SceneRect, 5> places;
        const ScenePoint centres[] = {mid,
                                      along(e, 0.3),
                                      along(e, 0.7),
                                      {mid.x + normal.x * reach, mid.y + normal.y * reach},
                                      {mid.x - normal.x * reach, mid.y - normal.y * reach}};
        for (std::size_t k = 0; k < places.size(); ++k) {
          places[k] = {centres[k].x - w / 2, centres[k].y - h / 2, w, h};
        }
        SceneRect box;
        // The element's own line does not count as crossing: its middle place sits on it, over the
        // white ground Build paints.
        if (claim(places, e, &box)) {
          labels.push_back({box, {Pick::Kind::kElement, e}});
        } else {
          ++missed;
        }
      }
    } else {
      // Too many candidates on screen: none is placed and all count as left out.
      missed += static_cast<std::int64_t>(elements.size());
    }
  }
  // Both counts are written only when asked for.
  if (left_out != nullptr) *left_out = missed;
  if (over_lines != nullptr) *over_lines = crossing;
  return labels;
}

void TrussScene::AddTitle(Scene& scene, const SceneRect& area, const MeasureText& measure) const {
  const SceneFont title_font{kTitlePixels, true};
  const SceneFont small{kSmallPixels, false};

  // Title and units, top left.
  const std::string title = model_.title.empty() ? "(no title)" : model_.title;
  // An empty title is shown as "(no title)" and an empty unit as "?".
  auto unit = [](const std::string& u) { return u.empty() ? std::string("?") : u; };
  const std::string units = "Units: length " + unit(model_.unit_length) + ", area " + unit(model_.unit_area) +
                            ", force " + unit(model_.unit_force);
  const TextSize title_size = measure(title, title_font);
  const TextSize units_size = measure(units, small);
  const double title_h = title_size.ascent + title_size.descent;
  const double small_h = units_size.ascent + units_size.descent;
  const SceneRect block{area.left + 4, area.top + 4, std::max(title_size.width, units_size.width) + 16,
                        title_h + small_h + 10};
  scene.items.emplace_back(SceneFill{block, kVeil});
  scene.items.emplace_back(SceneText{{block.left + 8, block.top + 4 + title_size.ascent}, title, title_font, kInk});
  scene.items.emplace_back(
      SceneText{{block.left + 8, block.top + 6 + title_h + units_size.ascent}, units, small, kGrey});
}

void TrussScene::AddFrame(Scene& scene, const SceneTransform& t, const SceneRect& area,
                          const MeasureText& measure) const {
  const SceneFont small{kSmallPixels, false};
  const TextSize sample = measure("0", small);
  const double small_h = sample.ascent + sample.descent;
  auto unit = [](const std::string& u) { return u.empty() ? std::string("?") : u; };

  // Legend, bottom left: one sample line per group.
  const double row_y = area.bottom() - 14;
  std::vector<std::pair<std::string, Colour>> legend;
  for (std::int32_t g = 1; g <= static_cast<std::int32_t>(model_.groups.size()); ++g) {
    legend.emplace_back(GroupName(model_, g), GroupColour(g));
  }
  double legend_w = 8;
  // Each legend entry takes 30 pixels for its 24-pixel swatch and gap, its name's width and 14
  // pixels before the next; the veil adds 8.
  for (const auto& [name, colour] : legend) legend_w += 30 + measure(name, small).width + 14;
  scene.items.emplace_back(SceneFill{{area.left + 4, row_y - small_h / 2 - 5, legend_w, small_h + 10}, kVeil});
  double x = area.left + 12;
  for (const auto& [name, colour] : legend) {
    scene.items.emplace_back(SceneFill{{x, row_y - 1.5, 24, 3}, colour});
    x += 30;
    const TextSize size = measure(name, small);
    scene.items.emplace_back(SceneText{{x, row_y + size.ascent / 2 - 1}, name, small, kInk});
    x += size.width + 14;
  }

  // Scale bar, bottom right: a round length about 100 pixels long.
  if (t.scale > 0 && std::isfinite(t.scale)) {
    // At scale 2.7, 100 pixels are 37.04 model units, rounded down to 20 and drawn 54 pixels long.
    const double length = RoundLength(100 / t.scale);
    const double px = length * t.scale;
    const std::string label = NumberText(length) + " " + unit(model_.unit_length);
    const TextSize size = measure(label, small);
    const double right = area.right() - 16;
    // The veil fits the bar or its label, whichever is wider; the label is centred above the bar,
    // whose ends carry short ticks.
    const double box_w = std::max(px, size.width);
    scene.items.emplace_back(SceneFill{{right - box_w - 8, row_y - small_h - 6, box_w + 16, small_h + 14}, kVeil});
    scene.items.emplace_back(SceneLines{{kInk, 1.5, false},
                                        {{ScenePoint{right - px, row_y + 3}, ScenePoint{right, row_y + 3}},
                                         {ScenePoint{right - px, row_y - 1}, ScenePoint{right - px, row_y + 7}},
                                         {ScenePoint{right, row_y - 1}, ScenePoint{right, row_y + 7}}}});
    scene.items.emplace_back(SceneText{{right - px / 2 - size.width / 2, row_y - 3}, label, small, kInk});
  }
}

Pick TrussScene::PickAt(const SceneTransform& t, const ScenePoint& page, double tolerance) const {
  // Nodes within tolerance on the page are tried first; any node found wins over every element.
  const SceneRect around{page.x - tolerance, page.y - tolerance, 2 * tolerance, 2 * tolerance};
  Pick best;
  double best_distance = tolerance;
  // In number order, the later of two at the same distance wins.
  for (std::int32_t n : NodesInView(t, around, std::numeric_limits<std::size_t>::max())) {
    const ScenePoint p = t.ToPage(model_.Node(n).x, model_.Node(n).y);
    const double d = std::hypot(p.x - page.x, p.y - page.y);
    // <= lets a later node at the same distance replace an earlier one; best_distance starts at
    // tolerance, so nothing farther is picked and best stays the default Pick when nothing is
    // near.
    if (d <= best_distance) {
      best = {Pick::Kind::kNode, n};
      best_distance = d;
    }
  }
  if (best.kind == Pick::Kind::kNode) return best;
  std::vector<std::int32_t> elements = ElementsInView(elements_by_x_, longest_x_, t, around);
  // Sorted by number so the tie rule follows element numbers; ElementsInView returns them by left
  // end.
  std::sort(elements.begin(), elements.end());
  for (std::int32_t e : elements) {
    const AnalysisElement& el = model_.Element(e);
    const double d = DistanceToSegment(page, t.ToPage(model_.Node(el.node1).x, model_.Node(el.node1).y),
                                       t.ToPage(model_.Node(el.node2).x, model_.Node(el.node2).y));
    if (d <= best_distance) {
      best = {Pick::Kind::kElement, e};
      best_distance = d;
    }
  }
  return best;
}

}  // namespace kelvara::preview
