// SPDX-License-Identifier: MIT
// The model the preview shows, from either file Kelvara knows.
//
// An Analysis geometry file is read as it is. A Geom file (".geo", in any
// letter case) is turned into its model in memory, exactly as the dialog's
// CREATE would write it, and read from that text; nothing is written beside
// it. Either way the model's warnings come with it (AnalysisModel::warnings):
// those of the Geom file's values and lines, as the command line gives
// them, or those of an Analysis geometry file's nodes, elements and groups.
// Failures name the file and, where there is one, the line.
#ifndef KELVARA_ANALYSIS_FILE_READ_MODEL_H_
#define KELVARA_ANALYSIS_FILE_READ_MODEL_H_

#include <ctime>
#include <string>

#include "analysis_file/analysis_reader.h"
#include "io/status.h"
#include "model/parameter_set.h"

namespace kelvara::preview {

// True when the path names a Geom file by its extension.
bool IsGeomFile(const std::string& path);

// Reads (or generates) the model of the file at `path` into *model; on
// failure *model is left as it was.
Status ReadModel(const std::string& path, AnalysisModel* model);

// Generates the model of the Geom file at `path` in memory, as CREATE would
// write it (the date line says `now`), into *model with its warnings, and
// leaves in *ps
// (when given) the Parameter set as generation read it from the file. On
// failure, a message naming the Geom file, *model and *ps are left as they
// were.
Status GenerateFromGeomFile(const std::string& path, const std::tm& now, AnalysisModel* model,
                            ParameterSet* ps = nullptr);

}  // namespace kelvara::preview

#endif  // KELVARA_ANALYSIS_FILE_READ_MODEL_H_
