// SPDX-License-Identifier: MIT
// Paints scenes (preview/scene.h) with GDI, and measures their texts with
// the same fonts, so that the labels the scene places fit what is painted.
//
// Texts are set in the scene's family where Windows has it, else in Arial;
// font heights are the scene's pixel sizes (the em, as the scene means it).
// GDI draws without smoothing; a colour with alpha below 255 is blended
// over what lies beneath (only fills are drawn so), one with alpha 0 paints
// nothing. Coordinates are rounded to whole pixels.
#ifndef KELVARA_PREVIEW_WIN32_GDI_PAINTER_H_
#define KELVARA_PREVIEW_WIN32_GDI_PAINTER_H_

#include <windows.h>

#include <map>
#include <utility>

#include "preview/scene.h"

namespace kelvara::preview {

class GdiPainter {
 public:
  // Paints on `dc`, which must outlive the painter.
  explicit GdiPainter(HDC dc);
  GdiPainter(const GdiPainter&) = delete;
  GdiPainter& operator=(const GdiPainter&) = delete;
  ~GdiPainter();

  // Measures with this painter's fonts; valid while the painter lives.
  MeasureText Measure();

  // Paints every item of the scene, in order, in the device's pixels.
  void Paint(const Scene& scene);

  // The family the scene's texts are set in on this system.
  static const wchar_t* FontFamily();

 private:
  HFONT Font(const SceneFont& font);
  TextSize MeasureText(std::string_view text, const SceneFont& font);

  HDC dc_;
  std::map<std::pair<int, bool>, HFONT> fonts_;
};

}  // namespace kelvara::preview

#endif  // KELVARA_PREVIEW_WIN32_GDI_PAINTER_H_
