// SPDX-License-Identifier: MIT
#include "app/command_line.h"

#include <string_view>

#include "analysis_file/analysis_file.h"
#include "app/about.h"
#include "model/model.h"

namespace kelvara {

const char* CommandLineHelp() {
  return "Usage: kelvara [GEOMFILE [ANALYSISFILE]]\n"
         "       kelvara --edit GEOMFILE\n"
         "\n"
         "Prepares the geometry input of a plane, symmetric, pretensioned cable truss\n"
         "for the VESTRA analysis program.\n"
         "\n"
         "With no arguments, opens the Kelvara dialog. With a Geom file, generates the\n"
         "model and writes the Analysis geometry file ANALYSISFILE, by default the Geom\n"
         "file's name with its extension replaced by .dat.\n"
         "\n"
         "Options:\n"
         "  --edit GEOMFILE  open the dialog with GEOMFILE loaded, as LOAD from Old FILE does\n"
         "  --help           show this text\n"
         "  --version        show the version\n"
         "\n"
         "Exit status: 0 on success, 1 for refused input or a file error, 2 for wrong usage.\n";
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  using Action = CommandLine::Action;
  CommandLine out;
  auto usage_error = [&out](std::string what) {
    out.action = Action::kUsageError;
    out.error = std::move(what);
    return out;
  };
  std::vector<std::string> files;
  bool options_done = false;
  bool edit = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view arg = arguments[i];
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && (arg == "--help" || arg == "-h")) {
      out.action = Action::kHelp;
      return out;
    } else if (!options_done && arg == "--version") {
      out.action = Action::kVersion;
      return out;
    } else if (!options_done && arg == "--edit") {
      if (edit) return usage_error("--edit given twice");
      edit = true;
      // A desktop menu starts `kelvara --edit %f` with no file: the dialog
      // then opens with its start values.
      if (i + 1 < arguments.size()) files.push_back(arguments[++i]);
    } else if (!options_done && arg.size() > 1 && arg.front() == '-') {
      return usage_error("unknown option '" + std::string(arg) + "'");
    } else {
      files.emplace_back(arg);
    }
  }
  if (edit && files.size() > 1) return usage_error("--edit takes one Geom file and no other file");
  if (files.size() > 2) return usage_error("too many arguments");
  if (files.empty()) {
    if (options_done && !edit) return usage_error("no Geom file given after '--'");
    out.action = Action::kDialog;
    return out;
  }
  if (files[0].empty()) return usage_error("the Geom file name is empty");
  if (files.size() > 1 && files[1].empty()) return usage_error("the Analysis geometry file name is empty");
  out.action = edit ? Action::kEdit : Action::kGenerate;
  out.geom_file = files[0];
  if (files.size() > 1) out.analysis_file = files[1];
  return out;
}

std::optional<int> AnswerWithoutDialog(const CommandLine& command, std::ostream& out, std::ostream& errors) {
  using Action = CommandLine::Action;
  switch (command.action) {
    case Action::kHelp:
      out << CommandLineHelp();
      return 0;
    case Action::kVersion:
      out << AboutText() << '\n';
      return 0;
    case Action::kUsageError:
      errors << "kelvara: " << command.error << "\nTry 'kelvara --help'.\n";
      return 2;
    case Action::kGenerate: {
      ParameterSet ps;
      ModelTables tables;
      std::string message;
      const Status s = WriteForCommandLine(ps, tables, command.geom_file, command.analysis_file, out, &message);
      if (!s.ok()) {
        // "kelvara: deck.geo:3: what is wrong"
        errors << "kelvara: " << s.ToString() << '\n';
        return 1;
      }
      out << message << '\n';
      return 0;
    }
    case Action::kDialog:
    case Action::kEdit:
      break;
  }
  return std::nullopt;
}

}  // namespace kelvara
