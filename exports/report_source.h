// SPDX-License-Identifier: MIT
// Which file a report was made from, exactly, and the inputs behind it.
// Standard library only.
//
// ReadReportSource looks at the file the preview opened, at the moment the
// report is made, and checks it against the model shown:
//  - an Analysis geometry file is read again; its SHA-256 is given when its
//    bytes hold the model shown (a file changed on disk since gets no
//    SHA-256, and the reason instead). The Geom file beside it with the
//    same name (deck.dat: deck.geo) supplies the inputs when it generates
//    the very same model: counts, supports, layout, every node's
//    coordinates and topology row, every element, the groups and the
//    materials.
//  - for a Geom file no Analysis geometry file was read: the SHA-256 given
//    is the Geom file's, and its inputs are those of the report when it
//    still generates the model shown.
// Nothing here fails: what cannot be read or does not match is said in a
// note the report prints.
#ifndef KELVARA_EXPORTS_REPORT_SOURCE_H_
#define KELVARA_EXPORTS_REPORT_SOURCE_H_

#include <string>

#include "analysis_file/analysis_reader.h"
#include "model/parameter_set.h"

namespace kelvara::preview {

struct ReportSource {
  std::string name;   // the file's name, without its folder
  bool geom = false;  // the preview opened a Geom file
  // The SHA-256 of the file opened (64 hexadecimal digits), or empty with
  // the reason in sha256_note.
  std::string sha256;
  std::string sha256_note;
  // The Geom file whose Parameter set generates the model, when there is
  // one; otherwise inputs_note says why not.
  bool has_inputs = false;
  ParameterSet inputs;
  std::string geom_name;
  std::string geom_sha256;
  std::string inputs_note;
};

// What the report says about `path`, the file `model` was read from (see
// above). An empty path gives a source with notes only.
ReportSource ReadReportSource(const std::string& path, const AnalysisModel& model);

// How two models differ, as the report says it ("the node coordinates
// differ"), or "" when they are the same model: counts, supports, layout, nodes,
// topology, elements, groups and materials (titles, units and the date and
// end lines aside).
std::string ModelDifference(const AnalysisModel& a, const AnalysisModel& b);

}  // namespace kelvara::preview

#endif  // KELVARA_EXPORTS_REPORT_SOURCE_H_
