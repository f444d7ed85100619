// SPDX-License-Identifier: MIT
#include "analysis_file/read_model.h"

#include <cctype>
#include <filesystem>
#include <sstream>

#include "analysis_file/analysis_file.h"
#include "analysis_file/analysis_warnings.h"
#include "io/file_system.h"
#include "model/model_tables.h"
#include "model/model_warnings.h"
#include "model/parameter_set.h"

namespace kelvara::preview {

// Only the last extension counts, and its bytes are lowered one at a time, so deck.GEO and
// deck.Geo match while deck.geo.bak does not.
bool IsGeomFile(const std::string& path) {
  std::string extension = TextOfPath(PathFromText(path).extension());
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".geo";
}

// The file is read into a local model, and *model is replaced only once reading and the warnings
// have both succeeded, so a failure leaves it as it was.
Status ReadModel(const std::string& path, AnalysisModel* model) {
  if (IsGeomFile(path)) return GenerateFromGeomFile(path, LocalTimeNow(), model);
  AnalysisModel read;
  const Status s = ReadAnalysisFile(path, &read);
  if (!s.ok()) return s;
  read.warnings = AnalysisModelWarnings(read);
  *model = std::move(read);
  return s;
}

Status GenerateFromGeomFile(const std::string& path, const std::tm& now, AnalysisModel* model, ParameterSet* ps) {
  ParameterSet read;
  if (!read.geom_file.TryAssign(path)) return Status::Error(path, 0, "the path is longer than 260 characters");
  // The end line names the file CREATE would write.
  (void)read.analysis_file.TryAssign(TextOfPath(PathFromText(path).replace_extension(".dat")));
  ModelTables tables;
  std::ostringstream report;
  std::string text;
  std::vector<GeomLineNote> notes;
  const Status s = RenderAnalysisText(read, tables, report, now, &text, &notes);
  if (!s.ok()) return s.file().empty() ? Status::Error(path, 0, s.what()) : s;
  AnalysisModel generated;
  const Status r = ReadAnalysisText(std::move(text), path, &generated);
  if (!r.ok()) return r;
  // These warnings come from the Parameter set and the Geom line notes, not from the generated
  // nodes, elements and groups.
  generated.warnings = ModelWarnings(read, notes);
  *model = std::move(generated);
  if (ps != nullptr) *ps = read;
  return Status::Ok();
}

}  // namespace kelvara::preview
