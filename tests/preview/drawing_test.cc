// SPDX-License-Identifier: MIT
// The drawing's numbers and the export.
#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <map>

#include "preview/qt/export.h"
#include "figures/summary.h"
#include "preview/qt/scene_painter.h"
#include "qt_app.h"
#include "truss_files.h"
#include "analysis_file/analysis_reader.h"

namespace kelvara::preview {
namespace {

// The model of a file; a failure ends the test (callers wrap the call in
// ASSERT_NO_FATAL_FAILURE), so no line goes on with a model never read.
void Read(const std::string& path, AnalysisModel* m) {
  const Status s = ReadAnalysisFile(path, m);
  ASSERT_TRUE(s.ok()) << s.ToString();
}

// The test truss; a failure ends the test (callers wrap the call in
// ASSERT_NO_FATAL_FAILURE).
void TestTruss(AnalysisModel* m) {
  const Status s = ReadAnalysisText(testing::kTestTrussText, "t.dat", m);
  ASSERT_TRUE(s.ok()) << s.ToString();
}

// For each case a truss of nm modules is fitted to a 1600 by 480 page, zoomed by c.zoom, and given
// its numbers. With 4 modules every node and element number must be placed; with 400, some but not
// all. In every case each box lies on the page and no two boxes overlap.
TEST(DrawingTest, NumbersAreAllShownWhenSparseAndNeverOverlapWhenDense) {
  testing::App();
  const std::string folder = testing::TempFolder();
  QFont font;
  font.setPointSizeF(7.5);
  const QFontMetricsF metrics(font);
  // The view is passed with its length because it need not end in a null. The width comes from
  // horizontalAdvance, and the ascent and descent from the 7.5 point font, so a box is the size Qt
  // sets the text at.
  const MeasureText measure = [&metrics](std::string_view text, const SceneFont&) {
    return TextSize{metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))),
                    metrics.ascent(), metrics.descent()};
  };
  const QRectF page(0, 0, 1600, 480);
  // Fitted, and zoomed in so that the dense model has its nodes some
  // pixels apart: still too close for every number.
  const struct {
    int nm;
    double zoom;
    bool all_shown;
  } cases[] = {{4, 1, true}, {400, 1, false}, {400, 10, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.nm) + " zoomed " + std::to_string(c.zoom));
    AnalysisModel m;
    // The truss goes through a file and the reader, as a real model does. The empty check catches
    // a file that reads without error but holds no elements.
    ASSERT_NO_FATAL_FAILURE(Read(testing::WriteAnalysisFile(testing::Truss(c.nm, false), folder, "t"), &m));
    ASSERT_FALSE(m.elements.empty()) << "the model could not be written or read";
    const TrussScene scene(m);
    SceneTransform t = scene.Fit(ToSceneRect(page));
    t.ZoomAround(ToScenePoint(page.center()), c.zoom);
    const auto labels = scene.PlaceLabels(t, ToSceneRect(page), DrawOptions{}, Detail::kScreen, measure);
    if (c.all_shown) {
      // node_count plus element_count is every number the scene can show, so equality means none
      // was left out.
      EXPECT_EQ(labels.size(), static_cast<std::size_t>(m.node_count + m.element_count));
    } else {
      EXPECT_LT(labels.size(), static_cast<std::size_t>(m.node_count + m.element_count));
      EXPECT_GT(labels.size(), 0u);
    }
    for (std::size_t i = 0; i < labels.size(); ++i) {
      EXPECT_TRUE(ToSceneRect(page).Contains(labels[i].box));
      for (std::size_t j = i + 1; j < labels.size(); ++j) {
        // ASSERT ends the case at the first overlapping pair and names both numbers. The j > i
        // loop checks each pair once.
        ASSERT_FALSE(labels[i].box.Intersects(labels[j].box)) << labels[i].item.number << " " << labels[j].item.number;
      }
    }
    // With both DrawOptions flags false, no box may be placed at all.
    EXPECT_TRUE(scene.PlaceLabels(t, ToSceneRect(page), DrawOptions{false, false}, Detail::kScreen, measure).empty());
  }
}

// Every pixel is scanned, and the scan returns at the first exact match. A pixel blended by
// antialiasing does not match the colour.
bool HasColour(const QImage& image, const QColor& colour) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixelColor(x, y) == colour) return true;
    }
  }
  return false;
}

// However far the view is zoomed, an element that crosses it is drawn.
TEST(DrawingTest, DrawsElementsAcrossTheViewAtAnyZoom) {
  testing::App();
  AnalysisModel m;
  ASSERT_NO_FATAL_FAILURE(TestTruss(&m));
  ASSERT_EQ(m.element_count, 11) << "the test truss could not be read";
  const TrussScene scene(m);
  QImage image(400, 300, QImage::Format_RGB32);
  const QRectF area(0, 0, 400, 300);
  // At 1e9 both ends of element 2 lie far outside the 400 by 300 area, yet the part crossing it
  // must still be painted.
  for (double zoom : {1e-3, 1.0, 1e5, 1e9}) {
    SCOPED_TRACE(zoom);
    SceneTransform t = scene.Fit(ToSceneRect(area));
    // Around the middle of element 2, an upper-cable element.
    const AnalysisElement& el = m.Element(2);
    const ScenePoint a = t.ToPage(m.Node(el.node1).x, m.Node(el.node1).y);
    const ScenePoint b = t.ToPage(m.Node(el.node2).x, m.Node(el.node2).y);
    // The zoom is taken around element 2's midpoint in page coordinates, so that element passes
    // through the view at every factor.
    t.ZoomAround({(a.x + b.x) / 2, (a.y + b.y) / 2}, zoom);
    SceneOptions options;
    // A hover is set on element 10 while the colour looked for is group 1's. The element does not
    // need the hover to be drawn.
    options.hover = Pick{Pick::Kind::kElement, 10};
    QPainter painter(&image);
    painter.setClipRect(area);
    PaintScene(painter, scene.Build(t, ToSceneRect(area), options, QtTextMeasure()));
    // The painter is ended before the pixels are read, so all painting has reached the image.
    painter.end();
    EXPECT_TRUE(HasColour(image, ToQColor(TrussScene::GroupColour(1))));
  }
}

// Counts the lines drawn in each stroke colour of an SVG written by Qt: each
// <g> element carries the pen, each line in it is a <polyline>.
std::map<QString, int> PolylinesByColour(const QString& svg) {
  std::map<QString, int> count;
  // The non-greedy match, with the dot matching newlines, takes each <g> up to its first </g>.
  // Capture 1 holds the attributes and capture 2 the content. For example, <g
  // stroke="#ff0000"><polyline/><polyline/></g> adds 2 under "#ff0000".
  static const QRegularExpression group(R"re(<g ([^>]*)>(.*?)</g>)re", QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression stroke(R"re(stroke="(#[0-9a-f]{6})")re");
  for (auto it = group.globalMatch(svg); it.hasNext();) {
    const auto g = it.next();
    const auto colour = stroke.match(g.captured(1));
    // A group with no six-digit lower-case stroke is skipped. QColor::name() gives the same
    // lower-case #rrggbb form, so the lookup below matches it.
    if (colour.hasMatch())
      count[colour.captured(1)] += static_cast<int>(g.captured(2).count(QStringLiteral("<polyline")));
  }
  return count;
}

TEST(ExportTest, SvgHoldsOneLinePerElement) {
  testing::App();
  const std::string folder = testing::TempFolder();
  for (const auto& [nm, meet] : {std::pair(4, false), std::pair(4, true), std::pair(12, true), std::pair(300, false)}) {
    SCOPED_TRACE(std::to_string(nm) + (meet ? " central node" : " hangers"));
    AnalysisModel m;
    ASSERT_NO_FATAL_FAILURE(Read(testing::WriteAnalysisFile(testing::Truss(nm, meet), folder, "t"), &m));
    ASSERT_FALSE(m.elements.empty()) << "the model could not be written or read";
    const QString path = QString::fromStdString(folder + "/t.svg");
    const Status s = ExportDrawing(m, path, DrawOptions{});
    ASSERT_TRUE(s.ok()) << s.ToString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::map<QString, int> lines = PolylinesByColour(QString::fromUtf8(file.readAll()));
    int total = 0;
    // Groups are numbered from 1. Each group must hold last - first + 1 lines; elements 9 to 11,
    // for example, give 3. A colour never drawn counts as 0, and the sum must equal element_count.
    for (std::int32_t g = 1; g <= static_cast<std::int32_t>(m.groups.size()); ++g) {
      const auto found = lines.find(ToQColor(TrussScene::GroupColour(g)).name());
      const int drawn = found == lines.end() ? 0 : found->second;
      EXPECT_EQ(drawn, m.Group(g).last - m.Group(g).first + 1) << "group " << g;
      total += drawn;
    }
    EXPECT_EQ(total, m.element_count);
  }
}

TEST(ExportTest, PngIsThePageWithTheTrussOnIt) {
  testing::App();
  const std::string folder = testing::TempFolder();
  AnalysisModel m;
  ASSERT_NO_FATAL_FAILURE(TestTruss(&m));
  ASSERT_EQ(m.element_count, 11) << "the test truss could not be read";
  // The upper-case .PNG must still be exported as a PNG that reads back.
  const QString path = QString::fromStdString(folder + "/t.PNG");
  ASSERT_TRUE(ExportDrawing(m, path, DrawOptions{}).ok());
  const QImage image(path, "PNG");
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), ExportPageSize(m));
  EXPECT_TRUE(HasColour(image, ToQColor(TrussScene::GroupColour(1))));
}

TEST(ExportTest, RefusesWhatItCannotWrite) {
  testing::App();
  AnalysisModel m;
  ASSERT_NO_FATAL_FAILURE(TestTruss(&m));
  const struct {
    const char* path;
    const char* message;
  } cases[] = {
      {"/nonexistent-folder/t.svg", "cannot write /nonexistent-folder/t.svg: "},
      {"/tmp/t.txt", "cannot export to /tmp/t.txt: the name must end in .svg, .png, .pdf, .dxf or .inp"},
  };
  for (const auto& c : cases) {
    const Status s = ExportDrawing(m, c.path, DrawOptions{});
    EXPECT_EQ(s.ToString().substr(0, std::string(c.message).size()), c.message);
  }
}

}  // namespace
}  // namespace kelvara::preview
