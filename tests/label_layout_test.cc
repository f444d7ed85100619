// SPDX-License-Identifier: MIT
// The room a dialog gives labels whose captions need more than the template
// gives them: the rule both toolkits use, with captions measured by a stand-in
// for a font.
#include "toolkit/label_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvara::toolkit {
namespace {

constexpr int kLine = 13;     // pixels from one line to the next
constexpr int kKeepGap = 6;   // 4 dialog units
constexpr int kClient = 400;  // the dialog's width

struct Placed {
  ControlKind kind;
  PixelBox box;
  unsigned styles = kNoStyle;
  const char* caption = "";
  int text_width = 0;     // a label's caption on one line
  int wrapped_width = 0;  // when not 0: the caption breaks at a blank onto one more line this wide
};

// A caption as wide as it is and as many lines high as it has parts; one
// that breaks takes a line more, wrapped_width wide, where it is narrower
// than its text.
TextExtent MeasureCaption(const Placed& p, int width) {
  int lines = 1;
  for (const char* c = p.caption; *c != '\0'; ++c) lines += *c == '\n' ? 1 : 0;
  if (p.wrapped_width > 0 && width < p.text_width) return {p.wrapped_width, (lines + 1) * kLine};
  return {p.text_width, lines * kLine};
}

std::vector<PixelBox> Layout(const std::vector<Placed>& placed, std::vector<int>* measured_widths = nullptr) {
  std::vector<ControlTemplate> controls;
  std::vector<PixelBox> boxes;
  int place = 1;
  for (const Placed& p : placed) {
    controls.push_back({place++, -1, p.kind, p.caption, 0, 0, 0, 0, p.styles});
    boxes.push_back(p.box);
  }
  WidenLabels(controls, boxes, {kClient, kLine, kKeepGap}, [&](std::size_t i, int width) {
    if (measured_widths != nullptr) measured_widths->push_back(width);
    return MeasureCaption(placed[i], width);
  });
  return boxes;
}

TEST(LabelLayout, LabelsGrowIntoFreeRoomKeepingTheirDistance) {
  const struct {
    const char* name;
    std::vector<Placed> placed;  // the label first
    PixelBox want;               // the label's box after layout
  } cases[] = {
      {"a caption that fits stays as the template has it",
       {{ControlKind::kLabel, {100, 50, 60, 13}, kNoStyle, "Area", 40}},
       {100, 50, 60, 13}},
      {"free room on the right: the label grows to the right",
       {{ControlKind::kLabel, {100, 50, 60, 13}, kNoStyle, "Pretensioning Force", 90}},
       {100, 50, 90, 13}},
      {"an edit 20 pixels to the right: the label stops 6 pixels before it, the rest goes left",
       {{ControlKind::kLabel, {100, 50, 60, 13}, kNoStyle, "Length (LM)", 90}, {ControlKind::kEdit, {180, 48, 50, 16}}},
       {84, 50, 90, 13}},
      {"a template gap smaller than 4 dialog units is kept as it is",
       {{ControlKind::kLabel, {100, 50, 60, 13}, kNoStyle, "Sigma (+)", 70}, {ControlKind::kEdit, {163, 48, 50, 16}}},
       {90, 50, 70, 13}},
      {"a control on the left: the label stops a pixel before it",
       {{ControlKind::kLabel, {100, 50, 60, 13}, kNoStyle, "Tension Sigma", 90},
        {ControlKind::kEdit, {160, 48, 50, 16}},
        {ControlKind::kEdit, {60, 48, 30, 16}}},
       {91, 50, 69, 13}},
      {"group boxes and hidden controls leave the room free",
       {{ControlKind::kLabel, {100, 50, 60, 13}, kNoStyle, "Material Type", 90},
        {ControlKind::kGroupBox, {5, 5, 300, 200}},
        {ControlKind::kPushButton, {165, 50, 40, 14}, kHidden}},
       {100, 50, 90, 13}},
      {"a control above or below the grown label does not count",
       {{ControlKind::kLabel, {100, 50, 60, 13}, kNoStyle, "Upper Cable:", 90},
        {ControlKind::kEdit, {165, 63, 50, 16}},
        {ControlKind::kEdit, {165, 20, 50, 30}}},
       {100, 50, 90, 13}},
      {"the dialog's edge limits the growth to the right",
       {{ControlKind::kLabel, {350, 50, 40, 13}, kNoStyle, "Compression", 70}},
       {330, 50, 70, 13}},
      {"a caption on two lines in a label one line high grows downward",
       {{ControlKind::kLabel, {17, 63, 31, 13}, kNoStyle, "Old\nGeom File", 31}},
       {17, 63, 31, 26}},
      {"a label a pixel short of two lines holds a caption wrapped onto two, a pixel taller and no wider",
       {{ControlKind::kLabel, {100, 50, 50, 25}, kNoStyle, "Sag of the upper cable", 90, 48}},
       {100, 50, 50, 26}},
      {"a control beside the part a label grows downward keeps it from growing to the right",
       {{ControlKind::kLabel, {100, 50, 60, 13}, kNoStyle, "Old\nGeom File", 90},
        {ControlKind::kEdit, {165, 63, 50, 16}}},
       {70, 50, 90, 26}},
      {"no room on either side: the label keeps its width",
       {{ControlKind::kLabel, {100, 50, 60, 13}, kNoStyle, "Elasticity", 90},
        {ControlKind::kEdit, {160, 50, 50, 13}},
        {ControlKind::kEdit, {50, 50, 49, 13}}},
       {100, 50, 60, 13}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PixelBox> got = Layout(c.placed);
    EXPECT_EQ(got[0], c.want) << got[0].left << "," << got[0].top << " " << got[0].width << "x" << got[0].height;
    for (std::size_t i = 1; i < got.size(); ++i) EXPECT_EQ(got[i], c.placed[i].box) << "control " << i + 1 << " moved";
  }
}

TEST(LabelLayout, WideningStopsAfterTwoHundredPixels) {
  std::vector<int> widths;
  const std::vector<PixelBox> got =
      Layout({{ControlKind::kLabel, {10, 10, 50, 13}, kNoStyle, "far too long", 1000}}, &widths);
  EXPECT_EQ(got[0], (PixelBox{10, 10, 250, 13}));
  ASSERT_FALSE(widths.empty());
  EXPECT_EQ(widths.front(), 50);
  EXPECT_EQ(widths.back(), 250);
}

TEST(LabelLayout, EachLabelSeesTheLabelsGrownBeforeIt) {
  // Two labels side by side: the first takes the room, the second then finds
  // the first in its way on the left and the dialog's edge on the right.
  const std::vector<PixelBox> got = Layout({{ControlKind::kLabel, {100, 50, 40, 13}, kNoStyle, "first", 70},
                                            {ControlKind::kLabel, {200, 50, 180, 13}, kNoStyle, "second", 230}});
  EXPECT_EQ(got[0], (PixelBox{100, 50, 70, 13}));
  EXPECT_EQ(got[1], (PixelBox{171, 50, 229, 13}));
}

}  // namespace
}  // namespace kelvara::toolkit
