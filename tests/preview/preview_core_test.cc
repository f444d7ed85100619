// SPDX-License-Identifier: MIT
// The preview's shared core without any toolkit: the panel's tables as the
// text Ctrl+C copies, how the drawing answers the pointer, and the command
// line. Every system's window relies on these giving the same answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_file/analysis_reader.h"
#include "preview/arguments.h"
#include "preview/panel.h"
#include "preview/view_navigation.h"
#include "truss_files.h"

namespace kelvara::preview {
namespace {

AnalysisModel TestTruss() {
  AnalysisModel m;
  const Status s = ReadAnalysisText(testing::kTestTrussText, "t.dat", &m);
  EXPECT_TRUE(s.ok()) << s.ToString();
  return m;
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
  const AnalysisModel m = TestTruss();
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
  const struct {
    std::vector<std::string> words;
    const char* error;
  } refused[] = {
      {{"a.dat", "b.dat"}, "only one file can be shown; got 2"},
      {{""}, "the file name is empty"},
      {{"--export", "x.svg"}, "--export needs the Analysis geometry file to draw"},
      {{"a.dat", "--export"}, "--export needs the name of the file to write"},
      {{"a.dat", "--export", "x.svg", "--export", "y.svg"}, "--export is given twice"},
      {{"a.dat", "--export", "x.txt"}, "the export file must end in .svg, .png or .pdf: 'x.txt'"},
      {{"a.dat", "--export", "x.svg", "--width", "800"}, "--width applies to a PNG export only"},
      {{"a.dat", "--export", "x.png", "--page", "a4"}, "--page applies to the PDF report only"},
      {{"a.dat", "--width", "800"}, "--width needs --export"},
      {{"a.dat", "--export", "x.png", "--width", "199"},
       "--width must be a whole number of pixels from 200 to 32000, not '199'"},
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

}  // namespace
}  // namespace kelvara::preview
