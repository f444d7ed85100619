// SPDX-License-Identifier: MIT
// The Geom file: Kelvara's own parameter file, one Parameter set per file.
//
// Layout (every line ends in CR LF when written): the title; NM; FS, FI, H,
// LM; area and material type of the upper cable, the bottom cable and the
// hangers, one family a line; H0; material rows 1 to material_rows, each its
// row number and six values; the three unit names at their full 20
// characters; "END of Geom InputFile". Reals are trimmed number texts,
// separated by three blanks.
//
// Reading is free-form and accepts LF or CR LF: each group of values starts on
// a new line, values are separated by blanks or a comma, blank lines are
// skipped, a group continues on the next line when its line holds too few
// values, and the rest of the line after a group's last value is ignored. The
// file holds as many material rows as the largest member material type needs;
// after those, every following line that is a whole material row (a row
// number from 1 to 5 and six numbers) is read too, so a file with more rows
// than its types need reads right. The end line is not read.
//
// On any fault the readers return a Status naming the fault, the file and the
// line, and leave the Parameter set exactly as it was.
#ifndef KELVARA_MODEL_GEOM_FILE_H_
#define KELVARA_MODEL_GEOM_FILE_H_

#include <array>
#include <string>
#include <vector>

#include "io/files.h"
#include "model/checks.h"
#include "model/model_warnings.h"
#include "model/parameter_set.h"
#include "io/status.h"

namespace kelvara {

// What a Geom file holds, as read, with the line each field came from.
struct GeomContents {
  struct Row {
    std::int32_t k;
    MaterialRow values;
    int line;
  };

  Title title;
  std::int32_t NM = 0;
  float FS = 0, FI = 0, H = 0, LM = 0;
  float area_upper = 0, area_bottom = 0, area_hanger = 0;
  std::int32_t material_type_upper = 0, material_type_bottom = 0, material_type_hanger = 0;
  float H0 = 0;
  std::vector<Row> rows;  // in file order; a repeated row number overwrites
  UnitName unit_length, unit_area, unit_force;

  std::array<int, static_cast<int>(Field::kMaterials) + 1> line_of{};
  int Line(Field f) const { return line_of[static_cast<std::size_t>(f)]; }

  // The lines that hold more values than were read from them, in file
  // order (model/model_warnings.h says them).
  std::vector<GeomLineNote> notes;
};

// Reads a whole Geom file from reader. Refuses member material types outside
// 0 to 5, row numbers outside 1 to 5, and a member material type whose row the
// file does not hold. When a refusal follows from a line that seems to be
// missing (a group's line reads whole as the item after it, and not as its
// own), the refusal names that line and what seems to be missing there
// instead, with the refusal the file gives as it stands.
Status ReadGeomContents(LineReader& reader, GeomContents* out);

// Stores every field the file holds except the material rows and material_rows.
void StoreUserFields(const GeomContents& c, ParameterSet& ps);

// Opens the Geom file named by ps.geom_file and reads it.
Status ReadGeomFile(const ParameterSet& ps, GeomContents* out);

// Loads the Geom file named by geom_file into the Parameter set for editing:
// every field the file holds is replaced, material rows the file does not
// name keep their values, and material_rows becomes the larger of the
// largest member material type and the highest row read. When rows_read is
// given, bit K-1 of it is set for each material row K the file holds, and
// cleared for the others. When notes is given, it receives the lines that
// hold more values than were read from them.
Status LoadGeomFile(ParameterSet& ps, unsigned* rows_read = nullptr, std::vector<GeomLineNote>* notes = nullptr);

// The text of the Geom file for ps, with "?" in place of an empty unit name.
std::string GeomFileText(const ParameterSet& ps);

// Writes ps to the file named by geom_file, atomically. Refuses what
// GeomWriteRefusals refuses for rows 1 to material_rows. On success an empty
// unit name of ps becomes "?", as written; on failure ps and the file are
// unchanged.
Status SaveGeomFile(ParameterSet& ps);

// The text the program shows after writing a Geom file (caption
// "Create Message").
std::string GeomCreatedMessage(const ParameterSet& ps);

}  // namespace kelvara

#endif  // KELVARA_MODEL_GEOM_FILE_H_
