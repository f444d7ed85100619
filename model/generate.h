// SPDX-License-Identifier: MIT
// Generation: from a Geom file to the Model tables.
//
// GenerateModel reads the Geom file named by geom_file into the Parameter set
// (the model is always built from the file on disk, never from values typed
// since), clears the material table before the file's rows are stored, sets
// material_rows to the largest member material type, sets half_span and
// cables_meet, refuses a model that cannot be built
// right (see checks.h), and runs BuildTopology, NodeCoordinates and
// ElementProperties in that order. On any failure the Parameter set and the
// Model tables are left as they were.
//
// The generators trust the driver's checks but never describe anything
// outside their tables: BuildTopology drops topology entries for rows beyond
// node_count, and ElementProperties gives elements beyond the family ranges
// area and force 0.
#ifndef KELVARA_MODEL_GENERATE_H_
#define KELVARA_MODEL_GENERATE_H_

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "model/model_tables.h"
#include "model/model_warnings.h"
#include "model/parameter_set.h"
#include "io/status.h"

namespace kelvara {

// When notes is given, it receives on success the lines of the Geom file
// that hold more values than were read from them (model/model_warnings.h).
Status GenerateModel(ParameterSet& ps, ModelTables& tables, std::ostream& report,
                     std::vector<GeomLineNote>* notes = nullptr);

// GenerateModel on the text of a Geom file instead of the file on disk: the
// model a Geom file of exactly that text would give. Messages name the file
// by geom_file. For values that never touch a disk (a variant of a study, a
// value set on the command line), so they are generated as they would be
// once written.
Status GenerateModelFromText(ParameterSet& ps, ModelTables& tables, std::string geom_text, std::ostream& report);

// Sets cables_meet and half_span from the user fields.
void SetDerivedFields(ParameterSet& ps);

// Topology: sets node_count and element_count and hands on the topology.
// Station by station, as a walk along the span numbers them: each cable
// node meets its cable's elements of the modules on its left and right and
// the hanger of its station; the middle node of the central-node layout meets
// the four cable elements around it; the left supports, numbered last, meet
// module 1. When the numbering ends on another node count than node_count (two
// modules meeting at a central node) it writes the node-count report line to
// `report`, drops the rows beyond node_count and goes on. An odd NM in the
// central-node layout gives no model.
Status BuildTopology(const ParameterSet& ps, ModelTables& tables, std::ostream& report);

// Node coordinates on the two parabolic cables; hands them on after checking
// that every coordinate is a finite single-precision value.
Status NodeCoordinates(const ParameterSet& ps, ModelTables& tables);

// The initial (pretension) force of each member family, as the Analysis
// geometry file gives it: upper cable H0 * FI / FS, bottom cable H0,
// hangers 8 * H0 * FI * LM / span^2, each computed in double precision from
// the stored values (the span as half_span holds it, so derived fields must
// be set) and rounded once. A force may come out infinite or not a number;
// ModelRefusals refuses such a model.
std::array<float, kMemberFamilies> PretensionForces(const ParameterSet& ps);

// Element areas and pretension forces (handed over), group_end and type_end.
// type_end(m) is the last element of the last member family whose material
// type is m.
Status ElementProperties(const ParameterSet& ps, ModelTables& tables);

// The rows of the three large tables, computed from what the generators
// handed on, in the record layout of model_tables.h. Each writes rows
// first .. first + count - 1 (numbered from 1) to out: 4 integers a node, 2
// reals (x, y) a node, 2 reals (area, force) an element. A row outside the
// table, or of a table not generated, is all zeros. Cheap enough to call for
// every row of a file as it is written.
void TopologyRows(const ModelTables& tables, std::int64_t first, std::int64_t count, std::int32_t* out);
void CoordinateRows(const ModelTables& tables, std::int64_t first, std::int64_t count, float* out);
void PropertyRows(const ModelTables& tables, std::int64_t first, std::int64_t count, float* out);

// The material type of element e: the smallest m with e <= type_end(m), or 6.
std::int32_t MaterialTypeOf(const ModelTables& tables, std::int32_t e);

}  // namespace kelvara

#endif  // KELVARA_MODEL_GENERATE_H_
