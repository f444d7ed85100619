// SPDX-License-Identifier: MIT
// The QPainter side of the scene (drawing/scene.h): the painter for the
// window, PNG and PDF, and text measured by Qt. What is drawn is the shared
// scene's; how the view moves is ViewNavigation's.
//
// Texts are measured with the pixel-sized scene fonts and no device, so a
// scene built here has the same label places on screen, in a PNG and in a
// PDF, and the SVG writer painting the same scene puts them there too.
// Texts of the file are shown by the one rule of io/text_encoding.h.
#ifndef KELVARA_PREVIEW_QT_SCENE_PAINTER_H_
#define KELVARA_PREVIEW_QT_SCENE_PAINTER_H_

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <string>

#include "drawing/scene.h"

namespace kelvara::preview {

QColor ToQColor(const Colour& c);
QFont SceneQFont(const SceneFont& font);

// Measures scene texts with Qt's metrics of the scene font.
MeasureText QtTextMeasure();

// Paints every item of the scene, in order, in the painter's coordinates.
void PaintScene(QPainter& painter, const Scene& scene);

// A Qt rectangle and point in scene terms.
SceneRect ToSceneRect(const QRectF& r);
inline ScenePoint ToScenePoint(const QPointF& p) { return {p.x(), p.y()}; }
inline QPointF ToQPoint(const ScenePoint& p) { return {p.x, p.y}; }

}  // namespace kelvara::preview

#endif  // KELVARA_PREVIEW_QT_SCENE_PAINTER_H_
