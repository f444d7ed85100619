// SPDX-License-Identifier: MIT
// TrussView: the drawing area of the preview window.
//
// Shows one model (or a hint when there is none) to scale. The wheel zooms
// around the pointer, dragging with the left or middle button pans, a double
// click or FitToWindow() shows the whole model again; while the view is
// fitted it stays fitted when the widget is resized. Hovering names the node
// or element under the pointer (Hovered), a click without dragging selects
// it (Selected); both are drawn highlighted. The hover follows the pointer
// when the view moves under it (zoom, fit, resize), not only when it moves.
// How the view answers the pointer is ViewNavigation's, shared with the
// Windows preview; this widget feeds it Qt's events and paints its scene.
#ifndef KELVARA_PREVIEW_QT_TRUSS_VIEW_H_
#define KELVARA_PREVIEW_QT_TRUSS_VIEW_H_

#include <QPointF>
#include <QWidget>

#include "preview/qt/scene_painter.h"
#include "preview/view_navigation.h"

namespace kelvara::preview {

class TrussView : public QWidget {
  Q_OBJECT

 public:
  explicit TrussView(QWidget* parent = nullptr);
  ~TrussView() override;

  // Shows `model`, which must outlive the view or the next SetModel; nullptr
  // shows nothing. The view is fitted and the selection cleared, unless
  // `keep_view` asks to keep the zoom, the pan and a selection that is still
  // in the model (a file read again).
  void SetModel(const AnalysisModel* model, bool keep_view = false);

  const SceneTransform& transform() const { return navigation_.transform(); }
  const DrawOptions& options() const { return options_; }
  Pick hovered() const { return navigation_.hovered(); }
  Pick selected() const { return navigation_.selected(); }
  bool fitted() const { return navigation_.fitted(); }

  // Pixels within which the pointer picks a node or an element.
  static constexpr double kPickTolerance = ViewNavigation::kPickTolerance;

 public slots:
  void FitToWindow();
  void ZoomIn();
  void ZoomOut();
  void SetNodeNumbers(bool on);
  void SetElementNumbers(bool on);

 signals:
  void Hovered(kelvara::preview::Pick pick);
  void Selected(kelvara::preview::Pick pick);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // Repaints, and tells when the hover changed.
  void Changed();

  ViewNavigation navigation_;
  DrawOptions options_;
  Pick hover_told_;  // the hover last sent with Hovered
};

}  // namespace kelvara::preview

#endif  // KELVARA_PREVIEW_QT_TRUSS_VIEW_H_
