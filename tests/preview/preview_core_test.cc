// SPDX-License-Identifier: MIT
// The preview's shared core without any toolkit: the panel's tables as the
// text Ctrl+C copies, how the drawing answers the pointer, where the scene
// puts the numbers, and the command line. Every system's window relies on
// these giving the same answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "analysis_file/analysis_reader.h"
#include "preview/arguments.h"
#include "figures/tables.h"
#include "drawing/scene.h"
#include "preview/view_navigation.h"
#include "truss_files.h"

namespace kelvara::preview {
namespace {

// The test truss; a failure ends the test (callers wrap the call in
// ASSERT_NO_FATAL_FAILURE).
void TestTruss(AnalysisModel* m) {
  const Status s = ReadAnalysisText(testing::kTestTrussText, "t.dat", m);
  ASSERT_TRUE(s.ok()) << s.ToString();
}

TEST(PanelTest, TableAsTsvSeparatesCellsByTabsWithABlankCornerAboveTheRowNames) {
  const struct {
    const char* what;
    PanelTable table;
    const char* tsv;
  } cases[] = {
      {"header and row names",
       {{"Elements", "Area"}, {"Upper cable", "Hangers"}, {{"1\u20134", "0.2E-02"}, {"9\u201311", "0.5E-03"}}, {}},
       "\tElements\tArea\nUpper cable\t1\u20134\t0.2E-02\nHangers\t9\u201311\t0.5E-03\n"},
      {"row names only", {{}, {"Span", "Height"}, {{"20. m"}, {"3. m"}}, {}}, "Span\t20. m\nHeight\t3. m\n"},
      {"header only", {{"a", "b"}, {}, {{"1", "2"}, {"", "4"}}, {}}, "a\tb\n1\t2\n\t4\n"},
      {"nothing", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TableAsTsv(c.table), c.tsv);
  }
}

// The test truss (preview/truss_files.h): node 3 at (10, 2), node 4 at
// (10, 1), hanger 10 between them.
TEST(ViewNavigationTest, WheelZoomsAroundThePointerDragPansAndAClickSelects) {
  AnalysisModel m;
  ASSERT_NO_FATAL_FAILURE(TestTruss(&m));
  ViewNavigation view;
  view.Resize(400, 300);
  view.SetModel(&m);
  ASSERT_NE(view.scene(), nullptr);
  EXPECT_TRUE(view.fitted());

  // One notch forward zooms in by one step, and node 3 stays under the pointer.
  const ScenePoint node3 = view.transform().ToPage(10, 2);
  const double fitted_scale = view.transform().scale;
  view.Wheel(node3, 120);
  EXPECT_FALSE(view.fitted());
  EXPECT_NEAR(view.transform().scale, fitted_scale * ViewNavigation::kZoomStep, 1e-9 * fitted_scale);
  EXPECT_NEAR(view.transform().ToPage(10, 2).x, node3.x, 1e-9);
  EXPECT_NEAR(view.transform().ToPage(10, 2).y, node3.y, 1e-9);
  EXPECT_EQ(view.hovered(), (Pick{Pick::Kind::kNode, 3}));

  // A press and release without moving is a click: it selects what is under it.
  view.Press(node3);
  EXPECT_TRUE(view.Release(node3, true));
  EXPECT_EQ(view.selected(), (Pick{Pick::Kind::kNode, 3}));

  // Moving no further than the threshold is still a click; beyond it, a drag
  // that moves the drawing with the pointer and selects nothing.
  const ScenePoint node4 = view.transform().ToPage(10, 1);
  view.Press(node4);
  view.Move({node4.x + ViewNavigation::kDragThreshold / 2, node4.y});
  EXPECT_TRUE(view.Release({node4.x + ViewNavigation::kDragThreshold / 2, node4.y}, true));
  EXPECT_EQ(view.selected(), (Pick{Pick::Kind::kNode, 4}));
  view.Press({100, 100});
  view.Move({150, 120});
  EXPECT_TRUE(view.dragging());
  EXPECT_FALSE(view.Release({150, 120}, true));
  EXPECT_NEAR(view.transform().ToPage(10, 2).x, node3.x + 50, 1e-9);
  EXPECT_NEAR(view.transform().ToPage(10, 2).y, node3.y + 20, 1e-9);
  EXPECT_EQ(view.selected(), (Pick{Pick::Kind::kNode, 4}));

  // Zooming stops at its limits; fitting brings back the fitted view, which
  // then follows the area's size.
  for (int i = 0; i < 200; ++i) view.Wheel({200, 150}, -120);
  EXPECT_NEAR(view.transform().scale, fitted_scale * ViewNavigation::kMinZoom, 1e-9 * fitted_scale);
  view.Fit();
  EXPECT_TRUE(view.fitted());
  EXPECT_EQ(view.transform().scale, fitted_scale);
  view.Resize(800, 600);
  EXPECT_TRUE(view.fitted());
  EXPECT_GT(view.transform().scale, fitted_scale);
}

struct Parsed {
  bool ok;
  PreviewArguments args;
  std::string error;
};

Parsed Parse(std::vector<std::string> words) {
  words.insert(words.begin(), "kelvara-preview");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  Parsed p;
  p.ok = ParsePreviewArguments(static_cast<int>(words.size()), argv.data(), &p.args, &p.error);
  return p;
}

TEST(PreviewArgumentsTest, ReadsTheOptionsAndRefusesWrongUsageSayingWhy) {
  {
    const Parsed p = Parse({"deck.dat", "--export=deck.png", "--numbers", "nodes", "--width", "800"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.args.file, "deck.dat");
    EXPECT_TRUE(p.args.exporting);
    EXPECT_EQ(p.args.export_to, "deck.png");
    EXPECT_TRUE(p.args.numbers_given);
    EXPECT_TRUE(p.args.options.numbers.node_numbers);
    EXPECT_FALSE(p.args.options.numbers.element_numbers);
    EXPECT_EQ(p.args.options.width, 800);
  }
  {
    const Parsed p = Parse({"--page=letter", "--export", "r.pdf", "--", "-odd name.geo"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.args.file, "-odd name.geo");
    EXPECT_EQ(p.args.options.paper, PaperSize::kLetter);
  }
  for (const char* model_export : {"t.dxf", "T.INP"}) {
    SCOPED_TRACE(model_export);
    const Parsed p = Parse({"t.geo", "--export", model_export});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.args.export_to, model_export);
  }
  // The documented limits of --width; "-" names a file; -h is --help.
  for (const char* width : {"200", "32000"}) {
    SCOPED_TRACE(width);
    const Parsed p = Parse({"a.dat", "--export", "x.png", "--width", width});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.args.options.width, std::stoi(width));
  }
  {
    const Parsed p = Parse({"-", "--export", "x.svg"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.args.file, "-");
    EXPECT_TRUE(Parse({"-h"}).args.help);
  }
  const struct {
    std::vector<std::string> words;
    const char* error;
  } refused[] = {
      {{"a.dat", "b.dat"}, "only one file can be shown; got 2"},
      {{""}, "the file name is empty"},
      {{"--export", "x.svg"}, "--export needs the Analysis geometry file to draw"},
      {{"a.dat", "--export"}, "--export needs the name of the file to write"},
      {{"a.dat", "--export", "x.svg", "--export", "y.svg"}, "--export is given twice"},
      {{"a.dat", "--export", "x.txt"}, "the export file must end in .svg, .png, .pdf, .dxf or .inp: 'x.txt'"},
      {{"a.dat", "--export", "x.dwg"}, "the export file must end in .svg, .png, .pdf, .dxf or .inp: 'x.dwg'"},
      {{"a.dat", "--export", "x.svg", "--width", "800"}, "--width applies to a PNG export only"},
      {{"a.dat", "--export", "x.png", "--page", "a4"}, "--page applies to the PDF report only"},
      {{"a.dat", "--export", "x.dxf", "--page", "a4"}, "--page applies to the PDF report only"},
      {{"a.dat", "--export", "x.inp", "--width", "800"}, "--width applies to a PNG export only"},
      {{"a.dat", "--export", "x.dxf", "--numbers", "none"}, "--numbers applies to the SVG, PNG and PDF exports only"},
      {{"a.dat", "--export", "x.inp", "--numbers=all"}, "--numbers applies to the SVG, PNG and PDF exports only"},
      {{"a.dat", "--width", "800"}, "--width needs --export"},
      {{"a.dat", "--export", "x.png", "--width", "199"},
       "--width must be a whole number of pixels from 200 to 32000, not '199'"},
      {{"a.dat", "--export", "x.png", "--width=32001"},
       "--width must be a whole number of pixels from 200 to 32000, not '32001'"},
      {{"a.dat", "--numbers", "some"}, "--numbers must be none, nodes, elements or all, not 'some'"},
      {{"a.dat", "--numbers"}, "--numbers must be none, nodes, elements or all"},
      {{"a.dat", "--page", "a3"}, "--page must be a4 or letter, not 'a3'"},
      {{"a.dat", "--zoom"}, "unknown option '--zoom'"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.error);
    const Parsed p = Parse(c.words);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, c.error);
  }
}

// The model Kelvara writes for nm modules; a failure ends the test (callers
// wrap the call in ASSERT_NO_FATAL_FAILURE).
void ReadTruss(int nm, bool meet, const std::string& folder, AnalysisModel* m) {
  const Status s = ReadAnalysisFile(testing::WriteAnalysisFile(testing::Truss(nm, meet), folder, "t"), m);
  ASSERT_TRUE(s.ok()) << s.ToString();
}

// The smallest rectangle holding the points.
SceneRect Bounds(const std::vector<ScenePoint>& points) {
  double x0 = points.front().x, x1 = x0, y0 = points.front().y, y1 = y0;
  for (const ScenePoint& p : points) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// Whether the segment a-b, drawn `pad` wide on either side, enters the box.
bool SegmentEntersBox(ScenePoint a, ScenePoint b, const SceneRect& box, double pad) {
  const SceneRect r = box.Adjusted(-pad, -pad, pad, pad);
  double t0 = 0, t1 = 1;
  const double d[2] = {b.x - a.x, b.y - a.y};
  const double lower[2] = {r.left - a.x, r.top - a.y}, upper[2] = {r.right() - a.x, r.bottom() - a.y};
  for (int k = 0; k < 2; ++k) {
    if (d[k] == 0) {
      if (lower[k] > 0 || upper[k] < 0) return false;
      continue;
    }
    double u = lower[k] / d[k], v = upper[k] / d[k];
    if (u > v) std::swap(u, v);
    t0 = std::max(t0, u);
    t1 = std::min(t1, v);
    if (t0 > t1) return false;
  }
  return true;
}

// The estimate of a text without a toolkit goes by its characters, however
// many bytes each takes in UTF-8.
TEST(SceneTest, EstimateTextCountsCharactersNotBytes) {
  const SceneFont font{10, false};
  EXPECT_EQ(EstimateText("\u00e9\u6771", font).width, EstimateText("ab", font).width);
  EXPECT_EQ(EstimateText("m\u00b2", font).width, EstimateText("mx", font).width);
}

// Every number of a drawing sits where nothing else is: its box overlaps no
// other number, no node dot and no support symbol (its triangle and
// hatching), and holds no end of a line. A node's number goes right of its
// node on the outside of the truss (above a node in the upper half, below one
// in the lower half) wherever that place is free, so in the drawing it is
// either there or that place is taken. An element's number goes on the
// middle of its element, across its own line, wherever that place is free
// and crosses no other element's line. Roomy and cramped pages, both layouts.
TEST(SceneTest, NumbersKeepClearOfWhatIsDrawnAndPreferOutsideRight) {
  const std::string folder = testing::TempFolder();
  int on_middle = 0;  // element numbers on the middle of their element
  const struct {
    int nm;
    bool meet;
    double width, height;
  } cases[] = {
      {4, false, 900, 400},  {4, false, 400, 200},   {4, true, 300, 160},   {12, true, 900, 300},
      {12, false, 500, 220}, {40, false, 1600, 400}, {40, true, 1200, 260},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.nm) + (c.meet ? " central node " : " hangers ") + std::to_string(c.width) + " x " +
                 std::to_string(c.height));
    AnalysisModel m;
    ASSERT_NO_FATAL_FAILURE(ReadTruss(c.nm, c.meet, folder, &m));
    const TrussScene truss(m);
    const SceneRect page{0, 0, c.width, c.height};
    SceneOptions options;
    options.detail = Detail::kEveryItem;
    const SceneTransform t = truss.Fit(page);
    const Scene scene = truss.Build(t, page, options, EstimateText);
    ASSERT_GT(scene.labels.size(), 5u);

    // What is drawn besides the numbers. A support symbol is its triangle
    // and the hatching at its base: the lines drawn right after the
    // triangles, each stroke near one of them.
    std::vector<SceneRect> dots, symbols;
    std::vector<ScenePoint> ends;
    std::vector<std::vector<ScenePoint>> triangles;
    for (std::size_t i = 0; i < scene.items.size(); ++i) {
      const SceneItem& item = scene.items[i];
      if (const auto* d = std::get_if<SceneDots>(&item)) {
        for (const ScenePoint& p : d->centres)
          dots.push_back({p.x - d->radius, p.y - d->radius, 2 * d->radius, 2 * d->radius});
      } else if (const auto* p = std::get_if<ScenePolygon>(&item)) {
        triangles.push_back(p->corners);
      } else if (const auto* l = std::get_if<SceneLines>(&item)) {
        const bool hatching = i > 0 && std::holds_alternative<ScenePolygon>(scene.items[i - 1]);
        for (const auto& segment : l->segments) {
          ends.push_back(segment[0]);
          ends.push_back(segment[1]);
          if (!hatching) continue;
          const ScenePoint mid{(segment[0].x + segment[1].x) / 2, (segment[0].y + segment[1].y) / 2};
          auto distance = [&](const std::vector<ScenePoint>& corners) {
            const ScenePoint centre = Bounds(corners).Centre();
            return std::hypot(centre.x - mid.x, centre.y - mid.y);
          };
          auto nearest = std::min_element(triangles.begin(), triangles.end(),
                                          [&](const auto& a, const auto& b) { return distance(a) < distance(b); });
          nearest->push_back(segment[0]);
          nearest->push_back(segment[1]);
        }
      }
    }
    ASSERT_EQ(triangles.size(), 4u);  // every support in view
    for (const auto& corners : triangles) symbols.push_back(Bounds(corners));
    ASSERT_EQ(dots.size(), static_cast<std::size_t>(m.node_count));

    // What overlaps `box` besides the label `self`, as words; empty when nothing does.
    auto taken = [&](const SceneRect& box, const SceneLabel* self) -> std::string {
      for (const SceneLabel& other : scene.labels) {
        if (&other != self && other.box.Intersects(box)) return "the number " + std::to_string(other.item.number);
      }
      for (const SceneRect& r : dots) {
        if (r.Intersects(box))
          return "the dot at " + std::to_string(r.Centre().x) + ", " + std::to_string(r.Centre().y);
      }
      for (const SceneRect& r : symbols) {
        if (r.Intersects(box)) {
          return "the support symbol from " + std::to_string(r.left) + ", " + std::to_string(r.top) + " to " +
                 std::to_string(r.right()) + ", " + std::to_string(r.bottom());
        }
      }
      return {};
    };
    double lowest = m.Node(1).y, highest = m.Node(1).y;
    for (std::int32_t n = 1; n <= m.node_count; ++n) {
      lowest = std::min(lowest, static_cast<double>(m.Node(n).y));
      highest = std::max(highest, static_cast<double>(m.Node(n).y));
    }
    int outside_right = 0;
    auto near_edge = [&](const SceneRect& r) {
      return r.top < 70 || r.bottom() > c.height - 40 || r.left < 5 || r.right() > c.width - 5;
    };
    for (const SceneLabel& label : scene.labels) {
      const SceneRect& box = label.box;
      SCOPED_TRACE((label.item.kind == Pick::Kind::kNode ? "node " : "element ") + std::to_string(label.item.number));
      EXPECT_EQ(taken(box, &label), "") << "the box from " << box.left << ", " << box.top << " to " << box.right()
                                        << ", " << box.bottom();
      for (const ScenePoint& p : ends) {
        EXPECT_FALSE(p.x > box.left && p.x < box.right() && p.y > box.top && p.y < box.bottom())
            << "a line ends at " << p.x << ", " << p.y;
      }
      if (label.item.kind == Pick::Kind::kElement) {
        auto at = [&](std::int32_t n) { return t.ToPage(m.Node(n).x, m.Node(n).y); };
        const AnalysisElement& el = m.Element(label.item.number);
        const ScenePoint a = at(el.node1), b = at(el.node2);
        const SceneRect middle{(a.x + b.x) / 2 - box.width / 2, (a.y + b.y) / 2 - box.height / 2, box.width,
                               box.height};
        if (std::abs(middle.left - box.left) < 1e-9 && std::abs(middle.top - box.top) < 1e-9) {
          ++on_middle;
          continue;
        }
        bool crosses = false;  // another element's line, a little wider than drawn
        for (std::int32_t e = 1; e <= m.element_count && !crosses; ++e) {
          if (e == label.item.number) continue;
          crosses = SegmentEntersBox(at(m.Element(e).node1), at(m.Element(e).node2), middle, 1);
        }
        // A pixel to spare around what is drawn, as the support symbols have.
        EXPECT_TRUE(crosses || near_edge(middle) || !taken(middle.Adjusted(-1, -1, 1, 1), &label).empty())
            << "free on the middle of its element at " << middle.left << ", " << middle.top << " but drawn at "
            << box.left << ", " << box.top;
        continue;
      }
      // The same box right of the node on the truss's outside, mirrored from
      // where it is.
      const AnalysisNode& node = m.Node(label.item.number);
      const ScenePoint at = t.ToPage(node.x, node.y);
      const bool upper_half = node.y > (lowest + highest) / 2;
      SceneRect preferred = box;
      if (box.right() <= at.x) preferred.left = 2 * at.x - box.right();
      if (upper_half && box.top >= at.y) preferred.top = 2 * at.y - box.bottom();
      if (!upper_half && box.bottom() <= at.y) preferred.top = 2 * at.y - box.bottom();
      EXPECT_TRUE(preferred.left > at.x && (upper_half ? preferred.bottom() < at.y : preferred.top > at.y));
      if (preferred.left == box.left && preferred.top == box.top) {
        ++outside_right;
        continue;
      }
      // Elsewhere only when that place is taken or too near the page's edge
      // (the title above, the legend below).
      EXPECT_TRUE(near_edge(preferred) || !taken(preferred, &label).empty())
          << "free outside right at " << preferred.left << ", " << preferred.top << " but drawn at " << box.left << ", "
          << box.top;
    }
    EXPECT_GT(outside_right, 0);
  }
  EXPECT_GT(on_middle, 0);
}

// On screen, node numbers are left out altogether when more nodes are in
// view than can carry readable numbers (4,000); up to that they are tried.
TEST(SceneTest, NodeNumbersOnScreenStopPastTheLabelLimit) {
  const std::string folder = testing::TempFolder();
  const struct {
    int nm;
    bool meet;
    std::int32_t nodes;
  } cases[] = {{1999, false, 4000}, {2000, true, 4001}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nodes);
    AnalysisModel m;
    ASSERT_NO_FATAL_FAILURE(ReadTruss(c.nm, c.meet, folder, &m));
    ASSERT_EQ(m.node_count, c.nodes);
    const TrussScene truss(m);
    const SceneRect page{0, 0, 16000, 400};  // every node in view, elements some pixels long
    std::int64_t left_out = -1;
    const std::vector<SceneLabel> labels =
        truss.PlaceLabels(truss.Fit(page), page, {true, false}, Detail::kScreen, EstimateText, &left_out);
    if (c.nodes <= 4000) {
      EXPECT_GT(labels.size(), 100u);
      EXPECT_EQ(static_cast<std::int64_t>(labels.size()) + left_out, c.nodes);
    } else {
      EXPECT_EQ(labels.size(), 0u);
      EXPECT_EQ(left_out, c.nodes);
    }
  }
}

}  // namespace
}  // namespace kelvara::preview
