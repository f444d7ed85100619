// SPDX-License-Identifier: MIT
#include "drawing/svg_writer.h"

#include <cstdint>
#include <string>
#include <type_traits>

#include "io/text_encoding.h"

namespace kelvara::preview {
namespace {

// The document's text, gathered in pieces of about kPiece bytes and handed
// to the stream a piece at a time.
class SvgText {
 public:
  // The reserve leaves 4096 bytes above kPiece because EndElement checks the size only after a
  // whole element has been appended, so the text can grow past kPiece before it is written out.
  explicit SvgText(std::ostream& out) : out_(out) { text_.reserve(kPiece + 4096); }
  // Writes whatever is still gathered, including the closing "</svg>\n", when the writer leaves
  // scope at the end of WriteSvg.
  ~SvgText() { Flush(); }

  SvgText& operator<<(std::string_view s) {
    text_ += s;
    return *this;
  }
  SvgText& operator<<(char c) {
    text_ += c;
    return *this;
  }
  // How the number is formatted is left to AppendCoordinate, so every coordinate, size and opacity
  // in the document comes out in the same form.
  SvgText& Number(double v) {
    AppendCoordinate(text_, v);
    return *this;
  }
  // Writes the "x,y" pair of an SVG points list. Callers put a blank between pairs.
  SvgText& Point(const ScenePoint& p) {
    AppendCoordinate(text_, p.x);
    text_ += ',';
    AppendCoordinate(text_, p.y);
    return *this;
  }
  // ` NAME="#rrggbb"`, with its opacity when the colour is not opaque.
  SvgText& Paint(std::string_view name, const Colour& c) {
    // Each channel becomes two lowercase hex digits, high nibble first. For example, r = 200 gives
    // 200 >> 4 = 12, which is 'c', and 200 & 15 = 8, so the channel is "c8".
    static const char kDigits[] = "0123456789abcdef";
    text_ += ' ';
    text_ += name;
    text_ += "=\"#";
    for (const std::uint8_t v : {c.r, c.g, c.b}) {
      text_ += kDigits[v >> 4];
      text_ += kDigits[v & 15];
    }
    text_ += '"';
    // An opaque colour carries no opacity attribute. For a = 128, Number receives 128 / 255.0,
    // about 0.502, which is written as NAME-opacity.
    if (c.a != 255) {
      text_ += ' ';
      text_ += name;
      text_ += "-opacity=\"";
      Number(c.a / 255.0);
      text_ += '"';
    }
    return *this;
  }
  // Appends the pen as attributes to a start tag that is still open, so the caller must not have
  // written its '>' yet.
  SvgText& Stroke(const ScenePen& pen) {
    Paint("stroke", pen.colour);
    text_ += " stroke-width=\"";
    Number(pen.width);
    text_ += '"';
    if (pen.round_cap) text_ += " stroke-linecap=\"round\"";
    return *this;
  }
  // Ends an element: the text so far goes to the stream once it is a piece.
  void EndElement() {
    // The text is written only between elements and only once it reaches 65536 bytes, so the
    // stream receives a few large writes instead of one per element.
    if (text_.size() >= kPiece) Flush();
  }
  void Flush() {
    out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
  }

 private:
  static constexpr std::size_t kPiece = 1 << 16;
  std::ostream& out_;
  std::string text_;
};

}  // namespace

// The order is fixed: XML declaration, the <svg> start tag, <title>, <desc>, the items in scene
// order, then the closing tag. The destructor writes out whatever text is still gathered.
void WriteSvg(const Scene& scene, std::string_view title, std::string_view description, std::ostream& out) {
  SvgText svg(out);
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
  // The width, height and viewBox carry the same numbers, so one user unit is one pixel of the
  // scene.
  svg.Number(scene.width) << "\" height=\"";
  svg.Number(scene.height) << "\" viewBox=\"0 0 ";
  svg.Number(scene.width) << ' ';
  svg.Number(scene.height) << "\">\n"
                           << "<title>" << XmlText(title) << "</title>\n"
                           << "<desc>" << XmlText(description) << "</desc>\n";
  // std::visit calls the lambda with the item's alternative. An alternative that no branch of the
  // if-constexpr chain matches writes nothing, and only EndElement runs for it.
  for (const SceneItem& item : scene.items) {
    std::visit(
        [&](const auto& it) {
          using T = std::decay_t<decltype(it)>;
          if constexpr (std::is_same_v<T, SceneLines>) {
            // The pen and fill="none" sit on the group, so each segment's polyline inherits them
            // and does not take SVG's default black fill.
            svg << "<g fill=\"none\"";
            svg.Stroke(it.pen) << ">\n";
            for (const auto& s : it.segments) {
              svg << "<polyline points=\"";
              // Each segment becomes its own two-point polyline, from s[0] to s[1].
              svg.Point(s[0]) << ' ';
              svg.Point(s[1]) << "\"/>\n";
              // Calling EndElement inside the loop lets a large batch be written out in the middle
              // of its group, not only after it.
              svg.EndElement();
            }
            svg << "</g>\n";
          } else if constexpr (std::is_same_v<T, SceneDots>) {
            svg << "<g";
            // All dots share the group's fill and the item's single radius, so each circle carries
            // only its centre.
            svg.Paint("fill", it.fill) << " stroke=\"none\">\n";
            for (const ScenePoint& c : it.centres) {
              svg << "<circle cx=\"";
              svg.Number(c.x) << "\" cy=\"";
              svg.Number(c.y) << "\" r=\"";
              svg.Number(it.radius) << "\"/>\n";
              svg.EndElement();
            }
            svg << "</g>\n";
          } else if constexpr (std::is_same_v<T, SceneFill>) {
            svg << "<rect x=\"";
            svg.Number(it.rect.left) << "\" y=\"";
            svg.Number(it.rect.top) << "\" width=\"";
            svg.Number(it.rect.width) << "\" height=\"";
            svg.Number(it.rect.height) << '"';
            // A single fill is a lone rect that carries its own fill instead of a group's.
            svg.Paint("fill", it.fill) << "/>\n";
          } else if constexpr (std::is_same_v<T, SceneBlocks>) {
            svg << "<g";
            svg.Paint("fill", it.fill) << " stroke=\"none\">\n";
            for (const SceneRect& r : it.rects) {
              svg << "<rect x=\"";
              svg.Number(r.left) << "\" y=\"";
              svg.Number(r.top) << "\" width=\"";
              svg.Number(r.width) << "\" height=\"";
              svg.Number(r.height) << "\"/>\n";
              svg.EndElement();
            }
            svg << "</g>\n";
          } else if constexpr (std::is_same_v<T, ScenePolygon>) {
            svg << "<polygon points=\"";
            // Corners are separated by blanks. An empty corner list gives points="".
            for (std::size_t i = 0; i < it.corners.size(); ++i) {
              if (i > 0) svg << ' ';
              svg.Point(it.corners[i]);
            }
            svg << '"';
            // The polygon is both filled and outlined: the fill comes from it.fill and the outline
            // from it.pen.
            svg.Paint("fill", it.fill).Stroke(it.pen) << "/>\n";
          } else if constexpr (std::is_same_v<T, SceneCircle>) {
            svg << "<circle cx=\"";
            svg.Number(it.centre.x) << "\" cy=\"";
            svg.Number(it.centre.y) << "\" r=\"";
            svg.Number(it.radius) << "\" fill=\"none\"";
            svg.Stroke(it.pen) << "/>\n";
          } else if constexpr (std::is_same_v<T, ScenePolyline>) {
            svg << "<polyline points=\"";
            for (std::size_t i = 0; i < it.points.size(); ++i) {
              if (i > 0) svg << ' ';
              svg.Point(it.points[i]);
            }
            svg << "\" fill=\"none\"";
            svg.Stroke(it.pen);
            // A name needs a <title> child, and a child needs an open element, so a named polyline
            // ends with an end tag instead of "/>".
            if (it.name.empty()) {
              svg << "/>\n";
            } else {
              svg << "><title>" << XmlText(it.name) << "</title></polyline>\n";
            }
          } else if constexpr (std::is_same_v<T, SceneText>) {
            svg << "<text x=\"";
            svg.Number(it.baseline.x) << "\" y=\"";
            // The scene's font family is followed by sans-serif, which the viewer uses if it lacks
            // that family.
            svg.Number(it.baseline.y) << "\" font-family=\"" << kSceneFontFamily << ", sans-serif\" font-size=\"";
            svg.Number(it.font.pixel_size) << "px\"" << (it.font.bold ? " font-weight=\"bold\"" : "");
            // xml:space="preserve" keeps runs of blanks in the text as they are.
            svg.Paint("fill", it.colour) << " xml:space=\"preserve\">" << XmlText(it.text) << "</text>\n";
          }
          // Runs after every item, so single elements also trigger a write once the text reaches a
          // piece.
          svg.EndElement();
        },
        item);
  }
  svg << "</svg>\n";
}

}  // namespace kelvara::preview
