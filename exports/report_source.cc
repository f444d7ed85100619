// SPDX-License-Identifier: MIT
#include "exports/report_source.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include "io/file_system.h"
#include "io/files.h"
#include "analysis_file/read_model.h"
#include "io/sha256.h"

namespace kelvara::preview {
namespace {

std::string FileName(const std::string& path) { return TextOfPath(PathFromText(path).filename()); }

// The date generation writes on the date line; the report never shows it.
std::tm AnyDate() {
  // Every other field is zero. Any fixed date serves, since ModelDifference does not compare the
  // date line.
  std::tm date{};
  date.tm_year = 100;
  date.tm_mday = 1;
  return date;
}

}  // namespace

// Checks in a fixed order and returns the first difference found: counts, layout, supports, units,
// coordinates, topology rows, element ends, groups, materials, then each element's group and
// material. Numbers are compared exactly.
std::string ModelDifference(const AnalysisModel& a, const AnalysisModel& b) {
  // Sizes are compared first so that the index loops below stay within both models' vectors.
  if (a.node_count != b.node_count || a.element_count != b.element_count || a.nodes.size() != b.nodes.size() ||
      a.elements.size() != b.elements.size()) {
    return "the numbers of nodes and elements differ";
  }
  if (a.layout != b.layout) return "the layout differs";
  if (a.support_first != b.support_first || a.support_last != b.support_last) return "the supports differ";
  if (a.unit_length != b.unit_length || a.unit_area != b.unit_area || a.unit_force != b.unit_force)
    return "the units differ";
  for (std::size_t i = 0; i < a.nodes.size(); ++i) {
    if (a.nodes[i].x != b.nodes[i].x || a.nodes[i].y != b.nodes[i].y) return "the node coordinates differ";
  }
  // All coordinates are checked before any topology row, so a model that differs in both reports
  // its coordinates.
  for (std::size_t i = 0; i < a.nodes.size(); ++i) {
    if (a.nodes[i].topo != b.nodes[i].topo) return "the topology differs";
  }
  for (std::size_t i = 0; i < a.elements.size(); ++i) {
    if (a.elements[i].node1 != b.elements[i].node1 || a.elements[i].node2 != b.elements[i].node2)
      return "the topology differs";
  }
  if (a.groups.size() != b.groups.size()) return "the element groups differ";
  for (std::size_t g = 0; g < a.groups.size(); ++g) {
    const AnalysisGroup &x = a.groups[g], &y = b.groups[g];
    if (x.first != y.first || x.last != y.last || x.area != y.area || x.force != y.force)
      return "the element groups differ";
  }
  if (a.materials.size() != b.materials.size()) return "the materials differ";
  for (std::size_t m = 0; m < a.materials.size(); ++m) {
    if (a.materials[m].type_end != b.materials[m].type_end || a.materials[m].values != b.materials[m].values) {
      return "the materials differ";
    }
  }
  // Runs only after the group and material lists match; a wrong assignment is reported as a group
  // or material difference.
  for (std::size_t i = 0; i < a.elements.size(); ++i) {
    if (a.elements[i].group != b.elements[i].group) return "the element groups differ";
    if (a.elements[i].material != b.elements[i].material) return "the materials differ";
  }
  return {};
}

// Fills the notes stage by stage and returns at the first stage that fails. has_inputs is set only
// at the end, when a Geom file generates a model identical to `model`.
ReportSource ReadReportSource(const std::string& path, const AnalysisModel& model) {
  ReportSource source;
  source.name = FileName(path);
  if (path.empty()) {
    source.sha256_note = "no file was named";
    source.inputs_note = "No file was named; the figures below are those of the model shown.";
    return source;
  }
  source.geom = IsGeomFile(path);

  // The file opened: its bytes, and whether they still hold the model shown.
  std::string bytes;
  // A read failure leaves sha256 empty with the status as its note, but the Geom file is still
  // looked for.
  Status s = ReadFileBytes(path, &bytes);
  if (!s.ok()) {
    source.sha256_note = s.ToString();
  } else if (!source.geom) {
    // The file is parsed again and must match the model shown in every compared field and in
    // title, written and own_path. Otherwise its hash would stand for other content, so it is
    // withheld.
    AnalysisModel again;
    s = ReadAnalysisText(bytes, path, &again);
    const bool same = s.ok() && ModelDifference(again, model).empty() && again.title == model.title &&
                      again.written == model.written && again.own_path == model.own_path;
    if (!same) {
      source.sha256_note = "the file has changed since the model was read";
    } else {
      source.sha256 = Sha256Hex(bytes);
    }
  } else {
    // A Geom file is hashed as read; whether it still generates the model is checked below.
    source.sha256 = Sha256Hex(bytes);
  }

  // The Geom file: the one opened, or the one beside the Analysis geometry file.
  std::string geo = path;
  if (!source.geom) {
    // Same folder and stem, with the extension replaced by .geo.
    geo = TextOfPath(PathFromText(path).replace_extension(".geo"));
    std::error_code ec;
    // The error code keeps a filesystem error from throwing; an entry that cannot be checked
    // counts as absent.
    if (!std::filesystem::is_regular_file(PathFromText(geo), ec)) {
      source.inputs_note = "No Geom file " + FileName(geo) +
                           " lies beside it; the figures below are those the Analysis geometry file shows.";
      return source;
    }
  }
  source.geom_name = FileName(geo);
  AnalysisModel generated;
  ParameterSet ps;
  // ps receives the Parameter set that becomes the report's inputs when the generated model
  // matches.
  s = GenerateFromGeomFile(geo, AnyDate(), &generated, &ps);
  if (!s.ok()) {
    source.inputs_note = "The Geom file " + source.geom_name + " does not generate a model (" + s.ToString() +
                         "); the figures below are those the Analysis geometry file shows.";
    // For an opened Geom file, a failure also withdraws its SHA-256, which no longer stands for
    // the model shown, and both notes are replaced.
    if (source.geom) {
      source.sha256.clear();
      source.sha256_note = "the Geom file has changed since the model was generated";
      source.inputs_note = "The Geom file has changed since the model was generated (" + s.ToString() +
                           "); the figures below are those of the model shown.";
    }
    return source;
  }
  const std::string difference = ModelDifference(generated, model);
  if (!difference.empty()) {
    // For an Analysis geometry file, a difference costs only the inputs; its own SHA-256, checked
    // above, stays.
    if (source.geom) {
      source.sha256.clear();
      source.sha256_note = "the Geom file has changed since the model was generated";
      source.inputs_note =
          "The Geom file has changed since the model was generated; the figures below are those of the model shown.";
    } else {
      source.inputs_note = "The Geom file " + source.geom_name + " beside it generates another model (" + difference +
                           "); the figures below are those the Analysis geometry file shows.";
    }
    return source;
  }
  source.has_inputs = true;
  source.inputs = ps;
  if (source.geom) {
    // An opened Geom file's hash is reused. Otherwise the Geom file beside it is hashed from disk,
    // and a failure leaves geom_sha256 empty with no note.
    source.geom_sha256 = source.sha256;
  } else if (std::string hex; Sha256OfFile(geo, &hex).ok()) {
    source.geom_sha256 = hex;
  }
  return source;
}

}  // namespace kelvara::preview
