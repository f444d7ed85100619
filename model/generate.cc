// SPDX-License-Identifier: MIT
#include "model/generate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "model/checks.h"
#include "model/geom_file.h"
#include "number_text/number_text.h"

namespace kelvara {
namespace {

std::string NodeCountReport(std::int32_t created, std::int32_t nn) {
  char a[12];
  char b[12];
  IntegerField(created, 12, a);
  IntegerField(nn, 12, b);
  return "  * Eroare: NN_creat=" + std::string(a, 12) + " ; NN=" + std::string(b, 12);
}

}  // namespace

Status BuildTopology(const ParameterSet& ps, ModelTables& tables, std::ostream& report) {
  const std::int32_t nm = ps.NM;
  const bool meet = ps.cables_meet;
  const std::int64_t nn = std::int64_t{nm} * ps.nodes_per_station + 2 - (meet ? 1 : 0);
  if (nm < 1 || nn > std::numeric_limits<std::int32_t>::max() ||
      3 * std::int64_t{nm} > std::numeric_limits<std::int32_t>::max()) {
    return Status::Error("NM (number of modules) " + std::to_string(nm) + " gives no model");
  }
  if (meet && nm % 2 != 0) {
    return Status::Error("NM (number of modules) " + std::to_string(nm) +
                         " is odd; the cables cannot meet at a central node");
  }
  // The walk takes the central step when the middle station lies between
  // module 2 and the last module; with two modules it numbers the nodes as if
  // hangers joined the cables, one node past node_count.
  const bool central_node = meet && nm >= 4;
  tables.node_count = static_cast<std::int32_t>(nn);
  if (central_node) {
    tables.element_count = 3 * nm - 2;
  } else {
    tables.element_count = nm >= 2 ? 3 * nm - 1 : 3;  // one module still records the hanger of station 1
  }
  tables.topology = {true, nm, central_node};
  const std::int64_t created = central_node ? 2 * std::int64_t{nm} + 1 : 2 * std::int64_t{nm} + 2;
  if (created != nn) report << NodeCountReport(static_cast<std::int32_t>(created), tables.node_count) << '\n';
  return Status::Ok();
}

void TopologyRows(const ModelTables& tables, std::int64_t first, std::int64_t count, std::int32_t* out) {
  const TopologyForm& form = tables.topology;
  const std::int64_t nm = form.nm;
  const std::int64_t nn = tables.node_count;
  const std::int64_t half = nm / 2;  // the middle station, when the cables meet
  for (std::int64_t n = first; n < first + count; ++n, out += 4) {
    std::int64_t row[4] = {0, 0, 0, 0};
    if (form.ready && n >= 1 && n <= nn) {
      if (n >= (form.central_node ? 2 * nm : 2 * nm + 1)) {
        // The left supports, numbered last: the upper one meets element 1,
        // the bottom one element NM + 1 (it comes first when the cables meet).
        row[1] = n == 2 * nm + 1 ? 1 : nm + 1;
      } else if (form.central_node && n == 2 * half - 1) {
        row[0] = half;
        row[1] = half + 1;
        row[2] = nm + half;
        row[3] = nm + half + 1;
      } else {
        const bool upper = n % 2 == 1;
        std::int64_t j = (n + 1) / 2;  // the station
        if (form.central_node && !upper && j >= half) ++j;
        // Hangers: station j's is 2 NM + j, less 1 past the middle when the
        // cables meet; the first module records station 1's even when it is
        // the last station.
        const bool hanger = j < nm || j == 1;
        const std::int64_t h = 2 * nm + j - (form.central_node && j > half ? 1 : 0);
        const std::int64_t base = upper ? 0 : nm;
        row[0] = base + j;
        row[1] = j < nm ? base + j + 1 : 0;
        row[upper ? 3 : 2] = hanger ? h : 0;
      }
    }
    for (int c = 0; c < 4; ++c) out[c] = static_cast<std::int32_t>(row[c]);
  }
}

namespace {

// The coordinates of node n, rounded once to single precision: the left
// supports are the last two nodes, the upper cable has the odd numbers 2j - 1
// of its stations j = 1 .. NM, the bottom cable the even numbers 2k, its k-th
// node standing at station k, or at station k + 1 past the middle when the
// cables meet there.
void NodeAt(const CoordinateForm& form, std::int64_t nn, std::int64_t n, float* xy) {
  const double h = form.h;
  const double fs = form.fs;
  const double fi = form.fi;
  const double lm = form.lm;
  const double half_span = form.half_span;
  double x = 0;
  double y = 0;
  if (n == nn - 1) {
    y = form.cables_meet ? 0.0 : h;
  } else if (n == nn) {
    y = form.cables_meet ? h : 0.0;
  } else if (n % 2 == 1) {
    x = static_cast<double>((n + 1) / 2) * lm;
    const double q = x / half_span - 1.0;
    y = q * q * fs + (h - fs);
  } else {
    const std::int64_t k = n / 2;
    x = static_cast<double>(form.cables_meet && k >= form.nm / 2 ? k + 1 : k) * lm;
    const double q = x / half_span - 1.0;
    y = fi - q * q * fi;
  }
  xy[0] = static_cast<float>(x);
  xy[1] = static_cast<float>(y);
}

bool FiniteNode(const CoordinateForm& form, std::int64_t nn, std::int64_t n) {
  float xy[2];
  NodeAt(form, nn, n, xy);
  return std::isfinite(xy[0]) && std::isfinite(xy[1]);
}

}  // namespace

Status NodeCoordinates(const ParameterSet& ps, ModelTables& tables) {
  const std::int64_t nn = tables.node_count;
  const CoordinateForm form{true, ps.NM, ps.cables_meet, ps.LM, ps.FS, ps.FI, ps.H, ps.half_span};
  // x grows with the station and y is monotonic in q * q along each cable, so
  // every coordinate lies between those of the end stations and the stations
  // around mid-span: when those are finite, all are. Otherwise look for the
  // first node that is not.
  const std::int64_t nm = ps.NM;
  bool finite = true;
  for (const std::int64_t j : {std::int64_t{1}, nm / 2 - 1, nm / 2, nm / 2 + 1, nm / 2 + 2, nm}) {
    for (const std::int64_t n : {2 * j - 1, 2 * j, 2 * j - 2, nn - 1, nn}) {
      if (n >= 1 && n <= nn && !FiniteNode(form, nn, n)) finite = false;
    }
  }
  for (std::int64_t n = 1; !finite && n <= nn; ++n) {
    if (!FiniteNode(form, nn, n)) {
      return Status::Error("node " + std::to_string(n) +
                           " gets a coordinate that is not a finite number; the dimensions are too large");
    }
  }
  tables.coordinates = form;
  return Status::Ok();
}

void CoordinateRows(const ModelTables& tables, std::int64_t first, std::int64_t count, float* out) {
  const std::int64_t nn = tables.node_count;
  for (std::int64_t n = first; n < first + count; ++n, out += 2) {
    if (tables.coordinates.ready && n >= 1 && n <= nn) {
      NodeAt(tables.coordinates, nn, n, out);
    } else {
      out[0] = out[1] = 0.0f;
    }
  }
}

std::array<float, kMemberFamilies> PretensionForces(const ParameterSet& ps) {
  const double p = double{ps.H0} * double{ps.FI};
  const double half_span = ps.half_span;
  const float upper = static_cast<float>(p / double{ps.FS});
  const float hanger = static_cast<float>((p * 2.0) / (half_span * half_span) * double{ps.LM});
  return {upper, ps.H0, hanger};
}

Status ElementProperties(const ParameterSet& ps, ModelTables& tables) {
  const std::int64_t nm = ps.NM;
  const bool meet = ps.cables_meet;
  const std::int64_t nh = meet ? nm - 2 : nm - 1;
  const std::array<float, kMemberFamilies> forces = PretensionForces(ps);
  if (!std::isfinite(forces[0]) || !std::isfinite(forces[2])) {
    return Status::Error("the pretension forces are not finite numbers; check FS, H0 and the span");
  }
  // Element e by its family range; an element beyond the ranges gets 0.
  PropertyForm form;
  form.ready = true;
  form.family_end = {nm, 2 * nm, 2 * nm + std::max<std::int64_t>(nh, 0)};
  form.area = {ps.area_upper, ps.area_bottom, ps.area_hanger};
  form.force = forces;
  tables.properties = form;

  tables.type_end.fill(0);
  const std::int32_t family_type[kMemberFamilies] = {ps.material_type_upper, ps.material_type_bottom,
                                                     ps.material_type_hanger};
  const std::int32_t family_end[kMemberFamilies] = {ps.NM, 2 * ps.NM, tables.element_count};
  for (int f = 0; f < kMemberFamilies; ++f) {
    const std::int32_t m = family_type[f];
    if (m >= 1 && m <= kMaxMaterials) tables.type_end[static_cast<std::size_t>(m - 1)] = family_end[f];
  }
  tables.group_end.fill(0);
  tables.group_end[0] = ps.NM;
  tables.group_end[1] = 2 * ps.NM;
  tables.group_end[2] = tables.element_count;
  return Status::Ok();
}

void PropertyRows(const ModelTables& tables, std::int64_t first, std::int64_t count, float* out) {
  const PropertyForm& form = tables.properties;
  for (std::int64_t e = first; e < first + count; ++e, out += 2) {
    out[0] = out[1] = 0.0f;
    if (!form.ready || e < 1 || e > tables.element_count) continue;
    for (std::size_t f = 0; f < kMemberFamilies; ++f) {
      if (e <= form.family_end[f]) {
        out[0] = form.area[f];
        out[1] = form.force[f];
        break;
      }
    }
  }
}

std::int32_t MaterialTypeOf(const ModelTables& tables, std::int32_t e) {
  for (int m = 1; m <= kMaxMaterials; ++m) {
    if (e <= tables.type_end[static_cast<std::size_t>(m - 1)]) return m;
  }
  return kMaxMaterials + 1;
}

void SetDerivedFields(ParameterSet& ps) {
  ps.cables_meet = CablesMeet(ps);
  ps.half_span = static_cast<float>(static_cast<double>(ps.NM) * double{ps.LM} * 0.5);
}

namespace {

// Generation from a Geom file's contents, read from disk or from a text.
Status GenerateFromContents(ParameterSet& ps, const GeomContents& c, ModelTables& tables, std::ostream& report) {
  Status s;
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

}  // namespace

Status GenerateModel(ParameterSet& ps, ModelTables& tables, std::ostream& report, std::vector<GeomLineNote>* notes) {
  GeomContents c;
  Status s = ReadGeomFile(ps, &c);
  if (s.ok()) s = GenerateFromContents(ps, c, tables, report);
  if (s.ok() && notes != nullptr) *notes = std::move(c.notes);
  return s;
}

Status GenerateModelFromText(ParameterSet& ps, ModelTables& tables, std::string geom_text, std::ostream& report) {
  LineReader reader;
  reader.OpenText(std::move(geom_text), std::string(ps.geom_file.Trimmed()));
  GeomContents c;
  const Status s = ReadGeomContents(reader, &c);
  if (!s.ok()) return s;
  return GenerateFromContents(ps, c, tables, report);
}

}  // namespace kelvara
