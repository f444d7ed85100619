// SPDX-License-Identifier: MIT
// Reading an Analysis geometry file back into a model.
//
// ReadAnalysis reads the file WriteAnalysisFile writes (LF or CR LF line
// ends) and rebuilds the finite-element model from it:
//  - every node with its coordinates and its topology row;
//  - every element from the two nodes whose topology rows name it, with the
//    lower-numbered node first;
//  - the group of every element from the group lines (area and initial
//    force are the group's);
//  - the material of every element from the material lines: material m
//    covers the elements up to its last element type_end(m) that no material
//    before it covers, so an entry 0 covers none.
//
// The title, the unit names and the path on the end line are kept as UTF-8,
// the characters the file's bytes stand for (ShownText,
// io/text_encoding.h): a file written by Kelvara holds them in Latin-1, one
// edited by hand may hold UTF-8. Messages quote the file's lines in the same
// way (MessageExcerpt).
//
// On success the model is whole: there are exactly node_count nodes and
// element_count elements, each element joins two different nodes, and every
// element has a group and a material. Anything else is refused with a Status
// naming the file, the line and the fault, and *model is left as it was. In
// particular:
//  - a header, keyword, count, node, topology, group or material line that
//    is missing, out of order or not of its shape;
//  - a node, group or material numbered out of turn, a value that is not a
//    number or too large for single precision;
//  - an element number outside 1 .. element_count in a topology row, an
//    element that appears twice in one row, at only one node, at no node or
//    at more than two nodes;
//  - groups that are not consecutive ranges covering elements
//    1 .. element_count, and material ranges that leave elements without a
//    material;
//  - a support line that names nodes outside 1 .. node_count.
// A fault found at the last line of a file that ends in the middle of that
// line (no line end) is said as what it is: the file ends in the middle of
// line N.
// The reader never trusts the counts of the count line for storage: nodes
// are stored as their lines arrive, and the per-element tables are sized only
// once node_count topology lines are really there (element_count is at most
// 2 x node_count, since each element sits at two of the four places a node
// row has).
#ifndef KELVARA_ANALYSIS_FILE_ANALYSIS_READER_H_
#define KELVARA_ANALYSIS_FILE_ANALYSIS_READER_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "io/files.h"
#include "model/parameter_set.h"
#include "io/status.h"

namespace kelvara {

// Which way the two cables are joined, from the file's third line.
enum class AnalysisLayout { kHangers, kCentralNode };

struct AnalysisNode {
  float x = 0;
  float y = 0;
  std::array<std::int32_t, 4> topo{};  // the elements meeting here, 0 for none
};

struct AnalysisElement {
  std::int32_t node1 = 0;  // end nodes, node1 < node2
  std::int32_t node2 = 0;
  std::int32_t group = 0;     // 1 .. number of groups
  std::int32_t material = 0;  // 1 .. number of materials
};

struct AnalysisGroup {
  std::int32_t first = 0;  // first and last element of the group
  std::int32_t last = 0;
  float area = 0;
  float force = 0;  // initial (pretension) force
};

struct AnalysisMaterial {
  std::int32_t type_end = 0;  // type_end(m) as written
  MaterialRow values{};       // kMassDensity, kElasticityModulus, ...
};

struct AnalysisModel {
  AnalysisLayout layout = AnalysisLayout::kHangers;
  std::string title;  // UTF-8, without trailing blanks
  std::int32_t node_count = 0;
  std::int32_t element_count = 0;
  // The support line: the support nodes run from support_first to
  // support_last (node_count - 3 .. node_count in every file Kelvara writes).
  std::int32_t support_first = 0;
  std::int32_t support_last = 0;
  std::string unit_length;  // UTF-8, without trailing blanks
  std::string unit_area;
  std::string unit_force;
  std::vector<AnalysisNode> nodes;        // node n at index n - 1
  std::vector<AnalysisElement> elements;  // element e at index e - 1
  std::vector<AnalysisGroup> groups;      // group g at index g - 1
  std::vector<AnalysisMaterial> materials;
  std::string own_path;  // the path on the end line, UTF-8
  std::string written;   // the date line, "dd/mm/yyyy   hh:mm:ss"
  // What an engineer must be told about the model (model/model_warnings.h).
  // The reader leaves it empty; whoever reads or generates a model to show
  // it fills it in (preview::ReadModel).
  std::vector<std::string> warnings;

  const AnalysisNode& Node(std::int32_t n) const { return nodes[static_cast<std::size_t>(n - 1)]; }
  const AnalysisElement& Element(std::int32_t e) const { return elements[static_cast<std::size_t>(e - 1)]; }
  const AnalysisGroup& Group(std::int32_t g) const { return groups[static_cast<std::size_t>(g - 1)]; }
  const AnalysisMaterial& Material(std::int32_t m) const { return materials[static_cast<std::size_t>(m - 1)]; }
  bool IsSupport(std::int32_t n) const { return n >= support_first && n <= support_last; }
};

// Reads the file from `lines` (whose name the messages use).
Status ReadAnalysis(LineReader& lines, AnalysisModel* model);

// Reads the text of a file; `name` is how messages name it.
Status ReadAnalysisText(std::string text, const std::string& name, AnalysisModel* model);

// Opens and reads the file at `path`; messages name it by `path`.
Status ReadAnalysisFile(const std::string& path, AnalysisModel* model);

}  // namespace kelvara

#endif  // KELVARA_ANALYSIS_FILE_ANALYSIS_READER_H_
