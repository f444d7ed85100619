// SPDX-License-Identifier: MIT
// The Model tables: the finite-element model that generation builds.
//
// Numbering. Station j (0 .. NM) is the module boundary at x = j * LM. The
// upper-cable node of station j >= 1 is 2j - 1; its bottom-cable node is 2j
// (with hangers everywhere), or, when the cables meet, 2j before the middle
// station, none at it, and 2j - 2 after it. The two nodes of station 0 come
// last, so the four support nodes are always node_count - 3 .. node_count.
// Elements: the upper cable of module m is m, the bottom cable NM + m,
// hangers follow from 2 NM + 1 in station order.
//
// The counts and the two small tables live here for the whole run. The three
// large tables (topology, coordinates, element properties) are never stored:
// each generator leaves here what it takes to compute any row of its table in
// closed form, and TopologyRows, CoordinateRows and PropertyRows (generate.h)
// give the rows in order, so the writer renders them as they are computed.
// Memory stays small and fixed for any NM, and no temporary file is made.
#ifndef KELVARA_MODEL_MODEL_TABLES_H_
#define KELVARA_MODEL_MODEL_TABLES_H_

#include <array>
#include <cstdint>

#include "model/parameter_set.h"

namespace kelvara {

inline constexpr int kMaxGroups = 100;

// What topology generation hands on: the walk's layout.
struct TopologyForm {
  bool ready = false;
  std::int32_t nm = 0;
  bool central_node = false;  // the walk took the central step (cables meet, NM >= 4)
};

// What node generation hands on: the cables' inputs, as stored.
struct CoordinateForm {
  bool ready = false;
  std::int32_t nm = 0;
  bool cables_meet = false;
  float lm = 0, fs = 0, fi = 0, h = 0, half_span = 0;
};

// What element-property assignment hands on: each family's element range,
// area and pretension force (upper cable, bottom cable, hangers).
struct PropertyForm {
  bool ready = false;
  std::array<std::int64_t, kMemberFamilies> family_end{};  // last element of each family
  std::array<float, kMemberFamilies> area{};
  std::array<float, kMemberFamilies> force{};
};

struct ModelTables {
  std::int32_t node_count = 0;
  std::int32_t element_count = 0;
  // Last element of each member-family group; 0 after the last group.
  std::array<std::int32_t, kMaxGroups> group_end{};
  // Entry m - 1: last element of the range that uses material type m.
  std::array<std::int32_t, kMaxMaterials> type_end{};

  // What the three large tables are computed from (generate.h):
  TopologyForm topology;       // TopologyRows: 4 elements a node
  CoordinateForm coordinates;  // CoordinateRows: x, y a node
  PropertyForm properties;     // PropertyRows: area, force an element
};

}  // namespace kelvara

#endif  // KELVARA_MODEL_MODEL_TABLES_H_
