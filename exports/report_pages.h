// SPDX-License-Identifier: MIT
// The report's page engine: pages filled top to bottom with headings,
// paragraphs and tables, and the foot of every page. Standard library only.
//
// Pages are scenes in points (y downward) of the paper's size, with 15 mm
// margins. Texts are set in Helvetica and measured with its standard widths
// (drawing/pdf/helvetica.h), so a line takes exactly the room it was given
// in any PDF reader. A heading never ends a page alone; a paragraph is
// wrapped to the width, a page at a time; a table wider than the page is set
// smaller, and one that goes on over a page repeats its header row. Each page
// is handed on when it is full, so a report of any length holds one page.
#ifndef KELVARA_EXPORTS_REPORT_PAGES_H_
#define KELVARA_EXPORTS_REPORT_PAGES_H_

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "drawing/scene.h"

namespace kelvara::preview::page_layout {

// The margins (15 mm), in points.
inline constexpr double kMargin = 42.52;

inline constexpr double kBodyPoints = 9;
inline constexpr double kSmallPoints = 7.5;
inline constexpr double kHeadingPoints = 12;
inline constexpr double kTitlePoints = 16;
inline constexpr double kTablePadding = 10;  // points a column, whatever the size
inline constexpr double kSmallestTablePoints = 6;
inline constexpr double kGap = 12;  // after a table or a paragraph block

inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kGrey{90, 90, 90};
inline constexpr Colour kLightGrey{170, 170, 170};

// The advance of `text` in Helvetica (bold: Helvetica-Bold) of `points`.
double TextWidth(const std::string& text, double points, bool bold = false);

// Breaks `text` into lines no wider than `width` at blanks; a word wider
// than a line is broken where it must be, at a whole character.
std::vector<std::string> WrapText(const std::string& text, double points, bool bold, double width);

// A table: a header row, then rows of cells.
struct Table {
  std::vector<std::string> columns;
  std::vector<bool> left_aligned;  // per column; the rest right-aligned
  std::vector<std::vector<std::string>> rows;
  bool bold_last = false;  // a total row, ruled off above
};

// What becomes of a page once it is full: the page engine hands each page
// on as soon as nothing more goes on it, and keeps none.
using PageDone = std::function<void(Scene&& page)>;

// The pages as they are filled, top to bottom, and the cursor on the last.
class Pages {
 public:
  // Paper `width` by `height` points, with a first, empty page; each page
  // goes to `done` when the next one begins, the last one at Finish().
  Pages(double width, double height, PageDone done);

  double left() const { return kMargin; }
  double width() const { return paper_width_ - 2 * kMargin; }
  double bottom() const { return paper_height_ - kMargin; }
  double y() const { return y_; }
  void Advance(double dy) { y_ += dy; }
  Scene& page() { return page_; }
  bool AtTop() const { return y_ <= kMargin; }

  void NewPage();

  // Makes room for `h` points below the cursor.
  void Need(double h);

  void Text(double x, double baseline, const std::string& text, double points, bool bold = false,
            const Colour& colour = kBlack);

  void Rule(double x0, double x1, double y, double width = 0.6, const Colour& colour = kBlack);

  static double LineHeight(double points) { return points * 1.3; }

  // A heading, on a page with room for it and for `following` points of
  // what comes under it, so that it never ends a page alone.
  void Heading(const std::string& text, double following);

  // A paragraph wrapped to the width, a page at a time.
  void Paragraph(const std::string& text, double points = kBodyPoints, const Colour& colour = kBlack);

  // The height of the header and first rows of a table: what a heading
  // above it needs below it.
  static double TableStart(const Table& table);

  static double RowHeight(double points) { return points * 1.45; }

  // The table from the cursor down, at the body size or smaller to fit the
  // width; over a page break the header row is repeated.
  void DrawTable(const Table& table);

  // Hands on the last page; returns the number of pages.
  std::size_t Finish();

 private:
  double paper_width_;
  double paper_height_;
  double y_ = 0;
  PageDone done_;
  Scene page_;
  std::size_t count_ = 0;  // pages begun
};

// Sets "Page `number` of `count`" and `foot` at the foot of a page; their
// colours are the same whatever the numbers.
void AddFoot(Scene& page, std::size_t number, std::size_t count, const std::string& foot);

}  // namespace kelvara::preview::page_layout

#endif  // KELVARA_EXPORTS_REPORT_PAGES_H_
