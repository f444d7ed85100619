// SPDX-License-Identifier: MIT
// The report's fonts: Helvetica and Helvetica-Bold, two of the fonts every
// PDF reader has, with their text in WinAnsiEncoding. Standard library only.
//
// Texts are UTF-8 in Kelvara. WinAnsiText turns them into the encoding's
// single bytes: ASCII and Latin-1 (U+00A0 to U+00FF) as they are, the
// encoding's typographic extras (dashes, quotes, the euro sign, bullet) at
// their codes 128 to 159, control characters as blanks, and every other
// character, or a byte that is not UTF-8, as '?'. MeasureHelvetica measures
// text with the fonts' standard advance widths, so a line laid out with it
// takes exactly that room in any reader.
#ifndef KELVARA_DRAWING_PDF_HELVETICA_H_
#define KELVARA_DRAWING_PDF_HELVETICA_H_

#include <string>
#include <string_view>

#include "drawing/scene.h"

namespace kelvara::preview {

// `utf8` in WinAnsiEncoding, one byte a character (see above).
std::string WinAnsiText(std::string_view utf8);

// The advance of WinAnsi text in em (multiply by the font size).
double WinAnsiWidth(std::string_view win_ansi, bool bold);

// The size of a text set in Helvetica (bold: Helvetica-Bold) of
// font.pixel_size units: a MeasureText for the scene and the report. The
// text is UTF-8, as every scene's text is.
TextSize MeasureHelvetica(std::string_view text, const SceneFont& font);

}  // namespace kelvara::preview

#endif  // KELVARA_DRAWING_PDF_HELVETICA_H_
