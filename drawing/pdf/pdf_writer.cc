// SPDX-License-Identifier: MIT
#include "drawing/pdf/pdf_writer.h"

#include <zlib.h>

#include <cstdio>
#include <map>
#include <set>
#include <type_traits>

#include "io/text_encoding.h"
#include "drawing/pdf/helvetica.h"
#include "io/sha256.h"

namespace kelvara::preview {
namespace {

// Every number in the document is written as CoordinateText writes it: fixed point with at most
// three decimals and trailing zeros dropped, so 12.0 becomes "12" and 0.5 stays "0.5"; a
// non-finite value is written as 0.
std::string Number(double v) { return CoordinateText(v); }

// Maps a colour channel from 0..255 to the 0..1 range PDF colour operators take; 128 gives 128/255
// = 0.50196, written "0.502".
std::string Component(std::uint8_t v) { return Number(v / 255.0); }

std::string Rgb(const Colour& c) { return Component(c.r) + ' ' + Component(c.g) + ' ' + Component(c.b); }

// The name of the graphics state that sets alpha `a` for filling and stroking.
std::string AlphaState(std::uint8_t a) { return "/A" + std::to_string(a); }

// A literal string of WinAnsi bytes: parentheses and backslashes escaped,
// bytes outside printable ASCII as octal escapes.
std::string LiteralString(std::string_view bytes) {
  std::string out = "(";
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    // The three bytes that would end the string or start an escape get a backslash; any other byte
    // below 0x20 or from 0x7F up becomes an octal escape, so the content stream stays printable
    // ASCII.
    if (ch == '(' || ch == ')' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (b < 0x20 || b >= 0x7F) {
      // Five bytes hold the backslash, three octal digits and the terminator; a byte's largest
      // value, 255, is octal 377, so three digits always suffice. The WinAnsi byte 0x80 is written
      // \200.
      char octal[5];
      std::snprintf(octal, sizeof octal, "\\%03o", b);
      out += octal;
    } else {
      out += ch;
    }
  }
  return out + ")";
}

// A text string for the information dictionary: UTF-16BE with its byte
// order mark, in hexadecimal.
std::string HexTextString(std::string_view utf8) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out = "<FEFF";
  // Appends one UTF-16 code unit as four uppercase hex digits, high nibble first.
  auto unit = [&](std::uint32_t u) {
    for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(u >> shift) & 15];
  };
  for (std::size_t i = 0; i < utf8.size();) {
    std::uint32_t c = NextCharacter(utf8, &i);
    // Control characters are written as spaces.
    if (c < 0x20) c = ' ';
    // Characters beyond U+FFFF become a surrogate pair: for U+1F600, c − 0x10000 = 0xF600, the
    // high unit is 0xD800 + 0x3D = D83D and the low unit 0xDC00 + 0x200 = DE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      unit(0xD800 + (c >> 10));
      unit(0xDC00 + (c & 0x3FF));
    } else {
      unit(c);
    }
  }
  return out + ">";
}

// A circle as four Bézier arcs, as a closed subpath.
std::string CirclePath(const ScenePoint& c, double r) {
  // k is 4/3·(√2 − 1), the usual control-point distance, as a part of the radius, for a cubic
  // Bézier quarter arc.
  constexpr double k = 0.5522847498;  // control distance of a quarter circle
  const double d = r * k;
  auto p = [](double x, double y) { return Number(x) + ' ' + Number(y); };
  // The path starts r to the right of the centre and runs four quarter arcs through (x, y + r), (x
  // − r, y) and (x, y − r) back to the start; h closes it, so a fill and a stroke both see one
  // closed subpath.
  std::string s = p(c.x + r, c.y) + " m\n";
  s += p(c.x + r, c.y + d) + ' ' + p(c.x + d, c.y + r) + ' ' + p(c.x, c.y + r) + " c\n";
  s += p(c.x - d, c.y + r) + ' ' + p(c.x - r, c.y + d) + ' ' + p(c.x - r, c.y) + " c\n";
  s += p(c.x - r, c.y - d) + ' ' + p(c.x - d, c.y - r) + ' ' + p(c.x, c.y - r) + " c\n";
  s += p(c.x + d, c.y - r) + ' ' + p(c.x + r, c.y - d) + ' ' + p(c.x + r, c.y) + " c\nh\n";
  return s;
}

// The content stream of one page; `alphas` collects the alpha values used.
std::string PageContent(const Scene& page, std::set<std::uint8_t>* alphas) {
  std::string s;
  // Scene coordinates: origin at the top left, y downward.
  s += "1 0 0 -1 0 " + Number(page.height) + " cm\n";
  // Stroke settings for a pen: line width, round caps and joins (1 J 1 j) or butt caps and miter
  // joins (0 J 0 j), then the stroke colour.
  auto pen = [&](const ScenePen& p) {
    return Number(p.width) + " w " + (p.round_cap ? "1 J 1 j " : "0 J 0 j ") + Rgb(p.colour) + " RG\n";
  };
  // Runs `paint` between q and Q with the alpha set, unless it paints nothing.
  auto with_alpha = [&](std::uint8_t a, auto paint) {
    if (a == 0) return;
    // q and Q save and restore the graphics state, so the alpha and colours set inside never reach
    // the next item.
    s += "q\n";
    // An alpha of 255 needs no state; any other value is recorded so PdfDocument defines the /A
    // resource this page names.
    if (a != 255) {
      alphas->insert(a);
      s += AlphaState(a) + " gs\n";
    }
    paint();
    s += "Q\n";
  };
  for (const SceneItem& item : page.items) {
    std::visit(
        [&](const auto& it) {
          using T = std::decay_t<decltype(it)>;
          if constexpr (std::is_same_v<T, SceneLines>) {
            with_alpha(it.pen.colour.a, [&] {
              s += pen(it.pen);
              for (const auto& seg : it.segments) {
                // Each segment is its own m/l subpath, so segments are not joined; the one S after
                // the loop strokes them all with the same pen.
                s += Number(seg[0].x) + ' ' + Number(seg[0].y) + " m " + Number(seg[1].x) + ' ' + Number(seg[1].y) +
                     " l\n";
              }
              s += "S\n";
            });
          } else if constexpr (std::is_same_v<T, SceneDots>) {
            with_alpha(it.fill.a, [&] {
              s += Rgb(it.fill) + " rg\n";
              // All dots of the item form one path, filled once.
              for (const ScenePoint& c : it.centres) s += CirclePath(c, it.radius);
              s += "f\n";
            });
          } else if constexpr (std::is_same_v<T, SceneFill>) {
            with_alpha(it.fill.a, [&] {
              // re takes x, y, width and height; under the flipped matrix the scene's top-left
              // corner and downward height describe the same rectangle.
              s += Rgb(it.fill) + " rg\n" + Number(it.rect.left) + ' ' + Number(it.rect.top) + ' ' +
                   Number(it.rect.width) + ' ' + Number(it.rect.height) + " re f\n";
            });
          } else if constexpr (std::is_same_v<T, SceneBlocks>) {
            with_alpha(it.fill.a, [&] {
              s += Rgb(it.fill) + " rg\n";
              for (const SceneRect& r : it.rects) {
                s += Number(r.left) + ' ' + Number(r.top) + ' ' + Number(r.width) + ' ' + Number(r.height) + " re\n";
              }
              s += "f\n";
            });
          } else if constexpr (std::is_same_v<T, ScenePolygon>) {
            // A polygon with no corners writes nothing; otherwise the outline is built once and
            // used twice, filled with the fill's alpha and then stroked with the pen's, each in
            // its own q/Q.
            if (it.corners.empty()) return;
            std::string path;
            for (std::size_t i = 0; i < it.corners.size(); ++i) {
              path += Number(it.corners[i].x) + ' ' + Number(it.corners[i].y) + (i == 0 ? " m\n" : " l\n");
            }
            path += "h\n";
            with_alpha(it.fill.a, [&] { s += Rgb(it.fill) + " rg\n" + path + "f\n"; });
            with_alpha(it.pen.colour.a, [&] { s += pen(it.pen) + path + "S\n"; });
          } else if constexpr (std::is_same_v<T, SceneCircle>) {
            with_alpha(it.pen.colour.a, [&] { s += pen(it.pen) + CirclePath(it.centre, it.radius) + "S\n"; });
          } else if constexpr (std::is_same_v<T, SceneText>) {
            // F1 and F2 name the regular and bold font objects in the resources dictionary
            // PdfDocument writes.
            with_alpha(it.colour.a, [&] {
              // The text matrix turns the page's y back upward for the glyphs.
              s += "BT\n" + std::string(it.font.bold ? "/F2 " : "/F1 ") + Number(it.font.pixel_size) + " Tf\n" +
                   Rgb(it.colour) + " rg\n1 0 0 -1 " + Number(it.baseline.x) + ' ' + Number(it.baseline.y) + " Tm\n" +
                   LiteralString(WinAnsiText(it.text)) + " Tj\nET\n";
            });
          }
        },
        item);
  }
  return s;
}

// The bytes compressed with zlib (the FlateDecode filter's format).
std::string Compressed(const std::string& bytes) {
  // compressBound gives the largest size zlib can produce for this input; compress2 overwrites
  // size with the bytes it actually wrote, and the string is cut to that.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK) {
    // An empty result tells WriteStream to store the content uncompressed.
    return {};
  }
  out.resize(size);
  return out;
}

// Numbers the objects and collects their offsets as the document grows.
class Objects {
 public:
  explicit Objects(std::string* out) : out_(*out) {}

  // Numbers start at 1 and only grow; object 0 is the free entry every cross-reference table
  // begins with.
  int Reserve() { return static_cast<int>(++count_); }

  void Write(int number, const std::string& body) {
    // The offset is taken before the object is appended; as out_ holds the whole file from the
    // header on, it is the byte offset the cross-reference table needs.
    offsets_[number] = out_.size();
    out_ += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
  }

  // Writes content as a stream object whose /Length is the byte count actually stored, with
  // /FlateDecode only when zlib succeeded.
  void WriteStream(int number, const std::string& content) {
    std::string packed = Compressed(content);
    std::string dictionary;
    if (packed.empty()) {  // not compressed: the stream as it is
      packed = content;
      dictionary = "<< /Length " + std::to_string(packed.size()) + " >>";
    } else {
      dictionary = "<< /Length " + std::to_string(packed.size()) + " /Filter /FlateDecode >>";
    }
    Write(number, dictionary + "\nstream\n" + packed + "\nendstream");
  }

  // The cross-reference table and the trailer.
  void Finish(int root, int info) {
    // startxref must give the offset where the xref keyword begins, so it is taken before anything
    // else is appended.
    const std::size_t xref = out_.size();
    // The identifier: the first half of the SHA-256 of everything before it.
    const std::string id = Sha256Hex(out_).substr(0, 32);
    // One section covers objects 0 to count_; object 0 is the free entry with generation 65535.
    out_ += "xref\n0 " + std::to_string(count_ + 1) + "\n0000000000 65535 f \n";
    for (std::size_t n = 1; n <= count_; ++n) {
      char line[21];
      // Each entry is exactly 20 bytes: ten offset digits, a space, five generation digits, a
      // space, n, a space and a newline; the buffer of 21 leaves room for snprintf's terminator.
      std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets_[static_cast<int>(n)]);
      out_ += line;
    }
    out_ += "trailer\n<< /Size " + std::to_string(count_ + 1) + " /Root " + std::to_string(root) + " 0 R /Info " +
            std::to_string(info) + " 0 R /ID [<" + id + "> <" + id + ">] >>\nstartxref\n" + std::to_string(xref) +
            "\n%%EOF\n";
  }

 private:
  std::string& out_;
  std::size_t count_ = 0;
  std::map<int, std::size_t> offsets_;
};

std::string Ref(int number) { return std::to_string(number) + " 0 R"; }

}  // namespace

// Object numbers follow the order of Reserve calls: catalog 1, page tree 2, info 3, the fonts 4
// and 5, resources 6, then the page objects, then one content stream for each page. With two
// pages, the pages are 7 and 8 and their contents 9 and 10.
std::string PdfDocument(const std::vector<Scene>& pages, std::string_view title, std::string_view producer) {
  // The header; the comment of bytes above 127 marks the file as binary.
  std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  Objects objects(&out);
  const int catalog = objects.Reserve();
  const int page_tree = objects.Reserve();
  const int info = objects.Reserve();
  const int regular = objects.Reserve();
  const int bold = objects.Reserve();
  const int resources = objects.Reserve();

  std::set<std::uint8_t> alphas;
  std::vector<std::string> contents;
  contents.reserve(pages.size());
  // Every page's content is built before any object is written, because the shared resources
  // dictionary must name each alpha state any page uses.
  for (const Scene& page : pages) contents.push_back(PageContent(page, &alphas));

  objects.Write(catalog, "<< /Type /Catalog /Pages " + Ref(page_tree) + " >>");
  std::vector<int> page_objects;
  std::string kids;
  // Page objects are reserved before the page tree is written so its /Kids array can refer to
  // them.
  for (std::size_t i = 0; i < pages.size(); ++i) {
    page_objects.push_back(objects.Reserve());
    if (i > 0) kids += ' ';
    kids += Ref(page_objects.back());
  }
  objects.Write(page_tree, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  objects.Write(info, "<< /Title " + HexTextString(title) + " /Producer " + HexTextString(producer) + " >>");
  objects.Write(regular, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  objects.Write(bold, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
  std::string states;
  // The set keeps alphas in increasing order, so the same pages list the states in the same order.
  // Alpha 128 gives /A128 with /ca and /CA 0.502, the fill and the stroke opacity.
  for (const std::uint8_t a : alphas) {
    const std::string v = Number(a / 255.0);
    states += ' ' + AlphaState(a) + " << /Type /ExtGState /ca " + v + " /CA " + v + " >>";
  }
  // One resources dictionary serves every page; /ExtGState is left out when no page uses
  // translucent colour.
  objects.Write(resources, "<< /Font << /F1 " + Ref(regular) + " /F2 " + Ref(bold) + " >>" +
                               (states.empty() ? std::string() : " /ExtGState <<" + states + " >>") + " >>");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const int content = objects.Reserve();
    // The scene's width and height in points are the media box, with its origin at the bottom
    // left.
    objects.Write(page_objects[i], "<< /Type /Page /Parent " + Ref(page_tree) + " /MediaBox [0 0 " +
                                       Number(pages[i].width) + ' ' + Number(pages[i].height) + "] /Resources " +
                                       Ref(resources) + " /Contents " + Ref(content) + " >>");
    objects.WriteStream(content, contents[i]);
  }
  // Finish must come last: it appends the cross-reference table for every object written above.
  objects.Finish(catalog, info);
  return out;
}

}  // namespace kelvara::preview
