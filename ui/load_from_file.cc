// LOADFROMFILE: an old Geom file back into the Parameter set and the dialog.
#include <string>

#include "ui/ui.h"
#include "writer/number_text.h"

namespace kelvara {
namespace {

// A member material type as one character: its digit, or '*' beyond 9.
std::string TypeText(std::int32_t type) {
  char field = ' ';
  IntegerField(type, 1, &field);
  return std::string(1, field);
}

}  // namespace

void LOADFROMFILE(ProgramRecords& r, platform::Dialog& dialog, int id, int reason) {
  (void)id;
  ParameterSet& ps = r.ps;
  const PathText previous = ps.GEOM_FILE;
  if (GETFILE(dialog.runtime(), ps.GEOM_FILE, kGeomFilesFilter, "Select Old Geom File") <= 0) return;

  // READOLDFILE does not say which material rows the file named; reading the
  // contents first tells, and proves the file readable before anything moves.
  GeomContents contents;
  Status s = ReadGeomFile(ps, &contents);
  if (s.ok()) s = READOLDFILE(ps);
  if (!s.ok()) {
    // The Parameter set stays as it was, GEOM_FILE included, so that CREATE
    // cannot overwrite the file that failed to load.
    ps.GEOM_FILE = previous;
    dialog.runtime().ShowMessage({"Message", s.ToString(), platform::MessageIcon::kError});
    return;
  }
  for (const GeomContents::Row& row : contents.rows) r.dialog.rows_applied |= 1u << (row.k - 1);

  // Texts are set without trailing blanks, so that typing at their end adds
  // to the value instead of being cut off.
  dialog.SetText(kTitleEdit, ps.TITLE.Trimmed());
  dialog.SetText(kNmEdit, std::to_string(ps.NM));
  dialog.SetText(kLmEdit, ValueText(ps.LM));
  dialog.SetText(kUnitLengthEdit, ps.UNIT_LENGTH.Trimmed());
  dialog.SetText(kUnitAreaEdit, ps.UNIT_AREA.Trimmed());
  dialog.SetText(kUnitForceEdit, ps.UNIT_FORCE.Trimmed());
  dialog.SetText(kFsEdit, ValueText(ps.FS));
  dialog.SetText(kFiEdit, ValueText(ps.FI));
  dialog.SetText(kHEdit, ValueText(ps.H));
  dialog.SetText(kAreaUpperEdit, ValueText(ps.AREA_UPPER));
  dialog.SetText(kAreaBottomEdit, ValueText(ps.AREA_BOTTOM));
  dialog.SetText(kAreaHangerEdit, ValueText(ps.AREA_HANGER));
  dialog.SetText(kTypeUpperEdit, TypeText(ps.MTYPE_UPPER));
  dialog.SetText(kTypeBottomEdit, TypeText(ps.MTYPE_BOTTOM));
  dialog.SetText(kTypeHangerEdit, TypeText(ps.MTYPE_HANGER));
  dialog.SetText(kH0Edit, ValueText(ps.H0));
  // The name edit shows the file that CREATE will now write.
  dialog.SetText(kGeomFileEdit, ps.GEOM_FILE.Trimmed());
  r.dialog.geom_name_too_long = false;

  dialog.SetInteger(kMaterialList, 1, platform::Index::kSelection);
  SUB_READ(r, dialog, kMaterialList, reason);
  dialog.SetLogical(kSelectAnalysisButton, true, platform::Index::kEnabled);
}

}  // namespace kelvara
