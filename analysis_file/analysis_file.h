// SPDX-License-Identifier: MIT
// The Analysis geometry file: the geometry input of the analysis program.
//
// WriteAnalysisFile runs the Generation driver on the Geom file named by
// geom_file (so the file describes that Geom file as it stands on disk) and
// writes the file named by analysis_file, byte for byte in the layout the
// analysis program reads: CR LF line ends, fields separated by three blanks,
// integer fields as wide as their largest value, reals as trimmed number
// texts, the three unit lines at their full 20 characters, and a last line
// with the local date and time.
//
// The file is written atomically: a failure leaves an existing file as it
// was. Refused before anything is written: a generation failure, an empty
// analysis_file, and an analysis_file that names the Geom file itself.
#ifndef KELVARA_ANALYSIS_FILE_ANALYSIS_FILE_H_
#define KELVARA_ANALYSIS_FILE_ANALYSIS_FILE_H_

#include <ctime>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "model/model_tables.h"
#include "model/model_warnings.h"
#include "model/parameter_set.h"
#include "io/status.h"

namespace kelvara {

// `report` receives the node-count report of topology generation; `now` is
// the local date and time written on the last line. When notes is given, it
// receives what reading the Geom file noticed (GenerateModel), for the
// model's warnings (model/model_warnings.h).
Status WriteAnalysisFile(ParameterSet& ps, ModelTables& tables, std::ostream& report, const std::tm& now,
                         std::vector<GeomLineNote>* notes = nullptr);

// Generates the model exactly as WriteAnalysisFile does and gives the text of
// the whole file in *text instead of writing it (to show a Geom file without
// writing anything). The end line names analysis_file as it is, even blank.
// The text is byte for byte what WriteAnalysisFile writes with the same
// `now`. On failure *text is unchanged.
Status RenderAnalysisText(ParameterSet& ps, ModelTables& tables, std::ostream& report, const std::tm& now,
                          std::string* text, std::vector<GeomLineNote>* notes = nullptr);

// The text of the file for a model just generated into ps and tables (by
// GenerateModel or GenerateModelFromText), its end line naming analysis_file
// as it is: byte for byte what WriteAnalysisFile writes for the same model
// and `now`. On failure *text is unchanged.
Status RenderGeneratedText(const ParameterSet& ps, const ModelTables& tables, const std::tm& now, std::string* text);

// The text shown after the file is written (caption "Kelvara Message").
std::string AnalysisCreatedMessage(const ParameterSet& ps);

// The job of a command-line start: geom_file from `geom`, analysis_file from
// `analysis` or, when that is empty, `geom` with its file name's extension
// replaced by ".dat"; a path beyond 260 characters is refused, never cut.
// Then WriteAnalysisFile. Every failure names the Geom file. On success
// *message is the created-file message with a plain line feed for a console.
// When warnings is given, it receives the model's warnings once the model
// is generated, whether the file is then written or not; with `strict`, a
// model with warnings is refused and nothing is written.
Status WriteForCommandLine(ParameterSet& ps, ModelTables& tables, const std::string& geom, const std::string& analysis,
                           std::ostream& report, std::string* message, bool strict = false,
                           std::vector<std::string>* warnings = nullptr);

// What --strict says when it refuses a model for its warnings, after them.
inline constexpr char kStrictRefusal[] = "not written: --strict refuses a model with warnings";

// A path up to its first NUL character or its trailing blanks.
std::string_view PathWithoutPadding(std::string_view path);

// The local date and time of the system clock.
std::tm LocalTimeNow();

}  // namespace kelvara

#endif  // KELVARA_ANALYSIS_FILE_ANALYSIS_FILE_H_
