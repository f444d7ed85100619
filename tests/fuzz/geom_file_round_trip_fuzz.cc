// SPDX-License-Identifier: MIT
// Fuzz target: any bytes as a Geom file. Every input that loads and that the
// writer accepts must, written and loaded again, give the same Parameter set
// (each real as the float nearest its 7-digit text, an empty unit name as
// "?"), and written once more the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "model/geom_file.h"

namespace {

using kelvara::fuzz::Describe;
using kelvara::fuzz::ReadsBackAsText;
using kelvara::fuzz::Require;

// Reals are never compared with ==, because the writer keeps only 7 significant digits;
// ReadsBackAsText judges the pair, and Describe puts both values in the message so a failing case
// can be traced.
void RequireRealReadBack(float written, float read, const std::string& what) {
  Require(ReadsBackAsText(written, read),
          what + " was written as " + Describe(written) + " and read as " + Describe(read));
}

// `read` must be what loading the Geom file written from `written` gives.
void RequireSameParameterSet(const kelvara::ParameterSet& written, const kelvara::ParameterSet& read) {
  // The title is compared whole, but the message shows both sides trimmed so that trailing blanks
  // do not hide the change.
  Require(read.title == written.title, "the title changed: '" + std::string(written.title.Trimmed()) + "' -> '" +
                                           std::string(read.title.Trimmed()) + "'");
  Require(read.NM == written.NM, "NM changed");
  RequireRealReadBack(written.FS, read.FS, "FS");
  RequireRealReadBack(written.FI, read.FI, "FI");
  RequireRealReadBack(written.H, read.H, "H");
  RequireRealReadBack(written.LM, read.LM, "LM");
  RequireRealReadBack(written.H0, read.H0, "H0");
  RequireRealReadBack(written.area_upper, read.area_upper, "the upper cable's area");
  RequireRealReadBack(written.area_bottom, read.area_bottom, "the bottom cable's area");
  RequireRealReadBack(written.area_hanger, read.area_hanger, "the hangers' area");
  Require(read.material_type_upper == written.material_type_upper, "the upper cable's material type changed");
  Require(read.material_type_bottom == written.material_type_bottom, "the bottom cable's material type changed");
  Require(read.material_type_hanger == written.material_type_hanger, "the hangers' material type changed");
  // The row loop below runs only to written.material_rows, so an equal count is what shows that
  // the reader neither lost nor added rows.
  Require(read.material_rows == written.material_rows, "material_rows changed from " +
                                                           std::to_string(written.material_rows) + " to " +
                                                           std::to_string(read.material_rows));
  // Rows are numbered from 1 through Material(k), and columns from 0; the message numbers columns
  // from 1.
  for (int k = 1; k <= written.material_rows; ++k) {
    for (int j = 0; j < kelvara::kMaterialColumns; ++j) {
      RequireRealReadBack(written.Material(k)[static_cast<std::size_t>(j)],
                          read.Material(k)[static_cast<std::size_t>(j)],
                          "material row " + std::to_string(k) + " column " + std::to_string(j + 1));
    }
  }
  // The units are compared with == even though an empty unit is written as "?": on success
  // SaveGeomFile stores the "?" back into ps itself, so ps already holds it here.
  Require(read.unit_length == written.unit_length, "the length unit changed");
  Require(read.unit_area == written.unit_area, "the area unit changed");
  Require(read.unit_force == written.unit_force, "the force unit changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The folder is static, so it is made once per process and each input overwrites the same three
  // files.
  static const kelvara::fuzz::PrivateFolder folder;
  const std::string input = folder.File("input.geo");
  const std::string first = folder.File("first.geo");
  const std::string second = folder.File("second.geo");
  kelvara::fuzz::WriteWholeFile(input, std::string(reinterpret_cast<const char*>(data), size));

  kelvara::ParameterSet ps;
  static_cast<void>(ps.geom_file.TryAssign(input));
  // Only input that loads has to round-trip; anything the reader refuses ends the run quietly.
  if (!kelvara::LoadGeomFile(ps).ok()) return 0;
  static_cast<void>(ps.geom_file.TryAssign(first));
  if (!kelvara::SaveGeomFile(ps).ok()) return 0;  // refused by the writer's checks
  // The first written bytes are kept to be compared with a second write of the reloaded set.
  const std::string first_text = kelvara::fuzz::ReadWholeFile(first);

  // A fresh set, so every field compared below must come from the file and none can be left over
  // from ps.
  kelvara::ParameterSet again;
  static_cast<void>(again.geom_file.TryAssign(first));
  const kelvara::Status loaded = kelvara::LoadGeomFile(again);
  Require(loaded.ok(), "a Geom file Kelvara wrote does not load: " + loaded.ToString());
  RequireSameParameterSet(ps, again);

  static_cast<void>(again.geom_file.TryAssign(second));
  const kelvara::Status saved = kelvara::SaveGeomFile(again);
  Require(saved.ok(), "a loaded Geom file is refused when written again: " + saved.ToString());
  // Equal bytes show that writing is stable after one load: load and write again change nothing.
  Require(kelvara::fuzz::ReadWholeFile(second) == first_text, "written twice, the Geom file differs");
  return 0;
}
