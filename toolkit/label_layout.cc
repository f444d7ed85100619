// SPDX-License-Identifier: MIT
#include "toolkit/label_layout.h"

#include <algorithm>
#include <cstring>

namespace kelvara::toolkit {

namespace {

// How far a label may be widened to fit its caption.
constexpr int kMostWidening = 200;

// Counts newlines plus one, so "a\nb" gives 2 and a null caption counts as one line.
int CaptionLines(const char* caption) {
  if (caption == nullptr) return 1;
  return static_cast<int>(std::count(caption, caption + std::strlen(caption), '\n')) + 1;
}

}  // namespace

void WidenLabels(std::span<const ControlTemplate> controls, std::vector<PixelBox>& boxes, const LabelRoom& room,
                 const MeasureCaption& measure) {
  // The line height is held at 1 or more, so the divisions below never divide by zero even when
  // the room gives 0.
  const int line = std::max(room.line_height, 1);
  for (std::size_t i = 0; i < controls.size() && i < boxes.size(); ++i) {
    if (controls[i].kind != ControlKind::kLabel) continue;
    PixelBox box = boxes[i];
    // As many lines as the caption has, or as the template's height holds.
    const int lines = std::max(CaptionLines(controls[i].caption), (box.height + line / 2) / line);
    const int tallest = std::max(box.height, lines * line);
    int width = box.width;
    TextExtent text = measure(i, width);
    // Widens one pixel at a time, measuring each width, until the wrapped caption fits both the
    // width and the tallest height or the width reaches 200 pixels more than the template's.
    while ((text.width > width || text.height > tallest) && width < box.width + kMostWidening) {
      text = measure(i, ++width);
    }
    const int height = std::max(box.height, text.height);
    const int extra = width - box.width;
    // A label whose caption already fits keeps its box unchanged.
    if (extra == 0 && height == box.height) continue;
    int right_room = room.client_width - box.right();
    int left_room = box.left;
    for (std::size_t j = 0; j < controls.size() && j < boxes.size(); ++j) {
      const ControlTemplate& o = controls[j];
      if (j == i || o.kind == ControlKind::kGroupBox || (o.styles & kHidden) != 0) continue;
      const PixelBox& r = boxes[j];
      if (r.bottom() <= box.top || r.top >= box.top + height) continue;  // not beside the grown label
      if (r.left >= box.right()) {
        const int gap = r.left - box.right();
        // The label stops short of a right-hand neighbour by up to keep_gap: with gap 10 and
        // keep_gap 6 it may grow 4; with gap 3 it may grow 0.
        right_room = std::min(right_room, gap - std::min(gap, room.keep_gap));
      }
      if (r.right() <= box.left) left_room = std::min(left_room, box.left - r.right() - 1);
    }
    // Growth goes right first and the rest goes left: with extra 30, right room 12 and enough left
    // room, 12 go right and 18 go left. Width beyond both rooms is dropped, while the measured
    // height is always taken.
    const int to_right = std::clamp(extra, 0, std::max(right_room, 0));
    const int to_left = std::clamp(extra - to_right, 0, std::max(left_room, 0));
    box.left -= to_left;
    box.width += to_left + to_right;
    box.height = height;
    boxes[i] = box;
  }
}

}  // namespace kelvara::toolkit
