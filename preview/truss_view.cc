// SPDX-License-Identifier: MIT
#include "preview/truss_view.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace kelvara::preview {
namespace {

constexpr double kZoomStep = 1.25;
// How far the view may zoom out from the fitted view, and in from it.
constexpr double kMinZoom = 1.0 / 20;
constexpr double kMaxZoom = 1e5;
constexpr int kDragThreshold = 3;  // pixels a press may move and still be a click

}  // namespace

TrussView::TrussView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  // paintEvent is expected to cover every pixel itself, so Qt does not clear the background first;
  // the branch without a model fills the whole rect for this reason.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(320, 200);
  setCursor(Qt::OpenHandCursor);
}

TrussView::~TrussView() = default;

void TrussView::SetModel(const AnalysisModel* model, bool keep_view) {
  // A new TrussDrawing is built on every call, even when the view is kept, because it refers to
  // the model it was made from. The hover is dropped because it named an item of the previous
  // drawing.
  drawing_ = model != nullptr ? std::make_unique<TrussDrawing>(*model) : nullptr;
  hover_ = {};
  // A selection survives only if its number is still within the new model's counts: node 40 stays
  // in a model of 40 nodes but not in one of 39. An empty pick matches neither kind and is reset
  // to the same empty value.
  const bool selection_stays =
      keep_view && model != nullptr &&
      ((selected_.kind == Pick::Kind::kNode && selected_.number <= model->node_count) ||
       (selected_.kind == Pick::Kind::kElement && selected_.number <= model->element_count));
  if (!selection_stays) selected_ = {};
  // Only a view the user has zoomed or panned is kept. A fitted view is fitted again, so that it
  // matches the new model's bounds.
  if (keep_view && !fitted_ && drawing_) {
    update();
    // The transform is unchanged, but the item under the pointer may differ in the new model.
    FollowPointer();
    return;
  }
  FitToWindow();
}

void TrussView::FitToWindow() {
  fitted_ = true;
  if (drawing_) transform_ = drawing_->Fit(QRectF(rect()));
  update();
  FollowPointer();
}

void TrussView::FollowPointer() {
  if (!pointer_inside_ || dragging_ || !drawing_) return;
  SetHover(drawing_->PickAt(transform_, pointer_, kPickTolerance));
}

void TrussView::ZoomIn() { ZoomBy(QRectF(rect()).center(), kZoomStep); }
void TrussView::ZoomOut() { ZoomBy(QRectF(rect()).center(), 1 / kZoomStep); }

void TrussView::ZoomBy(const QPointF& around, double factor) {
  if (!drawing_) return;
  // The zoom limits are relative to the fitted scale for the current widget size, computed again
  // on each call. With a fitted scale of 2 px per unit, the scale ranges from 0.1 to 200000.
  const double fit = drawing_->Fit(QRectF(rect())).scale;
  const double target = std::clamp(transform_.scale * factor, fit * kMinZoom, fit * kMaxZoom);
  // At a limit the clamp returns the current scale. The call then returns without repainting, and
  // fitted_ is left unchanged.
  if (target == transform_.scale) return;
  transform_.ZoomAround(around, target / transform_.scale);
  fitted_ = false;
  update();
  FollowPointer();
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
  if (!drawing_) {
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(rect(), Qt::AlignCenter, tr("No file open. Choose File > Open to show an Analysis geometry file."));
    return;
  }
  drawing_->Paint(painter, transform_, QRectF(rect()), options_, hover_, selected_);
}

void TrussView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only a fitted view follows a resize. A zoomed or panned transform is kept as it is, relative
  // to the widget's top left.
  if (fitted_) FitToWindow();
}

void TrussView::wheelEvent(QWheelEvent* event) {
  // A purely horizontal scroll gives 0 and is ignored, so it goes on to the parent.
  const int delta = event->angleDelta().y();
  if (delta == 0 || !drawing_) {
    event->ignore();
    return;
  }
  // A wheel event can arrive with no move before it, so the position is recorded here for
  // FollowPointer in ZoomBy.
  pointer_ = event->position();
  pointer_inside_ = true;
  // One notch (120) zooms by kZoomStep; smooth wheels zoom in proportion.
  ZoomBy(event->position(), std::pow(kZoomStep, delta / 120.0));
  event->accept();
}

void TrussView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton && event->button() != Qt::MiddleButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  dragging_ = true;
  dragged_ = false;
  // The press point is kept in whole pixels for the threshold test, while last_ keeps fractions
  // for the pan deltas.
  press_ = event->position().toPoint();
  last_ = event->position();
  setCursor(Qt::ClosedHandCursor);
}

void TrussView::mouseMoveEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  pointer_ = p;
  pointer_inside_ = true;
  if (dragging_) {
    // Moving (2, 2) gives a Manhattan length of 4, which is more than 3 and starts a pan. Once
    // set, dragged_ stays true until release, even if the pointer comes back.
    if (!dragged_ && (p.toPoint() - press_).manhattanLength() > kDragThreshold) dragged_ = true;
    if (dragged_) {
      // The first pan step applies all the movement since the press, because last_ is still the
      // press point.
      transform_.tx += p.x() - last_.x();
      transform_.ty += p.y() - last_.y();
      last_ = p;
      fitted_ = false;
      update();
    }
    // The hover is frozen while a button is held.
    return;
  }
  if (drawing_) SetHover(drawing_->PickAt(transform_, p, kPickTolerance));
}

void TrussView::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  dragging_ = false;
  setCursor(Qt::OpenHandCursor);
  // Moves during the drag skipped the hover, so it is worked out again at the final position.
  if (dragged_) FollowPointer();
  // A click on empty space picks nothing, which clears the selection and still emits Selected. A
  // middle-button click selects nothing.
  if (!dragged_ && drawing_ && event->button() == Qt::LeftButton) {
    selected_ = drawing_->PickAt(transform_, event->position(), kPickTolerance);
    update();
    emit Selected(selected_);
  }
}

void TrussView::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends the double click in place of the second press, so dragging_ is false at the release
  // that follows and nothing is selected again.
  if (event->button() == Qt::LeftButton) FitToWindow();
}

void TrussView::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  pointer_inside_ = false;
  // With pointer_inside_ false, FollowPointer hovers nothing until the pointer comes back.
  SetHover({});
}

void TrussView::SetHover(Pick pick) {
  // An unchanged pick neither repaints nor emits, so moves within one item do not repeat Hovered.
  if (pick == hover_) return;
  hover_ = pick;
  update();
  emit Hovered(hover_);
}

}  // namespace kelvara::preview
