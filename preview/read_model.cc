// SPDX-License-Identifier: MIT
#include "preview/read_model.h"

#include <cctype>
#include <filesystem>
#include <sstream>

#include "analysis_file/analysis_file.h"
#include "io/file_system.h"
#include "model/model_tables.h"
#include "model/parameter_set.h"

namespace kelvara::preview {

// The extension is lowered before comparing, so "BRIDGE.GEO" counts as ".geo".
bool IsGeomFile(const std::string& path) {
  std::string extension = TextOfPath(PathFromText(path).extension());
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".geo";
}

Status ReadModel(const std::string& path, AnalysisModel* model) {
  // Non-.geo paths are read as Analysis files directly. A .geo file is first rendered to Analysis
  // text in memory, then parsed as if read from `path`.
  if (!IsGeomFile(path)) return ReadAnalysisFile(path, model);
  ParameterSet ps;
  if (!ps.geom_file.TryAssign(path)) return Status::Error(path, 0, "the path is longer than 260 characters");
  // The end line names the file CREATE would write.
  (void)ps.analysis_file.TryAssign(TextOfPath(PathFromText(path).replace_extension(".dat")));
  ModelTables tables;
  std::ostringstream report;
  std::string text;
  const Status s = RenderAnalysisText(ps, tables, report, LocalTimeNow(), &text);
  // An error that names no file is given `path`, so the message says which file failed.
  if (!s.ok()) return s.file().empty() ? Status::Error(path, 0, s.what()) : s;
  return ReadAnalysisText(std::move(text), path, model);
}

}  // namespace kelvara::preview
