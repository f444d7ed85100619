// SPDX-License-Identifier: MIT
#include "exports/report_pages.h"

#include <algorithm>

#include "drawing/pdf/helvetica.h"

namespace kelvara::preview::page_layout {

// Only the width of the measured Helvetica text is used; the other measures are ignored.
double TextWidth(const std::string& text, double points, bool bold) {
  return MeasureHelvetica(text, {points, bold}).width;
}

// Walks the text word by word at single blanks. Each word joins the current line while the joined
// text still fits; otherwise the line is closed and the word starts the next one. Two blanks in a
// row give an empty word, so a line may keep an extra blank.
std::vector<std::string> WrapText(const std::string& text, double points, bool bold, double width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t end = std::min(text.find(' ', i), text.size());
    std::string word = text.substr(i, end - i);
    // The index steps past the blank; at the end of the text it stays at size(), which ends the
    // loop.
    i = end < text.size() ? end + 1 : end;
    std::string candidate = line.empty() ? word : line + ' ' + word;
    // A first word on an empty line is kept even when it is too wide, and the loop below cuts it.
    if (TextWidth(candidate, points, bold) > width && !line.empty()) {
      lines.push_back(line);
      candidate = word;
    }
    // A single word too wide for a line: cut it, character by character.
    while (TextWidth(candidate, points, bold) > width && candidate.size() > 1) {
      std::size_t cut = candidate.size();
      // Shortens the prefix until it fits, stepping back over UTF-8 continuation bytes (10xxxxxx)
      // so that no cut splits a character. At least one byte always stays in the prefix, so each
      // pass shortens the candidate and the outer loop ends.
      while (cut > 1 && TextWidth(candidate.substr(0, cut), points, bold) > width) {
        --cut;
        while (cut > 1 && (static_cast<unsigned char>(candidate[cut]) & 0xC0) == 0x80) --cut;  // UTF-8
      }
      lines.push_back(candidate.substr(0, cut));
      candidate = candidate.substr(cut);
    }
    // What is left of a cut word starts the next line, so later words may join it.
    line = candidate;
  }
  // Empty text still yields one empty line, so callers can always take front().
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

// The first page is opened here, so page() and the cursor are valid before anything is drawn.
Pages::Pages(double width, double height) : paper_width_(width), paper_height_(height) { NewPage(); }

// Each page is a blank scene of the paper's size, kept in pages_ until Finish. The cursor returns
// to the top margin.
void Pages::NewPage() {
  Scene page;
  page.width = paper_width_;
  page.height = paper_height_;
  pages_.push_back(std::move(page));
  y_ = kMargin;
}

// A break is taken only when the page already holds something. An item taller than a whole page is
// drawn at the top and overflows, rather than asking for new pages without end.
void Pages::Need(double h) {
  if (!AtTop() && y_ + h > bottom()) NewPage();
}

void Pages::Text(double x, double baseline, const std::string& text, double points, bool bold, const Colour& colour) {
  page().items.emplace_back(SceneText{{x, baseline}, text, {points, bold}, colour});
}

void Pages::Rule(double x0, double x1, double y, double width, const Colour& colour) {
  page().items.emplace_back(SceneLines{{colour, width, false}, {{ScenePoint{x0, y}, ScenePoint{x1, y}}}});
}

void Pages::Heading(const std::string& text, double following) {
  const double h = LineHeight(kHeadingPoints) + 3;
  Need(h + following);
  Text(left(), y_ + kHeadingPoints, text, kHeadingPoints, true);
  y_ += h;
}

// Each wrapped line asks for room on its own, so a long paragraph runs over page breaks line by
// line.
void Pages::Paragraph(const std::string& text, double points, const Colour& colour) {
  for (const std::string& line : WrapText(text, points, false, width())) {
    Need(LineHeight(points));
    Text(left(), y_ + points, line, points, false, colour);
    y_ += LineHeight(points);
  }
}

// Counts the header and at most four body rows, at the body size. A table of 10 rows gives
// 9×1.45×5 = 65.25 points.
double Pages::TableStart(const Table& table) {
  const double rows = static_cast<double>(std::min<std::size_t>(table.rows.size(), 4));
  return RowHeight(kBodyPoints) * (1 + rows);
}

void Pages::DrawTable(const Table& table) {
  const std::size_t n = table.columns.size();
  // The widths at a size; a table wider than the page is set smaller.
  double points = kBodyPoints;
  std::vector<double> widths;
  double total = 0;
  // Makes up to six tries. While the columns are too wide, only the text part of the widths is
  // scaled to the free width, the padding staying fixed, with a 2 percent margin and never below
  // the smallest size. For example, a total of 600 for 8 columns (80 padding) on a 510-point width
  // gives 9×430/520×0.98 ≈ 7.29 points.
  for (int attempt = 0; attempt < 6; ++attempt) {
    widths.assign(n, 0);
    auto widen = [&](const std::vector<std::string>& row, bool bold) {
      for (std::size_t c = 0; c < n && c < row.size(); ++c) {
        widths[c] = std::max(widths[c], TextWidth(row[c], points, bold) + kTablePadding);
      }
    };
    widen(table.columns, true);
    for (std::size_t r = 0; r < table.rows.size(); ++r)
      widen(table.rows[r], table.bold_last && r + 1 == table.rows.size());
    total = 0;
    for (const double w : widths) total += w;
    if (total <= width() || points <= kSmallestTablePoints) break;
    const double padding = kTablePadding * static_cast<double>(n);
    points = std::max(kSmallestTablePoints, points * (width() - padding) / std::max(total - padding, 1.0) * 0.98);
  }
  // Every column is scaled by the same factor; at the smallest size a text may then be wider than
  // its cell.
  if (total > width()) {  // still too wide: the columns share the width
    for (double& w : widths) w *= width() / total;
    total = width();
  }
  const double row_h = RowHeight(points);
  auto draw_row = [&](const std::vector<std::string>& row, bool bold) {
    double x = left();
    // The text sits within the row: half the spare height above it, then 0.78 of the size down to
    // the baseline.
    const double baseline = y_ + (row_h - points) / 2 + points * 0.78;
    for (std::size_t c = 0; c < n && c < row.size(); ++c) {
      const double w = widths[c];
      const bool left_aligned = c < table.left_aligned.size() && table.left_aligned[c];
      // Left-aligned cells start half a padding in; the others end half a padding before the
      // column's right edge.
      const double tx =
          left_aligned ? x + kTablePadding / 2 : x + w - kTablePadding / 2 - TextWidth(row[c], points, bold);
      Text(tx, baseline, row[c], points, bold);
      x += w;
    }
    y_ += row_h;
  };
  auto header = [&] {
    draw_row(table.columns, true);
    Rule(left(), left() + total, y_);
  };
  // Room for the header and one row, so a header never ends a page alone.
  Need(row_h * 2);
  header();
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    // The break is tested with the row height at the size actually used, and the header is
    // repeated on the new page.
    if (y_ + row_h > bottom()) {
      NewPage();
      header();
    }
    const bool total_row = table.bold_last && r + 1 == table.rows.size();
    if (total_row) Rule(left(), left() + total, y_);
    draw_row(table.rows[r], total_row);
  }
  y_ += kGap;
}

// Feet are added only here, once the page count is known, so "Page k of n" is right on every page.
// The number ends at the right margin. The foot text, cut to its first line at 70 percent of the
// width, starts at the left. Both are grey, half a margin above the paper's bottom edge.
std::vector<Scene> Pages::Finish(const std::string& foot) {
  const std::size_t n = pages_.size();
  for (std::size_t k = 0; k < n; ++k) {
    Scene& page = pages_[k];
    const double baseline = paper_height_ - kMargin / 2;
    const std::string number = "Page " + std::to_string(k + 1) + " of " + std::to_string(n);
    page.items.emplace_back(SceneText{
        {kMargin + width() - TextWidth(number, kSmallPoints), baseline}, number, {kSmallPoints, false}, kGrey});
    const std::string left_foot = WrapText(foot, kSmallPoints, false, width() * 0.7).front();
    page.items.emplace_back(SceneText{{kMargin, baseline}, left_foot, {kSmallPoints, false}, kGrey});
  }
  return std::move(pages_);
}

}  // namespace kelvara::preview::page_layout
