// SPDX-License-Identifier: MIT
// The command line shared by `kelvara` and `kelvara-dialog`.
//
//   kelvara                             the dialog
//   kelvara --edit GEOMFILE             the dialog, with GEOMFILE loaded
//   kelvara GEOMFILE [ANALYSISFILE]     generate without the dialog
//   kelvara --help | --version
//
// ParseCommandLine reads the arguments (without the program's own name) and
// says what to do. Both programs parse the same way, so they answer --help,
// --version and wrong usage alike. An empty file name is wrong usage: it
// would otherwise fall back to a default the user did not ask for.
#ifndef KELVARA_MODEL_COMMAND_LINE_H_
#define KELVARA_MODEL_COMMAND_LINE_H_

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

}  // namespace kelvara

#endif  // KELVARA_MODEL_COMMAND_LINE_H_
