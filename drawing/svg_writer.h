// SPDX-License-Identifier: MIT
// A plain SVG writer for scenes (drawing/scene.h). Standard library only, so
// any platform can write the drawing without a toolkit.
//
// The page becomes an SVG of the scene's size in pixels, its items in order:
// each batch of lines a group carrying the pen with one <polyline> per
// segment, dots as <circle>, fills as <rect>, support symbols as <polygon>,
// texts as <text> at their baseline in the scene's font family and pixel
// size, polylines as <polyline> with their name as its <title>. Coordinates
// are written with three decimals, independent of the locale. Every text is
// the scene's UTF-8, written through XmlText (io/text_encoding.h): what XML
// cannot hold becomes a blank.
#ifndef KELVARA_DRAWING_SVG_WRITER_H_
#define KELVARA_DRAWING_SVG_WRITER_H_

#include <ostream>
#include <string>
#include <string_view>

#include "drawing/scene.h"

namespace kelvara::preview {

// Writes the scene as an SVG document to `out`, with `title` and
// `description` as its <title> and <desc>.
void WriteSvg(const Scene& scene, std::string_view title, std::string_view description, std::ostream& out);

}  // namespace kelvara::preview

#endif  // KELVARA_DRAWING_SVG_WRITER_H_
