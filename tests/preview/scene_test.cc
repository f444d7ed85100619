// SPDX-License-Identifier: MIT
// The scene and its painters: the SVG writer against the QPainter export of
// the same scene, and the level of detail on screen against every element.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <QVariant>
#include <iterator>
#include <set>
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <tuple>

#include "analysis_file/analysis_reader.h"
#include "drawing/scene.h"
#include "figures/summary.h"
#include "drawing/svg_writer.h"
#include "preview/qt/scene_painter.h"
#include "qt_app.h"
#include "truss_files.h"

namespace kelvara::preview {
namespace {

// The model Kelvara writes for nm modules; a failure ends the test (callers
// wrap the call in ASSERT_NO_FATAL_FAILURE), so no line goes on with a model
// that was never read.
void ReadTruss(int nm, bool meet, const std::string& folder, AnalysisModel* m) {
  const Status s = ReadAnalysisFile(testing::WriteAnalysisFile(testing::Truss(nm, meet), folder, "t"), m);
  ASSERT_TRUE(s.ok()) << s.ToString();
}

// What an SVG shows, read back in the same terms from either writer: line
// segments by stroke colour, texts with their baseline, dots by centre.
struct Shown {
  std::multiset<std::tuple<QString, long, long, long, long>> lines;  // colour, ends in 1/10 pixel
  std::multiset<std::tuple<QString, long, long>> texts;              // text, baseline in 1/10 pixel
  std::multiset<std::tuple<QString, long, long>> dots;
};

long Tenths(const QString& v) { return std::lround(v.toDouble() * 10); }

// Reads the SVG of either writer: each <g> carries the pen or fill of what is
// inside it (Qt's generator also writes one <g> per state change).
Shown ReadSvg(const QString& svg) {
  Shown shown;
  static const QRegularExpression group(R"re(<g ([^>]*)>(.*?)</g>)re", QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression stroke(R"re(stroke="(#[0-9a-f]{6})")re");
  static const QRegularExpression polyline(
      R"re(<polyline[^>]*points="([-0-9.]+),([-0-9.]+) ([-0-9.]+),([-0-9.]+) ?")re");
  static const QRegularExpression text(R"re(<text[^>]* x="([-0-9.]+)" y="([-0-9.]+)"[^>]*>([^<]*)</text>)re");
  static const QRegularExpression dot(R"re(<(?:circle|ellipse) cx="([-0-9.]+)" cy="([-0-9.]+)" r[xy]?="2.5")re");
  for (auto it = group.globalMatch(svg); it.hasNext();) {
    const auto g = it.next();
    const auto colour = stroke.match(g.captured(1));
    for (auto p = polyline.globalMatch(g.captured(2)); p.hasNext();) {
      const auto m = p.next();
      // Either direction of a segment is the same line.
      auto a = std::pair(Tenths(m.captured(1)), Tenths(m.captured(2)));
      auto b = std::pair(Tenths(m.captured(3)), Tenths(m.captured(4)));
      if (b < a) std::swap(a, b);
      shown.lines.emplace(colour.captured(1), a.first, a.second, b.first, b.second);
    }
  }
  for (auto it = text.globalMatch(svg); it.hasNext();) {
    const auto m = it.next();
    shown.texts.emplace(m.captured(3).trimmed(), Tenths(m.captured(1)), Tenths(m.captured(2)));
  }
  for (auto it = dot.globalMatch(svg); it.hasNext();) {
    const auto m = it.next();
    shown.dots.emplace(QString("dot"), Tenths(m.captured(1)), Tenths(m.captured(2)));
  }
  return shown;
}

// The items of `a` with no item of `b` that has the same name and lies
// within a tenth of a pixel (the writers round differently), for a message.
template <class Set>
std::string Unpaired(const Set& a, Set b) {
  std::ostringstream out;
  for (const auto& item : a) {
    const auto match = std::find_if(b.begin(), b.end(), [&](const auto& other) {
      bool near = std::get<0>(item) == std::get<0>(other);
      std::apply(
          [&](const auto&, const auto&... x) {
            std::apply([&](const auto&, const auto&... y) { ((near = near && std::abs(x - y) <= 1), ...); }, other);
          },
          item);
      return near;
    });
    if (match != b.end()) {
      b.erase(match);
      continue;
    }
    std::apply(
        [&](const auto&... field) { ((out << QVariant::fromValue(field).toString().toStdString() << ' '), ...); },
        item);
    out << "; ";
  }
  return out.str();
}

TEST(SceneTest, SvgWriterShowsWhatQPainterShows) {
  testing::App();
  const std::string folder = testing::TempFolder();
  for (const auto& [nm, meet] : {std::pair(4, false), std::pair(12, true), std::pair(40, false)}) {
    SCOPED_TRACE(std::to_string(nm) + (meet ? " central node" : " hangers"));
    AnalysisModel m;
    ASSERT_NO_FATAL_FAILURE(ReadTruss(nm, meet, folder, &m));
    const TrussScene truss(m);
    const SceneRect page{0, 0, 2400, 600};
    SceneOptions options;
    options.detail = Detail::kEveryItem;
    options.selected = {Pick::Kind::kNode, 2};
    const Scene scene = truss.Build(truss.Fit(page), page, options, QtTextMeasure());
    ASSERT_GT(scene.labels.size(), 10u);

    std::ostringstream plain;
    WriteSvg(scene, m.title, "test", plain);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(2400, 600));
    QPainter painter(&generator);
    PaintScene(painter, scene);
    painter.end();

    const Shown ours = ReadSvg(QString::fromStdString(plain.str()));
    const Shown qts = ReadSvg(QString::fromUtf8(buffer.data()));
    // Every element and every support hatch, each number and frame text, every node dot.
    EXPECT_GE(ours.lines.size(), static_cast<std::size_t>(m.element_count));
    EXPECT_EQ(ours.texts.size(), scene.labels.size() + 2 + m.groups.size() + 1);
    EXPECT_EQ(ours.dots.size(), static_cast<std::size_t>(m.node_count));
    EXPECT_EQ(ours.lines.size(), qts.lines.size());
    EXPECT_EQ(Unpaired(ours.lines, qts.lines), "");
    EXPECT_EQ(ours.texts.size(), qts.texts.size());
    EXPECT_EQ(Unpaired(ours.texts, qts.texts), "");
    EXPECT_EQ(ours.dots.size(), qts.dots.size());
    EXPECT_EQ(Unpaired(ours.dots, qts.dots), "");
  }
}

// Non-white pixels of a painted scene.
std::vector<bool> Ink(const Scene& scene, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  PaintScene(painter, scene);
  painter.end();
  std::vector<bool> ink(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) ink[static_cast<std::size_t>(y * w + x)] = image.pixel(x, y) != qRgb(255, 255, 255);
  }
  return ink;
}

// Counts the pixels of `a` with no pixel of `b` within `reach`.
int Unmatched(const std::vector<bool>& a, const std::vector<bool>& b, int w, int h, int reach) {
  int missing = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!a[static_cast<std::size_t>(y * w + x)]) continue;
      bool found = false;
      for (int dy = -reach; dy <= reach && !found; ++dy) {
        for (int dx = -reach; dx <= reach && !found; ++dx) {
          const int u = x + dx, v = y + dy;
          found = u >= 0 && v >= 0 && u < w && v < h && b[static_cast<std::size_t>(v * w + u)];
        }
      }
      if (!found) ++missing;
    }
  }
  return missing;
}

// On screen a large model is drawn from its coarse raster: the same pixels
// as every element drawn one by one, fitted and zoomed, at a fraction of the lines.
TEST(SceneTest, ScreenDetailCoversTheSamePixels) {
  testing::App();
  const std::string folder = testing::TempFolder();
  AnalysisModel m;
  ASSERT_NO_FATAL_FAILURE(ReadTruss(10000, false, folder, &m));
  const TrussScene truss(m);
  const int w = 900, h = 300;
  const SceneRect page{0, 0, w, h};
  for (double zoom : {1.0, 8.0, 60.0}) {
    SCOPED_TRACE(zoom);
    SceneTransform t = truss.Fit(page);
    t.ZoomAround({w / 3.0, h / 2.0}, zoom);
    SceneOptions options;
    options.numbers = {false, false};
    options.frame = options.title = false;
    const Scene coarse = truss.Build(t, page, options, EstimateText);
    options.detail = Detail::kEveryItem;
    const Scene every = truss.Build(t, page, options, EstimateText);
    std::size_t coarse_lines = 0, every_lines = 0;
    for (const SceneItem& item : coarse.items) {
      if (const auto* l = std::get_if<SceneLines>(&item)) coarse_lines += l->segments.size();
      if (const auto* b = std::get_if<SceneBlocks>(&item)) coarse_lines += b->rects.size();
    }
    for (const SceneItem& item : every.items) {
      if (const auto* l = std::get_if<SceneLines>(&item)) every_lines += l->segments.size();
    }
    if (zoom == 1.0) {
      EXPECT_LT(coarse_lines * 5, every_lines);
    }
    const auto a = Ink(coarse, w, h), b = Ink(every, w, h);
    EXPECT_EQ(Unmatched(a, b, w, h, 2), 0);
    EXPECT_EQ(Unmatched(b, a, w, h, 2), 0);
  }
}

}  // namespace
}  // namespace kelvara::preview
