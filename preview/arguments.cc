// SPDX-License-Identifier: MIT
#include "preview/arguments.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <ostream>
#include <string_view>
#include <vector>

#include "analysis_file/read_model.h"
#include "model/force_model.h"

namespace kelvara::preview {

// Parses the kelvara-preview command line into PreviewArguments, answers --help, --version and
// wrong usage, and runs an --export through a writer the caller supplies. ParsePreviewArguments
// walks argv once, setting flags and ExportOptions. It then checks the options against each other
// and against the export format that the output name's extension gives. ReadCommandLine wraps the
// parser, prints what needs no file and tells its caller whether to stop. When it returns false,
// ExportFromCommandLine or a window acts on the arguments.
const char kPreviewUsage[] =
    "Usage: kelvara-preview [FILE]\n"
    "       kelvara-preview FILE --export OUT.svg|.png|.pdf|.dxf|.inp [OPTIONS]\n"
    "\n"
    "Shows a Kelvara Analysis geometry file (.dat) as a drawing: the nodes, the\n"
    "upper and bottom cables, the hangers and the supports, to scale, with the\n"
    "groups, the materials and a summary beside it. A Geom file (.geo) is shown\n"
    "as the model Kelvara generates from it, without writing anything. With no\n"
    "FILE, offers a file chooser. The window reads the file again when it\n"
    "changes on disk.\n"
    "\n"
    "Options:\n"
    "  --export OUT   write the drawing of FILE to OUT (SVG or PNG, by the name's\n"
    "                 extension), or the report (PDF), instead of opening a\n"
    "                 window; needs no display. The page grows until every\n"
    "                 number has its place (the report draws the truss in\n"
    "                 strips instead); what is left out is said on standard\n"
    "                 error. OUT.dxf is a DXF drawing for CAD (in the file's\n"
    "                 length unit, a layer per member family, nodes, supports\n"
    "                 and numbers on layers of their own); OUT.inp an input\n"
    "                 deck for the CalculiX solver ccx (the pretension, then\n"
    "                 the self weight where the units allow it)\n"
    "  --numbers none|nodes|elements|all\n"
    "                 which numbers the drawing shows (all by default); not\n"
    "                 for a DXF, which has them all on layers of their own,\n"
    "                 nor for a CalculiX deck\n"
    "  --width PX     the width of a PNG export in pixels (200 to 32000)\n"
    "  --page a4|letter\n"
    "                 the paper of the PDF report (A4 by default)\n"
    "  --tables none|first|all\n"
    "                 the node and element tables at the end of the report:\n"
    "                 none, the first 2000 rows of each (the default), or all\n"
    "  -h, --help     show this text\n"
    "  --version      show the version\n"
    "\n"
    "Figures beside the drawing and in the report are rounded to 4 significant\n"
    "digits (210 000 000, 0.07092, 48); the report's appendix quotes the file.\n"
    "Each element's axial force, stress N / A and utilisation (the stress over\n"
    "the tension sigma of its material) show when the pointer is on it.\n"
    "\n"
    "Exit status: 0 on success, 1 for a file that cannot be read or written,\n"
    "2 for wrong usage.\n";

namespace {

// Reads the value of the option `name` at argv[*i], given as "--name VALUE"
// or "--name=VALUE". Returns false when `arg` is not that option.
bool OptionValue(std::string_view name, int argc, char** argv, int* i, std::string* value, bool* missing) {
  const std::string_view arg = argv[*i];
  *missing = false;
  if (arg == name) {
    // The bare form takes the next argv entry as the value and moves *i past it. At the end of
    // argv it still claims the option but sets *missing, so the caller can word the error without
    // quoting a value.
    if (*i + 1 >= argc) {
      *missing = true;
      return true;
    }
    *value = argv[++*i];
    return true;
  }
  // The character right after the name must be '='. So "--pages" is not "--page", and "--page="
  // gives an empty value rather than a missing one.
  if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
    *value = std::string(arg.substr(name.size() + 1));
    return true;
  }
  return false;
}

}  // namespace

bool ParsePreviewArguments(int argc, char** argv, PreviewArguments* args, std::string* error) {
  // File words are only collected here and counted after the loop, so the file may come before or
  // after the options.
  std::vector<std::string> files;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // A word is taken as a file name when it comes after "--", is empty, is a lone "-", or does
    // not start with '-'. So "--" lets a file whose name starts with '-' be given.
    if (options_done || arg.empty() || arg.front() != '-' || arg == "-") {
      files.emplace_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "--help" || arg == "-h") {
      args->help = true;
    } else if (arg == "--version") {
      args->version = true;
    } else if (std::string value; arg.substr(0, 9) == "--numbers") {
      bool missing = false;
      if (!OptionValue("--numbers", argc, argv, &i, &value, &missing)) {
        *error = "unknown option '" + std::string(arg) + "'";
        return false;
      }
      static const struct {
        const char* name;
        DrawOptions numbers;
      } kChoices[] = {
          {"none", {false, false}}, {"nodes", {true, false}}, {"elements", {false, true}}, {"all", {true, true}}};
      // The lambda matches nothing when the value is missing, so a bare "--numbers" at the end
      // reaches the error without a quoted value.
      const auto* choice = std::find_if(std::begin(kChoices), std::end(kChoices),
                                        [&](const auto& c) { return !missing && value == c.name; });
      if (choice == std::end(kChoices)) {
        *error = "--numbers must be none, nodes, elements or all" + (missing ? std::string() : ", not '" + value + "'");
        return false;
      }
      args->options.numbers = choice->numbers;
      args->numbers_given = true;
    } else if (std::string value; arg.substr(0, 7) == "--width") {
      bool missing = false;
      if (!OptionValue("--width", argc, argv, &i, &value, &missing)) {
        *error = "unknown option '" + std::string(arg) + "'";
        return false;
      }
      int width = 0;
      // The value must be digits only, with no '+' or spaces, and end must reach the last
      // character. "300px" stops at 'p' and is refused. Too many digits give result_out_of_range,
      // and values outside kMinPngWidth to kMaxPngWidth are refused too.
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), width);
      if (missing || ec != std::errc() || end != value.data() + value.size() || width < kMinPngWidth ||
          width > kMaxPngWidth) {
        *error = "--width must be a whole number of pixels from " + std::to_string(kMinPngWidth) + " to " +
                 std::to_string(kMaxPngWidth) + (missing ? std::string() : ", not '" + value + "'");
        return false;
      }
      args->options.width = width;
    } else if (std::string value; arg.substr(0, 6) == "--page") {
      bool missing = false;
      if (!OptionValue("--page", argc, argv, &i, &value, &missing)) {
        *error = "unknown option '" + std::string(arg) + "'";
        return false;
      }
      // Only "a4", "A4" and "letter" are accepted; "Letter" or "LETTER" is refused.
      if (!missing && (value == "a4" || value == "A4")) {
        args->options.paper = PaperSize::kA4;
      } else if (!missing && value == "letter") {
        args->options.paper = PaperSize::kLetter;
      } else {
        *error = "--page must be a4 or letter" + (missing ? std::string() : ", not '" + value + "'");
        return false;
      }
      args->page_given = true;
    } else if (std::string value; arg.substr(0, 8) == "--tables") {
      bool missing = false;
      if (!OptionValue("--tables", argc, argv, &i, &value, &missing)) {
        *error = "unknown option '" + std::string(arg) + "'";
        return false;
      }
      if (!missing && value == "none") {
        args->options.tables = TableRows::kNone;
      } else if (!missing && value == "first") {
        args->options.tables = TableRows::kFirst;
      } else if (!missing && value == "all") {
        args->options.tables = TableRows::kAll;
      } else {
        *error = "--tables must be none, first or all" + (missing ? std::string() : ", not '" + value + "'");
        return false;
      }
      args->tables_given = true;
    } else if (arg == "--export" || arg.substr(0, 9) == "--export=") {
      // A second --export is an error instead of replacing the first output name.
      if (args->exporting) {
        *error = "--export is given twice";
        return false;
      }
      args->exporting = true;
      if (arg == "--export") {
        if (i + 1 >= argc) {
          *error = "--export needs the name of the file to write";
          return false;
        }
        args->export_to = argv[++i];
      } else {
        // Everything after "--export=" is the name, which may be empty.
        args->export_to = std::string(arg.substr(9));
      }
    } else {
      *error = "unknown option '" + std::string(arg) + "'";
      return false;
    }
  }
  // --help or --version skips every later check, so "--help a b" succeeds even with two files
  // named.
  if (args->help || args->version) return true;
  if (files.size() > 1) {
    *error = "only one file can be shown; got " + std::to_string(files.size());
    return false;
  }
  if (!files.empty()) args->file = files.front();
  // An empty argument counted as a file word above, and it is refused here rather than meaning "no
  // file".
  if (!files.empty() && args->file.empty()) {
    *error = "the file name is empty";
    return false;
  }
  if (args->exporting) {
    if (args->file.empty()) {
      *error = "--export needs the Analysis geometry file to draw";
      return false;
    }
    // From here each option is checked against the format, which the output name's extension
    // decides.
    const ExportFormat format = ExportFormatOf(args->export_to);
    if (format == ExportFormat::kNone) {
      *error = std::string("the export file must end in ") + kExportExtensions + ": '" + args->export_to + "'";
      return false;
    }
    // The parser stores only widths of at least kMinPngWidth, so a positive width is tested here
    // as a sign that --width was given.
    if (args->options.width > 0 && format != ExportFormat::kPng) {
      *error = "--width applies to a PNG export only";
      return false;
    }
    if ((args->page_given || args->tables_given) && format != ExportFormat::kPdf) {
      *error = std::string(args->page_given ? "--page" : "--tables") + " applies to the PDF report only";
      return false;
    }
    if (args->numbers_given && (format == ExportFormat::kDxf || format == ExportFormat::kCalculix)) {
      *error = "--numbers applies to the SVG, PNG and PDF exports only";
      return false;
    }
  } else if (args->options.width > 0 || args->page_given || args->tables_given) {
    *error = std::string(args->page_given ? "--page" : args->tables_given ? "--tables" : "--width") + " needs --export";
    return false;
  }
  return true;
}

bool ReadCommandLine(int argc, char** argv, PreviewArguments* args, std::ostream& out, std::ostream& errors,
                     int* status) {
  std::string error;
  *status = 0;
  // *status was set to 0 first, so it is defined on every return.
  if (!ParsePreviewArguments(argc, argv, args, &error)) {
    errors << "kelvara-preview: " << error << "\nTry 'kelvara-preview --help'.\n";
    *status = 2;
    // Wrong usage ends the program with status 2, after the message and the hint to try --help.
    return true;
  }
  if (args->help) {
    // The help text is followed by a blank line and the force model's own help.
    out << kPreviewUsage << "\n" << ForceModelHelp();
    return true;
  }
  if (args->version) {
    out << "kelvara-preview " KELVARA_VERSION "\n";
    return true;
  }
  // False leaves *status at 0 and means the caller must act on *args.
  return false;
}

std::string PreviewMessage(const std::string& file, const Status& s) {
  std::string text = "kelvara-preview: ";
  // A status that already names a file gets no second name. Otherwise `file` goes in front, as in
  // "kelvara-preview: deck.dat: ...".
  if (s.file().empty() && !file.empty()) text += file + ": ";
  return text + s.ToString();
}

int ExportFromCommandLine(const PreviewArguments& args, const ExportFunction& write, std::ostream& errors) {
  AnalysisModel model;
  Status s = ReadModel(args.file, &model);
  if (!s.ok()) {
    errors << PreviewMessage(args.file, s) << '\n';
    return 1;
  }
  ExportOptions options = args.options;
  // The writer receives the input file's name along with the parsed options.
  options.source = args.file;
  ExportOutcome outcome;
  s = write(model, args.export_to, options, &outcome);
  if (!s.ok()) {
    // A write failure is passed with no file name, so the message carries only what the status
    // itself says.
    errors << PreviewMessage({}, s) << '\n';
    return 1;
  }
  // Each note about numbers left out goes on its own line, prefixed by the output name. Any note
  // from the writer follows. The exit status stays 0.
  for (const std::string& note : LeftOutNotes(outcome, model)) {
    errors << "kelvara-preview: " << args.export_to << ": " << note << '\n';
  }
  if (!outcome.note.empty()) errors << "kelvara-preview: " << args.export_to << ": " << outcome.note << '\n';
  return 0;
}

}  // namespace kelvara::preview
