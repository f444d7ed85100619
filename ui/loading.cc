// SPDX-License-Identifier: MIT
// LoadIntoDialog: an old Geom file back into the Parameter set and the dialog.
#include <filesystem>
#include <string>
#include <system_error>

#include "io/file_system.h"
#include "io/text_encoding.h"
#include "ui/field_reading.h"
#include "ui/file_choosing.h"
#include "ui/main_dialog.h"
#include "number_text/number_text.h"

namespace kelvara {
namespace {

// A member material type as one character: its digit, or '*' beyond 9.
std::string TypeText(std::int32_t type) {
  char field = ' ';
  IntegerField(type, 1, &field);
  return std::string(1, field);
}

}  // namespace

void LoadIntoDialog(ProgramRecords& r, toolkit::Dialog& dialog, int id, int reason) {
  (void)id;
  (void)reason;
  PathText chosen = r.ps.geom_file;
  if (!ChooseFile(dialog.runtime(), chosen, kGeomFilesFilter, "Select Old Geom File")) return;
  LoadFileIntoDialog(r, dialog, chosen.Trimmed());
}

bool LoadFileIntoDialog(ProgramRecords& r, toolkit::Dialog& dialog, std::string_view path) {
  ParameterSet& ps = r.ps;
  const PathText previous = ps.geom_file;
  // A relative name means the current folder now; made absolute, it keeps
  // naming that file when choosing files later changes the current folder.
  std::error_code ec;
  std::string absolute = TextOfPath(std::filesystem::absolute(PathFromText(std::string(path)), ec));
  if (ec || path.empty()) absolute = std::string(path);
  if (!ps.geom_file.TryAssign(absolute)) {
    dialog.runtime().ShowMessage({"Message",
                                  absolute + ": the path is longer than 260 characters; choose a file "
                                             "with a shorter path",
                                  toolkit::MessageIcon::kError});
    ps.geom_file = previous;
    return false;
  }

  // LoadGeomFile does not say which material rows the file named; reading the
  // contents first tells, and proves the file readable before anything moves.
  GeomContents contents;
  Status s = ReadGeomFile(ps, &contents);
  if (s.ok()) s = LoadGeomFile(ps);
  if (!s.ok()) {
    // The Parameter set stays as it was, geom_file included, so that CREATE
    // cannot overwrite the file that failed to load.
    ps.geom_file = previous;
    dialog.runtime().ShowMessage({"Message", s.ToString(), toolkit::MessageIcon::kError});
    return false;
  }
  for (const GeomContents::Row& row : contents.rows) r.dialog.rows_applied |= 1u << (row.k - 1);

  // Texts are set without trailing blanks, so that typing at their end adds
  // to the value instead of being cut off.
  dialog.SetText(kTitleEdit, ShownText(ps.title.Trimmed()));
  dialog.SetText(kNmEdit, std::to_string(ps.NM));
  dialog.SetText(kLmEdit, ValueText(ps.LM));
  dialog.SetText(kUnitLengthEdit, ShownText(ps.unit_length.Trimmed()));
  dialog.SetText(kUnitAreaEdit, ShownText(ps.unit_area.Trimmed()));
  dialog.SetText(kUnitForceEdit, ShownText(ps.unit_force.Trimmed()));
  dialog.SetText(kFsEdit, ValueText(ps.FS));
  dialog.SetText(kFiEdit, ValueText(ps.FI));
  dialog.SetText(kHEdit, ValueText(ps.H));
  dialog.SetText(kAreaUpperEdit, ValueText(ps.area_upper));
  dialog.SetText(kAreaBottomEdit, ValueText(ps.area_bottom));
  dialog.SetText(kAreaHangerEdit, ValueText(ps.area_hanger));
  dialog.SetText(kTypeUpperEdit, TypeText(ps.material_type_upper));
  dialog.SetText(kTypeBottomEdit, TypeText(ps.material_type_bottom));
  dialog.SetText(kTypeHangerEdit, TypeText(ps.material_type_hanger));
  dialog.SetText(kH0Edit, ValueText(ps.H0));
  // The name edit shows the file that CREATE will now write.
  dialog.SetText(kGeomFileEdit, ps.geom_file.Trimmed());
  r.dialog.geom_name_too_long = false;

  dialog.SetInteger(kMaterialList, 1, toolkit::Index::kSelection);
  OnFieldEdited(r, dialog, kMaterialList, toolkit::kSelected);
  dialog.SetLogical(kSelectAnalysisButton, true, toolkit::Index::kEnabled);
  MarkValuesSaved(r);
  return true;
}

}  // namespace kelvara
