// SPDX-License-Identifier: MIT
// The Windows preview, driven through its real windows (under wine when
// cross-built): the GDI painter, the panel against the shared tables, the
// pointer, Ctrl+C, reading the file again, and export.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "io/file_system.h"
#include "io/files.h"
#include "platform/win32/system_text.h"
#include "check/calculix_deck.h"
#include "exports/dxf_writer.h"
#include "exports/export_plan.h"
#include "figures/tables.h"
#include "io/sha256.h"
#include "preview/win32/gdi_painter.h"
#include "preview/win32/preview_window.h"
#include "truss_files.h"

namespace kelvara::preview {
namespace {

using system_text::Utf8FromWide;

// A white 32-bit image the painter draws on.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels_), nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    std::fill(pixels_, pixels_ + width * height, 0x00FFFFFFu);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  // The pixel as 0xRRGGBB.
  std::uint32_t At(int x, int y) const {
    GdiFlush();
    return pixels_[y * width_ + x] & 0xFFFFFFu;
  }

 private:
  int width_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  std::uint32_t* pixels_ = nullptr;
};

TEST(GdiPainterTest, PaintsEachItemWhereTheSceneSays) {
  Canvas canvas(100, 60);
  Scene scene{100, 60, {}, {}, 0};
  scene.items.push_back(SceneLines{{{255, 0, 0, 255}, 3, false}, {{ScenePoint{10, 20}, ScenePoint{90, 20}}}});
  scene.items.push_back(SceneFill{{20, 40, 10, 10}, {0, 0, 255, 255}});
  scene.items.push_back(SceneFill{{60, 10, 20, 20}, {255, 255, 255, 128}});  // half a veil over the line
  scene.items.push_back(SceneDots{{0, 128, 0, 255}, 3, {ScenePoint{50, 45}}});
  scene.items.push_back(SceneLines{{{0, 0, 0, 0}, 3, false}, {{ScenePoint{0, 55}, ScenePoint{100, 55}}}});
  GdiPainter painter(canvas.dc());
  painter.Paint(scene);
  EXPECT_EQ(canvas.At(40, 20), 0xFF0000u);
  EXPECT_EQ(canvas.At(40, 25), 0xFFFFFFu);
  EXPECT_EQ(canvas.At(25, 45), 0x0000FFu);
  EXPECT_EQ(canvas.At(50, 45), 0x008000u);
  const std::uint32_t veiled = canvas.At(70, 20);
  EXPECT_EQ(veiled & 0xFF0000u, 0xFF0000u);
  EXPECT_GT(veiled & 0xFFu, 0x60u) << std::hex << veiled;  // lighter than the line, not white
  EXPECT_LT(veiled & 0xFFu, 0xA0u) << std::hex << veiled;
  EXPECT_EQ(canvas.At(50, 55), 0xFFFFFFu);  // a colour with no alpha paints nothing

  const MeasureText measure = painter.Measure();
  const SceneFont font{kNumberPixels, false};
  const TextSize one = measure("8", font);
  const TextSize three = measure("888", font);
  EXPECT_GT(one.width, 0);
  EXPECT_NEAR(three.width, 3 * one.width, 1.0);
  EXPECT_GT(one.ascent, 0);
  EXPECT_GE(measure("888", {kTitlePixels, true}).width, three.width);
}

// Lines, dots and texts are smoothed: their edges blend into the ground,
// as the Linux preview paints them; the coarse blocks of a large model's
// overview stay crisp.
TEST(GdiPainterTest, SmoothsLinesDotsAndTextsButNotBlocks) {
  Canvas canvas(120, 80);
  Scene scene{120, 80, {}, {}, 0};
  scene.items.push_back(SceneLines{{{0, 0, 0, 255}, 2, false}, {{ScenePoint{5, 5}, ScenePoint{55, 35}}}});
  scene.items.push_back(SceneDots{{0, 0, 0, 255}, 6, {ScenePoint{90, 20}}});
  scene.items.push_back(SceneText{{10, 70}, "88", {kTitlePixels, false}, {0, 0, 0, 255}});
  scene.items.push_back(SceneBlocks{{0, 0, 0, 255}, {{70, 50, 10.4, 10.4}}});
  GdiPainter painter(canvas.dc());
  painter.Paint(scene);
  // The shades of grey strictly between black and white in a region.
  const auto blended = [&](int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        const std::uint32_t c = canvas.At(x, y);
        if (c != 0xFFFFFFu && c != 0u) ++count;
      }
    }
    return count;
  };
  EXPECT_GT(blended(8, 50, 40, 75), 8) << "the text";
  // Where GDI+ cannot smooth shapes (under wine, which runs the cross-built
  // tests), the painter draws them with GDI, unsmoothed like GDI+ there.
  EXPECT_EQ(painter.smoothing(), GdiPainter::GdiPlusSmooths());
  if (GdiPainter::GdiPlusSmooths()) {
    EXPECT_GT(blended(0, 0, 60, 40), 20) << "the line";
    EXPECT_GT(blended(82, 12, 98, 28), 8) << "the dot";
  }
  EXPECT_EQ(blended(68, 48, 84, 64), 0) << "the block";
}

// At a display scaling of 150 % a scene is painted 1.5 times as large, so
// its lines and texts keep their physical size; texts are measured in the
// scene's own pixels all the same.
TEST(GdiPainterTest, ScalesToTheDisplayAndMeasuresInScenePixels) {
  Canvas plain(100, 100);
  Canvas scaled(100, 100);
  Scene scene{60, 60, {}, {}, 0};
  scene.items.push_back(SceneFill{{10, 10, 20, 20}, {0, 0, 255, 255}});
  scene.items.push_back(SceneLines{{{255, 0, 0, 255}, 2, false}, {{ScenePoint{0, 50}, ScenePoint{60, 50}}}});
  GdiPainter one(plain.dc());
  GdiPainter one_and_a_half(scaled.dc(), 1.5);
  one.Paint(scene);
  one_and_a_half.Paint(scene);
  EXPECT_EQ(plain.At(29, 29), 0x0000FFu);
  EXPECT_EQ(plain.At(31, 31), 0xFFFFFFu);
  EXPECT_EQ(scaled.At(16, 16), 0x0000FFu);
  EXPECT_EQ(scaled.At(44, 44), 0x0000FFu);
  EXPECT_EQ(scaled.At(46, 46), 0xFFFFFFu);
  EXPECT_EQ(scaled.At(30, 75), 0xFF0000u);  // the line at 50 is at 75, 3 pixels thick
  EXPECT_EQ(scaled.At(30, 72), 0xFFFFFFu);
  // In scene pixels: about the width at 100 %, not 1.5 times it (hinting
  // may round each advance to the device's pixels).
  const SceneFont font{kNumberPixels, false};
  const double width = one.Measure()("12345", font).width;
  EXPECT_NEAR(one_and_a_half.Measure()("12345", font).width, width, 0.15 * width);
}

class PreviewWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::TempFolder();
    path_ = testing::WriteAnalysisFile(testing::Truss(4, false), folder_, "t");
    window_ = std::make_unique<Win32PreviewWindow>();
    MoveWindow(window_->hwnd(), 0, 0, 1280, 760, TRUE);
    const Status s = window_->Open(path_);
    ASSERT_TRUE(s.ok()) << s.ToString();
  }

  static std::string Cell(HWND list, int row, int column) {
    wchar_t text[256] = L"";
    ListView_GetItemText(list, row, column, text, 256);
    return Utf8FromWide(text);
  }
  // The list's rows as the shared table's cells (a row caption first when
  // the table has them).
  static void ExpectList(HWND list, const PanelTable& table) {
    ASSERT_EQ(ListView_GetItemCount(list), static_cast<int>(table.cells.size()));
    const int shift = table.row_names.empty() ? 0 : 1;
    for (int r = 0; r < static_cast<int>(table.cells.size()); ++r) {
      if (shift == 1) {
        EXPECT_EQ(Cell(list, r, 0), table.row_names[static_cast<std::size_t>(r)]);
      }
      const auto& row = table.cells[static_cast<std::size_t>(r)];
      for (int c = 0; c < static_cast<int>(row.size()); ++c) {
        EXPECT_EQ(Cell(list, r, c + shift), row[static_cast<std::size_t>(c)]) << r << "," << c;
      }
    }
  }

  const AnalysisModel& model() const { return *window_->model(); }
  ScenePoint NodeAt(std::int32_t n) const {
    return window_->navigation().transform().ToPage(model().Node(n).x, model().Node(n).y);
  }
  ScenePoint MiddleOf(std::int32_t e) const {
    const ScenePoint a = NodeAt(model().Element(e).node1), b = NodeAt(model().Element(e).node2);
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
  }
  static LPARAM Point(const ScenePoint& p) {
    return MAKELPARAM(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
  }
  void Mouse(UINT message, const ScenePoint& at, WPARAM buttons = 0) {
    SendMessageW(window_->view(), message, buttons, Point(at));
  }
  void Click(const ScenePoint& at) {
    Mouse(WM_LBUTTONDOWN, at, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, at);
  }
  std::string ClipboardText() {
    std::string text;
    if (!OpenClipboard(window_->hwnd())) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
      text = Utf8FromWide(static_cast<const wchar_t*>(GlobalLock(data)));
      GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
  }

  std::string folder_;
  std::string path_;
  std::unique_ptr<Win32PreviewWindow> window_;
};

TEST_F(PreviewWindowTest, PanelShowsTheSharedTables) {
  wchar_t title[256] = L"";
  GetWindowTextW(window_->hwnd(), title, 256);
  EXPECT_EQ(Utf8FromWide(title).rfind("t.dat", 0), 0u) << Utf8FromWide(title);
  ExpectList(window_->summary_list(), SummaryTable(model()));
  ExpectList(window_->groups_list(), GroupsTable(model()));
  ExpectList(window_->materials_list(), MaterialsTable(model()));
  EXPECT_EQ(Cell(window_->groups_list(), 2, 1), "9\u201311");
  EXPECT_EQ(window_->DetailsText(), kNothingPicked);
  EXPECT_EQ(window_->WarningsText(), "");
  // Room for six-digit element ranges.
  EXPECT_GE(ListView_GetColumnWidth(window_->groups_list(), 1),
            ListView_GetStringWidth(window_->groups_list(), L"999999\u2013999999"));
}

TEST_F(PreviewWindowTest, PointerHoversClicksZoomsAndFits) {
  Mouse(WM_MOUSEMOVE, MiddleOf(10));
  EXPECT_EQ(window_->navigation().hovered(), (Pick{Pick::Kind::kElement, 10}));
  EXPECT_EQ(window_->DetailsText().rfind("Element 10 (Hangers, group 3)\nNodes 3 and 4", 0), 0u)
      << window_->DetailsText();
  EXPECT_NE(window_->StatusText().find("Element 10 (Hangers, group 3) \u00b7 Nodes 3 and 4"), std::string::npos);

  Click(NodeAt(3));
  EXPECT_EQ(window_->navigation().selected(), (Pick{Pick::Kind::kNode, 3}));
  Mouse(WM_MOUSEMOVE, {3, 3});  // nothing there: the selection shows again
  EXPECT_EQ(window_->navigation().hovered(), Pick{});
  EXPECT_EQ(window_->DetailsText().rfind("Node 3\n", 0), 0u) << window_->DetailsText();

  // One wheel notch over node 3 zooms around it.
  const ScenePoint node = NodeAt(3);
  const double scale = window_->navigation().transform().scale;
  POINT screen{static_cast<LONG>(std::lround(node.x)), static_cast<LONG>(std::lround(node.y))};
  ClientToScreen(window_->view(), &screen);
  SendMessageW(window_->view(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
  EXPECT_DOUBLE_EQ(window_->navigation().transform().scale, scale * ViewNavigation::kZoomStep);
  // The pixel under the pointer keeps its model point; node 3 was within
  // half a pixel of it.
  EXPECT_NEAR(NodeAt(3).x, node.x, 0.2);
  EXPECT_NEAR(NodeAt(3).y, node.y, 0.2);
  EXPECT_FALSE(window_->navigation().fitted());
  EXPECT_EQ(window_->navigation().hovered(), (Pick{Pick::Kind::kNode, 3}));

  // Dragging pans by the pointer's travel; a double click fits again.
  const ScenePoint before = NodeAt(3);
  Mouse(WM_LBUTTONDOWN, {100, 100}, MK_LBUTTON);
  Mouse(WM_MOUSEMOVE, {140, 110}, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, {140, 110});
  EXPECT_DOUBLE_EQ(NodeAt(3).x, before.x + 40);
  EXPECT_DOUBLE_EQ(NodeAt(3).y, before.y + 10);
  EXPECT_EQ(window_->navigation().selected(), (Pick{Pick::Kind::kNode, 3}));  // a drag does not select
  Mouse(WM_LBUTTONDBLCLK, {100, 100}, MK_LBUTTON);
  EXPECT_TRUE(window_->navigation().fitted());
}

TEST_F(PreviewWindowTest, CtrlCCopiesATableAsTabSeparatedText) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  const struct {
    HWND list;
    PanelTable table;
  } cases[] = {{window_->groups_list(), GroupsTable(model())},
               {window_->materials_list(), MaterialsTable(model())},
               {window_->summary_list(), SummaryTable(model())}};
  for (const auto& c : cases) {
    NMLVKEYDOWN key{};
    key.hdr = {c.list, static_cast<UINT_PTR>(GetDlgCtrlID(c.list)), LVN_KEYDOWN};
    key.wVKey = 'C';
    SendMessageW(window_->hwnd(), WM_NOTIFY, key.hdr.idFrom, reinterpret_cast<LPARAM>(&key));
    std::string expected;
    for (const char ch : TableAsTsv(c.table)) expected += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    EXPECT_EQ(ClipboardText(), expected);
  }
  // C without Ctrl copies nothing: the summary, copied last, stays.
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  NMLVKEYDOWN key{};
  key.hdr = {window_->groups_list(), 0, LVN_KEYDOWN};
  key.wVKey = 'C';
  SendMessageW(window_->hwnd(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&key));
  EXPECT_EQ(ClipboardText().rfind("Layout\thangers\r\nSpan (m)\t20\r\n", 0), 0u) << ClipboardText();
}

TEST_F(PreviewWindowTest, ReadsTheFileAgainWhenItChangesKeepingZoomAndPan) {
  SendMessageW(window_->hwnd(), WM_COMMAND, 11, 0);  // View > Zoom In
  const SceneTransform zoomed = window_->navigation().transform();
  ASSERT_FALSE(window_->navigation().fitted());

  auto rewrite = [&](const std::string& text) {
    ASSERT_TRUE(WriteFileAtomically(path_, text).ok());
    window_->CheckFile();  // sees the change
    window_->CheckFile();  // sees it held, and reads
  };
  rewrite(testing::FileText(testing::WriteAnalysisFile(testing::Truss(6, false), folder_, "six")));
  ASSERT_EQ(window_->model()->element_count, 17);
  EXPECT_EQ(Cell(window_->groups_list(), 0, 1), "1\u20136");
  EXPECT_EQ(window_->navigation().transform().scale, zoomed.scale);
  EXPECT_EQ(window_->navigation().transform().tx, zoomed.tx);
  EXPECT_EQ(window_->ReloadMessage(), "");

  rewrite("// This file was generated by KELVARA\r\n");
  EXPECT_NE(window_->ReloadMessage().find(path_ + ":1: the file ends before the header"), std::string::npos)
      << window_->ReloadMessage();
  EXPECT_EQ(window_->model()->element_count, 17);
  EXPECT_EQ(window_->navigation().transform().scale, zoomed.scale);

  rewrite(testing::FileText(testing::WriteAnalysisFile(testing::Truss(4, false), folder_, "four")));
  EXPECT_EQ(window_->model()->element_count, 11);
  EXPECT_EQ(window_->ReloadMessage(), "");
}

TEST_F(PreviewWindowTest, ExportsTheSharedSvgAndAPng) {
  const std::string svg = folder_ + "/t.svg";
  ASSERT_TRUE(window_->ExportTo(svg).ok());
  ExportOptions options;
  options.numbers = window_->numbers();
  std::ostringstream shared;
  WriteSvgDrawing(model(), options, nullptr, shared);
  EXPECT_EQ(testing::FileText(svg), shared.str());
  EXPECT_NE(window_->StatusText().find("Exported to"), std::string::npos);

  const std::string png = folder_ + "/t.png";
  ASSERT_TRUE(window_->ExportTo(png).ok());
  const std::string bytes = testing::FileText(png);
  ASSERT_GT(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
  const auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
  };
  EXPECT_EQ(be32(16), static_cast<unsigned>(StartPage(model()).width));

  // The report, the shared one: a whole PDF document in Helvetica.
  const std::string pdf = folder_ + "/t.pdf";
  const Status report = window_->ExportTo(pdf);
  ASSERT_TRUE(report.ok()) << report.ToString();
  const std::string document = testing::FileText(pdf);
  EXPECT_EQ(document.substr(0, 9), "%PDF-1.4\n");
  ASSERT_GT(document.size(), 6u);
  EXPECT_EQ(document.substr(document.size() - 6), "%%EOF\n");
  EXPECT_NE(document.find("/BaseFont /Helvetica "), std::string::npos);
  EXPECT_NE(window_->StatusText().find("Exported to"), std::string::npos);

  // A file that cannot be written: the path and the reason, said once.
  for (const char* name : {"t.svg", "t.png", "t.pdf"}) {
    const std::string nowhere = folder_ + "/no such folder/" + name;
    const Status s = window_->ExportTo(nowhere);
    ASSERT_FALSE(s.ok()) << name;
    const std::string text = s.ToString();
    EXPECT_EQ(text.rfind("cannot write " + nowhere + ": ", 0), 0u) << text;
    EXPECT_EQ(text.find("cannot write", 1), std::string::npos) << text;
  }
}

TEST_F(PreviewWindowTest, ExportsTheSharedDxfAndCalculixDeck) {
  const std::string dxf = folder_ + "/check.dxf";
  ASSERT_TRUE(window_->ExportTo(dxf).ok());
  std::ostringstream drawing;
  WriteDxf(model(), drawing);
  EXPECT_EQ(testing::FileText(dxf), drawing.str());
  const std::string status = window_->StatusText();
  EXPECT_EQ(status.substr(0, 12), "Exported to ") << status;
  EXPECT_EQ(status.substr(status.size() - 10), "\\check.dxf") << status;

  const std::string inp = folder_ + "/check.inp";
  ASSERT_TRUE(window_->ExportTo(inp).ok());
  std::ostringstream deck;
  ASSERT_TRUE(WriteCalculixDeck(
                  model(), {TextOfPath(PathFromText(path_).filename()), Sha256Hex(testing::FileText(path_)), ""}, deck)
                  .ok());
  EXPECT_EQ(testing::FileText(inp), deck.str());
}

TEST_F(PreviewWindowTest, OpensAGeomFileAndExportsUnderANonAsciiFolder) {
  const std::string folder = folder_ + "/Br\u00fccke \u6865";
  ASSERT_TRUE(CreateDirectoryW(system_text::WideFromUtf8(folder).c_str(), nullptr));
  const std::string dat = testing::WriteAnalysisFile(testing::Truss(6, false), folder, "t");
  const std::string geo = dat.substr(0, dat.size() - 4) + ".geo";
  const Status s = window_->Open(geo);  // generated in memory
  ASSERT_TRUE(s.ok()) << s.ToString();
  EXPECT_EQ(window_->model()->element_count, 17);
  const std::string svg = folder + "/t.svg";
  ASSERT_TRUE(window_->ExportTo(svg).ok());
  EXPECT_EQ(testing::FileText(svg).substr(0, 5), "<?xml");
  // The report reads the Geom file again there for its SHA-256 and inputs.
  const std::string pdf = folder + "/t.pdf";
  const Status report = window_->ExportTo(pdf);
  ASSERT_TRUE(report.ok()) << report.ToString();
  EXPECT_EQ(testing::FileText(pdf).substr(0, 5), "%PDF-");
  // The deck names the Geom file by its bytes, read through its wide path.
  const std::string inp = folder + "/check.inp";
  ASSERT_TRUE(window_->ExportTo(inp).ok());
  const std::string deck = testing::FileText(inp);
  EXPECT_NE(deck.find("** SHA-256 of t.geo: " + Sha256Hex(testing::FileText(geo)) + "\n"), std::string::npos)
      << deck.substr(0, 200);
}

}  // namespace
}  // namespace kelvara::preview
