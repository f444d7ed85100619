// SPDX-License-Identifier: MIT
// The command line shared by `kelvara` and `kelvara-dialog`.
//
//   kelvara                             the dialog
//   kelvara --edit GEOMFILE             the dialog, with GEOMFILE loaded
//   kelvara GEOMFILE [ANALYSISFILE]     generate without the dialog
//   kelvara --help | --version
//
// ParseCommandLine reads the arguments (without the program's own name) and
// says what to do; AnswerWithoutDialog does what needs no dialog. Both
// programs parse and answer through them, so they answer --help, --version,
// wrong usage and a Geom file alike. An empty file name is wrong usage: it
// would otherwise fall back to a default the user did not ask for.
#ifndef KELVARA_APP_COMMAND_LINE_H_
#define KELVARA_APP_COMMAND_LINE_H_

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kelvara {

struct CommandLine {
  enum class Action { kDialog, kEdit, kGenerate, kHelp, kVersion, kUsageError };
  Action action = Action::kDialog;
  std::string geom_file;      // kEdit and kGenerate
  std::string analysis_file;  // kGenerate; empty: the default name
  std::string error;          // kUsageError: what is wrong, one line
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The text --help shows, ending in a line end.
const char* CommandLineHelp();

// Answers a command that needs no dialog and returns the exit status: --help
// and --version on `out` (0); wrong usage on `errors` (2); a Geom file:
// generates the model and writes the Analysis geometry file, the node-count
// report and the message on `out`, or what is wrong on `errors` (0 or 1).
// Returns nothing for kDialog and kEdit, which the dialog answers.
std::optional<int> AnswerWithoutDialog(const CommandLine& command, std::ostream& out, std::ostream& errors);

}  // namespace kelvara

#endif  // KELVARA_APP_COMMAND_LINE_H_
