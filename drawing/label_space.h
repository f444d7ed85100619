// SPDX-License-Identifier: MIT
// Where a drawing's numbers may go: the room that numbers, node dots and
// support symbols already cover on the page, and where the elements' lines
// run. Standard library only; the scene builder's helper (drawing/scene.h),
// in a file of its own so that its index is tested on its own.
//
// The page is cut into square cells of kCell pixels from the top left of
// the drawing's inner rectangle. A covered rectangle is filed under every
// cell it touches, a line under the cells its stroke passes, column by
// column; a question about a rectangle looks only at the cells it touches.
// The cells are kept in flat arrays, so a question costs the few things
// filed near it, however many there are on the page: placing every number
// of a drawing costs time in proportion to the numbers, not to the numbers
// times the things drawn.
//
// Guarantees: Free answers exactly whether a rectangle inside the drawing
// overlaps nothing marked. CrossesLine answers whether the rectangle crosses
// the stroke of a line (other than the element's own) filed under a cell the
// rectangle touches, the same answer for the same lines and the same
// rectangle whatever else was filed. A page too large for one array entry a
// cell is indexed by blocks of cells, with the same answers.
#ifndef KELVARA_DRAWING_LABEL_SPACE_H_
#define KELVARA_DRAWING_LABEL_SPACE_H_

#include <cstdint>
#include <functional>
#include <vector>

#include "drawing/scene.h"

namespace kelvara::preview {

// Cuts the segment a-b to the part inside r (Liang-Barsky), so that a view
// zoomed far in never hands a painter coordinates far outside the page.
// Returns false when no part is inside.
bool ClipSegment(ScenePoint& a, ScenePoint& b, const SceneRect& r);

class LabelSpace {
 public:
  static constexpr double kCell = 32;
  // The most index entries a page gets; a larger page is indexed by blocks
  // of 2, 4, ... cells a side.
  static constexpr std::int64_t kMaxIndexCells = std::int64_t{1} << 20;

  // The ends of an element's line on the page. Lines are kept by their
  // element's number alone and their ends asked for again when a question
  // needs them, so the ends must come out the same every time.
  struct LineEnds {
    ScenePoint a, b;
  };
  using EndsOf = std::function<LineEnds(std::int32_t element)>;

  // The drawing's inner rectangle, in which every number must lie; lines
  // are drawn `line_width` wide. The index has at most `max_index_cells`
  // entries a kind (a page with more cells is indexed by blocks of them).
  LabelSpace(const SceneRect& inner, double line_width, EndsOf ends,
             std::int64_t max_index_cells = kMaxIndexCells);

  // Makes room for about `marks` marks and `lines` lines at once, so that a
  // large drawing's index is not copied as it grows (room never used costs
  // no memory the system has to find).
  void Reserve(std::size_t marks, std::size_t lines);

  // True when r lies inside the drawing and overlaps (in its interior)
  // nothing marked.
  bool Free(const SceneRect& r);

  // Marks r as covered; nothing is kept of a rectangle outside the drawing.
  void Mark(const SceneRect& r);

  // Rectangles to mark, handed over by `next` (false after the last) in
  // order of their left edges, never decreasing: each is marked when a
  // question first reaches its left edge, so that a question about the left
  // of a long drawing does not wait for the rest of it.
  using NextRect = std::function<bool(SceneRect*)>;
  void MarkInOrder(NextRect next);

  // Files the line of element e.
  void AddLine(std::int32_t e);

  // Lines to file, handed over by `next` (false after the last) in order of
  // their left ends, never decreasing; each is filed when a question first
  // comes near its left end.
  using NextElement = std::function<bool(std::int32_t*)>;
  void AddLinesInOrder(NextElement next);

  // True when r crosses the line of an element other than `own`.
  bool CrossesLine(const SceneRect& r, std::int32_t own);

  // The side of an index block in cells (1 but on very large pages).
  std::int64_t block() const { return std::int64_t{1} << shift_; }

 private:
  // A run of cells: columns c0 to c1, rows r0 to r1 (inclusive).
  struct CellRange {
    std::int64_t c0, c1, r0, r1;
    bool empty() const { return c0 > c1 || r0 > r1; }
  };
  // An entry of a block's list: a mark or a line, and the next entry of the
  // same block (-1 after the last).
  struct Entry {
    std::int32_t item;
    std::int32_t next;
  };

  // The cells r touches, clipped to the drawing.
  CellRange CellsOf(const SceneRect& r) const;
  void FileLine(std::int32_t e, const LineEnds& ends);
  // Marks and lines handed over in order, up to those whose left edge lies
  // at or before `x`.
  void TakeMarksUpTo(double x);
  void TakeLinesUpTo(double x);

  SceneRect inner_;
  double pad_;  // half the lines' width
  EndsOf ends_;
  int shift_ = 0;  // an index block is 2^shift_ cells a side
  std::int64_t block_columns_ = 0;

  std::vector<SceneRect> marks_;
  std::vector<std::int32_t> mark_heads_;  // per block, its first entry or -1
  std::vector<Entry> mark_entries_;
  NextRect next_mark_;
  bool mark_waiting_ = false;  // mark_ is handed over, not yet marked
  SceneRect mark_;

  std::vector<std::int32_t> lines_;       // the element of each line filed
  std::vector<std::int32_t> line_heads_;  // per block, its first entry or -1
  std::vector<Entry> line_entries_;
  // With blocks of more than one cell: the cells each line is filed under,
  // as runs; those of line i are line_cells_[line_cell_first_[i] ..
  // line_cell_first_[i + 1]).
  std::vector<CellRange> line_cells_;
  std::vector<std::int32_t> line_cell_first_{0};
  NextElement next_line_;
  bool line_waiting_ = false;  // line_ is handed over, not yet filed
  std::int32_t line_ = 0;
  LineEnds line_ends_;
};

}  // namespace kelvara::preview

#endif  // KELVARA_DRAWING_LABEL_SPACE_H_
