// SPDX-License-Identifier: MIT
// kelvara: with no arguments, the dialog; with a Geom file, the command line.
//
//   kelvara GEOMFILE [ANALYSISFILE]
//
// generates the model from GEOMFILE and writes the Analysis geometry file
// (by default GEOMFILE with its extension replaced by .dat). `kelvara` alone
// and `kelvara --edit GEOMFILE` hand over to the dialog program. Exit status:
// 0 on success, 1 for refused input or a file error, 2 for wrong usage.
#include <algorithm>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "model/model.h"
#include "platform/launch.h"
#include "analysis_file/analysis_file.h"

namespace {

int UsageError(const std::string& what) {
  std::cerr << "kelvara: " << what << "\nTry 'kelvara --help'.\n";
  return 2;
}

int Generate(const std::string& geom_file, const std::string& analysis) {
  kelvara::ParameterSet ps;
  kelvara::ModelTables tables;
  std::string message;
  const kelvara::Status s = kelvara::WriteForCommandLine(ps, tables, geom_file, analysis, std::cout, &message);
  if (!s.ok()) {
    // "kelvara: deck.geo:3: what is wrong"
    std::cerr << "kelvara: " << s.ToString() << '\n';
    return 1;
  }
  std::cout << message << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // On Windows from the system's UTF-16 command line, so no character is lost.
  const std::vector<std::string> all = kelvara::CommandLineArguments(argc, argv);
  const std::vector<std::string> arguments(all.begin() + std::min<std::size_t>(all.size(), 1), all.end());
  const kelvara::CommandLine command = kelvara::ParseCommandLine(arguments);
  using Action = kelvara::CommandLine::Action;
  switch (command.action) {
    case Action::kHelp:
      std::cout << kelvara::CommandLineHelp();
      return 0;
    case Action::kVersion:
      std::cout << kelvara::AboutText() << '\n';
      return 0;
    case Action::kUsageError:
      return UsageError(command.error);
    case Action::kGenerate:
      return Generate(command.geom_file, command.analysis_file);
    case Action::kDialog:
    case Action::kEdit:
      break;
  }
  // The dialog program gets the arguments as they were given.
  std::string error;
  kelvara::ReplaceWithSiblingProgram("kelvara-dialog", arguments, &error);
  std::cerr << "kelvara: " << error << '\n' << kelvara::CommandLineHelp();
  return 1;
}
