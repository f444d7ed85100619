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

// Prints each of the model's warnings as a line "kelvara: warning: ...".
void PrintWarnings(const std::vector<std::string>& warnings, std::ostream& err);

struct SetJob {
  std::string geom_file;
  // Empty: named after save_geom with .dat, or else after the values set
  // (SetFileName), beside geom_file; never geom_file's own .dat.
  std::string analysis_file;
  std::vector<SettingValue> settings;
  std::string save_geom;  // empty: no Geom file is written
  bool strict = false;    // a model with warnings is refused
};

// Generates the Geom file with the values set and writes the Analysis
// geometry file (and, with save_geom, the Geom file as SaveGeomFile writes
// it). A value that does not read names its option; values the checks refuse
// are each printed as "kelvara: GEOMFILE with --set ...: Error: ...", a
// refusal of two lines as two such lines. The model's warnings (with what
// the Geom file's reader noticed) are printed before anything is written;
// with strict, a model with warnings is refused.
int RunSetJob(const SetJob& job, std::ostream& out, std::ostream& err);

// The Analysis geometry file's name for values set without an output name:
// the Geom file's name with the values, as a study names a variant
// (VariantFileName), beside the Geom file: deck.geo with --set H=4.5
// --set NM=12 gives deck_H_4.5_NM_12.dat. A title set adds "_TITLE", whose
// value no file name could hold.
std::string SetFileName(const std::string& geom_file, const ParameterSet& ps,
                        const std::vector<SettingValue>& settings);

struct StudyJob {
  std::string geom_file;
  std::vector<SettingValue> settings;
  std::vector<SettingValue> variations;  // the text is FROM:TO:STEP or A,B,C
  std::string out_folder;
  std::int64_t max_combinations = 10000;
  bool dry_run = false;
  bool strict = false;   // a variant with warnings refuses the study
  bool replace = false;  // an earlier study in out_folder is removed first
  // --span S as typed (empty: none): LM is S / NM in every combination;
  // LM may then be neither set nor varied.
  std::string span;
  // --plot COLUMN (empty: the total mass): the column of study.csv the
  // plot draws, named as FindStudyColumn takes it.
  std::string plot;
};

// Runs the study (study.h), or with dry_run lists its combinations, with the
// reasons of those refused and the warnings of the others, and writes
// nothing. What the Geom file's reader noticed is printed once, as a
// warning; a study whose variants have warnings says how many and where the
// table lists them. With strict, such a study is refused (each variant's
// warnings printed, nothing written; a dry run ends with status 1). A
// study in which every combination is refused writes its table and plot and
// ends with status 1. A span that does not read is refused (status 1); a
// span with LM set or varied, and a --plot that names no column of figures,
// are wrong usage.
int RunStudyJob(const StudyJob& job, const StudyProgress& progress, std::ostream& out, std::ostream& err);

}  // namespace kelvara

#endif  // KELVARA_STUDY_JOBS_H_
