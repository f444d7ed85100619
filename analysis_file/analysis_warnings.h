// SPDX-License-Identifier: MIT
// The warnings of a model read from an Analysis geometry file, with no Geom
// file behind it: judged by the one routine (model/model_warnings.h) from
// the model's nodes, elements and groups. Standard library only.
//
// Expects a whole model, as ReadAnalysisFile gives it.
#ifndef KELVARA_ANALYSIS_FILE_ANALYSIS_WARNINGS_H_
#define KELVARA_ANALYSIS_FILE_ANALYSIS_WARNINGS_H_

#include <string>
#include <vector>

#include "analysis_file/analysis_reader.h"

namespace kelvara {

std::vector<std::string> AnalysisModelWarnings(const AnalysisModel& model);

}  // namespace kelvara

#endif  // KELVARA_ANALYSIS_FILE_ANALYSIS_WARNINGS_H_
