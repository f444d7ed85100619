// SPDX-License-Identifier: MIT
// The command line's jobs that start from a Geom file with values set
// (`kelvara GEOMFILE --set NAME=VALUE`) or varied (`kelvara study`). Each
// prints what it made to `out` and every fault to `err` as one line
// "kelvara: what is wrong" (wrong usage followed by the hint to --help), and
// returns the exit status: 0 done, 1 refused input or a file error, 2 wrong
// usage.
//
// Nothing is written before every check has passed: the values are read by
// the Geom file's rules and checked as the dialog's CREATE checks them, and
// every file goes through an AtomicFile.
#ifndef KELVARA_STUDY_JOBS_H_
#define KELVARA_STUDY_JOBS_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "study/study.h"
#include "study/variant.h"

namespace kelvara {

struct SetJob {
  std::string geom_file;
  std::string analysis_file;  // empty: named after save_geom, or else geom_file, with .dat
  std::vector<SettingValue> settings;
  std::string save_geom;  // empty: no Geom file is written
};

// Generates the Geom file with the values set and writes the Analysis
// geometry file (and, with save_geom, the Geom file as SaveGeomFile writes
// it). A value that does not read names its option; values the checks refuse
// are each printed as "kelvara: GEOMFILE with --set ...: Error: ...".
int RunSetJob(const SetJob& job, std::ostream& out, std::ostream& err);

struct StudyJob {
  std::string geom_file;
  std::vector<SettingValue> settings;
  std::vector<SettingValue> variations;  // the text is FROM:TO:STEP or A,B,C
  std::string out_folder;
  std::int64_t max_combinations = 10000;
  bool dry_run = false;
};

// Runs the study (study.h), or with dry_run lists its combinations and
// writes nothing. A study in which every combination is refused writes its
// table and plot and ends with status 1.
int RunStudyJob(const StudyJob& job, const StudyProgress& progress, std::ostream& out, std::ostream& err);

}  // namespace kelvara

#endif  // KELVARA_STUDY_JOBS_H_
