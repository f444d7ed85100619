// SPDX-License-Identifier: MIT
#include "preview/qt/scene_painter.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPolygonF>
#include <QString>
#include <QVector>
#include <algorithm>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/qt/qt_text.h"

namespace kelvara::preview {
namespace {

QRectF ToQRect(const SceneRect& r) { return {r.left, r.top, r.width, r.height}; }

QPen ToQPen(const ScenePen& pen) {
  // Solid lines only; round caps when the scene asks for them, flat otherwise.
  return QPen(ToQColor(pen.colour), pen.width, Qt::SolidLine, pen.round_cap ? Qt::RoundCap : Qt::FlatCap);
}

}  // namespace

QColor ToQColor(const Colour& c) { return QColor(c.r, c.g, c.b, c.a); }

SceneRect ToSceneRect(const QRectF& r) { return {r.left(), r.top(), r.width(), r.height()}; }

// setPixelSize takes whole pixels, so the size is rounded to the nearest: 10.6 becomes 11.
QFont SceneQFont(const SceneFont& font) {
  QFont f(QString::fromLatin1(kSceneFontFamily));
  f.setPixelSize(static_cast<int>(font.pixel_size + 0.5));
  f.setBold(font.bold);
  // Plain advances, as every painter of a scene sets its texts.
  f.setStyleStrategy(QFont::PreferNoShaping);
  return f;
}

MeasureText QtTextMeasure() {
  // The metrics of each font, made once: a scene measures every number.
  auto metrics = std::make_shared<std::vector<std::pair<SceneFont, QFontMetricsF>>>();
  return [metrics](std::string_view text, const SceneFont& font) {
    auto found = std::find_if(metrics->begin(), metrics->end(), [&](const auto& m) { return m.first == font; });
    if (found == metrics->end()) {
      metrics->emplace_back(font, QFontMetricsF(SceneQFont(font)));
      found = metrics->end() - 1;
    }
    const QFontMetricsF& m = found->second;
    // Width is the horizontal advance, plus ascent and descent, so labels are placed by the same
    // metrics that paint them.
    return TextSize{m.horizontalAdvance(qt_text::FromUtf8(text)), m.ascent(), m.descent()};
  };
}

// save() and restore() leave the caller's pen, brush, font and render hints unchanged after the
// scene is painted.
void PaintScene(QPainter& painter, const Scene& scene) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (const SceneItem& item : scene.items) {
    // Items are visited in scene order, so later items paint over earlier ones; variant types not
    // listed below draw nothing.
    std::visit(
        [&](const auto& it) {
          using T = std::decay_t<decltype(it)>;
          if constexpr (std::is_same_v<T, SceneLines>) {
            QVector<QLineF> lines;
            lines.reserve(static_cast<qsizetype>(it.segments.size()));
            for (const auto& s : it.segments) lines.append(QLineF(ToQPoint(s[0]), ToQPoint(s[1])));
            // Antialiasing only for line sets up to kSmoothLinesAtMost segments; larger sets are
            // drawn aliased with flat caps, and the hint is set back to on afterwards.
            const bool smooth = it.segments.size() <= kSmoothLinesAtMost;
            painter.setRenderHint(QPainter::Antialiasing, smooth);
            QPen pen = ToQPen(it.pen);
            if (!smooth) pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLines(lines);
            painter.setRenderHint(QPainter::Antialiasing, true);
          } else if constexpr (std::is_same_v<T, SceneDots>) {
            // Dots are filled discs with no outline, each with the item's one radius.
            painter.setPen(Qt::NoPen);
            painter.setBrush(ToQColor(it.fill));
            for (const ScenePoint& c : it.centres) painter.drawEllipse(ToQPoint(c), it.radius, it.radius);
          } else if constexpr (std::is_same_v<T, SceneFill>) {
            painter.fillRect(ToQRect(it.rect), ToQColor(it.fill));
          } else if constexpr (std::is_same_v<T, SceneBlocks>) {
            QVector<QRectF> rects;
            rects.reserve(static_cast<qsizetype>(it.rects.size()));
            for (const SceneRect& r : it.rects) rects.append(ToQRect(r));
            // Blocks are drawn aliased and without an outline, so adjacent rectangles fill edge to
            // edge.
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(Qt::NoPen);
            painter.setBrush(ToQColor(it.fill));
            painter.drawRects(rects);
            painter.setRenderHint(QPainter::Antialiasing, true);
          } else if constexpr (std::is_same_v<T, ScenePolygon>) {
            QPolygonF polygon;
            for (const ScenePoint& p : it.corners) polygon << ToQPoint(p);
            painter.setPen(ToQPen(it.pen));
            painter.setBrush(ToQColor(it.fill));
            painter.drawPolygon(polygon);
          } else if constexpr (std::is_same_v<T, SceneCircle>) {
            painter.setPen(ToQPen(it.pen));
            // Circles are outlines only; the brush is cleared so an earlier fill does not carry
            // over.
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(ToQPoint(it.centre), it.radius, it.radius);
          } else if constexpr (std::is_same_v<T, ScenePolyline>) {
            QPolygonF line;
            for (const ScenePoint& p : it.points) line << ToQPoint(p);
            painter.setPen(ToQPen(it.pen));
            painter.drawPolyline(line);
          } else if constexpr (std::is_same_v<T, SceneText>) {
            painter.setFont(SceneQFont(it.font));
            painter.setPen(ToQColor(it.colour));
            // The point is the text's baseline start, not its top-left corner.
            painter.drawText(ToQPoint(it.baseline), qt_text::FromUtf8(it.text));
          }
        },
        item);
  }
  painter.restore();
}

}  // namespace kelvara::preview
