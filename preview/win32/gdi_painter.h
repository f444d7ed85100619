// SPDX-License-Identifier: MIT
// Paints scenes (drawing/scene.h) with GDI+, smoothed as the Linux preview
// paints them: lines, node dots, support symbols and texts anti-aliased,
// the coarse blocks of a large model's overview crisp, and a batch of more
// lines than kSmoothLinesAtMost unsmoothed (on a raster the difference does
// not show, the time does). Texts are measured with the same fonts and the
// same rules as they are painted, so the labels the scene places fit.
//
// Coordinates are the scene's pixels, which are fractional: as in Qt, pixel
// (i, j) covers the square from (i, j) to (i + 1, j + 1). Texts are set in
// the scene's family where Windows has it, else in Arial, in grey-scale
// anti-aliasing (no coloured fringes in an exported image); font heights are
// the scene's pixel sizes (the em, as the scene means it). A colour with
// alpha below 255 is blended over what lies beneath, one with alpha 0 paints
// nothing.
//
// Where GDI+ cannot smooth shapes (wine's GDI+ cannot; the painter tries it
// once, on a tiny image), lines, dots and texts are drawn by GDI instead:
// the same unsmoothed pixels GDI+ would give there, in a fraction of the
// time (texts GDI smooths itself).
//
// `scale` is the number of device pixels per scene pixel: the screen's DPI
// over 96 in a window, so that texts and lines keep their physical size on
// a scaled display; 1 for an exported image. Measures are in scene pixels.
#ifndef KELVARA_PREVIEW_WIN32_GDI_PAINTER_H_
#define KELVARA_PREVIEW_WIN32_GDI_PAINTER_H_

#include <windows.h>

#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include "drawing/scene.h"

namespace kelvara::preview {

// GDI+ for the lifetime of this record. Sessions may nest; GDI+ stays
// loaded while any is alive.
class GdiPlusSession {
 public:
  GdiPlusSession();
  GdiPlusSession(const GdiPlusSession&) = delete;
  GdiPlusSession& operator=(const GdiPlusSession&) = delete;
  ~GdiPlusSession();
  bool ok() const { return ok_; }

 private:
  ULONG_PTR token_ = 0;
  bool ok_ = false;
};

class GdiPainter {
 public:
  enum class Engine {
    kBest,    // GDI+ where it smooths, else GDI for lines, dots and texts
    kGdiPlus  // GDI+ whatever it does (for measuring it)
  };

  // Paints on `dc`, which must outlive the painter.
  explicit GdiPainter(HDC dc, double scale = 1, Engine engine = Engine::kBest);
  GdiPainter(const GdiPainter&) = delete;
  GdiPainter& operator=(const GdiPainter&) = delete;
  ~GdiPainter();

  // Measures with this painter's fonts; valid while the painter lives.
  MeasureText Measure();

  // Paints every item of the scene, in order.
  void Paint(const Scene& scene);

  // The family the scene's texts are set in on this system.
  static const wchar_t* FontFamily();

  // True when this system's GDI+ smooths the edges of shapes.
  static bool GdiPlusSmooths();

  // True when this painter smooths with GDI+.
  bool smoothing() const;

 private:
  struct Resources;
  // The two engines, each painting the items it takes: GDI+, smoothed, and
  // GDI, crisp and fast (see above).
  struct SmoothItems;
  struct CrispItems;
  TextSize MeasureText(std::string_view text, const SceneFont& font);
  TextSize MeasureWhole(std::string_view text, const SceneFont& font);

  GdiPlusSession session_;
  std::unique_ptr<Resources> resources_;
};

}  // namespace kelvara::preview

#endif  // KELVARA_PREVIEW_WIN32_GDI_PAINTER_H_
