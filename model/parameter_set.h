// The Parameter set: the one record that describes the cable truss being
// edited, plus the derived fields and model constants that generation sets.
//
// There is exactly one per run. The application owns it and passes it by
// reference to every routine that reads or writes it; tests make fresh ones.
// A default-constructed record is the program's start state: every number 0,
// every text empty (all blanks).
//
// The truss: an upper cable hanging from supports at height H with sag FS,
// a bottom cable anchored at height 0 rising by FI, NM modules of length LM,
// vertical hangers at the module boundaries. When FS + FI reaches H the
// cables meet in one central node.
#ifndef KELVARA_MODEL_PARAMETER_SET_H_
#define KELVARA_MODEL_PARAMETER_SET_H_

#include <array>
#include <cstdint>

#include "model/fixed_text.h"

namespace kelvara {

inline constexpr int MAX_MATERIALS = 5;
inline constexpr int kMaterialColumns = 6;

// Columns of a material row, in the order every file writes them.
enum MaterialColumn : int {
  MASS_DENSITY = 0,
  ELASTICITY_MODULUS = 1,
  SIGMA_TENSION = 2,
  SIGMA_COMPRESSION = 3,
  MAT_VALUE5 = 4,  // carried from Geom file to Geom file; no control edits it
  MAT_VALUE6 = 5,
};

using MaterialRow = std::array<float, kMaterialColumns>;

struct ParameterSet {
  // User fields.
  Title TITLE;
  std::int32_t NM = 0;  // number of modules
  float LM = 0;         // module length
  float FS = 0;         // sag of the upper cable at mid-span
  float FI = 0;         // rise of the bottom cable at mid-span
  float H = 0;          // truss height between the supports of the two cables
  float H0 = 0;         // pretensioning force
  float AREA_UPPER = 0;
  float AREA_BOTTOM = 0;
  float AREA_HANGER = 0;
  std::int32_t MTYPE_UPPER = 0;  // material type (row of the table); 0 = not set
  std::int32_t MTYPE_BOTTOM = 0;
  std::int32_t MTYPE_HANGER = 0;
  std::int32_t NMAT = 0;  // material rows in use: 1 .. NMAT
  std::array<MaterialRow, MAX_MATERIALS> MATERIALS{};  // row K at index K - 1
  UnitName UNIT_LENGTH;
  UnitName UNIT_AREA;
  UnitName UNIT_FORCE;
  PathText GEOM_FILE;
  PathText ANALYSIS_FILE;

  // Derived fields, set by the Generation driver from the Geom file it reads.
  float HALF_SPAN = 0;           // NM * LM * 0.5
  std::int32_t CABLES_MEET = 0;  // 1: central-node layout, 0: hanger layout

  // Model constants, set by the Generation driver.
  std::int32_t NDIM = 0;               // 2: the model is plane
  std::int32_t TOPO_COLS = 0;          // 4 element columns per node
  std::int32_t NODES_PER_STATION = 0;  // 2: one node on each cable
  std::int32_t NFAMILIES = 0;          // 3: upper cable, bottom cable, hanger

  // Material row k (1 .. MAX_MATERIALS).
  MaterialRow& Material(int k) { return MATERIALS[static_cast<std::size_t>(k - 1)]; }
  const MaterialRow& Material(int k) const { return MATERIALS[static_cast<std::size_t>(k - 1)]; }

  // The largest of the three member material types.
  std::int32_t LargestMemberType() const;
};

inline std::int32_t ParameterSet::LargestMemberType() const {
  std::int32_t m = MTYPE_UPPER;
  if (MTYPE_BOTTOM > m) m = MTYPE_BOTTOM;
  if (MTYPE_HANGER > m) m = MTYPE_HANGER;
  return m;
}

}  // namespace kelvara

#endif  // KELVARA_MODEL_PARAMETER_SET_H_
