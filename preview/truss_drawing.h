// Drawing a truss model with QPainter, for the window and for export.
//
// The drawing is to scale with y upward: one scale for both axes, the model's
// y axis pointing up the page. Each group has its own colour (the three
// groups of a Kelvara model are the upper cable, the bottom cable and the
// hangers); nodes are dots, support nodes carry a pinned-support symbol, and
// node and element numbers are drawn where they fit: a number that would
// overlap one already drawn is left out rather than drawn over it. The title,
// the units, a legend and a scale bar sit at the edges of the drawing area.
//
// Paint() is meant for large models: it only draws what falls inside the
// area, draws lines in batches, leaves out node dots and numbers when they
// would be denser than the eye can tell apart, and allocates per call only
// arrays of the model's size.
#ifndef KELVARA_PREVIEW_TRUSS_DRAWING_H_
#define KELVARA_PREVIEW_TRUSS_DRAWING_H_

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <vector>

#include "preview/summary.h"
#include "analysis_file/analysis_reader.h"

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
};

struct DrawOptions {
  bool node_numbers = true;
  bool element_numbers = true;
};

class TrussDrawing {
 public:
  // The model must outlive the drawing.
  explicit TrussDrawing(const AnalysisModel& model);

  const AnalysisModel& model() const { return model_; }

  // The transform that shows the whole model inside `area`, leaving room for
  // the title, the legend and the support symbols.
  ViewTransform Fit(const QRectF& area) const;

  // Draws the model into `area` (device coordinates). `hover` and `selected`
  // are drawn highlighted.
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

  // The numbers Paint() draws, in text of the given metrics: node numbers
  // first, then element numbers, each only where its box overlaps no box
  // placed before it, no node dot and no support symbol. When more nodes (or
  // elements) are in view than could carry readable numbers, their numbers
  // are left out altogether.
  std::vector<Label> PlaceLabels(const ViewTransform& t, const QRectF& area, const DrawOptions& options,
                                 const QFontMetricsF& metrics) const;

  static QColor GroupColour(std::int32_t g);

 private:
  std::vector<QPointF> DevicePositions(const ViewTransform& t) const;
  bool ShowNodeDots(const ViewTransform& t) const;
  bool SupportAbove(std::int32_t n) const;
  QRectF SupportBox(std::int32_t n, const QPointF& p) const;
  std::vector<Label> PlaceLabels(const std::vector<QPointF>& at, const ViewTransform& t, const QRectF& area,
                                 const DrawOptions& options, const QFontMetricsF& metrics) const;
  void PaintFrame(QPainter& painter, const ViewTransform& t, const QRectF& area) const;

  const AnalysisModel& model_;
  QRectF bounds_;                 // of the nodes, model coordinates
  double typical_length_ = 0;     // median element length
};

}  // namespace kelvara::preview

#endif  // KELVARA_PREVIEW_TRUSS_DRAWING_H_
