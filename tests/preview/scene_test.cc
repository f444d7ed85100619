// SPDX-License-Identifier: MIT
// The scene and its painters: the SVG writer against the QPainter export of
// the same scene, the level of detail on screen against every element, sums
// and mass units, and the geometry warnings.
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
#include "preview/scene.h"
#include "preview/summary.h"
#include "preview/svg_writer.h"
#include "preview/qt/truss_drawing.h"
#include "qt_app.h"
#include "truss_files.h"

namespace kelvara::preview {
namespace {

AnalysisModel ReadTruss(int nm, bool meet, const std::string& folder) {
  AnalysisModel m;
  const Status s = ReadAnalysisFile(testing::WriteAnalysisFile(testing::Truss(nm, meet), folder, "t"), &m);
  EXPECT_TRUE(s.ok()) << s.ToString();
  return m;
}

// What an SVG shows, read back in the same terms from either writer: line
// segments by stroke colour, texts with their baseline, dots by centre.
struct Shown {
  std::multiset<std::tuple<QString, long, long, long, long>> lines;  // colour, ends in 1/10 pixel
  std::multiset<std::tuple<QString, long, long>> texts;               // text, baseline in 1/10 pixel
  std::multiset<std::tuple<QString, long, long>> dots;
};

long Tenths(const QString& v) { return std::lround(v.toDouble() * 10); }

// Reads the SVG of either writer: each <g> carries the pen or fill of what is
// inside it (Qt's generator also writes one <g> per state change).
Shown ReadSvg(const QString& svg) {
  Shown shown;
  static const QRegularExpression group(R"re(<g ([^>]*)>(.*?)</g>)re", QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression stroke(R"re(stroke="(#[0-9a-f]{6})")re");
  static const QRegularExpression polyline(R"re(<polyline[^>]*points="([-0-9.]+),([-0-9.]+) ([-0-9.]+),([-0-9.]+) ?")re");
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
      std::apply([&](const auto&, const auto&... x) {
        std::apply([&](const auto&, const auto&... y) { ((near = near && std::abs(x - y) <= 1), ...); }, other);
      }, item);
      return near;
    });
    if (match != b.end()) {
      b.erase(match);
      continue;
    }
    std::apply([&](const auto&... field) { ((out << QVariant::fromValue(field).toString().toStdString() << ' '), ...); }, item);
    out << "; ";
  }
  return out.str();
}

TEST(SceneTest, SvgWriterShowsWhatQPainterShows) {
  testing::App();
  const std::string folder = testing::TempFolder();
  for (const auto& [nm, meet] : {std::pair(4, false), std::pair(12, true), std::pair(40, false)}) {
    SCOPED_TRACE(std::to_string(nm) + (meet ? " central node" : " hangers"));
    const AnalysisModel m = ReadTruss(nm, meet, folder);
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
  const AnalysisModel m = ReadTruss(10000, false, folder);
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

TEST(SummaryTest, NumbersAreRoundedOnceFromDouble) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {2.00000051, "2.000001"},  // single precision first would give "2."
      {315.952549, "315.9525"},  {315.952551, "315.9526"}, {44.2487328, "44.24873"},
      {1.0, "1."},               {0.0, "0."},              {-12.5, "-12.5"},
      {0.002, "0.2E-02"},        {0.21e9, "0.21E+09"},     {9999999.6, "0.1E+08"},
      {1234567.4, "1234567."},   {0.1, "0.1"},             {0.05, "0.5E-01"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

AnalysisModel TestTruss() {
  AnalysisModel m;
  const Status s = ReadAnalysisText(testing::kTestTrussText, "t.dat", &m);
  EXPECT_TRUE(s.ok()) << s.ToString();
  return m;
}

TEST(SummaryTest, MassUnitFromTheFilesUnits) {
  const struct {
    const char* length;
    const char* area;
    float density;
    const char* mass;
    const char* density_unit;
  } cases[] = {
      {"m", "m2", 7850, "kg", "kg/m3"},     {"M", "m^2", 1440, "kg", "kg/m3"},
      {"m", "m2", 7.85f, "t", "t/m3"},      {"cm", "cm2", 7.85f, "g", "g/cm3"},
      {"mm", "mm2", 7.85e-9f, "t", "t/mm3"}, {"mm", "mm2", 7.85e-6f, "kg", "kg/mm3"},
      {"m", "cm2", 7850, "", ""},           {"ft", "ft2", 490, "", ""},
      {"m", "m2", 78500, "", ""},           {"m", "m2", 0, "", ""},
      {"", "", 7850, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.length) + " " + c.area + " " + std::to_string(c.density));
    AnalysisModel m = TestTruss();
    m.unit_length = c.length;
    m.unit_area = c.area;
    m.materials[0].values[kMassDensity] = c.density;
    std::string density_unit = "x";
    EXPECT_EQ(MassUnit(m, &density_unit), c.mass);
    EXPECT_EQ(density_unit, c.density_unit);
  }
}

TEST(SummaryTest, GeometryWarnings) {
  // Test truss nodes: upper cable 9 1 3 5 7, bottom cable 10 2 4 6 8,
  // hanger 10 joins nodes 3 and 4.
  const struct {
    const char* what;
    std::vector<std::pair<std::int32_t, std::pair<float, float>>> moves;  // node, new place
    std::vector<std::string> warnings;
  } cases[] = {
      {"as written", {}, {}},
      {"bottom node 4 above the upper cable", {{4, {10, 2.5f}}},
       {"Bottom cable above the upper cable at 1 node: 4",
        "Cables cross: 2 crossings, elements 2 and 6, 3 and 7"}},
      {"node 3 on node 4", {{3, {10, 1}}}, {"Zero-length element: 1 (10)", "Coincident nodes: 1 pair (3 and 4)"}},
      {"node 5 on node 3", {{5, {10, 2}}},
       {"Zero-length element: 1 (3)", "Coincident nodes: 1 pair (3 and 5)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AnalysisModel m = TestTruss();
    for (const auto& [n, place] : c.moves) {
      m.nodes[static_cast<std::size_t>(n - 1)].x = place.first;
      m.nodes[static_cast<std::size_t>(n - 1)].y = place.second;
    }
    EXPECT_EQ(GeometryWarnings(m), c.warnings);
  }
}

}  // namespace
}  // namespace kelvara::preview
