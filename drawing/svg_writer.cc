// SPDX-License-Identifier: MIT
#include "drawing/svg_writer.h"

#include <cmath>
#include <type_traits>

#include "io/text_encoding.h"

namespace kelvara::preview {
namespace {

std::string Number(double v) { return CoordinateText(v); }

std::string Hex(const Colour& c) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s = "#";
  for (const std::uint8_t v : {c.r, c.g, c.b}) {
    s += kDigits[v >> 4];
    s += kDigits[v & 15];
  }
  return s;
}

// ` NAME="#rrggbb"`, with its opacity when the colour is not opaque.
std::string Paint(const char* name, const Colour& c) {
  std::string s = std::string(" ") + name + "=\"" + Hex(c) + "\"";
  if (c.a != 255) s += std::string(" ") + name + "-opacity=\"" + Number(c.a / 255.0) + "\"";
  return s;
}

std::string Stroke(const ScenePen& pen) {
  return Paint("stroke", pen.colour) + " stroke-width=\"" + Number(pen.width) + "\"" +
         (pen.round_cap ? " stroke-linecap=\"round\"" : "");
}

}  // namespace

void WriteSvg(const Scene& scene, std::string_view title, std::string_view description, std::ostream& out) {
  const std::string w = Number(scene.width), h = Number(scene.height);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << w << "\" height=\"" << h
      << "\" viewBox=\"0 0 " << w << ' ' << h << "\">\n"
      << "<title>" << XmlText(title) << "</title>\n"
      << "<desc>" << XmlText(description) << "</desc>\n";
  auto point = [](const ScenePoint& p) { return Number(p.x) + "," + Number(p.y); };
  for (const SceneItem& item : scene.items) {
    std::visit(
        [&](const auto& it) {
          using T = std::decay_t<decltype(it)>;
          if constexpr (std::is_same_v<T, SceneLines>) {
            out << "<g fill=\"none\"" << Stroke(it.pen) << ">\n";
            for (const auto& s : it.segments)
              out << "<polyline points=\"" << point(s[0]) << ' ' << point(s[1]) << "\"/>\n";
            out << "</g>\n";
          } else if constexpr (std::is_same_v<T, SceneDots>) {
            out << "<g" << Paint("fill", it.fill) << " stroke=\"none\">\n";
            for (const ScenePoint& c : it.centres) {
              out << "<circle cx=\"" << Number(c.x) << "\" cy=\"" << Number(c.y) << "\" r=\"" << Number(it.radius)
                  << "\"/>\n";
            }
            out << "</g>\n";
          } else if constexpr (std::is_same_v<T, SceneFill>) {
            out << "<rect x=\"" << Number(it.rect.left) << "\" y=\"" << Number(it.rect.top) << "\" width=\""
                << Number(it.rect.width) << "\" height=\"" << Number(it.rect.height) << '"' << Paint("fill", it.fill)
                << "/>\n";
          } else if constexpr (std::is_same_v<T, SceneBlocks>) {
            out << "<g" << Paint("fill", it.fill) << " stroke=\"none\">\n";
            for (const SceneRect& r : it.rects) {
              out << "<rect x=\"" << Number(r.left) << "\" y=\"" << Number(r.top) << "\" width=\"" << Number(r.width)
                  << "\" height=\"" << Number(r.height) << "\"/>\n";
            }
            out << "</g>\n";
          } else if constexpr (std::is_same_v<T, ScenePolygon>) {
            out << "<polygon points=\"";
            for (std::size_t i = 0; i < it.corners.size(); ++i) out << (i > 0 ? " " : "") << point(it.corners[i]);
            out << '"' << Paint("fill", it.fill) << Stroke(it.pen) << "/>\n";
          } else if constexpr (std::is_same_v<T, SceneCircle>) {
            out << "<circle cx=\"" << Number(it.centre.x) << "\" cy=\"" << Number(it.centre.y) << "\" r=\""
                << Number(it.radius) << "\" fill=\"none\"" << Stroke(it.pen) << "/>\n";
          } else if constexpr (std::is_same_v<T, ScenePolyline>) {
            out << "<polyline points=\"";
            for (std::size_t i = 0; i < it.points.size(); ++i) out << (i > 0 ? " " : "") << point(it.points[i]);
            out << "\" fill=\"none\"" << Stroke(it.pen);
            if (it.name.empty()) {
              out << "/>\n";
            } else {
              out << "><title>" << XmlText(it.name) << "</title></polyline>\n";
            }
          } else if constexpr (std::is_same_v<T, SceneText>) {
            out << "<text x=\"" << Number(it.baseline.x) << "\" y=\"" << Number(it.baseline.y) << "\" font-family=\""
                << kSceneFontFamily << ", sans-serif\" font-size=\"" << Number(it.font.pixel_size) << "px\""
                << (it.font.bold ? " font-weight=\"bold\"" : "") << Paint("fill", it.colour)
                << " xml:space=\"preserve\">" << XmlText(it.text) << "</text>\n";
          }
        },
        item);
  }
  out << "</svg>\n";
}

}  // namespace kelvara::preview
