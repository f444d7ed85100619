#include "model/generate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <string>

#include "model/checks.h"
#include "model/geom_file.h"
#include "number_text/number_text.h"

namespace kelvara {
namespace {

// Records a module: left nodes, right nodes, its cable elements (upper,
// bottom) and, when record_hanger, the hanger of its right station.
void RecordModule(const StationNodes& left, const StationNodes& right, std::int32_t eu, std::int32_t eb,
                  bool record_hanger, std::int32_t hanger, Topology& topo) {
  topo.Set(left[0], 2, eu);
  topo.Set(left[1], 2, eb);
  topo.Set(right[0], 1, eu);
  topo.Set(right[1], 1, eb);
  if (record_hanger) {
    topo.Set(right[0], 4, hanger);
    topo.Set(right[1], 3, hanger);
  }
}

std::string NodeCountReport(std::int32_t created, std::int32_t nn) {
  char a[12];
  char b[12];
  IntegerField(created, 12, a);
  IntegerField(nn, 12, b);
  return "  * Eroare: NN_creat=" + std::string(a, 12) + " ; NN=" + std::string(b, 12);
}

Status OutOfMemory() { return Status::Error("not enough memory for the model tables"); }

}  // namespace

Topology::Topology(std::int32_t rows, HandOver& out) : rows_(rows), out_(out) {
  status_ = out_.Create();
  window_.assign(static_cast<std::size_t>(kWindow) * 4, 0);
}

void Topology::Slide(std::int64_t new_base) {
  // Rows base_ .. new_base - 1 are final: they go to the file in order.
  const std::int64_t leaving = std::min(new_base - base_, kWindow);
  if (status_.ok()) status_ = out_.Append(window_.data(), static_cast<std::size_t>(leaving) * 4 * sizeof(std::int32_t));
  std::copy(window_.begin() + leaving * 4, window_.end(), window_.begin());
  std::fill(window_.end() - leaving * 4, window_.end(), 0);
  // Rows skipped without being touched are zero.
  static const std::vector<std::int32_t> kZeros(static_cast<std::size_t>(kWindow) * 4, 0);
  for (std::int64_t row = base_ + kWindow; row < new_base && status_.ok();) {
    const std::int64_t n = std::min(new_base - row, kWindow);
    status_ = out_.Append(kZeros.data(), static_cast<std::size_t>(n) * 4 * sizeof(std::int32_t));
    row += n;
  }
  base_ = new_base;
}

void Topology::Set(std::int32_t node, int column, std::int32_t element) {
  if (node < 1 || node > rows_ || !status_.ok()) return;
  if (node < base_) {
    // A row already in the file: patch it there.
    const std::size_t offset = (static_cast<std::size_t>(node - 1) * 4 + static_cast<std::size_t>(column - 1)) *
                               sizeof(std::int32_t);
    status_ = out_.WriteAt(offset, &element, sizeof element);
    return;
  }
  if (node >= base_ + kWindow) Slide(node - kWindow / 2);
  window_[static_cast<std::size_t>(node - base_) * 4 + static_cast<std::size_t>(column - 1)] = element;
}

Status Topology::Finish() {
  while (status_.ok() && base_ <= rows_) {
    const std::int64_t n = std::min<std::int64_t>(rows_ - base_ + 1, kWindow);
    status_ = out_.Append(window_.data(), static_cast<std::size_t>(n) * 4 * sizeof(std::int32_t));
    std::fill(window_.begin(), window_.end(), 0);
    base_ += n;
  }
  return status_;
}

void FirstModule(const StationNodes& prev_nodes, const ModuleElems& prev_elems, const StationNodes& next_nodes,
               Topology& topo) {
  RecordModule(prev_nodes, next_nodes, prev_elems[0], prev_elems[1], true, prev_elems[2], topo);
}

void InnerModule(const StationNodes& prev_nodes, const ModuleElems& prev_elems, StationNodes& next_nodes,
                 ModuleElems& next_elems, Topology& topo) {
  for (int k = 0; k < 2; ++k) next_nodes[k] = prev_nodes[k] + 2;
  for (int k = 0; k < 3; ++k) next_elems[k] = prev_elems[k] + 1;
  RecordModule(prev_nodes, next_nodes, next_elems[0], next_elems[1], true, next_elems[2], topo);
}

void LastModule(const StationNodes& prev_nodes, const ModuleElems& prev_elems, StationNodes& next_nodes,
                ModuleElems& next_elems, Topology& topo) {
  for (int k = 0; k < 2; ++k) next_nodes[k] = prev_nodes[k] + 2;
  for (int k = 0; k < 2; ++k) next_elems[k] = prev_elems[k] + 1;
  next_elems[2] = prev_elems[2];
  RecordModule(prev_nodes, next_nodes, next_elems[0], next_elems[1], false, 0, topo);
}

void CentralModule(const StationNodes& prev_nodes, const ModuleElems& prev_elems, StationNodes& next_nodes,
                  ModuleElems& next_elems, Topology& topo) {
  const std::int32_t u = prev_nodes[0];
  const std::int32_t b = prev_nodes[1];
  const std::int32_t c = u + 2;  // the middle node
  next_nodes[0] = u + 4;
  next_nodes[1] = next_nodes[0] - 1;
  const std::int32_t enter_upper = prev_elems[0] + 1;
  const std::int32_t enter_bottom = prev_elems[1] + 1;
  next_elems[0] = prev_elems[0] + 2;
  next_elems[1] = prev_elems[1] + 2;
  next_elems[2] = prev_elems[2] + 1;
  topo.Set(c, 1, enter_upper);
  topo.Set(c, 2, next_elems[0]);
  topo.Set(c, 3, enter_bottom);
  topo.Set(c, 4, next_elems[1]);
  topo.Set(u, 2, enter_upper);
  topo.Set(b, 2, enter_bottom);
  topo.Set(next_nodes[0], 1, next_elems[0]);
  topo.Set(next_nodes[1], 1, next_elems[1]);
  topo.Set(next_nodes[0], 4, next_elems[2]);
  topo.Set(next_nodes[1], 3, next_elems[2]);
}

Status BuildTopology(const ParameterSet& ps, ModelTables& tables, std::ostream& report) {
  const std::int32_t nm = ps.NM;
  const bool meet = ps.cables_meet;
  const std::int64_t nn = std::int64_t{nm} * ps.nodes_per_station + 2 - (meet ? 1 : 0);
  if (nm < 1 || nn > std::numeric_limits<std::int32_t>::max()) {
    return Status::Error("NM (number of modules) " + std::to_string(nm) + " gives no model");
  }
  tables.node_count = static_cast<std::int32_t>(nn);
  Topology topo(tables.node_count, tables.topology);

  StationNodes prev_nodes{};
  ModuleElems prev_elems{};
  StationNodes next_nodes{1, 2};
  ModuleElems next_elems{1, nm + 1, 2 * nm + 1};
  for (std::int32_t i = 2; i <= nm; ++i) {
    prev_nodes = next_nodes;
    prev_elems = next_elems;
    if (i == nm) {
      LastModule(prev_nodes, prev_elems, next_nodes, next_elems, topo);
    } else if (!meet) {
      InnerModule(prev_nodes, prev_elems, next_nodes, next_elems, topo);
    } else if (i == nm / 2) {
      CentralModule(prev_nodes, prev_elems, next_nodes, next_elems, topo);
    } else if (i == nm / 2 + 1) {
      // Recorded by the central step.
    } else {
      InnerModule(prev_nodes, prev_elems, next_nodes, next_elems, topo);
    }
  }
  tables.element_count = next_elems[2];
  for (int k = 0; k < 2; ++k) prev_nodes[k] = next_nodes[k] + 2;
  next_nodes = {1, 2};
  prev_elems = {1, nm + 1, 2 * nm + 1};
  FirstModule(prev_nodes, prev_elems, next_nodes, topo);

  const std::int32_t created = std::max(prev_nodes[0], prev_nodes[1]);
  if (created != tables.node_count) report << NodeCountReport(created, tables.node_count) << '\n';
  return topo.Finish();
}

// Hands a table over in pieces of kPiece entries, built by fill(first, n, out).
constexpr std::size_t kPiece = 1 << 17;

template <typename F>
Status HandOverInPieces(HandOver& handover, std::size_t count, F fill) {
  std::vector<float> piece;
  try {
    piece.resize(std::min(count, kPiece));
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
  Status s = handover.Create();
  for (std::size_t first = 0; s.ok() && first < count; first += piece.size()) {
    const std::size_t n = std::min(piece.size(), count - first);
    s = fill(first, n, piece.data());
    if (s.ok()) s = handover.Append(piece.data(), n * sizeof(float));
  }
  return s;
}

Status NodeCoordinates(const ParameterSet& ps, ModelTables& tables) {
  const std::int64_t nn = tables.node_count;
  const std::int32_t nm = ps.NM;
  const bool meet = ps.cables_meet;
  const double h = ps.H;
  const double fs = ps.FS;
  const double fi = ps.FI;
  const double lm = ps.LM;
  const double half_span = ps.half_span;
  const double h_minus_fs = h - fs;
  // The coordinates of node n: the left supports are the last two nodes, the
  // upper cable has the odd numbers 2j - 1 of its stations j = 1 .. NM, the
  // bottom cable the even numbers 2k, its k-th node standing at station k, or
  // at station k + 1 past the middle when the cables meet there.
  auto node = [&](std::int64_t n, float* xy) {
    double x = 0;
    double y = 0;
    if (n == nn - 1) {
      y = meet ? 0.0 : h;
    } else if (n == nn) {
      y = meet ? h : 0.0;
    } else if (n % 2 == 1) {
      x = static_cast<double>((n + 1) / 2) * lm;
      const double q = x / half_span - 1.0;
      y = q * q * fs + h_minus_fs;
    } else {
      const std::int64_t k = n / 2;
      x = static_cast<double>(meet && k >= nm / 2 ? k + 1 : k) * lm;
      const double q = x / half_span - 1.0;
      y = fi - q * q * fi;
    }
    xy[0] = static_cast<float>(x);
    xy[1] = static_cast<float>(y);
    if (!std::isfinite(xy[0]) || !std::isfinite(xy[1])) {
      return Status::Error("node " + std::to_string(n) +
                           " gets a coordinate that is not a finite number; the dimensions are too large");
    }
    return Status::Ok();
  };
  return HandOverInPieces(tables.coordinates, static_cast<std::size_t>(nn) * 2,
                          [&](std::size_t first, std::size_t n, float* out) {
                            Status s;
                            for (std::size_t i = 0; i < n && s.ok(); i += 2) {
                              s = node(static_cast<std::int64_t>((first + i) / 2) + 1, out + i);
                            }
                            return s;
                          });
}

Status ElementProperties(const ParameterSet& ps, ModelTables& tables) {
  const std::int64_t nm = ps.NM;
  const std::int64_t ne = tables.element_count;
  const bool meet = ps.cables_meet;
  const std::int64_t nh = meet ? nm - 2 : nm - 1;
  const double p = double{ps.H0} * double{ps.FI};
  const double half_span = ps.half_span;
  const float upper_force = static_cast<float>(p / double{ps.FS});
  const float bottom_force = ps.H0;
  const float hanger_force = static_cast<float>((p * 2.0) / (half_span * half_span) * double{ps.LM});
  if (!std::isfinite(upper_force) || !std::isfinite(hanger_force)) {
    return Status::Error("the pretension forces are not finite numbers; check FS, H0 and the span");
  }
  // Element e by its family range; an element beyond the ranges gets 0.
  Status s = HandOverInPieces(tables.properties, static_cast<std::size_t>(std::max<std::int64_t>(ne, 0)) * 2,
                              [&](std::size_t first, std::size_t n, float* out) {
                                for (std::size_t i = 0; i < n; i += 2) {
                                  const auto e = static_cast<std::int64_t>((first + i) / 2) + 1;
                                  float area = 0;
                                  float force = 0;
                                  if (e <= nm) {
                                    area = ps.area_upper;
                                    force = upper_force;
                                  } else if (e <= 2 * nm) {
                                    area = ps.area_bottom;
                                    force = bottom_force;
                                  } else if (e <= 2 * nm + nh) {
                                    area = ps.area_hanger;
                                    force = hanger_force;
                                  }
                                  out[i] = area;
                                  out[i + 1] = force;
                                }
                                return Status::Ok();
                              });
  if (!s.ok()) return s;

  tables.type_end.fill(0);
  const std::int32_t family_type[3] = {ps.material_type_upper, ps.material_type_bottom, ps.material_type_hanger};
  const std::int32_t family_end[3] = {ps.NM, 2 * ps.NM, tables.element_count};
  for (int f = 0; f < 3; ++f) {
    const std::int32_t m = family_type[f];
    if (m >= 1 && m <= kMaxMaterials) tables.type_end[static_cast<std::size_t>(m - 1)] = family_end[f];
  }
  tables.group_end.fill(0);
  tables.group_end[0] = ps.NM;
  tables.group_end[1] = 2 * ps.NM;
  tables.group_end[2] = tables.element_count;
  return Status::Ok();
}

std::int32_t MaterialTypeOf(const ModelTables& tables, std::int32_t e) {
  for (int m = 1; m <= kMaxMaterials; ++m) {
    if (e <= tables.type_end[static_cast<std::size_t>(m - 1)]) return m;
  }
  return kMaxMaterials + 1;
}

void SetDerivedFields(ParameterSet& ps) {
  ps.dimensions = 2;
  ps.topology_columns = 4;
  ps.nodes_per_station = 2;
  ps.member_families = 3;
  ps.cables_meet = CablesMeet(ps);
  ps.half_span = static_cast<float>(static_cast<double>(ps.NM) * double{ps.LM} * 0.5);
}

Status GenerateModel(ParameterSet& ps, ModelTables& tables, std::ostream& report) {
  GeomContents c;
  Status s = ReadGeomFile(ps, &c);
  if (!s.ok()) return s;
  ParameterSet next = ps;
  StoreUserFields(c, next);
  SetDerivedFields(next);
  for (MaterialRow& row : next.materials) row.fill(0.0f);
  next.material_rows = next.LargestMemberType();
  for (const GeomContents::Row& row : c.rows) next.Material(row.k) = row.values;

  const std::string file(ps.geom_file.Trimmed());
  const std::vector<Refusal> refusals = ModelRefusals(next);
  if (!refusals.empty()) {
    const Refusal& r = refusals.front();
    return Status::Error(file, c.Line(r.field), r.message);
  }

  ModelTables fresh;
  s = BuildTopology(next, fresh, report);
  if (s.ok()) s = NodeCoordinates(next, fresh);
  if (s.ok()) s = ElementProperties(next, fresh);
  if (!s.ok()) return Status::Error(file, 0, s.what());
  ps = next;
  tables = std::move(fresh);
  return Status::Ok();
}

}  // namespace kelvara
