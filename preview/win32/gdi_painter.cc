// SPDX-License-Identifier: MIT
#include "preview/win32/gdi_painter.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/win32/system_text.h"

namespace kelvara::preview {
namespace {

COLORREF Rgb(const Colour& c) { return RGB(c.r, c.g, c.b); }

int Px(double v) { return static_cast<int>(std::lround(v)); }

POINT Pt(const ScenePoint& p) { return {Px(p.x), Px(p.y)}; }

// A pen for the scene's pen; the caller deletes it.
HPEN MakePen(const ScenePen& pen) {
  LOGBRUSH brush{BS_SOLID, Rgb(pen.colour), 0};
  const DWORD style = PS_GEOMETRIC | PS_SOLID | PS_JOIN_ROUND | (pen.round_cap ? PS_ENDCAP_ROUND : PS_ENDCAP_FLAT);
  return ExtCreatePen(style, static_cast<DWORD>(std::max(1, Px(pen.width))), &brush, 0, nullptr);
}

// Selects a GDI object for the lifetime of this record, then restores and
// deletes it.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object, bool owned = true)
      : dc_(dc), object_(object), old_(SelectObject(dc, object)), owned_(owned) {}
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;
  ~Selected() {
    SelectObject(dc_, old_);
    if (owned_) DeleteObject(object_);
  }

 private:
  HDC dc_;
  HGDIOBJ object_;
  HGDIOBJ old_;
  bool owned_;
};

RECT Rect(const SceneRect& r) {
  RECT rect{Px(r.left), Px(r.top), Px(r.right()), Px(r.bottom())};
  if (rect.right == rect.left) ++rect.right;  // a block of less than a pixel still shows
  if (rect.bottom == rect.top) ++rect.bottom;
  return rect;
}

// Fills `rect` with a colour that lets `alpha`/255 of it through.
void BlendRect(HDC dc, const RECT& rect, const Colour& c) {
  HDC source = CreateCompatibleDC(dc);
  HBITMAP pixel = CreateCompatibleBitmap(dc, 1, 1);
  HGDIOBJ old = SelectObject(source, pixel);
  SetPixel(source, 0, 0, Rgb(c));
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

GdiPainter::GdiPainter(HDC dc) : dc_(dc) {}

GdiPainter::~GdiPainter() {
  for (auto& [key, font] : fonts_) DeleteObject(font);
}

HFONT GdiPainter::Font(const SceneFont& font) {
  const std::pair<int, bool> key{std::max(1, Px(font.pixel_size)), font.bold};
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  HFONT made = CreateFontW(-key.first, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS,
                           FontFamily());
  fonts_.emplace(key, made);
  return made;
}

TextSize GdiPainter::MeasureText(std::string_view text, const SceneFont& font) {
  const Selected selected(dc_, Font(font), false);
  const std::wstring wide = system_text::WideFromFileText(text);
  SIZE size{};
  GetTextExtentPoint32W(dc_, wide.c_str(), static_cast<int>(wide.size()), &size);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc_, &metrics);
  return {static_cast<double>(size.cx), static_cast<double>(metrics.tmAscent), static_cast<double>(metrics.tmDescent)};
}

MeasureText GdiPainter::Measure() {
  return [this](std::string_view text, const SceneFont& font) { return MeasureText(text, font); };
}

void GdiPainter::Paint(const Scene& scene) {
  const int saved = SaveDC(dc_);
  SetBkMode(dc_, TRANSPARENT);
  SetTextAlign(dc_, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
  for (const SceneItem& item : scene.items) {
    std::visit(
        [&](const auto& it) {
          using T = std::decay_t<decltype(it)>;
          if constexpr (std::is_same_v<T, SceneLines>) {
            if (it.pen.colour.a == 0 || it.segments.empty()) return;
            const Selected pen(dc_, MakePen(it.pen));
            std::vector<POINT> points;
            points.reserve(it.segments.size() * 2);
            for (const auto& s : it.segments) {
              points.push_back(Pt(s[0]));
              points.push_back(Pt(s[1]));
            }
            const std::vector<DWORD> counts(it.segments.size(), 2);
            PolyPolyline(dc_, points.data(), counts.data(), static_cast<DWORD>(counts.size()));
          } else if constexpr (std::is_same_v<T, SceneDots>) {
            if (it.fill.a == 0) return;
            const Selected brush(dc_, CreateSolidBrush(Rgb(it.fill)));
            const Selected pen(dc_, GetStockObject(NULL_PEN), false);
            for (const ScenePoint& c : it.centres) {
              Ellipse(dc_, Px(c.x - it.radius), Px(c.y - it.radius), Px(c.x + it.radius) + 1,
                      Px(c.y + it.radius) + 1);
            }
          } else if constexpr (std::is_same_v<T, SceneFill>) {
            if (it.fill.a == 0) return;
            const RECT rect = Rect(it.rect);
            if (it.fill.a < 255) {
              BlendRect(dc_, rect, it.fill);
            } else {
              HBRUSH brush = CreateSolidBrush(Rgb(it.fill));
              FillRect(dc_, &rect, brush);
              DeleteObject(brush);
            }
          } else if constexpr (std::is_same_v<T, SceneBlocks>) {
            if (it.fill.a == 0) return;
            HBRUSH brush = CreateSolidBrush(Rgb(it.fill));
            for (const SceneRect& r : it.rects) {
              const RECT rect = Rect(r);
              FillRect(dc_, &rect, brush);
            }
            DeleteObject(brush);
          } else if constexpr (std::is_same_v<T, ScenePolygon>) {
            std::vector<POINT> corners;
            for (const ScenePoint& p : it.corners) corners.push_back(Pt(p));
            const Selected brush(dc_, it.fill.a == 0 ? GetStockObject(NULL_BRUSH) : CreateSolidBrush(Rgb(it.fill)),
                                 it.fill.a != 0);
            const Selected pen(dc_, it.pen.colour.a == 0 ? GetStockObject(NULL_PEN) : MakePen(it.pen),
                               it.pen.colour.a != 0);
            Polygon(dc_, corners.data(), static_cast<int>(corners.size()));
          } else if constexpr (std::is_same_v<T, SceneCircle>) {
            if (it.pen.colour.a == 0) return;
            const Selected pen(dc_, MakePen(it.pen));
            const Selected brush(dc_, GetStockObject(NULL_BRUSH), false);
            Ellipse(dc_, Px(it.centre.x - it.radius), Px(it.centre.y - it.radius), Px(it.centre.x + it.radius) + 1,
                    Px(it.centre.y + it.radius) + 1);
          } else if constexpr (std::is_same_v<T, ScenePolyline>) {
            if (it.pen.colour.a == 0 || it.points.size() < 2) return;
            const Selected pen(dc_, MakePen(it.pen));
            std::vector<POINT> points;
            for (const ScenePoint& p : it.points) points.push_back(Pt(p));
            Polyline(dc_, points.data(), static_cast<int>(points.size()));
          } else if constexpr (std::is_same_v<T, SceneText>) {
            if (it.colour.a == 0) return;
            const Selected font(dc_, Font(it.font), false);
            SetTextColor(dc_, Rgb(it.colour));
            const std::wstring wide = system_text::WideFromFileText(it.text);
            TextOutW(dc_, Px(it.baseline.x), Px(it.baseline.y), wide.c_str(), static_cast<int>(wide.size()));
          }
        },
        item);
  }
  RestoreDC(dc_, saved);
}

}  // namespace kelvara::preview
