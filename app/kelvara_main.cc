// SPDX-License-Identifier: MIT
// kelvara: with no arguments, the dialog; with a Geom file, the command line.
//
//   kelvara GEOMFILE [ANALYSISFILE] [--set NAME=VALUE]... [--save-geom FILE]
//   kelvara study GEOMFILE --vary NAME=VALUES... --out FOLDER
//
// generates the model from GEOMFILE (with the values set) and writes the
// Analysis geometry file (by default GEOMFILE with its extension replaced by
// .dat), or runs a parameter study. `kelvara` alone and `kelvara --edit
// GEOMFILE` hand over to the dialog program. Exit status: 0 on success, 1 for
// refused input or a file error, 2 for wrong usage.
#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/console.h"
#include "platform/launch.h"

int main(int argc, char** argv) {
  kelvara::SetUpMessageOutput();
  // On Windows from the system's UTF-16 command line, so no character is lost.
  const std::vector<std::string> all = kelvara::CommandLineArguments(argc, argv);
  const std::vector<std::string> arguments(all.begin() + std::min<std::size_t>(all.size(), 1), all.end());
  const kelvara::CommandLine command = kelvara::ParseCommandLine(arguments);
  if (const std::optional<int> status = kelvara::AnswerWithoutDialog(command, std::cout, std::cerr)) return *status;
  // The dialog program gets the arguments as they were given.
  std::string error;
  kelvara::ReplaceWithSiblingProgram("kelvara-dialog", arguments, &error);
  std::cerr << "kelvara: " << error << '\n' << kelvara::CommandLineHelp();
  return 1;
}
