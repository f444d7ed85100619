// SPDX-License-Identifier: MIT
// Where a drawing's numbers may go (drawing/label_space.h), and how the
// vector outputs write a coordinate; no toolkit.
#include "drawing/label_space.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace kelvara::preview {
namespace {

constexpr double kWidth = 1.6;  // the lines' width, as the scene draws them

// A page of marks, lines and questions, the same for every seed: boxes of a
// number's size, short lines packed close as a dense truss draws them, long
// and steep ones, and lines and boxes on and beside the cells' edges.
struct RandomPage {
  SceneRect inner;
  std::vector<SceneRect> marks;
  std::vector<LabelSpace::LineEnds> lines;
  std::vector<SceneRect> questions;

  explicit RandomPage(std::uint32_t seed) {
    std::mt19937 random(seed);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    inner = {2, 56, 1000 + uniform(0, 600), 300 + uniform(0, 200)};
    auto anywhere = [&] { return ScenePoint{uniform(inner.left - 40, inner.right() + 40), uniform(0, inner.bottom() + 40)}; };
    // Near an edge of the cells, where a line's columns are decided.
    auto on_edge = [&] {
      return inner.left + LabelSpace::kCell * std::floor(uniform(0, inner.width / LabelSpace::kCell)) +
             uniform(-1.5, 1.5);
    };
    auto box = [&](const ScenePoint& at) { return SceneRect{at.x, at.y, uniform(6, 60), uniform(8, 14)}; };
    for (int i = 0; i < 300; ++i) marks.push_back(box(anywhere()));
    for (int i = 0; i < 1500; ++i) {  // dense: a few pixels long
      const ScenePoint a = anywhere();
      lines.push_back({a, {a.x + uniform(-4, 4), a.y + uniform(-4, 4)}});
    }
    for (int i = 0; i < 150; ++i) lines.push_back({anywhere(), anywhere()});  // long, any way
    for (int i = 0; i < 150; ++i) {  // steep, beside a column's edge
      const double x = on_edge();
      const double y = uniform(inner.top, inner.bottom());
      lines.push_back({{x, y}, {x + uniform(-0.4, 0.4), y + uniform(-200, 200)}});
    }
    for (int i = 0; i < 100; ++i) {  // level and upright
      const ScenePoint a = anywhere();
      lines.push_back(i % 2 ? LabelSpace::LineEnds{a, {a.x + uniform(-300, 300), a.y}}
                            : LabelSpace::LineEnds{a, {a.x, a.y + uniform(-300, 300)}});
    }
    for (int i = 0; i < 3000; ++i) {
      const ScenePoint at = i % 4 == 0 ? ScenePoint{on_edge(), uniform(inner.top, inner.bottom())} : anywhere();
      questions.push_back(box(at));
    }
  }

  // The lines in order of their left ends, as a drawing hands them over.
  std::vector<std::int32_t> ElementsAlongX() const {
    std::vector<std::int32_t> elements(lines.size());
    for (std::size_t i = 0; i < elements.size(); ++i) elements[i] = static_cast<std::int32_t>(i + 1);
    std::stable_sort(elements.begin(), elements.end(), [&](std::int32_t a, std::int32_t b) {
      return std::min(lines[a - 1].a.x, lines[a - 1].b.x) < std::min(lines[b - 1].a.x, lines[b - 1].b.x);
    });
    return elements;
  }
};

// One way of filling the label space: marks and lines all at once or along
// x as the questions reach them, on an index of single cells or of blocks.
struct Filling {
  bool along_x;
  std::int64_t max_index_cells;
  const char* name;
};
const Filling kFillings[] = {{false, LabelSpace::kMaxIndexCells, "at once"},
                             {true, LabelSpace::kMaxIndexCells, "along x"},
                             {false, 16, "at once, blocks of cells"},
                             {true, 16, "along x, blocks of cells"}};

LabelSpace Filled(const RandomPage& page, const Filling& filling) {
  LabelSpace space(page.inner, kWidth, [&page](std::int32_t e) { return page.lines[e - 1]; },
                   filling.max_index_cells);
  std::vector<SceneRect> marks = page.marks;
  std::stable_sort(marks.begin(), marks.end(), [](const SceneRect& a, const SceneRect& b) { return a.left < b.left; });
  const std::vector<std::int32_t> elements = page.ElementsAlongX();
  if (filling.along_x) {
    space.MarkInOrder([marks, next = std::size_t{0}](SceneRect* r) mutable {
      if (next == marks.size()) return false;
      *r = marks[next++];
      return true;
    });
    space.AddLinesInOrder([elements, next = std::size_t{0}](std::int32_t* e) mutable {
      if (next == elements.size()) return false;
      *e = elements[next++];
      return true;
    });
  } else {
    for (const SceneRect& r : marks) space.Mark(r);
    for (const std::int32_t e : elements) space.AddLine(e);
  }
  return space;
}

// Free is exactly "inside the drawing and overlapping nothing marked",
// however the marks came in and however large the index's blocks; a box
// found free is marked, as a number's place is.
TEST(LabelSpaceTest, AFreePlaceOverlapsNothingMarked) {
  for (const std::uint32_t seed : {1u, 2u, 3u}) {
    const RandomPage page(seed);
    for (const Filling& filling : kFillings) {
      SCOPED_TRACE(std::string(filling.name) + ", seed " + std::to_string(seed));
      LabelSpace space = Filled(page, filling);
      std::vector<SceneRect> marked = page.marks;
      int free = 0;
      for (const SceneRect& q : page.questions) {
        bool expected = page.inner.Contains(q);
        for (const SceneRect& m : marked) expected = expected && !m.Intersects(q);
        ASSERT_EQ(space.Free(q), expected) << q.left << " " << q.top << " " << q.width << " " << q.height;
        if (expected) {
          space.Mark(q);
          marked.push_back(q);
          ++free;
        }
      }
      EXPECT_GT(free, 50);  // the questions do find free places
    }
  }
}

// A crossing line is one whose stroke (the line widened by half its width)
// meets the box, other than the line of the box's own element: the answer
// is the same however the lines came in and however large the index's
// blocks; a line that passes through the box is always found, and a line
// found always meets the box.
TEST(LabelSpaceTest, ACrossingIsFoundHoweverTheLinesAreFiled) {
  for (const std::uint32_t seed : {1u, 2u, 3u}) {
    const RandomPage page(seed);
    std::vector<LabelSpace> spaces;
    for (const Filling& filling : kFillings) spaces.push_back(Filled(page, filling));
    int crossing = 0;
    for (std::size_t k = 0; k < page.questions.size(); ++k) {
      const SceneRect& q = page.questions[k];
      if (!page.inner.Contains(q)) continue;  // only places inside the drawing are asked about
      const std::int32_t own = static_cast<std::int32_t>(k % page.lines.size()) + 1;
      const bool answer = spaces.front().CrossesLine(q, own);
      for (std::size_t f = 1; f < spaces.size(); ++f) {
        ASSERT_EQ(spaces[f].CrossesLine(q, own), answer) << kFillings[f].name << ", seed " << seed << ", box " << k;
      }
      bool meets = false, passes = false;
      for (std::size_t i = 0; i < page.lines.size(); ++i) {
        if (static_cast<std::int32_t>(i + 1) == own) continue;
        ScenePoint a = page.lines[i].a, b = page.lines[i].b;
        meets = meets || ClipSegment(a, b, q.Adjusted(-kWidth / 2, -kWidth / 2, kWidth / 2, kWidth / 2));
        for (double t = 0.05; t < 1; t += 0.1) {
          const ScenePoint p{page.lines[i].a.x + (page.lines[i].b.x - page.lines[i].a.x) * t,
                             page.lines[i].a.y + (page.lines[i].b.y - page.lines[i].a.y) * t};
          passes = passes || (p.x > q.left && p.x < q.right() && p.y > q.top && p.y < q.bottom());
        }
      }
      if (passes) {
        EXPECT_TRUE(answer) << "seed " << seed << ", box " << k;
      }
      if (answer) {
        EXPECT_TRUE(meets) << "seed " << seed << ", box " << k;
      }
      crossing += answer;
    }
    EXPECT_GT(crossing, 100);
  }
}

// The coordinates of the SVG and the PDF: what std::to_chars writes with
// three decimals (the exact value rounded to the nearest, a tie to the even
// thousandth), without trailing zeros, "0" near 0, for what is not finite
// and for what takes more than 64 characters.
std::string ThreeDecimals(double v) {
  if (!std::isfinite(v) || std::abs(v) < 0.0005) return "0";
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 3);
  if (ec != std::errc()) return "0";
  std::string s(text, end);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

TEST(CoordinateTextTest, ThreeDecimalsRoundedExactlyWithoutTrailingZeros) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {0.0004999, "0"},
      {-0.0004999, "0"},
      {0.0005, "0.001"},
      {-0.0005, "-0.001"},
      {0.0625, "0.062"},  // a tie: to the even thousandth
      {0.1875, "0.188"},
      {-100.0625, "-100.062"},
      {12.5, "12.5"},
      {1600, "1600"},
      {0.1, "0.1"},
      {2.0 / 3, "0.667"},
      {1e20, "100000000000000000000"},
      {-3.5e17, "-350000000000000000"},
      {1e70, "0"},
      {std::numeric_limits<double>::infinity(), "0"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(CoordinateText(c.value), c.text);
  }
  // Values of every size and ties, against the standard library's text.
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) {
    const double magnitude = std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 70));
    const double v = random() % 2 ? magnitude : -magnitude;
    const double tie = static_cast<double>(static_cast<std::int64_t>(random() % 4000000) - 2000000) / 16;
    std::uint64_t bits = random();
    double any = 0;
    std::memcpy(&any, &bits, sizeof any);
    for (const double x : {v, tie, any}) {
      std::string appended = "x";
      AppendCoordinate(appended, x);
      std::string expected = "x";  // appended, not "x" + ...: GCC 12's -O3 takes that for an overlapping copy
      expected += ThreeDecimals(x);
      ASSERT_EQ(appended, expected) << x;
    }
  }
}

}  // namespace
}  // namespace kelvara::preview
