// SPDX-License-Identifier: MIT
#include "drawing/label_space.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace kelvara::preview {

// Implements segment clipping and LabelSpace's index. The inner rectangle is cut into kCell-pixel
// cells counted from its top left, and cells are grouped into square blocks of 2^shift_ a side.
// Each block heads a singly linked list of marks and a separate list of lines, kept as head arrays
// plus entry vectors. Free and Mark work on rectangles, while FileLine and CrossesLine work on
// element lines. Before each question, Free and CrossesLine pull in any rectangles or lines still
// waiting in their in-order sources, so answers cover everything that could lie near.
bool ClipSegment(ScenePoint& a, ScenePoint& b, const SceneRect& r) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  double t0 = 0, t1 = 1;
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {a.x - r.left, r.right() - a.x, a.y - r.top, r.bottom() - a.y};
  for (int i = 0; i < 4; ++i) {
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
  const ScenePoint start = a;
  a = {start.x + t0 * dx, start.y + t0 * dy};
  b = {start.x + t1 * dx, start.y + t1 * dy};
  return true;
}

namespace {

// floor, not truncation, so a value just left of the origin falls in cell -1 rather than 0; for
// example, origin - 1 gives floor(-1/32) = -1.
std::int64_t CellAt(double v, double origin) {
  return static_cast<std::int64_t>(std::floor((v - origin) / LabelSpace::kCell));
}

// The number of cells along one side of the drawing, from its first edge to
// the cell its far edge falls in.
std::int64_t CellCount(double near, double far) {
  // A far edge on a cell boundary opens that cell: near 0 and far 64 give last = 2, so 3 columns.
  // A far edge before near gives none.
  const std::int64_t last = CellAt(far, near);
  return last >= 0 ? last + 1 : 0;
}

}  // namespace

LabelSpace::LabelSpace(const SceneRect& inner, double line_width, EndsOf ends, std::int64_t max_index_cells)
    : inner_(inner), pad_(line_width / 2), ends_(std::move(ends)) {
  const std::int64_t columns = CellCount(inner.left, inner.right());
  const std::int64_t rows = CellCount(inner.top, inner.bottom());
  // blocks(shift) counts blocks of side 2^shift, rounding up; the loop below raises shift_ until
  // that count fits. For 2000 x 2000 cells against 2^20, shift 0 gives 4M and shift 1 gives 1M,
  // which fits.
  auto blocks = [&](int shift) {
    const std::int64_t side = std::int64_t{1} << shift;
    return ((columns + side - 1) >> shift) * ((rows + side - 1) >> shift);
  };
  while (shift_ < 62 && blocks(shift_) > std::max<std::int64_t>(max_index_cells, 1)) ++shift_;
  block_columns_ = (columns + block() - 1) >> shift_;
  // -1 is an empty list; both kinds share one block grid.
  mark_heads_.assign(static_cast<std::size_t>(blocks(shift_)), -1);
  line_heads_.assign(mark_heads_.size(), -1);
}

void LabelSpace::Reserve(std::size_t marks, std::size_t lines) {
  // A number's box touches up to four cells, a line a few more.
  marks_.reserve(marks);
  mark_entries_.reserve(4 * marks);
  lines_.reserve(lines);
  line_entries_.reserve(4 * lines);
}

LabelSpace::CellRange LabelSpace::CellsOf(const SceneRect& r) const {
  // Clamping to inner keeps every index inside the arrays. A rectangle wholly right of or below
  // inner yields c0 > c1 or r0 > r1, which is empty.
  return {CellAt(std::max(r.left, inner_.left), inner_.left), CellAt(std::min(r.right(), inner_.right()), inner_.left),
          CellAt(std::max(r.top, inner_.top), inner_.top), CellAt(std::min(r.bottom(), inner_.bottom()), inner_.top)};
}

bool LabelSpace::Free(const SceneRect& r) {
  // Containment comes first, so a rectangle even partly outside the drawing is never free.
  if (!inner_.Contains(r)) return false;
  // A mark overlaps r only if its left edge lies before r's right edge.
  TakeMarksUpTo(r.right());
  const CellRange cells = CellsOf(r);
  if (cells.empty()) return true;
  for (std::int64_t row = cells.r0 >> shift_; row <= cells.r1 >> shift_; ++row) {
    for (std::int64_t column = cells.c0 >> shift_; column <= cells.c1 >> shift_; ++column) {
      const std::int64_t block = row * block_columns_ + column;
      // With blocks larger than a cell, marks from other cells of the block are tested too;
      // Intersects decides, so the answer stays exact.
      for (std::int32_t k = mark_heads_[static_cast<std::size_t>(block)]; k >= 0;) {
        const Entry& entry = mark_entries_[static_cast<std::size_t>(k)];
        if (marks_[static_cast<std::size_t>(entry.item)].Intersects(r)) return false;
        k = entry.next;
      }
    }
  }
  return true;
}

void LabelSpace::Mark(const SceneRect& r) {
  if (!inner_.Intersects(r)) return;
  const CellRange cells = CellsOf(r);
  if (cells.empty()) return;
  // New entries go to the front of each touched block's list, so adding one costs no walk.
  const auto mark = static_cast<std::int32_t>(marks_.size());
  marks_.push_back(r);
  for (std::int64_t row = cells.r0 >> shift_; row <= cells.r1 >> shift_; ++row) {
    for (std::int64_t column = cells.c0 >> shift_; column <= cells.c1 >> shift_; ++column) {
      std::int32_t& head = mark_heads_[static_cast<std::size_t>(row * block_columns_ + column)];
      mark_entries_.push_back({mark, head});
      head = static_cast<std::int32_t>(mark_entries_.size() - 1);
    }
  }
}

void LabelSpace::MarkInOrder(NextRect next) {
  // The previous source is drained completely before it is replaced, so none of its rectangles is
  // lost.
  TakeMarksUpTo(std::numeric_limits<double>::infinity());
  next_mark_ = std::move(next);
}

void LabelSpace::TakeMarksUpTo(double x) {
  for (;;) {
    if (!mark_waiting_) {
      if (!next_mark_ || !next_mark_(&mark_)) {
        next_mark_ = nullptr;
        return;
      }
      mark_waiting_ = true;
    }
    // A handed-over rectangle waits in mark_ across calls until a question reaches its left edge.
    if (mark_.left > x) return;
    mark_waiting_ = false;
    Mark(mark_);
  }
}

void LabelSpace::AddLine(std::int32_t e) { FileLine(e, ends_(e)); }

void LabelSpace::FileLine(std::int32_t e, const LineEnds& ends) {
  const ScenePoint& a = ends.a;
  const ScenePoint& b = ends.b;
  const double pad = pad_;
  // The segment's bounding box, grown by half the stroke width on each side.
  const SceneRect around{std::min(a.x, b.x) - pad, std::min(a.y, b.y) - pad, std::abs(b.x - a.x) + 2 * pad,
                         std::abs(b.y - a.y) + 2 * pad};
  if (!inner_.Intersects(around)) return;
  const auto line = static_cast<std::int32_t>(lines_.size());
  lines_.push_back(e);
  // Column by column, only the rows the line passes in that column.
  const double x0 = std::max(around.left, inner_.left), x1 = std::min(around.right(), inner_.right());
  // cx starts on the column boundary at or before x0, aligned to inner_.left, so columns match
  // CellAt's.
  for (double cx = inner_.left + std::floor((x0 - inner_.left) / kCell) * kCell; cx <= x1; cx += kCell) {
    double ya = a.y, yb = b.y;
    if (b.x != a.x) {
      // Clamping x to the segment's span gives the end's y in a column the segment only partly
      // crosses.
      const auto y_at = [&](double x) {
        return a.y + (b.y - a.y) * (std::clamp(x, std::min(a.x, b.x), std::max(a.x, b.x)) - a.x) / (b.x - a.x);
      };
      ya = y_at(cx);
      yb = y_at(cx + kCell);
    }
    // Half a cell wide, so the range stays in the column at cx instead of reaching the next
    // column's edge.
    const CellRange cells = CellsOf({cx, std::min(ya, yb) - pad, kCell * 0.5, std::abs(yb - ya) + 2 * pad});
    if (cells.empty()) continue;
    if (shift_ > 0) line_cells_.push_back(cells);
    for (std::int64_t row = cells.r0 >> shift_; row <= cells.r1 >> shift_; ++row) {
      for (std::int64_t column = cells.c0 >> shift_; column <= cells.c1 >> shift_; ++column) {
        std::int32_t& head = line_heads_[static_cast<std::size_t>(row * block_columns_ + column)];
        // Adjacent columns in one block would file the same line twice; only the head needs
        // checking, since this line's entries are the newest.
        if (head >= 0 && line_entries_[static_cast<std::size_t>(head)].item == line) continue;
        line_entries_.push_back({line, head});
        head = static_cast<std::int32_t>(line_entries_.size() - 1);
      }
    }
  }
  // Closes this line's run list; line_cell_first_ begins with 0, so line i's runs end at entry i +
  // 1.
  if (shift_ > 0) line_cell_first_.push_back(static_cast<std::int32_t>(line_cells_.size()));
}

void LabelSpace::AddLinesInOrder(NextElement next) {
  TakeLinesUpTo(std::numeric_limits<double>::infinity());
  next_line_ = std::move(next);
}

void LabelSpace::TakeLinesUpTo(double x) {
  for (;;) {
    if (!line_waiting_) {
      if (!next_line_ || !next_line_(&line_)) {
        next_line_ = nullptr;
        return;
      }
      line_ends_ = ends_(line_);
      line_waiting_ = true;
    }
    // A line waits until a question comes within reach of its leftmost stroke edge.
    if (std::min(line_ends_.a.x, line_ends_.b.x) - pad_ > x) return;
    line_waiting_ = false;
    FileLine(line_, line_ends_);
  }
}

bool LabelSpace::CrossesLine(const SceneRect& r, std::int32_t own) {
  // A line whose stroke begins three cells right of r is filed in no column
  // r touches, however its first column's edge is rounded.
  TakeLinesUpTo(r.right() + 3 * kCell);
  const CellRange cells = CellsOf(r);
  if (cells.empty()) return false;
  // Filed under one of the cells r touches: with blocks of one cell, every
  // line of the block is; with larger blocks, the line's own cells tell.
  auto filed_near = [&](std::int32_t line) {
    if (shift_ == 0) return true;
    for (std::int32_t k = line_cell_first_[static_cast<std::size_t>(line)];
         k < line_cell_first_[static_cast<std::size_t>(line) + 1]; ++k) {
      const CellRange& c = line_cells_[static_cast<std::size_t>(k)];
      if (c.c0 <= cells.c1 && cells.c0 <= c.c1 && c.r0 <= cells.r1 && cells.r0 <= c.r1) return true;
    }
    return false;
  };
  for (std::int64_t row = cells.r0 >> shift_; row <= cells.r1 >> shift_; ++row) {
    for (std::int64_t column = cells.c0 >> shift_; column <= cells.c1 >> shift_; ++column) {
      for (std::int32_t k = line_heads_[static_cast<std::size_t>(row * block_columns_ + column)]; k >= 0;) {
        const Entry& entry = line_entries_[static_cast<std::size_t>(k)];
        // next is read before any skip, so a skipped entry cannot stall the walk.
        k = entry.next;
        const std::int32_t element = lines_[static_cast<std::size_t>(entry.item)];
        if (element == own || !filed_near(entry.item)) continue;
        LineEnds ends = ends_(element);
        // Clipping against r grown by half the stroke width tells whether the stroke's centre line
        // comes within reach of r.
        if (ClipSegment(ends.a, ends.b, r.Adjusted(-pad_, -pad_, pad_, pad_))) return true;
      }
    }
  }
  return false;
}

}  // namespace kelvara::preview
