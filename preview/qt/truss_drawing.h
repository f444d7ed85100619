// SPDX-License-Identifier: MIT
// The QPainter side of the scene (preview/scene.h): PaintScene, the painter
// for the window, PNG and PDF; QtTextMeasure, text measured by Qt; and
// TrussDrawing, one model's scene in Qt's own types (QRectF, QPointF,
// QFontMetricsF), through which the tests and the paint benchmark fit, draw,
// pick and place numbers as the window does. The window (truss_view.h, with
// the shared ViewNavigation) and the exports build their scenes from
// TrussScene themselves. Texts of the file are shown by the one rule of
// io/text_encoding.h.
//
// Texts are measured with the pixel-sized scene fonts and no device, so a
// scene built here has the same label places on screen, in a PNG and in a
// PDF, and the SVG writer painting the same scene puts them there too.
#ifndef KELVARA_PREVIEW_QT_TRUSS_DRAWING_H_
#define KELVARA_PREVIEW_QT_TRUSS_DRAWING_H_

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <vector>

#include "analysis_file/analysis_reader.h"
#include "preview/scene.h"
#include "preview/summary.h"

namespace kelvara::preview {

// Maps model coordinates (y upward) to device coordinates (y downward).
struct ViewTransform {
  double scale = 1;  // device pixels per model length unit
  double tx = 0;     // device position of the model origin
  double ty = 0;

  QPointF ToDevice(double x, double y) const { return {x * scale + tx, ty - y * scale}; }
  QPointF ToModel(const QPointF& p) const { return {(p.x() - tx) / scale, (ty - p.y()) / scale}; }
  // Multiplies the scale by `factor` keeping the model point under `device` in place.
  void ZoomAround(const QPointF& device, double factor);

  SceneTransform ToScene() const { return {scale, tx, ty}; }
  static ViewTransform FromScene(const SceneTransform& t) { return {t.scale, t.tx, t.ty}; }
};

QColor ToQColor(const Colour& c);
QFont SceneQFont(const SceneFont& font);

// Measures scene texts with Qt's metrics of the scene font.
MeasureText QtTextMeasure();

// Paints every item of the scene, in order, in the painter's coordinates.
void PaintScene(QPainter& painter, const Scene& scene);

class TrussDrawing {
 public:
  // The model must outlive the drawing.
  explicit TrussDrawing(const AnalysisModel& model);

  const AnalysisModel& model() const { return scene_.model(); }
  const TrussScene& scene() const { return scene_; }

  // The transform that shows the whole model inside `area`, leaving room for
  // the title, the legend and the support symbols.
  ViewTransform Fit(const QRectF& area) const;

  // Draws the model into `area` (device coordinates) as seen on screen.
  // `hover` and `selected` are drawn highlighted.
  void Paint(QPainter& painter, const ViewTransform& t, const QRectF& area, const DrawOptions& options,
             Pick hover = {}, Pick selected = {}) const;

  // The node within `tolerance` pixels of `device`, else the nearest element
  // within that distance, else nothing.
  Pick PickAt(const ViewTransform& t, const QPointF& device, double tolerance) const;

  // A node or element number and the box it is drawn in.
  struct Label {
    QRectF box;
    Pick item;
  };

  // The numbers Paint() draws (see TrussScene::PlaceLabels), their sizes
  // taken from `metrics`.
  std::vector<Label> PlaceLabels(const ViewTransform& t, const QRectF& area, const DrawOptions& options,
                                 const QFontMetricsF& metrics) const;

  static QColor GroupColour(std::int32_t g);

 private:
  TrussScene scene_;
};

SceneRect ToSceneRect(const QRectF& r);

}  // namespace kelvara::preview

#endif  // KELVARA_PREVIEW_QT_TRUSS_DRAWING_H_
