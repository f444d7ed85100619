// SPDX-License-Identifier: MIT
// The control ids of the Main dialog (template 101) and the size of its
// material list.
#ifndef KELVARA_UI_CONTROL_IDS_H_
#define KELVARA_UI_CONTROL_IDS_H_

namespace kelvara {

// Control ids of the Main dialog.
enum ControlId : int {
  kDoneButton = 1,
  kCancelButton = 2,
  kMainDialog = 101,  // the template, and the dialog's own callback
  kTitleEdit = 1001,
  kFsEdit = 1003,
  kFiEdit = 1004,
  kHEdit = 1005,
  kNmEdit = 1006,
  kLmEdit = 1007,
  kAreaUpperEdit = 1008,
  kAreaBottomEdit = 1009,
  kAreaHangerEdit = 1010,
  kUnitLengthEdit = 1011,
  kUnitAreaEdit = 1012,
  kUnitForceEdit = 1013,
  kTypeUpperEdit = 1014,
  kTypeBottomEdit = 1015,
  kTypeHangerEdit = 1016,
  kMaterialList = 1017,
  kMassDensityEdit = 1018,
  kElasticityEdit = 1019,
  kTensionEdit = 1020,
  kCompressionEdit = 1021,
  kApplyButton = 1022,
  kH0Edit = 1024,
  kLoadButton = 1025,
  kCreateGeomButton = 1026,
  kCreateAnalysisButton = 1027,
  kViewGeomButton = 1031,
  kViewAnalysisButton = 1032,
  kSelectGeomButton = 1033,
  kSelectAnalysisButton = 1034,
  kGeomFileEdit = 1036,
  kAnalysisFileEdit = 1037,
  kPreviewButton = 1038,
};

// The material list offers rows 1 to 3 of the material table.
inline constexpr int kListedMaterials = 3;

}  // namespace kelvara

#endif  // KELVARA_UI_CONTROL_IDS_H_
