// kelvara: with no arguments, the dialog; with a Geom file, the command line.
//
//   kelvara GEOMFILE [ANALYSISFILE]
//
// generates the model from GEOMFILE and writes the Analysis geometry file
// (by default GEOMFILE with its extension replaced by .dat). Exit status: 0 on
// success, 1 for refused input or a file error, 2 for wrong usage.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"
#include "platform/launch.h"
#include "analysis_file/analysis_file.h"

namespace {

constexpr char kUsage[] =
    "Usage: kelvara [GEOMFILE [ANALYSISFILE]]\n"
    "\n"
    "Prepares the geometry input of a plane, symmetric, pretensioned cable truss\n"
    "for the VESTRA analysis program.\n"
    "\n"
    "With no arguments, opens the Kelvara dialog. With a Geom file, generates the\n"
    "model and writes the Analysis geometry file ANALYSISFILE, by default the Geom\n"
    "file's name with its extension replaced by .dat.\n"
    "\n"
    "Options:\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "\n"
    "Exit status: 0 on success, 1 for refused input or a file error, 2 for wrong usage.\n";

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
  const std::vector<std::string> arguments = kelvara::CommandLineArguments(argc, argv);
  std::vector<std::string> files;
  bool options_done = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view arg = arguments[i];
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && (arg == "--help" || arg == "-h")) {
      std::cout << kUsage;
      return 0;
    } else if (!options_done && arg == "--version") {
      std::cout << kelvara::AboutText() << '\n';
      return 0;
    } else if (!options_done && arg.size() > 1 && arg.front() == '-') {
      return UsageError("unknown option '" + std::string(arg) + "'");
    } else {
      files.emplace_back(arg);
    }
  }
  if (files.size() > 2) return UsageError("too many arguments");
  if (files.empty()) {
    if (options_done) return UsageError("no Geom file given after '--'");
    std::string error;
    kelvara::ReplaceWithSiblingProgram("kelvara-dialog", &error);
    std::cerr << "kelvara: " << error << '\n' << kUsage;
    return 1;
  }
  if (files[0].empty()) return UsageError("the Geom file name is empty");
  return Generate(files[0], files.size() > 1 ? files[1] : std::string());
}
