// SPDX-License-Identifier: MIT
#include "preview/qt/truss_view.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

namespace kelvara::preview {

// Mouse tracking delivers moves with no button held, which the hover needs. The opaque attribute
// tells Qt not to erase first, so every paint must cover the whole widget itself.
TrussView::TrussView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(320, 200);
  setCursor(Qt::OpenHandCursor);
}

TrussView::~TrussView() = default;

void TrussView::SetModel(const AnalysisModel* model, bool keep_view) {
  // The size goes to navigation before the model, so a fit done by SetModel uses the widget's
  // current size.
  navigation_.Resize(width(), height());
  navigation_.SetModel(model, keep_view);
  Changed();
}

void TrussView::Changed() {
  update();
  // Hovered is emitted only when the hover differs from the one last sent. This also catches a
  // hover that changes because the view moved under a still pointer.
  if (navigation_.hovered() == hover_told_) return;
  hover_told_ = navigation_.hovered();
  emit Hovered(hover_told_);
}

void TrussView::FitToWindow() {
  navigation_.Fit();
  Changed();
}

void TrussView::ZoomIn() {
  navigation_.ZoomIn();
  Changed();
}

void TrussView::ZoomOut() {
  navigation_.ZoomOut();
  Changed();
}

void TrussView::SetNodeNumbers(bool on) {
  options_.node_numbers = on;
  update();
}

void TrussView::SetElementNumbers(bool on) {
  options_.element_numbers = on;
  update();
}

void TrussView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Without a scene, only the window colour and a centred hint are drawn.
  if (navigation_.scene() == nullptr) {
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(rect(), Qt::AlignCenter,
                     tr("No file open. Choose File > Open to show an Analysis geometry file."));
    return;
  }
  // The scene is rebuilt on every paint from navigation's current state and the drawing options.
  const Scene scene = navigation_.Build(options_, QtTextMeasure());
  painter.setClipRect(rect());
  PaintScene(painter, scene);
}

void TrussView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  navigation_.Resize(width(), height());
  Changed();
}

void TrussView::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  // A purely horizontal wheel has a zero y delta. That event, or one with no model shown, is
  // ignored so it can reach the parent.
  if (delta == 0 || navigation_.scene() == nullptr) {
    event->ignore();
    return;
  }
  navigation_.Wheel(ToScenePoint(event->position()), delta);
  Changed();
  event->accept();
}

void TrussView::mousePressEvent(QMouseEvent* event) {
  // Only the left and middle buttons start a drag; other buttons go to QWidget.
  if (event->button() != Qt::LeftButton && event->button() != Qt::MiddleButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  navigation_.Press(ToScenePoint(event->position()));
  setCursor(Qt::ClosedHandCursor);
}

void TrussView::mouseMoveEvent(QMouseEvent* event) {
  navigation_.Move(ToScenePoint(event->position()));
  Changed();
}

void TrussView::mouseReleaseEvent(QMouseEvent* event) {
  // A release with no drag in progress, such as after a right press, is left to QWidget.
  if (!navigation_.dragging()) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  setCursor(Qt::OpenHandCursor);
  // Release reports whether it was a click; the second argument says whether the left button was
  // the one released.
  const bool clicked = navigation_.Release(ToScenePoint(event->position()), event->button() == Qt::LeftButton);
  Changed();
  if (clicked) emit Selected(navigation_.selected());
}

void TrussView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) FitToWindow();
}

void TrussView::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // After Leave, Changed repaints and reports the hover that results.
  navigation_.Leave();
  Changed();
}

}  // namespace kelvara::preview
