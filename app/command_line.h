// SPDX-License-Identifier: MIT
// The command line shared by `kelvara` and `kelvara-dialog`.
//
//   kelvara                             the dialog
//   kelvara --edit GEOMFILE             the dialog, with GEOMFILE loaded
//   kelvara GEOMFILE [ANALYSISFILE]     generate without the dialog
//       [--set NAME=VALUE]... [--save-geom GEOMFILE2] [--strict]
//   kelvara study GEOMFILE --vary NAME=VALUES... [--set NAME=VALUE]...
//       --out FOLDER [--max N] [--dry-run] [--strict] [--replace]
//   kelvara check FILE [--case NAME=LOAD]... [--combine NAME=TERMS]...
//       [--limit L] [--find-h0] [--frequencies N] [--set NAME=VALUE]...
//       [--ccx PATH] [--out FOLDER]
//   kelvara --help | --version
//
// ParseCommandLine reads the arguments (without the program's own name) and
// says what to do; AnswerWithoutDialog does what needs no dialog. Both
// programs parse and answer through them, so they answer --help, --version,
// wrong usage and a Geom file alike. An empty file name is wrong usage: it
// would otherwise fall back to a default the user did not ask for.
//
// The grammar checks the shape of every option: a known NAME (model/
// parameter_names.h), an '=' and a value, the options that belong to the
// action; it does not read the values, which are judged later by the rules
// of the Geom file, so that a bad value is refused input rather than wrong
// usage. A name may be set or varied once.
#ifndef KELVARA_APP_COMMAND_LINE_H_
#define KELVARA_APP_COMMAND_LINE_H_

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

// NAME=VALUE as given with --set or --vary.
struct NamedValueOption {
  std::string name;    // the canonical symbol: "H" for h=4
  std::string value;   // the text after the first '='
  std::string option;  // as typed, for messages: "--set h=4"
};

// NAME=TEXT as given with --case or --combine.
struct CaseOption {
  std::string name;
  std::string text;    // after the first '='
  std::string option;  // as typed, for messages: "--case deck=down:5"
};

struct CommandLine {
  enum class Action { kDialog, kEdit, kGenerate, kStudy, kCheck, kHelp, kVersion, kUsageError };
  Action action = Action::kDialog;
  std::string geom_file;      // kEdit, kGenerate, kStudy and kCheck (a Geom or an Analysis geometry file)
  std::string analysis_file;  // kGenerate; empty: the default name
  std::string error;          // kUsageError: what is wrong, one line

  std::vector<NamedValueOption> settings;    // kGenerate, kStudy and kCheck, in order
  std::string save_geom;                     // kGenerate: --save-geom
  std::vector<NamedValueOption> variations;  // kStudy, in order
  std::string out_folder;                    // kStudy and kCheck: --out
  std::int64_t max_combinations = 10000;     // kStudy: --max
  bool dry_run = false;                      // kStudy: --dry-run
  bool strict = false;                       // kGenerate and kStudy: --strict
  bool replace = false;                      // kStudy: --replace
  std::string span;                          // kStudy: --span, as typed; empty: none
  std::string plot;                          // kStudy: --plot; empty: the total mass

  std::vector<CaseOption> cases;         // kCheck: --case, in order
  std::vector<CaseOption> combinations;  // kCheck: --combine, in order
  std::string limit;                     // kCheck: --limit
  bool find_h0 = false;                  // kCheck: --find-h0
  int frequencies = 0;                   // kCheck: --frequencies
  std::string ccx;                       // kCheck: --ccx
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The text --help shows, ending in a line end, for the program named
// `program` ("kelvara" or "kelvara-dialog", which take the same command line).
std::string CommandLineHelp(std::string_view program = "kelvara");

// Answers a command that needs no dialog and returns the exit status: --help
// (naming `program`) and --version on `out` (0); wrong usage on `errors`
// (2); a Geom file: generates the model and writes the Analysis geometry
// file, the node-count report and the message on `out`, the model's
// warnings (model/model_warnings.h) on `errors` as "kelvara: warning: ...",
// or what is wrong on `errors` (0 or 1; with --strict a model with
// warnings is refused), with the values set by --set (study/jobs.h); a
// study: runs it, with its progress on standard error where that is a
// terminal; a check: runs it (check/check_job.h: 0, 1 or 3). Returns
// nothing for kDialog and kEdit, which the dialog answers.
std::optional<int> AnswerWithoutDialog(const CommandLine& command, std::ostream& out, std::ostream& errors,
                                       std::string_view program = "kelvara");

}  // namespace kelvara

#endif  // KELVARA_APP_COMMAND_LINE_H_
