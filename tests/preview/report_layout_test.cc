// SPDX-License-Identifier: MIT
// The report's layout, without a toolkit (run on every system): the
// drawing's strips, the pages' headings, and the text of the PDF in
// WinAnsiEncoding measured with Helvetica's widths. The PDF itself is read
// back by pdftotext in report_test.cc.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "analysis_file/analysis_reader.h"
#include "drawing/pdf/helvetica.h"
#include "exports/report.h"
#include "exports/report_source.h"
#include "io/text_encoding.h"
#include "truss_files.h"

namespace kelvara {
namespace {

// The drawing's strips: one scale, each beginning at the station where the
// one before ended, and every number placed in one of them, clear of the
// others, of the node dots and of the lines.
TEST(ReportLayoutTest, StripsFollowOnAtOneScaleWithEveryNumberClear) {
  const std::string folder = testing::TempFolder();
  const struct {
    int nm;
    bool meet;
  } cases[] = {{8, false}, {40, false}, {400, false}, {40, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.nm) + (c.meet ? " meeting" : " with hangers"));
    ParameterSet ps = testing::DeckTruss(c.nm);
    if (c.meet) ps.FS = 2.8f;
    AnalysisModel m;
    ASSERT_TRUE(ReadAnalysisFile(testing::WriteAnalysisFile(ps, folder, "t"), &m).ok());
    const double width = 725, height = 540;
    const preview::ReportDrawing d = preview::PlanReportDrawing(m, {}, width, height);
    EXPECT_EQ(d.numbers_left_out, 0);
    EXPECT_EQ(d.numbers_shown, m.node_count + m.element_count);
    EXPECT_EQ(d.stations, c.nm + 1);
    ASSERT_FALSE(d.strips.empty());
    EXPECT_EQ(d.strips.front().first_station, 0);
    EXPECT_EQ(d.strips.back().last_station, c.nm);
    std::set<std::pair<int, int>> placed;
    for (std::size_t i = 0; i < d.strips.size(); ++i) {
      const preview::ReportStrip& s = d.strips[i];
      const preview::Scene scene = d.StripScene(i);
      EXPECT_LE(scene.width, width);
      EXPECT_LE(scene.height, height);
      EXPECT_GT(s.last_station, s.first_station);
      // One scale: the strip is as wide as its stretch of the model at it.
      EXPECT_NEAR(scene.width - (s.x1 - s.x0) * d.scale,
                  d.strips.front().area.width - (d.strips.front().x1 - d.strips.front().x0) * d.scale, 1e-6);
      if (i > 0) {
        EXPECT_EQ(s.first_station, d.strips[i - 1].last_station);
      }
      if (!c.meet) {
        EXPECT_EQ(scene.numbers_over_lines, 0);
      }
      const auto& labels = scene.labels;
      for (std::size_t a = 0; a < labels.size(); ++a) {
        placed.insert({static_cast<int>(labels[a].item.kind), labels[a].item.number});
        for (std::size_t b = a + 1; b < labels.size(); ++b) {
          ASSERT_FALSE(labels[a].box.Intersects(labels[b].box))
              << labels[a].item.number << " " << labels[b].item.number;
        }
      }
      // Clear of the node dots.
      for (const preview::SceneItem& item : scene.items) {
        const auto* dots = std::get_if<preview::SceneDots>(&item);
        if (dots == nullptr) continue;
        for (const preview::ScenePoint& c : dots->centres) {
          const preview::SceneRect dot{c.x - dots->radius, c.y - dots->radius, 2 * dots->radius, 2 * dots->radius};
          for (const preview::SceneLabel& label : labels) {
            ASSERT_FALSE(label.box.Intersects(dot)) << label.item.number;
          }
        }
      }
    }
    EXPECT_EQ(placed.size(), static_cast<std::size_t>(m.node_count + m.element_count));
  }
}

// A heading never ends a page alone: it goes to the next page with what
// follows it, and nothing but the page's foot is set in the bottom margin.
// The group table grows a row at a time, so each heading and row after it
// passes every height on its page; the appendix adds long tables.
TEST(ReportLayoutTest, AHeadingNeverEndsAPage) {
  const std::string folder = testing::TempFolder();
  AnalysisModel base;
  ASSERT_TRUE(ReadAnalysisFile(testing::WriteAnalysisFile(testing::Truss(20, false), folder, "t"), &base).ok());
  const preview::ReportSource source = preview::ReadReportSource(folder + "/t.dat", base);
  std::size_t most_pages = 0;
  for (std::int32_t k = 1; k <= base.element_count; ++k) {
    SCOPED_TRACE(std::to_string(k) + " groups");
    // Groups of one element each, the last one holding the rest.
    AnalysisModel m = base;
    m.groups.assign(static_cast<std::size_t>(k), base.groups.front());
    for (std::int32_t g = 1; g <= k; ++g) {
      AnalysisGroup& group = m.groups[static_cast<std::size_t>(g - 1)];
      group.first = g;
      group.last = g < k ? g : m.element_count;
      for (std::int32_t e = group.first; e <= group.last; ++e) m.elements[static_cast<std::size_t>(e - 1)].group = g;
    }
    const std::vector<preview::Scene> pages = preview::LayOutReport(m, source, {}, nullptr);
    most_pages = std::max(most_pages, pages.size());
    for (std::size_t p = 0; p + 1 < pages.size(); ++p) {
      // The lowest text above the page's foot.
      const preview::SceneText* lowest = nullptr;
      for (const preview::SceneItem& item : pages[p].items) {
        const auto* text = std::get_if<preview::SceneText>(&item);
        if (text == nullptr || text->baseline.y > pages[p].height - 30) continue;
        if (lowest == nullptr || text->baseline.y >= lowest->baseline.y) lowest = text;
      }
      ASSERT_NE(lowest, nullptr);
      EXPECT_FALSE(lowest->font.bold && lowest->font.pixel_size > 10)
          << "page " << p + 1 << " ends with the heading " << lowest->text;
    }
    for (std::size_t p = 0; p < pages.size(); ++p) {
      // The foot's baseline lies halfway down the bottom margin (15 mm);
      // everything else ends, descenders and all, above the margin.
      const double margin = 42.52, foot = pages[p].height - margin / 2;
      for (const preview::SceneItem& item : pages[p].items) {
        const auto* text = std::get_if<preview::SceneText>(&item);
        if (text == nullptr || text->baseline.y == foot) continue;
        const double descent = preview::MeasureHelvetica(text->text, text->font).descent;
        EXPECT_LE(text->baseline.y + descent, pages[p].height - margin)
            << "page " << p + 1 << ": " << text->text << " in the bottom margin";
      }
    }
  }
  EXPECT_GE(most_pages, 3u);
}

// Texts in WinAnsiEncoding and their widths in Helvetica.
TEST(ReportLayoutTest, TextGoesIntoWinAnsiAndIsMeasuredByTheStandardWidths) {
  const struct {
    const char* utf8;
    const char* win_ansi;
  } cases[] = {
      {"Br\u00fccke \u00fcber den Fluss",
       "Br\xFC"
       "cke \xFC"
       "ber den Fluss"},
      {"1\u20134 \u20ac \u2014 \u201cx\u201d \u2022",
       "1\x96"
       "4 \x80 \x97 \x93x\x94 \x95"},
      {"\u00d7 \u00b0 \u00e9\u00ff", "\xD7 \xB0 \xE9\xFF"},
      {"a\u2192b \u4e2d", "a?b ?"},                 // outside the encoding
      {"tab\there\nx", "tab here x"},               // control characters
      {"bad \xFC byte \xE2\x82", "bad ? byte ??"},  // not UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(preview::WinAnsiText(c.utf8), c.win_ansi);
  }
  // Helvetica's advances: digits 556, W 944, i 222; bold digits 556, W 944, i 278.
  EXPECT_DOUBLE_EQ(preview::MeasureHelvetica("10", {10, false}).width, 11.12);
  EXPECT_DOUBLE_EQ(preview::MeasureHelvetica("Wi", {10, false}).width, 11.66);
  EXPECT_DOUBLE_EQ(preview::MeasureHelvetica("Wi", {10, true}).width, 12.22);
  EXPECT_DOUBLE_EQ(preview::MeasureHelvetica("\u00fc", {10, false}).width, 5.56);
  // A blank is 278 wide in both.
  EXPECT_DOUBLE_EQ(preview::MeasureHelvetica("1 0", {10, false}).width, 13.9);
  EXPECT_DOUBLE_EQ(preview::MeasureHelvetica("1 0", {10, true}).width, 13.9);
}

// A word too long for its line is broken between two characters, never
// inside one, whether it begins its text (the title) or follows another
// word (the file's name after "File:", the Geom file's in the inputs):
// every text is UTF-8 on its own and ends inside the right margin, and the
// title's lines together are the title. Letters before wide dashes of three
// bytes each put the break at every place in a dash over the lengths tried.
TEST(ReportLayoutTest, AWordTooLongForALineBreaksBetweenCharacters) {
  const std::string folder = testing::TempFolder();
  AnalysisModel m;
  ASSERT_TRUE(ReadAnalysisFile(testing::WriteAnalysisFile(testing::Truss(4, false), folder, "t"), &m).ok());
  preview::ReportSource source = preview::ReadReportSource(folder + "/t.dat", m);
  for (int letters = 30; letters <= 60; ++letters) {
    std::string word(static_cast<std::size_t>(letters), 'a');
    for (int dashes = 0; dashes < 20; ++dashes) word += "\u2014";
    m.title = word;
    source.name = word + word + ".dat";       // too wide for a line at 9 points too
    source.geom_name = word + word + ".geo";  // "From the Geom file ..."
    SCOPED_TRACE(word);
    const std::vector<preview::Scene> pages = preview::LayOutReport(m, source, {}, nullptr);
    ASSERT_FALSE(pages.empty());
    std::string title;
    int title_lines = 0;
    for (const preview::Scene& page : pages) {
      for (const preview::SceneItem& item : page.items) {
        const auto* text = std::get_if<preview::SceneText>(&item);
        if (text == nullptr) continue;
        EXPECT_EQ(ShownText(text->text), text->text) << "not UTF-8 on its own";
        EXPECT_LE(text->baseline.x + preview::MeasureHelvetica(text->text, text->font).width, page.width - 42.52)
            << text->text << " runs into the right margin";
        if (&page == &pages.front() && text->font.bold && text->font.pixel_size == 16) {  // the title's lines
          title += text->text;
          ++title_lines;
        }
      }
    }
    EXPECT_EQ(title, m.title);
    EXPECT_GE(title_lines, 2);
  }
}

}  // namespace
}  // namespace kelvara
