// kelvara: with no arguments, the dialog; with a Geom file, the command line.
//
//   kelvara GEOMFILE [ANALYSISFILE]
//
// generates the model from GEOMFILE and writes the Analysis geometry file
// (by default GEOMFILE with its extension replaced by .dat). Exit status: 0 on
// success, 1 for refused input or a file error, 2 for wrong usage.
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"
#include "platform/launch.h"
#include "writer/writer.h"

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

// Prints a failure the way every command-line message looks:
// "kelvara: deck.geo:3: what is wrong".
int Fail(const std::string& geom_file, const kelvara::Status& s) {
  std::cerr << "kelvara: ";
  if (s.file().empty()) std::cerr << geom_file << ": ";
  std::cerr << s.ToString() << '\n';
  return 1;
}

int Generate(const std::string& geom_file, const std::string& analysis_arg) {
  kelvara::ParameterSet ps;
  kelvara::ModelTables tables;
  if (geom_file.empty()) return UsageError("the Geom file name is empty");
  if (!ps.GEOM_FILE.TryAssign(geom_file)) {
    return Fail(geom_file, kelvara::Status::Error("the path is longer than 260 characters"));
  }
  std::string analysis = analysis_arg;
  if (analysis.empty()) {
    analysis = std::filesystem::path(geom_file).replace_extension(".dat").string();
  }
  if (!ps.ANALYSIS_FILE.TryAssign(analysis)) {
    return Fail(geom_file, kelvara::Status::Error(analysis + ": the path is longer than 260 characters"));
  }
  const kelvara::Status s = kelvara::WRITE_VESTRAINPUTFILE(ps, tables, std::cout, kelvara::LocalTimeNow());
  if (!s.ok()) return Fail(geom_file, s);
  // The message's CR LF is a console line end here.
  const std::string message = kelvara::AnalysisCreatedMessage(ps);
  const std::size_t crlf = message.find("\r\n");
  if (crlf == std::string::npos) {
    std::cout << message << '\n';
  } else {
    std::cout << message.substr(0, crlf) << '\n' << message.substr(crlf + 2) << '\n';
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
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
  return Generate(files[0], files.size() > 1 ? files[1] : std::string());
}
