// SPDX-License-Identifier: MIT
// A plain PDF writer for pages made of scenes (drawing/scene.h). Standard
// library and zlib only, so every system writes the same document.
//
// Each scene is one page: its width and height are the page's size in
// points (1/72 inch), its coordinates run from the top left corner, y
// downward, and its items are painted in order, as the SVG writer paints
// them. Texts are set in Helvetica (bold: Helvetica-Bold) at the font's
// pixel size in points, in WinAnsiEncoding from the scene's UTF-8
// (drawing/pdf/helvetica.h says which characters become '?'). Colours with
// an alpha below 255 are painted translucent; an alpha of 0 paints nothing.
//
// The document is PDF 1.4 with the two fonts every reader has, one content
// stream a page compressed with zlib, the title in its information
// dictionary, no date, and a file identifier derived from the content: the
// same pages give the same bytes on every run and every system.
#ifndef KELVARA_DRAWING_PDF_PDF_WRITER_H_
#define KELVARA_DRAWING_PDF_PDF_WRITER_H_

#include <string>
#include <string_view>
#include <vector>

#include "drawing/scene.h"

namespace kelvara::preview {

// The PDF document of `pages`, with `title` (UTF-8) and `producer` in its
// information dictionary.
std::string PdfDocument(const std::vector<Scene>& pages, std::string_view title, std::string_view producer);

}  // namespace kelvara::preview

#endif  // KELVARA_DRAWING_PDF_PDF_WRITER_H_
