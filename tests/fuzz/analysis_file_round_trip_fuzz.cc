// SPDX-License-Identifier: MIT
// Fuzz target: any bytes as a Geom file. For every input that generates a
// model (of at most kMaxModules modules, so a run stays fast), the reader
// must read back exactly the model the writer wrote: the header, counts,
// supports and units, every node with its coordinates (each the float nearest
// its 7-digit text) and its topology row, every element with its two nodes,
// its group and its material, every group with its range, area and force,
// and every material with its range end and values.
#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_file/analysis_file.h"
#include "analysis_file/analysis_reader.h"
#include "fuzz_support.h"
#include "io/text_encoding.h"
#include "model/generate.h"
#include "model/geom_file.h"

namespace {

using kelvara::fuzz::Describe;
using kelvara::fuzz::ReadsBackAsText;
using kelvara::fuzz::Require;

constexpr std::int32_t kMaxModules = 300;
constexpr const char kName[] = "round-trip.dat";

std::string At(const char* what, std::int64_t n) { return std::string(what) + " " + std::to_string(n); }

void RequireRealReadBack(float written, float read, const std::string& what) {
  Require(ReadsBackAsText(written, read),
          what + " was written as " + Describe(written) + " and read as " + Describe(read));
}

// A title or unit name as the reader keeps it: without trailing blanks, as
// the characters its bytes stand for.
std::string AsRead(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return kelvara::ShownText(text);
}

// The model as generation built it, from its hand-over tables.
struct GeneratedModel {
  kelvara::ParameterSet ps;
  kelvara::ModelTables tables;
  std::vector<float> coordinates;
  std::vector<std::int32_t> topology;
  std::vector<float> properties;
};

void RequireSameModel(const GeneratedModel& g, const kelvara::AnalysisModel& m) {
  const std::int32_t nn = g.tables.node_count;
  const std::int32_t ne = g.tables.element_count;
  Require(m.layout == (g.ps.cables_meet ? kelvara::AnalysisLayout::kCentralNode : kelvara::AnalysisLayout::kHangers),
          "the layout changed");
  Require(m.title == AsRead(g.ps.title.View()), "the title changed");
  Require(m.node_count == nn && m.element_count == ne, "the counts changed");
  Require(m.support_first == nn - 3 && m.support_last == nn, "the support nodes changed");
  Require(m.unit_length == AsRead(g.ps.unit_length.View()), "the length unit changed");
  Require(m.unit_area == AsRead(g.ps.unit_area.View()), "the area unit changed");
  Require(m.unit_force == AsRead(g.ps.unit_force.View()), "the force unit changed");
  Require(m.own_path == kName && m.written == "14/12/2007   13:05:09", "the end lines changed");

  // Nodes, and the two nodes of each element from the topology rows.
  Require(m.nodes.size() == static_cast<std::size_t>(nn), "node count");
  std::vector<std::array<std::int32_t, 2>> ends(static_cast<std::size_t>(ne), {0, 0});
  for (std::int32_t n = 1; n <= nn; ++n) {
    const std::size_t i = static_cast<std::size_t>(n - 1);
    RequireRealReadBack(g.coordinates[2 * i], m.Node(n).x, At("x of node", n));
    RequireRealReadBack(g.coordinates[2 * i + 1], m.Node(n).y, At("y of node", n));
    for (std::size_t c = 0; c < 4; ++c) {
      const std::int32_t e = g.topology[4 * i + c];
      Require(m.Node(n).topo[c] == e, At("the topology row of node", n));
      if (e < 1 || e > ne) continue;
      auto& end = ends[static_cast<std::size_t>(e - 1)];
      (end[0] == 0 ? end[0] : end[1]) = n;
    }
  }

  // Groups: consecutive ranges from group_end; the writer gives each group
  // the area and force of its last element.
  std::size_t groups = 0;
  while (groups < g.tables.group_end.size() && g.tables.group_end[groups] != 0) ++groups;
  Require(m.groups.size() == groups, "the number of groups changed");
  for (std::size_t k = 0; k < groups; ++k) {
    const std::int32_t first = k == 0 ? 1 : g.tables.group_end[k - 1] + 1;
    const std::int32_t last = g.tables.group_end[k];
    const kelvara::AnalysisGroup& group = m.groups[k];
    Require(group.first == first && group.last == last, At("the range of group", static_cast<std::int64_t>(k) + 1));
    const std::size_t p = static_cast<std::size_t>(last - 1) * 2;
    RequireRealReadBack(g.properties[p], group.area, At("the area of group", static_cast<std::int64_t>(k) + 1));
    RequireRealReadBack(g.properties[p + 1], group.force, At("the force of group", static_cast<std::int64_t>(k) + 1));
  }

  // Materials: rows 1 .. material_rows with their range ends and values.
  Require(m.materials.size() == static_cast<std::size_t>(g.ps.material_rows), "the number of materials changed");
  for (std::int32_t k = 1; k <= g.ps.material_rows; ++k) {
    Require(m.Material(k).type_end == g.tables.type_end[static_cast<std::size_t>(k - 1)],
            At("the range of material", k));
    for (std::size_t j = 0; j < static_cast<std::size_t>(kelvara::kMaterialColumns); ++j) {
      RequireRealReadBack(g.ps.Material(k)[j], m.Material(k).values[j], At("a value of material", k));
    }
  }

  // Elements: their two nodes, group and material.
  Require(m.elements.size() == static_cast<std::size_t>(ne), "element count");
  for (std::int32_t e = 1; e <= ne; ++e) {
    const auto& end = ends[static_cast<std::size_t>(e - 1)];
    const kelvara::AnalysisElement& element = m.Element(e);
    Require(element.node1 == std::min(end[0], end[1]) && element.node2 == std::max(end[0], end[1]),
            At("the nodes of element", e));
    std::int32_t group = 1;
    while (static_cast<std::size_t>(group) <= groups && e > g.tables.group_end[static_cast<std::size_t>(group - 1)])
      ++group;
    Require(element.group == group, At("the group of element", e));
    Require(element.material == kelvara::MaterialTypeOf(g.tables, e), At("the material of element", e));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kelvara::fuzz::PrivateFolder folder;
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    kelvara::LineReader lines;
    lines.OpenText(text, "fuzz.geo");
    kelvara::GeomContents contents;
    if (!kelvara::ReadGeomContents(lines, &contents).ok() || contents.NM > kMaxModules) return 0;
  }
  const std::string geom = folder.File("input.geo");
  kelvara::fuzz::WriteWholeFile(geom, text);

  kelvara::ParameterSet ps;
  static_cast<void>(ps.geom_file.TryAssign(geom));
  static_cast<void>(ps.analysis_file.TryAssign(kName));
  kelvara::ModelTables tables;
  std::ostringstream report;
  std::tm now{};
  now.tm_mday = 14;
  now.tm_mon = 11;
  now.tm_year = 107;
  now.tm_hour = 13;
  now.tm_min = 5;
  now.tm_sec = 9;
  std::string written;
  if (!kelvara::RenderAnalysisText(ps, tables, report, now, &written).ok()) return 0;

  GeneratedModel g;
  g.ps = ps;
  const kelvara::Status generated = kelvara::GenerateModel(g.ps, g.tables, report);
  Require(generated.ok(), "generation failed the second time: " + generated.ToString());
  const auto nn = static_cast<std::size_t>(g.tables.node_count);
  const auto ne = static_cast<std::size_t>(g.tables.element_count);
  g.coordinates.assign(nn * 2, 0.0f);
  g.topology.assign(nn * 4, 0);
  g.properties.assign(ne * 2, 0.0f);
  kelvara::CoordinateRows(g.tables, 1, static_cast<std::int64_t>(nn), g.coordinates.data());
  kelvara::TopologyRows(g.tables, 1, static_cast<std::int64_t>(nn), g.topology.data());
  kelvara::PropertyRows(g.tables, 1, static_cast<std::int64_t>(ne), g.properties.data());

  kelvara::AnalysisModel model;
  const kelvara::Status read = kelvara::ReadAnalysisText(written, kName, &model);
  Require(read.ok(), "the file Kelvara wrote does not read: " + read.ToString());
  RequireSameModel(g, model);
  return 0;
}
