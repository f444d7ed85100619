// SPDX-License-Identifier: MIT
// Fuzz target: any bytes as a Geom file. Reading must end in a value or a
// clear Status, never a crash, a hang or undefined behaviour; a file that
// reads is checked and, when small enough, generated.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "model/model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelvara::LineReader reader;
  reader.OpenText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.geo");
  kelvara::GeomContents contents;
  if (!kelvara::ReadGeomContents(reader, &contents).ok()) return 0;

  kelvara::ParameterSet ps;
  kelvara::StoreUserFields(contents, ps);
  ps.material_rows = ps.LargestMemberType();
  for (const auto& row : contents.rows) ps.Material(row.k) = row.values;
  kelvara::SetDerivedFields(ps);
  if (!kelvara::ModelRefusals(ps).empty() || ps.NM > 5000) return 0;

  kelvara::ModelTables tables;
  std::ostringstream report;
  if (kelvara::BuildTopology(ps, tables, report).ok() && kelvara::NodeCoordinates(ps, tables).ok()) {
    static_cast<void>(kelvara::ElementProperties(ps, tables));
  }
  return 0;
}
