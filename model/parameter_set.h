// SPDX-License-Identifier: MIT
// The Parameter set: the one record that describes the cable truss being
// edited, plus the derived fields that generation sets and the model
// constants.
//
// There is exactly one per run. The application owns it and passes it by
// reference to every routine that reads or writes it; tests make fresh ones.
// A default-constructed record is the program's start state: every number 0,
// every text empty (all blanks).
//
// The truss: an upper cable hanging from supports at height H with sag FS,
// a bottom cable anchored at height 0 rising by FI, NM modules of length LM,
// vertical hangers at the module boundaries. When FS + FI reaches H (or
// equals it within rounding; CablesMeet in checks.h decides) the cables meet
// in one central node.
#ifndef KELVARA_MODEL_PARAMETER_SET_H_
#define KELVARA_MODEL_PARAMETER_SET_H_

#include <array>
#include <cstdint>

#include "io/fixed_text.h"

namespace kelvara {

inline constexpr int kMaxMaterials = 5;
inline constexpr int kMaterialColumns = 6;
// The member families, in the order every table keeps them: upper cable,
// bottom cable, hanger.
inline constexpr int kMemberFamilies = 3;

// Columns of a material row, in the order every file writes them.
enum MaterialColumn : int {
  kMassDensity = 0,
  kElasticityModulus = 1,
  kSigmaTension = 2,
  kSigmaCompression = 3,
  kMaterialValue5 = 4,  // carried from Geom file to Geom file; no control edits it
  kMaterialValue6 = 5,
};

using MaterialRow = std::array<float, kMaterialColumns>;

// What each column of a material row is called, in MaterialColumn order: in
// a message ("the mass density of material row 2") and as a table's heading,
// and what it is measured in. The one table for the Geom file's reader, the
// Analysis geometry file's reader, the preview's tables and the report. The
// fifth and sixth values are carried from file to file; Kelvara uses
// neither.
enum class MaterialUnit {
  kMassDensity,   // a mass per volume of the file's length unit
  kForcePerArea,  // the file's force unit over its area unit (kN/m2)
  kNone,          // unused by Kelvara: no unit is known
};
struct MaterialColumnName {
  const char* name;
  const char* heading;
  MaterialUnit unit;
};
inline constexpr std::array<MaterialColumnName, kMaterialColumns> kMaterialColumnNames = {{
    {"mass density", "Mass density", MaterialUnit::kMassDensity},
    {"elasticity modulus", "Elasticity modulus", MaterialUnit::kForcePerArea},
    {"tension sigma", "Tension sigma", MaterialUnit::kForcePerArea},
    {"compression sigma", "Compression sigma", MaterialUnit::kForcePerArea},
    {"fifth value", "Fifth value (unused)", MaterialUnit::kNone},
    {"sixth value", "Sixth value (unused)", MaterialUnit::kNone},
}};

// What the report says of the fifth and sixth values.
inline constexpr char kUnusedMaterialValues[] =
    "The fifth and sixth values of a material row are carried from the Geom file into the Analysis geometry "
    "file as they stand; Kelvara uses neither.";

struct ParameterSet {
  // User fields.
  Title title;
  std::int32_t NM = 0;  // number of modules
  float LM = 0;         // module length
  float FS = 0;         // sag of the upper cable at mid-span
  float FI = 0;         // rise of the bottom cable at mid-span
  float H = 0;          // truss height between the supports of the two cables
  float H0 = 0;         // pretensioning force
  float area_upper = 0;
  float area_bottom = 0;
  float area_hanger = 0;
  std::int32_t material_type_upper = 0;  // material type (row of the table); 0 = not set
  std::int32_t material_type_bottom = 0;
  std::int32_t material_type_hanger = 0;
  std::int32_t material_rows = 0;                      // material rows in use: 1 .. material_rows
  std::array<MaterialRow, kMaxMaterials> materials{};  // row K at index K - 1
  UnitName unit_length;
  UnitName unit_area;
  UnitName unit_force;
  PathText geom_file;
  PathText analysis_file;

  // Derived fields, set by the Generation driver from the Geom file it reads.
  float half_span = 0;       // NM * LM * 0.5
  bool cables_meet = false;  // true: central-node layout; false: hanger layout

  // Model constants: the same for every truss.
  static constexpr std::int32_t dimensions = 2;         // the model is plane
  static constexpr std::int32_t topology_columns = 4;   // element columns per node
  static constexpr std::int32_t nodes_per_station = 2;  // one node on each cable

  // Material row k (1 .. kMaxMaterials).
  MaterialRow& Material(int k) { return materials[static_cast<std::size_t>(k - 1)]; }
  const MaterialRow& Material(int k) const { return materials[static_cast<std::size_t>(k - 1)]; }

  // The largest of the three member material types.
  std::int32_t LargestMemberType() const;
};

inline std::int32_t ParameterSet::LargestMemberType() const {
  std::int32_t m = material_type_upper;
  if (material_type_bottom > m) m = material_type_bottom;
  if (material_type_hanger > m) m = material_type_hanger;
  return m;
}

}  // namespace kelvara

#endif  // KELVARA_MODEL_PARAMETER_SET_H_
