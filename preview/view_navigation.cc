// SPDX-License-Identifier: MIT
#include "preview/view_navigation.h"

#include <algorithm>
#include <cmath>

namespace kelvara::preview {

void ViewNavigation::SetModel(const AnalysisModel* model, bool keep_view) {
  scene_ = model != nullptr ? std::make_unique<TrussScene>(*model) : nullptr;
  hover_ = {};
  const bool selection_stays = keep_view && model != nullptr &&
                               ((selected_.kind == Pick::Kind::kNode && selected_.number <= model->node_count) ||
                                (selected_.kind == Pick::Kind::kElement && selected_.number <= model->element_count));
  if (!selection_stays) selected_ = {};
  // Nothing here asks for a repaint, and SetModel returns nothing, so the caller must repaint
  // after each SetModel.
  if (keep_view && !fitted_ && scene_) {
    FollowPointer();
    return;
  }
  Fit();
}

void ViewNavigation::Resize(double width, double height) {
  width_ = width;
  height_ = height;
  if (fitted_) Fit();
}

void ViewNavigation::Fit() {
  fitted_ = true;
  if (scene_) transform_ = scene_->Fit(area());
  FollowPointer();
}

void ViewNavigation::ZoomBy(const ScenePoint& around, double factor) {
  if (!scene_) return;
  const double fit = scene_->Fit(area()).scale;
  // The limits follow the fitted scale for the current area. At a limit target equals the scale,
  // and fitted_ stays as it was.
  const double target = std::clamp(transform_.scale * factor, fit * kMinZoom, fit * kMaxZoom);
  if (target == transform_.scale) return;
  transform_.ZoomAround(around, target / transform_.scale);
  fitted_ = false;
  FollowPointer();
}

void ViewNavigation::Wheel(const ScenePoint& at, int delta) {
  // A zero delta, such as a horizontal-only scroll, changes nothing.
  if (delta == 0) return;
  pointer_ = at;
  pointer_inside_ = true;
  // One notch zooms by kZoomStep; smooth wheels zoom in proportion.
  ZoomBy(at, std::pow(kZoomStep, delta / 120.0));
}

void ViewNavigation::Press(const ScenePoint& at) {
  dragging_ = true;
  dragged_ = false;
  press_ = at;
  last_ = at;
}

void ViewNavigation::Move(const ScenePoint& at) {
  pointer_ = at;
  pointer_inside_ = true;
  if (dragging_) {
    // The distance is measured in fractional pixels, and exactly 3 is still a click: a move of
    // (1.5, 1.5) does not pan.
    if (!dragged_ && std::abs(at.x - press_.x) + std::abs(at.y - press_.y) > kDragThreshold) dragged_ = true;
    if (dragged_) {
      transform_.tx += at.x - last_.x;
      transform_.ty += at.y - last_.y;
      last_ = at;
      fitted_ = false;
    }
    return;
  }
  if (scene_) hover_ = scene_->PickAt(transform_, at, kPickTolerance);
}

bool ViewNavigation::Release(const ScenePoint& at, bool left_button) {
  // A release without a press, as after a double click, reports no click.
  if (!dragging_) return false;
  dragging_ = false;
  if (dragged_) FollowPointer();
  // This returns true even when PickAt finds nothing, so a click on empty space clears the
  // selection and is still reported.
  if (dragged_ || !scene_ || !left_button) return false;
  selected_ = scene_->PickAt(transform_, at, kPickTolerance);
  return true;
}

void ViewNavigation::Leave() {
  pointer_inside_ = false;
  hover_ = {};
}

void ViewNavigation::FollowPointer() {
  if (!pointer_inside_ || dragging_ || !scene_) return;
  hover_ = scene_->PickAt(transform_, pointer_, kPickTolerance);
}

Scene ViewNavigation::Build(const DrawOptions& numbers, const MeasureText& measure) const {
  // Without a model, the scene has the area's size and its remaining members are empty or zero.
  if (!scene_) return Scene{width_, height_, {}, {}, 0};
  SceneOptions options;
  options.numbers = numbers;
  options.hover = hover_;
  options.selected = selected_;
  return scene_->Build(transform_, area(), options, measure);
}

}  // namespace kelvara::preview
