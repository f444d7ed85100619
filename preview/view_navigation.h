// SPDX-License-Identifier: MIT
// How the preview's drawing area answers the pointer, apart from any
// toolkit: the wheel zooms around the pointer, dragging pans, a click
// without dragging selects, a double click fits; while fitted the view stays
// fitted when the area is resized; the hover follows the pointer when the
// view moves under it. A window feeds it its events in pixels of the area
// and repaints when a call says the view changed. Standard library only.
#ifndef KELVARA_PREVIEW_VIEW_NAVIGATION_H_
#define KELVARA_PREVIEW_VIEW_NAVIGATION_H_

#include <memory>

#include "drawing/scene.h"

namespace kelvara::preview {

// The hint the details show while no node or element is picked.
inline constexpr char kNothingPicked[] = "Point at a node or an element to see it here; click to keep it.";

class ViewNavigation {
 public:
  static constexpr double kZoomStep = 1.25;     // one wheel notch, one zoom key
  static constexpr double kMinZoom = 1.0 / 20;  // of the fitted scale
  static constexpr double kMaxZoom = 1e5;
  static constexpr double kDragThreshold = 3;  // pixels a press may move and still be a click
  static constexpr double kPickTolerance = 6;  // pixels within which the pointer picks

  // Shows `model` (which must outlive this or the next SetModel; nullptr
  // shows nothing), fitted with no selection, unless `keep_view` keeps the
  // zoom, the pan and a selection still in the model (a file read again).
  void SetModel(const AnalysisModel* model, bool keep_view = false);

  // The area's new size; a fitted view is fitted again.
  void Resize(double width, double height);

  void Fit();
  void ZoomBy(const ScenePoint& around, double factor);
  void ZoomIn() { ZoomBy(Centre(), kZoomStep); }
  void ZoomOut() { ZoomBy(Centre(), 1 / kZoomStep); }
  // A wheel turn of `delta` (120 a notch) at `at`.
  void Wheel(const ScenePoint& at, int delta);

  void Press(const ScenePoint& at);
  void Move(const ScenePoint& at);
  // Ends a press; a left-button press that did not drag selects what is
  // under it. Returns true for such a click.
  bool Release(const ScenePoint& at, bool left_button);
  void Leave();

  const TrussScene* scene() const { return scene_.get(); }
  const SceneTransform& transform() const { return transform_; }
  SceneRect area() const { return {0, 0, width_, height_}; }
  bool fitted() const { return fitted_; }
  bool dragging() const { return dragging_; }
  Pick hovered() const { return hover_; }
  Pick selected() const { return selected_; }

  // The scene to paint now, with the hover and the selection highlighted.
  Scene Build(const DrawOptions& numbers, const MeasureText& measure) const;

 private:
  ScenePoint Centre() const { return {width_ / 2, height_ / 2}; }
  void FollowPointer();

  std::unique_ptr<TrussScene> scene_;
  SceneTransform transform_;
  double width_ = 0;
  double height_ = 0;
  bool fitted_ = true;
  Pick hover_;
  Pick selected_;
  bool dragging_ = false;
  bool dragged_ = false;
  ScenePoint press_;
  ScenePoint last_;
  ScenePoint pointer_;
  bool pointer_inside_ = false;
};

}  // namespace kelvara::preview

#endif  // KELVARA_PREVIEW_VIEW_NAVIGATION_H_
