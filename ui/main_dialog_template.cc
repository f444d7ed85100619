// SPDX-License-Identifier: MIT
// Template 101: the Main dialog, control by control.
//
// Positions and sizes are in dialog units; the place gives the creation and
// tab order. A caption with '\n' shows on two lines. Buttons with an image
// style keep their captions as their texts; the words the user sees are the
// labels beside them. The material list's entries "1", "2", "3" (later "2 +")
// stay in number order, which is their sorted order.
#include <array>

#include "ui/main_dialog.h"

namespace kelvara {
namespace {

using toolkit::ControlKind;
using toolkit::ControlTemplate;

// Short aliases of the toolkit's control kinds, so that each row of kControls fits on one line.
constexpr ControlKind kEdit = ControlKind::kEdit;
constexpr ControlKind kLabel = ControlKind::kLabel;
constexpr ControlKind kGroup = ControlKind::kGroupBox;
constexpr ControlKind kButton = ControlKind::kPushButton;
constexpr ControlKind kDefault = ControlKind::kDefaultPushButton;
constexpr ControlKind kList = ControlKind::kListBox;
constexpr ControlKind kPicture = ControlKind::kPicture;

// Style flags are bits, combined with '|' as in kIcon | kMultiline; kNone adds none.
constexpr unsigned kNone = toolkit::kNoStyle;
constexpr unsigned kIcon = toolkit::kIconImage;
// Only LOAD from Old FILE takes a bitmap image ("LoadX-1.bmp" in Images); the other image buttons
// take icons.
constexpr unsigned kBitmap = toolkit::kBitmapImage;
constexpr unsigned kMultiline = toolkit::kMultiline;
constexpr unsigned kHidden = toolkit::kHidden;
// Only the two file name edits, places 68 and 69, carry this style; DialogState flags each of them
// when it holds more than 260 characters.
constexpr unsigned kPath = toolkit::kPathText;

// The array's size fixes the count at 72, so more rows fail to compile. Controls without their own
// id (labels, group boxes and the picture) carry -1. The number edits come in the same order as
// kNumberEdits in ui/field_reading.cc: NM, LM, FS, FI, H, the three areas, the three material
// types, then H0 at place 21. Because of this, refusals listed in that table's order follow the
// tab order. The picture's caption "103" names the built-in bitmap that UseBuiltinImages provides.
// Cancel is created but hidden, and DONE is the default button.
constexpr std::array<ControlTemplate, 72> kControls = {{
    // place, id, kind, caption, x, y, width, height, styles
    {1, kTitleEdit, kEdit, "", 135, 16, 175, 12, kNone},
    {2, kNmEdit, kEdit, "", 135, 38, 40, 12, kNone},
    {3, kLmEdit, kEdit, "", 270, 37, 40, 12, kNone},
    {4, kUnitLengthEdit, kEdit, "", 135, 69, 40, 12, kNone},
    {5, kUnitAreaEdit, kEdit, "", 203, 69, 40, 12, kNone},
    {6, kUnitForceEdit, kEdit, "", 270, 69, 40, 12, kNone},
    {7, kFsEdit, kEdit, "", 83, 112, 37, 12, kNone},
    {8, kFiEdit, kEdit, "", 83, 136, 37, 12, kNone},
    {9, kHEdit, kEdit, "", 83, 163, 37, 12, kNone},
    {10, kAreaUpperEdit, kEdit, "", 143, 112, 37, 12, kNone},
    {11, kAreaBottomEdit, kEdit, "", 143, 136, 37, 12, kNone},
    {12, kAreaHangerEdit, kEdit, "", 143, 163, 37, 12, kNone},
    {13, kTypeUpperEdit, kEdit, "", 203, 112, 15, 12, kNone},
    {14, kTypeBottomEdit, kEdit, "", 203, 136, 15, 12, kNone},
    {15, kTypeHangerEdit, kEdit, "", 203, 163, 15, 12, kNone},
    {16, kMaterialList, kList, "", 41, 202, 24, 28, kNone},
    {17, kMassDensityEdit, kEdit, "", 109, 202, 50, 12, kNone},
    {18, kElasticityEdit, kEdit, "", 109, 228, 50, 12, kNone},
    {19, kTensionEdit, kEdit, "", 220, 202, 46, 12, kNone},
    {20, kCompressionEdit, kEdit, "", 220, 228, 46, 12, kNone},
    {21, kH0Edit, kEdit, "", 248, 136, 62, 12, kNone},
    {22, kCreateGeomButton, kButton, "CREATE", 87, 279, 20, 21, kIcon},
    {23, kViewGeomButton, kButton, "VIEW", 138, 281, 16, 13, kIcon | kMultiline},
    {24, kDoneButton, kDefault, "DONE", 283, 332, 40, 15, kNone},
    {25, kCancelButton, kButton, "Cancel", 169, 333, 35, 14, kHidden},
    {26, -1, kLabel, "ProblemTitle", 92, 17, 39, 9, kNone},
    {27, -1, kLabel, "Number of\nModuli (NM)", 94, 36, 37, 16, kNone},
    {28, -1, kLabel, "Upper Cable:", 19, 112, 46, 9, kNone},
    {29, -1, kLabel, "Bottom Cable:", 20, 136, 45, 9, kNone},
    {30, -1, kLabel, "Truss Heigth", 83, 153, 43, 8, kNone},
    {31, -1, kLabel, "Modulus\nLength (LM)", 236, 35, 29, 17, kNone},
    {32, -1, kLabel, "Hanger:", 39, 164, 26, 10, kNone},
    {33, -1, kLabel, "Length", 136, 57, 23, 8, kNone},
    {34, -1, kLabel, "Area", 204, 57, 16, 8, kNone},
    {35, -1, kLabel, "Force", 272, 57, 19, 8, kNone},
    {36, -1, kGroup, "CHARACTERISTICS", 7, 91, 316, 91, kNone},
    {37, -1, kGroup, "GENERAL", 7, 3, 316, 85, kNone},
    {38, -1, kLabel, "Material Type", 204, 100, 43, 8, kNone},
    {39, -1, kLabel, "Area", 144, 100, 15, 8, kNone},
    {40, -1, kLabel, "Sag", 84, 100, 14, 8, kNone},
    {41, -1, kLabel, "Units:", 113, 70, 17, 8, kNone},
    {42, -1, kGroup, "MATERIALS", 7, 185, 316, 62, kNone},
    {43, -1, kLabel, "Mass Density", 77, 199, 28, 17, kNone},
    {44, -1, kLabel, "Elasticity Modulus", 77, 226, 28, 16, kNone},
    {45, -1, kLabel, "Tension Sigma (+)", 187, 199, 29, 17, kNone},
    {46, -1, kLabel, "Compression Sigma (-)", 176, 226, 40, 16, kNone},
    {47, -1, kLabel, "Material Type", 12, 203, 25, 17, kNone},
    {48, kApplyButton, kButton, "APPLY", 282, 224, 30, 16, kNone},
    {49, -1, kLabel, "Pretensioning Force", 248, 124, 65, 8, kNone},
    {50, kLoadButton, kButton, "LOAD from\nOld FILE", 52, 56, 30, 29, kBitmap | kMultiline},
    {51, -1, kGroup, "GEOM File", 7, 250, 154, 56, kNone},
    {52, -1, kGroup, "VESTRA Geometry File", 169, 250, 154, 56, kNone},
    {53, kCreateAnalysisButton, kButton, "CREATE", 249, 278, 20, 22, kIcon},
    {54, kViewAnalysisButton, kButton, "VIEW", 301, 281, 15, 13, kIcon},
    {55, kSelectGeomButton, kButton, "Select", 37, 281, 15, 13, kIcon},
    {56, kSelectAnalysisButton, kButton, "Select", 199, 281, 15, 13, kIcon},
    {57, -1, kPicture, "103", 15, 14, 59, 38, kNone},
    {58, -1, kLabel, "(fs)", 71, 113, 9, 9, kNone},
    {59, -1, kLabel, "(fi)", 72, 137, 8, 8, kNone},
    {60, -1, kLabel, "Old\nGeom File", 17, 63, 31, 15, kNone},
    {61, -1, kLabel, "Select", 11, 283, 21, 9, kNone},
    {62, -1, kLabel, "Create", 61, 283, 22, 8, kNone},
    {63, -1, kLabel, "View", 118, 283, 16, 8, kNone},
    {64, -1, kLabel, "Select", 173, 283, 22, 9, kNone},
    {65, -1, kLabel, "Create", 224, 283, 21, 8, kNone},
    {66, -1, kLabel, "View", 281, 283, 16, 8, kNone},
    {67, -1, kLabel, "(h)", 72, 164, 8, 9, kNone},
    {68, kGeomFileEdit, kEdit, "", 13, 261, 141, 12, kPath},
    {69, kAnalysisFileEdit, kEdit, "", 175, 261, 141, 12, kPath},
    {70, -1, kLabel, "(H0)", 231, 137, 13, 10, kNone},
    {71, kPreviewButton, kButton, "PREVIEW", 57, 318, 36, 18, kIcon},
    {72, -1, kLabel, "Preview", 25, 322, 27, 9, kNone},
}};

// The caption is "KELVARA", the size 330 by 351 dialog units, the font 8-point MS Sans Serif.
// Every control lies inside: the farthest right edge is 283 + 40 = 323 (DONE), and the lowest is
// 333 + 14 = 347 (Cancel). A control moved or enlarged past 330 or 351 would reach beyond the
// dialog's edge.
constexpr toolkit::DialogTemplate kTemplate101 = {
    kMainDialog, "KELVARA", 330, 351, "MS Sans Serif", 8, kControls,
};

}  // namespace

// The template is a constant with static storage, so the returned reference stays valid for the
// whole run and every call gets the same object.
const toolkit::DialogTemplate& MainDialogTemplate() { return kTemplate101; }

}  // namespace kelvara
