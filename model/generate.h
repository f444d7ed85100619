// Generation: from a Geom file to the Model tables.
//
// GenerateModel reads the Geom file named by geom_file into the
// Parameter set (the model is always built from the file on disk, never from
// values typed since), clears the material table before the file's rows are
// stored, sets material_rows to the largest member material type, sets half_span,
// cables_meet and the model constants, refuses a model that cannot be built
// right (see checks.h), and runs BuildTopology, NodeCoordinates and ElementProperties in that order. On any
// failure the Parameter set and the Model tables are left as they were.
//
// The generators trust the driver's checks but never write outside their
// tables: BuildTopology drops topology entries for rows beyond node_count, and ElementProperties gives
// elements beyond the family ranges area and force 0.
#ifndef KELVARA_MODEL_GENERATE_H_
#define KELVARA_MODEL_GENERATE_H_

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

#include "model/model_tables.h"
#include "model/parameter_set.h"
#include "model/status.h"

namespace kelvara {

Status GenerateModel(ParameterSet& ps, ModelTables& tables, std::ostream& report);

// Sets the model constants, cables_meet and half_span from the user fields.
void SetDerivedFields(ParameterSet& ps);

// Topology: sets node_count and element_count and hands over topology. When the walk ends on another
// node count than node_count it writes the node-count report line to `report` and
// goes on.
Status BuildTopology(const ParameterSet& ps, ModelTables& tables, std::ostream& report);

// The walk's module steps. Node and element arrays are (upper, bottom) and
// (upper, bottom, hanger); topo is node_count rows of 4 columns.
//
// topology is built straight into its hand-over file through a window of rows:
// the walk moves along the span, so the rows behind it are final and go to
// the file in order; the rare entry for a row already in the file (the first
// module, recorded last) is patched there. Memory stays small and fixed for
// any NM.
class Topology {
 public:
  Topology(std::int32_t rows, HandOver& out);
  // Sets topology(node, column) (both from 1); entries outside the table are dropped.
  void Set(std::int32_t node, int column, std::int32_t element);
  // Writes the rows still in the window; the first failure of any step.
  Status Finish();

 private:
  void Slide(std::int64_t new_base);

  static constexpr std::int64_t kWindow = 8192;  // rows
  std::int32_t rows_;
  HandOver& out_;
  std::vector<std::int32_t> window_;  // rows base_ .. base_ + kWindow - 1, 4 entries each
  std::int64_t base_ = 1;
  Status status_;
};
using StationNodes = std::array<std::int32_t, 2>;
using ModuleElems = std::array<std::int32_t, 3>;
void FirstModule(const StationNodes& prev_nodes, const ModuleElems& prev_elems, const StationNodes& next_nodes,
               Topology& topo);
void InnerModule(const StationNodes& prev_nodes, const ModuleElems& prev_elems, StationNodes& next_nodes,
                 ModuleElems& next_elems, Topology& topo);
void LastModule(const StationNodes& prev_nodes, const ModuleElems& prev_elems, StationNodes& next_nodes,
                ModuleElems& next_elems, Topology& topo);
void CentralModule(const StationNodes& prev_nodes, const ModuleElems& prev_elems, StationNodes& next_nodes,
                  ModuleElems& next_elems, Topology& topo);

// Node coordinates on the two parabolic cables; hands over coordinates.
Status NodeCoordinates(const ParameterSet& ps, ModelTables& tables);

// Element areas and pretension forces (handed over), group_end and type_end.
// type_end(m) is the last element of the last member family whose material
// type is m.
Status ElementProperties(const ParameterSet& ps, ModelTables& tables);

// The material type of element e: the smallest m with e <= type_end(m), or 6.
std::int32_t MaterialTypeOf(const ModelTables& tables, std::int32_t e);

}  // namespace kelvara

#endif  // KELVARA_MODEL_GENERATE_H_
