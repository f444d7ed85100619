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
#ifndef KELVARA_PREVIEW_TRUSS_VIEW_H_
#define KELVARA_PREVIEW_TRUSS_VIEW_H_

#include <QPoint>
#include <QWidget>
#include <memory>

#include "preview/truss_drawing.h"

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

  const ViewTransform& transform() const { return transform_; }
  const DrawOptions& options() const { return options_; }
  Pick hovered() const { return hover_; }
  Pick selected() const { return selected_; }
  bool fitted() const { return fitted_; }

  // Pixels within which the pointer picks a node or an element.
  static constexpr double kPickTolerance = 6;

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
  void ZoomBy(const QPointF& around, double factor);
  void SetHover(Pick pick);
  // Hovers what is under the pointer now, after the view changed.
  void FollowPointer();

  std::unique_ptr<TrussDrawing> drawing_;
  ViewTransform transform_;
  DrawOptions options_;
  bool fitted_ = true;
  Pick hover_;
  Pick selected_;
  bool dragging_ = false;
  bool dragged_ = false;
  QPoint press_;
  QPointF last_;
  QPointF pointer_;
  bool pointer_inside_ = false;
};

}  // namespace kelvara::preview

#endif  // KELVARA_PREVIEW_TRUSS_VIEW_H_
