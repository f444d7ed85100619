// SPDX-License-Identifier: MIT
// How a dialog makes room for labels whose captions need more than the
// template gives them, apart from any toolkit: both implementations measure
// the captions with their own fonts and hand the measurements to
// WidenLabels, so the rule is the same on every system.
//
// A label that needs more room grows into the free space beside it: first to
// the right, then to the left, and downward for lines that wrap. It never
// grows onto another control (group boxes, which frame others, and hidden
// controls do not count), nor out of the dialog, and on its right it keeps
// its distance from the control it names: the template's gap, up to
// LabelRoom::keep_gap. A label is widened at most 200 pixels.
#ifndef KELVARA_TOOLKIT_LABEL_LAYOUT_H_
#define KELVARA_TOOLKIT_LABEL_LAYOUT_H_

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "toolkit/toolkit.h"

namespace kelvara::toolkit {

// A control's place in pixels of the dialog's client area: its left and top
// edge and its size; right() and bottom() lie just outside it.
struct PixelBox {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  int right() const { return left + width; }
  int bottom() const { return top + height; }
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// The size of a caption's text when wrapped at word boundaries.
struct TextExtent {
  int width = 0;
  int height = 0;
};

// Measures the caption of control `index` (its place in the list) wrapped at
// `width` pixels.
using MeasureCaption = std::function<TextExtent(std::size_t index, int width)>;

struct LabelRoom {
  int client_width = 0;  // the dialog's client area
  int line_height = 0;   // the distance from one line of a caption to the next
  int keep_gap = 0;      // the largest gap a label keeps to the control on its right
};

// Grows the boxes of the labels among `controls` (the template's controls
// in place order, boxes[i] the place of controls[i]) as the rule above says;
// the other boxes stay as they are. Labels are handled in place order, each
// seeing the grown boxes of the labels before it.
void WidenLabels(std::span<const ControlTemplate> controls, std::vector<PixelBox>& boxes, const LabelRoom& room,
                 const MeasureCaption& measure);

}  // namespace kelvara::toolkit

#endif  // KELVARA_TOOLKIT_LABEL_LAYOUT_H_
