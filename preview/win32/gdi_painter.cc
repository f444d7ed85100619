// SPDX-License-Identifier: MIT
#include "preview/win32/gdi_painter.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/system_text.h"

namespace kelvara::preview {
namespace {

namespace gp = Gdiplus::DllExports;
using Gdiplus::GpBrush;
using Gdiplus::GpFont;
using Gdiplus::GpFontFamily;
using Gdiplus::GpGraphics;
using Gdiplus::GpPath;
using Gdiplus::GpPen;
using Gdiplus::GpSolidFill;
using Gdiplus::GpStringFormat;

Gdiplus::ARGB Argb(const Colour& c) {
  return (static_cast<Gdiplus::ARGB>(c.a) << 24) | (static_cast<Gdiplus::ARGB>(c.r) << 16) |
         (static_cast<Gdiplus::ARGB>(c.g) << 8) | c.b;
}

int FontPixels(const SceneFont& font) { return std::max(1, static_cast<int>(font.pixel_size + 0.5)); }

// A GDI+ object deleted with the record.
template <typename T, Gdiplus::GpStatus (*Delete)(T*)>
class Owned {
 public:
  Owned() = default;
  explicit Owned(T* object) : object_(object) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() {
    if (object_ != nullptr) Delete(object_);
  }
  T* get() const { return object_; }
  T** out() { return &object_; }

 private:
  T* object_ = nullptr;
};

Gdiplus::GpStatus DeleteSolidFill(GpSolidFill* brush) { return gp::GdipDeleteBrush(brush); }

using Pen = Owned<GpPen, gp::GdipDeletePen>;
using Brush = Owned<GpSolidFill, DeleteSolidFill>;
using Path = Owned<GpPath, gp::GdipDeletePath>;

// A pen for the scene's pen; its width is in scene pixels.
void MakePen(const ScenePen& pen, Pen& out) {
  gp::GdipCreatePen1(Argb(pen.colour), static_cast<Gdiplus::REAL>(pen.width), Gdiplus::UnitWorld, out.out());
  const Gdiplus::GpLineCap cap = pen.round_cap ? Gdiplus::LineCapRound : Gdiplus::LineCapFlat;
  gp::GdipSetPenStartCap(out.get(), cap);
  gp::GdipSetPenEndCap(out.get(), cap);
  gp::GdipSetPenLineJoin(out.get(), Gdiplus::LineJoinRound);
}

Gdiplus::REAL R(double v) { return static_cast<Gdiplus::REAL>(v); }

// `rect` in device pixels (scene pixels times `scale`), rounded; true when
// its edges lay on whole pixels already.
bool OnWholePixels(const SceneRect& rect, double scale, RECT* out) {
  bool whole = true;
  const auto round = [&](double v) {
    const double device = v * scale;
    const auto px = static_cast<LONG>(std::lround(device));
    whole = whole && std::abs(device - static_cast<double>(px)) < 1e-6;
    return px;
  };
  *out = {round(rect.left), round(rect.top), round(rect.right()), round(rect.bottom())};
  return whole;
}

// A batch of lines with GDI, in device pixels; a large batch has flat ends,
// as every painter draws it.
void DrawUnsmoothed(HDC dc, const SceneLines& lines, double scale) {
  LOGBRUSH brush{BS_SOLID, RGB(lines.pen.colour.r, lines.pen.colour.g, lines.pen.colour.b), 0};
  const auto width = static_cast<DWORD>(std::max(1L, std::lround(lines.pen.width * scale)));
  const bool round = lines.pen.round_cap && lines.segments.size() <= kSmoothLinesAtMost;
  HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_JOIN_ROUND | (round ? PS_ENDCAP_ROUND : PS_ENDCAP_FLAT), width,
                          &brush, 0, nullptr);
  const HGDIOBJ old = SelectObject(dc, pen);
  std::vector<POINT> points;
  points.reserve(lines.segments.size() * 2);
  for (const auto& s : lines.segments) {
    for (const ScenePoint& p : s) {
      points.push_back({static_cast<LONG>(std::lround(p.x * scale)), static_cast<LONG>(std::lround(p.y * scale))});
    }
  }
  const std::vector<DWORD> counts(lines.segments.size(), 2);
  PolyPolyline(dc, points.data(), counts.data(), static_cast<DWORD>(counts.size()));
  SelectObject(dc, old);
  DeleteObject(pen);
}

// A polyline with GDI, in device pixels.
void DrawUnsmoothedPolyline(HDC dc, const ScenePolyline& line, double scale) {
  LOGBRUSH brush{BS_SOLID, RGB(line.pen.colour.r, line.pen.colour.g, line.pen.colour.b), 0};
  const auto width = static_cast<DWORD>(std::max(1L, std::lround(line.pen.width * scale)));
  HPEN pen =
      ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_JOIN_ROUND | (line.pen.round_cap ? PS_ENDCAP_ROUND : PS_ENDCAP_FLAT),
                   width, &brush, 0, nullptr);
  const HGDIOBJ old = SelectObject(dc, pen);
  std::vector<POINT> points;
  points.reserve(line.points.size());
  for (const ScenePoint& p : line.points) {
    points.push_back({static_cast<LONG>(std::lround(p.x * scale)), static_cast<LONG>(std::lround(p.y * scale))});
  }
  Polyline(dc, points.data(), static_cast<int>(points.size()));
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Fills `rect` with a colour that lets alpha/255 of it through.
void BlendRect(HDC dc, const RECT& rect, const Colour& c) {
  HDC source = CreateCompatibleDC(dc);
  HBITMAP pixel = CreateCompatibleBitmap(dc, 1, 1);
  HGDIOBJ old = SelectObject(source, pixel);
  SetPixel(source, 0, 0, RGB(c.r, c.g, c.b));
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, c.a, 0};
  GdiAlphaBlend(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source, 0, 0, 1, 1, blend);
  SelectObject(source, old);
  DeleteObject(pixel);
  DeleteDC(source);
}

int CALLBACK FoundFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

}  // namespace

GdiPlusSession::GdiPlusSession() {
  Gdiplus::GdiplusStartupInput input;
  ok_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
}

GdiPlusSession::~GdiPlusSession() {
  if (ok_) Gdiplus::GdiplusShutdown(token_);
}

// What a painter makes once and uses for every item.
struct GdiPainter::Resources {
  ~Resources() {
    for (auto& [key, font] : gdi_fonts) DeleteObject(font);
    for (auto& [key, font] : fonts) gp::GdipDeleteFont(font.font);
    if (format != nullptr) gp::GdipDeleteStringFormat(format);
    if (family != nullptr) gp::GdipDeleteFontFamily(family);
    if (graphics != nullptr) gp::GdipDeleteGraphics(graphics);
  }

  struct Font {
    GpFont* font = nullptr;
    double ascent = 0;  // in scene pixels
    double descent = 0;
  };
  const Font& FontFor(const SceneFont& scene_font) {
    const std::pair<int, bool> key{FontPixels(scene_font), scene_font.bold};
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    Font made;
    const INT style = scene_font.bold ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular;
    if (family != nullptr) {
      gp::GdipCreateFont(family, static_cast<Gdiplus::REAL>(key.first), style, Gdiplus::UnitWorld, &made.font);
      UINT16 em = 0, ascent = 0, descent = 0;
      gp::GdipGetEmHeight(family, style, &em);
      gp::GdipGetCellAscent(family, style, &ascent);
      gp::GdipGetCellDescent(family, style, &descent);
      if (em > 0) {
        made.ascent = key.first * static_cast<double>(ascent) / em;
        made.descent = key.first * static_cast<double>(descent) / em;
      }
    }
    return fonts.emplace(key, made).first->second;
  }

  HDC dc = nullptr;
  double scale = 1;
  bool smooth = true;  // GDI+ draws lines, dots and texts
  // The DC's pixels, when it paints into a 32-bit DIB section (a window's
  // back buffer, an exported image): small opaque rectangles are written
  // there directly, thousands of blocks at the cost of a few GDI calls.
  std::uint32_t* pixels = nullptr;
  LONG width = 0;
  LONG height = 0;
  std::ptrdiff_t row_step = 0;  // in pixels, negative for bottom-up rows

  // Fills `rect` (device pixels) with an opaque colour; what GDI+ and GDI
  // drew before is in the pixels, what they draw after lies over it.
  void FillOpaque(RECT rect, const Colour& c) {
    if (rect.right == rect.left) ++rect.right;  // a block of less than a pixel still shows
    if (rect.bottom == rect.top) ++rect.bottom;
    // Large areas go to GDI, whose fill is as fast as memory allows.
    const auto area = static_cast<long long>(rect.right - rect.left) * (rect.bottom - rect.top);
    if (pixels == nullptr || area > 4096) {
      HBRUSH brush = CreateSolidBrush(RGB(c.r, c.g, c.b));
      FillRect(dc, &rect, brush);
      DeleteObject(brush);
      return;
    }
    const LONG left = std::max(0L, rect.left), right = std::min(width, rect.right);
    const LONG top = std::max(0L, rect.top), bottom = std::min(height, rect.bottom);
    const std::uint32_t value = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
    for (LONG y = top; y < bottom; ++y) {
      std::uint32_t* row = pixels + y * row_step;
      std::fill(row + left, row + std::max(left, right), value);
    }
  }
  std::map<std::pair<int, bool>, HFONT> gdi_fonts;               // by device pixels
  std::map<std::pair<int, bool>, std::vector<TextSize>> digits;  // "0" to "9", by scene font
  HFONT GdiFont(const SceneFont& font, double at_scale) {
    const std::pair<int, bool> key{std::max(1, static_cast<int>(std::lround(FontPixels(font) * at_scale))), font.bold};
    auto it = gdi_fonts.find(key);
    if (it != gdi_fonts.end()) return it->second;
    HFONT made =
        CreateFontW(-key.first, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                    OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, FontFamily());
    return gdi_fonts.emplace(key, made).first->second;
  }
  GpGraphics* graphics = nullptr;
  GpFontFamily* family = nullptr;
  GpStringFormat* format = nullptr;
  std::map<std::pair<int, bool>, Font> fonts;
};

const wchar_t* GdiPainter::FontFamily() {
  static const wchar_t* const family = [] {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    const std::wstring scene_family = system_text::WideFromUtf8(kSceneFontFamily);
    scene_family.copy(wanted.lfFaceName, LF_FACESIZE - 1);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, FoundFamily, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found ? L"DejaVu Sans" : L"Arial";
  }();
  return family;
}

bool GdiPainter::GdiPlusSmooths() {
  static const bool smooths = [] {
    const GdiPlusSession session;
    if (!session.ok()) return false;
    // A thin slanted line on a small white image: smoothed, it leaves
    // shades between the ink and the ground.
    constexpr int kSize = 16;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kSize, -kSize, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    auto* pixels = static_cast<std::uint32_t*>(bits);
    std::fill(pixels, pixels + kSize * kSize, 0x00FFFFFFu);
    GpGraphics* graphics = nullptr;
    if (gp::GdipCreateFromHDC(dc, &graphics) == Gdiplus::Ok) {
      gp::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
      Pen pen;
      gp::GdipCreatePen1(0xFF000000u, 1.5f, Gdiplus::UnitPixel, pen.out());
      gp::GdipDrawLine(graphics, pen.get(), 1.3f, 2.1f, 14.6f, 9.7f);
      gp::GdipFlush(graphics, Gdiplus::FlushIntentionSync);
      gp::GdipDeleteGraphics(graphics);
    }
    GdiFlush();
    const bool shaded = std::any_of(pixels, pixels + kSize * kSize, [](std::uint32_t p) {
      const std::uint32_t red = (p >> 16) & 0xFF;
      return red > 0x20 && red < 0xE0;
    });
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return shaded;
  }();
  return smooths;
}

bool GdiPainter::smoothing() const { return resources_->smooth; }

GdiPainter::GdiPainter(HDC dc, double scale, Engine engine) : resources_(std::make_unique<Resources>()) {
  Resources& r = *resources_;
  r.dc = dc;
  r.scale = scale;
  r.smooth = engine == Engine::kGdiPlus || GdiPlusSmooths();
  DIBSECTION dib{};
  const HGDIOBJ selected = GetCurrentObject(dc, OBJ_BITMAP);
  if (selected != nullptr && GetObjectW(selected, sizeof dib, &dib) == sizeof dib && dib.dsBm.bmBits != nullptr &&
      dib.dsBm.bmBitsPixel == 32 && dib.dsBmih.biCompression == BI_RGB) {
    r.width = dib.dsBm.bmWidth;
    r.height = dib.dsBm.bmHeight;
    r.row_step = dib.dsBm.bmWidthBytes / 4;
    r.pixels = static_cast<std::uint32_t*>(dib.dsBm.bmBits);
    // Which way the rows run, asked of GDI itself (not every system keeps
    // the sign of the height the section was made with): the first pixel
    // in memory is the top left one of a top-down image.
    GdiFlush();
    const std::uint32_t kept = r.pixels[0];
    const COLORREF top_left = GetPixel(dc, 0, 0);
    SetPixelV(dc, 0, 0, top_left == RGB(1, 2, 3) ? RGB(3, 2, 1) : RGB(1, 2, 3));
    GdiFlush();
    const bool top_down = r.pixels[0] != kept;
    SetPixelV(dc, 0, 0, top_left);
    GdiFlush();
    if (!top_down) {
      r.pixels += (r.height - 1) * r.row_step;
      r.row_step = -r.row_step;
    }
  }
  if (!session_.ok()) return;
  if (gp::GdipCreateFromHDC(dc, &r.graphics) != Gdiplus::Ok) {
    r.graphics = nullptr;
    return;
  }
  gp::GdipSetPageUnit(r.graphics, Gdiplus::UnitPixel);
  if (scale != 1) gp::GdipScaleWorldTransform(r.graphics, R(scale), R(scale), Gdiplus::MatrixOrderPrepend);
  // Pixel (i, j) covers (i, j) to (i + 1, j + 1), as in Qt.
  gp::GdipSetPixelOffsetMode(r.graphics, Gdiplus::PixelOffsetModeHalf);
  gp::GdipSetSmoothingMode(r.graphics, Gdiplus::SmoothingModeAntiAlias);
  gp::GdipSetCompositingQuality(r.graphics, Gdiplus::CompositingQualityHighQuality);
  gp::GdipSetTextRenderingHint(r.graphics, Gdiplus::TextRenderingHintAntiAlias);
  gp::GdipCreateFontFamilyFromName(FontFamily(), nullptr, &r.family);
  // Plain advances without the padding GDI+ adds by default, as every
  // painter of a scene sets its texts.
  GpStringFormat* typographic = nullptr;
  if (gp::GdipStringFormatGetGenericTypographic(&typographic) == Gdiplus::Ok &&
      gp::GdipCloneStringFormat(typographic, &r.format) == Gdiplus::Ok) {
    gp::GdipSetStringFormatFlags(r.format, Gdiplus::StringFormatFlagsMeasureTrailingSpaces |
                                               Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsNoClip);
  }
}

GdiPainter::~GdiPainter() = default;

TextSize GdiPainter::MeasureText(std::string_view text, const SceneFont& font) {
  // Node and element numbers, thousands of them in a large view: their
  // width is the sum of their digits' advances (digits have no kerning),
  // each measured once.
  Resources& r = *resources_;
  if (!text.empty() && text.size() < 20 &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    auto& digits = r.digits[{FontPixels(font), font.bold}];
    if (digits.empty()) {
      for (char d = '0'; d <= '9'; ++d) digits.push_back(MeasureWhole(std::string_view(&d, 1), font));
    }
    TextSize size = digits.front();
    size.width = 0;
    for (const char c : text) size.width += digits[static_cast<std::size_t>(c - '0')].width;
    return size;
  }
  return MeasureWhole(text, font);
}

// Always GDI+'s measure, also where GDI draws the texts: the page and the
// labels' places then come out as on every other system (GDI's hinted
// advances differ by a fraction of a pixel a character).
TextSize GdiPainter::MeasureWhole(std::string_view text, const SceneFont& font) {
  Resources& r = *resources_;
  const Resources::Font& f = r.FontFor(font);
  TextSize size{0, f.ascent, f.descent};
  if (r.graphics == nullptr || f.font == nullptr || text.empty()) return size;
  const std::wstring wide = system_text::WideFromUtf8(text);
  const Gdiplus::RectF layout(0, 0, 0, 0);
  Gdiplus::RectF box;
  if (gp::GdipMeasureString(r.graphics, wide.c_str(), static_cast<INT>(wide.size()), f.font, &layout, r.format, &box,
                            nullptr, nullptr) == Gdiplus::Ok) {
    size.width = box.Width;
  }
  return size;
}

MeasureText GdiPainter::Measure() {
  return [this](std::string_view text, const SceneFont& font) { return MeasureText(text, font); };
}

namespace {

// True for an item that paints nothing: no colour, or nothing to draw.
bool PaintsNothing(const SceneLines& it) { return it.pen.colour.a == 0 || it.segments.empty(); }
bool PaintsNothing(const SceneDots& it) { return it.fill.a == 0; }
bool PaintsNothing(const SceneFill& it) { return it.fill.a == 0; }
bool PaintsNothing(const SceneBlocks& it) { return it.fill.a == 0 || it.rects.empty(); }
bool PaintsNothing(const ScenePolygon& it) { return it.corners.empty(); }
bool PaintsNothing(const SceneCircle& it) { return it.pen.colour.a == 0; }
bool PaintsNothing(const ScenePolyline& it) { return it.pen.colour.a == 0 || it.points.size() < 2; }
bool PaintsNothing(const SceneText& it) { return it.colour.a == 0 || it.text.empty(); }

}  // namespace

// GDI+: every item smoothed, in scene pixels (the graphics' transform
// scales them to the device).
struct GdiPainter::SmoothItems {
  Resources& r;

  void operator()(const SceneLines& it) const {
    Pen pen;
    MakePen(it.pen, pen);
    Path path;
    gp::GdipCreatePath(Gdiplus::FillModeAlternate, path.out());
    for (const auto& s : it.segments) {
      gp::GdipStartPathFigure(path.get());
      gp::GdipAddPathLine(path.get(), R(s[0].x), R(s[0].y), R(s[1].x), R(s[1].y));
    }
    gp::GdipDrawPath(r.graphics, pen.get(), path.get());
  }

  void operator()(const SceneDots& it) const {
    Brush brush;
    gp::GdipCreateSolidFill(Argb(it.fill), brush.out());
    const Gdiplus::REAL d = R(2 * it.radius);
    for (const ScenePoint& c : it.centres) {
      gp::GdipFillEllipse(r.graphics, brush.get(), R(c.x - it.radius), R(c.y - it.radius), d, d);
    }
  }

  void operator()(const SceneFill& it) const {
    Brush brush;
    gp::GdipCreateSolidFill(Argb(it.fill), brush.out());
    gp::GdipFillRectangle(r.graphics, brush.get(), R(it.rect.left), R(it.rect.top), R(it.rect.width),
                          R(it.rect.height));
  }

  void operator()(const ScenePolygon& it) const {
    std::vector<Gdiplus::PointF> corners;
    for (const ScenePoint& p : it.corners) corners.emplace_back(R(p.x), R(p.y));
    if (it.fill.a != 0) {
      Brush brush;
      gp::GdipCreateSolidFill(Argb(it.fill), brush.out());
      gp::GdipFillPolygon(r.graphics, brush.get(), corners.data(), static_cast<INT>(corners.size()),
                          Gdiplus::FillModeAlternate);
    }
    if (it.pen.colour.a != 0) {
      Pen pen;
      MakePen(it.pen, pen);
      gp::GdipDrawPolygon(r.graphics, pen.get(), corners.data(), static_cast<INT>(corners.size()));
    }
  }

  void operator()(const SceneCircle& it) const {
    Pen pen;
    MakePen(it.pen, pen);
    gp::GdipDrawEllipse(r.graphics, pen.get(), R(it.centre.x - it.radius), R(it.centre.y - it.radius), R(2 * it.radius),
                        R(2 * it.radius));
  }

  void operator()(const ScenePolyline& it) const {
    Pen pen;
    MakePen(it.pen, pen);
    std::vector<Gdiplus::PointF> points;
    points.reserve(it.points.size());
    for (const ScenePoint& p : it.points) points.emplace_back(R(p.x), R(p.y));
    gp::GdipDrawLines(r.graphics, pen.get(), points.data(), static_cast<INT>(points.size()));
  }

  void operator()(const SceneText& it) const {
    const Resources::Font& f = r.FontFor(it.font);
    if (f.font == nullptr) return;
    Brush brush;
    gp::GdipCreateSolidFill(Argb(it.colour), brush.out());
    const std::wstring wide = system_text::WideFromUtf8(it.text);
    // The layout box starts at the top of the line, the font's ascent above
    // the baseline.
    const Gdiplus::RectF layout(R(it.baseline.x), R(it.baseline.y - f.ascent), 0, 0);
    gp::GdipDrawString(r.graphics, wide.c_str(), static_cast<INT>(wide.size()), f.font, &layout, r.format, brush.get());
  }
};

// GDI: unsmoothed, in device pixels. It takes what must be crisp (the coarse
// blocks, a fill on whole device pixels), a translucent veil (behind a
// legend, whose edges nobody looks at) and a batch of lines too large to
// smooth, which GDI paints in a fraction of the time GDI+ (wine's above all)
// takes; and lines, dots and texts wherever GDI+ cannot smooth.
struct GdiPainter::CrispItems {
  Resources& r;

  bool Takes(const SceneLines& it) const { return !r.smooth || it.segments.size() > kSmoothLinesAtMost; }
  bool Takes(const SceneDots&) const { return !r.smooth; }
  bool Takes(const SceneFill& it) const {
    RECT rect;
    return OnWholePixels(it.rect, r.scale, &rect) || it.fill.a < 255;
  }
  bool Takes(const SceneBlocks&) const { return true; }
  bool Takes(const ScenePolyline&) const { return !r.smooth; }
  bool Takes(const SceneText&) const { return !r.smooth; }

  void operator()(const SceneLines& it) const { DrawUnsmoothed(r.dc, it, r.scale); }

  void operator()(const SceneDots& it) const {
    HBRUSH gdi_brush = CreateSolidBrush(RGB(it.fill.r, it.fill.g, it.fill.b));
    const HGDIOBJ old_brush = SelectObject(r.dc, gdi_brush);
    const HGDIOBJ old_pen = SelectObject(r.dc, GetStockObject(NULL_PEN));
    const double radius = it.radius * r.scale;
    for (const ScenePoint& c : it.centres) {
      const double x = c.x * r.scale, y = c.y * r.scale;
      Ellipse(r.dc, static_cast<int>(std::lround(x - radius)), static_cast<int>(std::lround(y - radius)),
              static_cast<int>(std::lround(x + radius)) + 1, static_cast<int>(std::lround(y + radius)) + 1);
    }
    SelectObject(r.dc, old_pen);
    SelectObject(r.dc, old_brush);
    DeleteObject(gdi_brush);
  }

  void operator()(const SceneFill& it) const {
    RECT rect;
    OnWholePixels(it.rect, r.scale, &rect);
    if (it.fill.a < 255) {
      if (rect.right == rect.left) ++rect.right;
      if (rect.bottom == rect.top) ++rect.bottom;
      BlendRect(r.dc, rect, it.fill);
    } else {
      r.FillOpaque(rect, it.fill);
    }
  }

  // Thousands at a time, written into the pixels where the painter has them.
  void operator()(const SceneBlocks& it) const {
    Colour opaque = it.fill;
    opaque.a = 255;
    for (const SceneRect& b : it.rects) {
      RECT rect;
      OnWholePixels(b, r.scale, &rect);
      r.FillOpaque(rect, opaque);
    }
  }

  void operator()(const ScenePolyline& it) const { DrawUnsmoothedPolyline(r.dc, it, r.scale); }

  // GDI smooths its texts itself.
  void operator()(const SceneText& it) const {
    const HGDIOBJ old = SelectObject(r.dc, r.GdiFont(it.font, r.scale));
    SetBkMode(r.dc, TRANSPARENT);
    SetTextAlign(r.dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    SetTextColor(r.dc, RGB(it.colour.r, it.colour.g, it.colour.b));
    const std::wstring wide = system_text::WideFromUtf8(it.text);
    TextOutW(r.dc, static_cast<int>(std::lround(it.baseline.x * r.scale)),
             static_cast<int>(std::lround(it.baseline.y * r.scale)), wide.c_str(), static_cast<int>(wide.size()));
    SelectObject(r.dc, old);
  }
};

void GdiPainter::Paint(const Scene& scene) {
  Resources& r = *resources_;
  if (r.graphics == nullptr) return;
  const SmoothItems smooth{r};
  const CrispItems crisp{r};
  for (const SceneItem& item : scene.items) {
    std::visit(
        [&](const auto& it) {
          if (PaintsNothing(it)) return;
          if constexpr (requires { crisp.Takes(it); }) {
            if (crisp.Takes(it)) {
              // What GDI+ drew lies under it, and GDI has drawn all it was
              // asked to before the painter writes pixels itself.
              gp::GdipFlush(r.graphics, Gdiplus::FlushIntentionSync);
              GdiFlush();
              crisp(it);
              GdiFlush();
              return;
            }
          }
          if constexpr (requires { smooth(it); }) smooth(it);
        },
        item);
  }
  gp::GdipFlush(r.graphics, Gdiplus::FlushIntentionSync);
}

}  // namespace kelvara::preview
