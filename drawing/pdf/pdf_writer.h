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
//
// PdfWriter writes the document to a stream page by page, as the pages are
// made, so a document of any length costs the memory of a few pages. The
// objects come in a fixed order: the catalog, the page tree (which lists
// every page), the information dictionary, the fonts and the resources
// (which name every translucency the pages use), then each page with its
// content; so the number of pages and the alphas they paint with are told
// before the first page. Each page's content is made and compressed on a
// worker thread while the next pages are made, and the pages are written in
// their order, at most a few of them waiting.
#ifndef KELVARA_DRAWING_PDF_PDF_WRITER_H_
#define KELVARA_DRAWING_PDF_PDF_WRITER_H_

#include <cstdint>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/scene.h"
#include "io/status.h"

namespace kelvara::preview {

// Adds to *alphas the alpha values, other than 0 (nothing painted) and 255
// (opaque), that the page's items paint with: what PdfWriter must be told
// before the pages.
void CollectAlphas(const Scene& page, std::set<std::uint8_t>* alphas);

class PdfWriter {
 public:
  // Begins the document on `out`: everything before the first page.
  // `page_count` pages are to follow, painting with the alphas `alphas`
  // (CollectAlphas of every page); `title` (UTF-8) and `producer` go into
  // the information dictionary.
  PdfWriter(std::ostream& out, std::size_t page_count, const std::set<std::uint8_t>& alphas, std::string_view title,
            std::string_view producer);
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;
  ~PdfWriter();  // waits for the pages being compressed

  // Adds the next page; its content is made and compressed on a worker
  // thread while the caller makes the next page.
  void AddPage(Scene page);

  // Writes the pages still being compressed, the cross-reference table and
  // the trailer. Errors: "the document announced N pages and was given M"
  // (nothing more is written), or a page that paints with an alpha not
  // announced ("a page paints with an alpha the document did not announce").
  Status Finish();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// The whole document of `pages`, in memory: for small documents and tests.
std::string PdfDocument(const std::vector<Scene>& pages, std::string_view title, std::string_view producer);

}  // namespace kelvara::preview

#endif  // KELVARA_DRAWING_PDF_PDF_WRITER_H_
