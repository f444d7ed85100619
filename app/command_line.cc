// SPDX-License-Identifier: MIT
#include "app/command_line.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string_view>
#include <vector>

#include "analysis_file/analysis_file.h"
#include "app/about.h"
#include "check/check_job.h"
#include "check/load_cases.h"
#include "io/file_system.h"
#include "io/free_form.h"
#include "model/force_model.h"
#include "model/model.h"
#include "model/parameter_names.h"
#include "study/jobs.h"

namespace kelvara {
namespace {

// The help's text; %P stands for the program's name, %I for as many blanks
// and one more, and %F for the force model (model/force_model.h).
constexpr char kHelpText[] =
    "Usage: %P [GEOMFILE [ANALYSISFILE] [--strict]]\n"
    "       %P --edit GEOMFILE\n"
    "       %P GEOMFILE [ANALYSISFILE] --set NAME=VALUE...\n"
    "       %I[--save-geom GEOMFILE2] [--strict]\n"
    "       %P study GEOMFILE --vary NAME=VALUES... [--set NAME=VALUE]...\n"
    "       %I--out FOLDER [--span S] [--plot COLUMN] [--max N] [--dry-run]\n"
    "       %I[--strict] [--replace]\n"
    "       %P check FILE [--case NAME=LOAD]... [--combine NAME=TERMS]...\n"
    "       %I[--limit L] [--find-h0] [--frequencies N] [--set NAME=VALUE]...\n"
    "       %I[--ccx PATH] [--out FOLDER]\n"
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
    "  --set NAME=VALUE generate with VALUE in place of the Geom file's value of\n"
    "                   NAME; the Geom file is not changed. Values are read as the\n"
    "                   Geom file's and checked as the dialog's CREATE checks them.\n"
    "                   Without ANALYSISFILE the output is named after the values\n"
    "                   set, as a study names its variants (deck_H_4.5.dat), never\n"
    "                   after the Geom file alone.\n"
    "  --save-geom GEOMFILE2\n"
    "                   also write the Geom file with the values set, as the dialog\n"
    "                   writes it; ANALYSISFILE is then named after GEOMFILE2\n"
    "  --strict         refuse a model with warnings (see below) and write nothing,\n"
    "                   for batch use\n"
    "  -h, --help       show this text\n"
    "  --version        show the version\n"
    "\n"
    "Warnings: a model that no cable truss can be is written all the same, and\n"
    "what is wrong is said on standard error (\"kelvara: warning: ...\"): a member\n"
    "family with an initial force of 0 or less, cables that cross or touch away\n"
    "from the central node, a negative LM or H, a sag or rise outside 1/100 to\n"
    "1/4 of the span, a Geom file line holding more values than are read from it.\n"
    "\n"
    "%F"
    "\n"
    "Studies: '%P study' generates every combination of the values varied, one\n"
    "Analysis geometry file each (GEOMFILE's name, then _NAME_value for each name\n"
    "varied), and writes FOLDER/study.csv, the figures and warnings of every\n"
    "variant (lengths, masses, initial forces, each family's largest stress and\n"
    "utilisation, at full precision), and FOLDER/study.svg, a column of it (the\n"
    "total mass unless --plot names another) against the first name varied, one\n"
    "line for each value of the second. A combination the checks refuse gets its\n"
    "reason in the table and no file.\n"
    "  --vary NAME=FROM:TO:STEP  FROM, FROM+STEP, ... up to TO (TO included when\n"
    "                            reached within rounding)\n"
    "  --vary NAME=A,B,C         the values listed\n"
    "  --out FOLDER              where the files go; made when missing\n"
    "  --span S                  hold the span at S: LM is S / NM in every\n"
    "                            combination (LM is then not set or varied)\n"
    "  --plot COLUMN             plot this column of study.csv, named by its\n"
    "                            caption without the unit (\"Upper cable: largest\n"
    "                            utilisation\"); the total mass by default\n"
    "  --max N                   allow up to N combinations (10000 unless given)\n"
    "  --dry-run                 list the combinations and write nothing\n"
    "  --strict                  refuse the study, writing nothing, when a variant\n"
    "                            has warnings\n"
    "  --replace                 when FOLDER holds an earlier study, remove the\n"
    "                            files its study.csv lists first (without it, such\n"
    "                            a FOLDER is refused)\n"
    "\n"
    "Checks: '%P check' has the CalculiX solver ccx analyse the model of a Geom\n"
    "file or an Analysis geometry file, pretension first and geometrically nonlinear,\n"
    "for each load case and combination, and prints what an engineer signs off: the\n"
    "largest deflection against the limit, each member family's forces and\n"
    "utilisation (axial stress over tension sigma), the slack elements (force at or\n"
    "below 0) and the reactions against the loads. Loads are in the file's units,\n"
    "y upwards.\n"
    "  --case NAME=LOAD     a load of the case NAME; given again, the case gets one\n"
    "                       more. LOAD is one of\n"
    "                         self                  the self weight\n"
    "                         down:Q, up:Q          Q per unit of span on the upper\n"
    "                                               cable (down:Q:bottom on the\n"
    "                                               bottom cable)\n"
    "                         node:N:FX:FY          a force at node N\n"
    "                         temp:FAMILY:DT:ALPHA  a temperature change DT of the\n"
    "                                               upper, bottom or hangers, with\n"
    "                                               the coefficient of expansion\n"
    "                                               ALPHA\n"
    "                       Without --case, the self weight (the case self).\n"
    "  --combine NAME=TERMS a combination of cases with factors: 1.35*self+1.5*deck\n"
    "  --limit L            the deflection limit, span/N or a length (span/200)\n"
    "  --find-h0            find the smallest H0 at which no element is slack in any\n"
    "                       case, and check at it\n"
    "  --frequencies N      also the first N natural frequencies\n"
    "  --set NAME=VALUE     as above; FILE must be a Geom file\n"
    "  --ccx PATH           the ccx to run; otherwise KELVARA_CCX names it, or ccx is\n"
    "                       looked for on the PATH\n"
    "  --out FOLDER         a new or empty folder for the results; otherwise\n"
    "                       NAME-check (or NAME-check-2, ...) beside FILE\n"
    "\n"
    "Names:\n";

std::string BuildHelp(std::string_view program) {
  std::string text;
  for (const char* c = kHelpText; *c != '\0'; ++c) {
    if (c[0] == '%' && c[1] == 'P') {
      text += program;
      ++c;
    } else if (c[0] == '%' && c[1] == 'F') {
      text += ForceModelHelp();
      ++c;
    } else if (c[0] == '%' && c[1] == 'I') {
      text += std::string(program.size() + 1, ' ');
      ++c;
    } else {
      text += *c;
    }
  }
  // The symbols of the dialog and the title on the left, the families' areas
  // and material types on the right.
  std::vector<const ParameterName*> left, right;
  for (const ParameterName& name : ParameterNames()) {
    // A name goes to the right column only when its symbol is exactly two characters starting with
    // 'A' or 'M'; every other name, whatever its first letter, goes to the left, and each column
    // keeps the order of ParameterNames().
    const bool family = name.symbol.size() == 2 && (name.symbol[0] == 'A' || name.symbol[0] == 'M');
    (family ? right : left).push_back(&name);
  }
  // Row i pairs the i-th name of each column, and the shorter column leaves its side blank. resize
  // pads with blanks to fixed columns: the left symbol starts at 2 and its label at 9, the right
  // symbol at 37 and its label at 41, also when the left side is empty.
  for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
    std::string line = "  ";
    if (i < left.size()) {
      line += left[i]->symbol;
      line.resize(9, ' ');
      line += left[i]->label;
    }
    if (i < right.size()) {
      line.resize(37, ' ');
      line += right[i]->symbol;
      line.resize(41, ' ');
      line += right[i]->label;
    }
    text += line + "\n";
  }
  text +=
      "\n"
      "Exit status: 0 on success, 1 for refused input or a file error, 2 for wrong usage.\n"
      "'kelvara check' ends with 3 when a check fails, and with 1 when ccx is missing\n"
      "or cannot solve an analysis.\n";
  return text;
}

// Builds one SettingValue per option, in the order given, with the parameter looked up again from
// the stored symbol, the value text unparsed and the option as typed.
std::vector<SettingValue> Values(const std::vector<NamedValueOption>& options) {
  std::vector<SettingValue> values;
  for (const NamedValueOption& o : options) values.push_back({FindParameterName(o.name), o.value, o.option});
  return values;
}

// "12/70 variants" on standard error, rewritten in place, once a study has
// run for a second and only where standard error is a terminal; cleared
// when the last variant is done, before the study says what it wrote.
class ProgressLine {
 public:
  // Whether standard error is a terminal is asked once, here, and start_ begins the one second
  // during which nothing is shown.
  ProgressLine() : start_(Clock::now()), terminal_(StandardErrorIsTerminal()) {}
  // Clearing on destruction removes a progress text still shown when the study returns before
  // reporting its last variant.
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Draws nothing unless standard error is a terminal, and done >= total clears instead of
  // drawing. Otherwise it draws only after the first second, then at most every 100 ms: with calls
  // at 0.5 s, 1.2 s and 1.25 s, only the 1.2 s call shows, e.g. "12/70 variants".
  void Show(std::int64_t done, std::int64_t total) {
    if (!terminal_) return;
    if (done >= total) {
      Clear();
      return;
    }
    const Clock::time_point now = Clock::now();
    if (now - start_ < std::chrono::seconds(1) || (shown_ && now - last_ < std::chrono::milliseconds(100))) return;
    const std::string text = std::to_string(done) + "/" + std::to_string(total) + " variants";
    // '\r' goes back to the line's start without a new line, so each text overwrites the one
    // before; width_ keeps the widest text shown so Clear can blank all of it.
    width_ = std::max(width_, text.size());
    std::cerr << '\r' << text << std::flush;
    shown_ = true;
    last_ = now;
  }

 private:
  using Clock = std::chrono::steady_clock;

  // Blanks width_ columns between two carriage returns, leaving the cursor at the start of an
  // empty line; once no text is shown it writes nothing, so clearing twice is harmless.
  void Clear() {
    if (shown_) std::cerr << '\r' << std::string(width_, ' ') << '\r' << std::flush;
    shown_ = false;
  }

  Clock::time_point start_;
  Clock::time_point last_;
  bool terminal_;
  bool shown_ = false;
  std::size_t width_ = 0;
};

// Copies the parsed command into a CheckJob field by field and returns the job's exit status
// unchanged; each case and combination keeps the option as typed beside its name and its load or
// terms.
int RunCheckCommand(const CommandLine& command, std::ostream& out, std::ostream& errors) {
  CheckJob job;
  job.file = command.geom_file;
  job.settings = Values(command.settings);
  for (const CaseOption& o : command.cases) job.cases.push_back({o.name, o.text, o.option});
  for (const CaseOption& o : command.combinations) job.combinations.push_back({o.name, o.text, o.option});
  job.limit = command.limit;
  job.find_h0 = command.find_h0;
  job.frequencies = command.frequencies;
  job.ccx = command.ccx;
  job.out_folder = command.out_folder;
  return RunCheckJob(job, out, errors);
}

// The progress callback captures the local ProgressLine by reference, so it is valid only while
// this call runs; the line is cleared when progress is destroyed at the return, if RunStudyJob's
// last report has not already done it.
int RunStudyCommand(const CommandLine& command, std::ostream& out, std::ostream& errors) {
  StudyJob job;
  job.geom_file = command.geom_file;
  job.settings = Values(command.settings);
  job.variations = Values(command.variations);
  job.out_folder = command.out_folder;
  job.max_combinations = command.max_combinations;
  job.dry_run = command.dry_run;
  job.strict = command.strict;
  job.replace = command.replace;
  job.span = command.span;
  job.plot = command.plot;
  ProgressLine progress;
  return RunStudyJob(
      job, [&progress](std::int64_t done, std::int64_t total) { progress.Show(done, total); }, out, errors);
}

}  // namespace

std::string CommandLineHelp(std::string_view program) { return BuildHelp(program); }

// Parses in one pass: options are matched only before '--', an option with a value takes the next
// argument, and anything else is collected as a file. The checks after the loop then choose the
// action from the mode and the number of files, and the first fault returns at once.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  using Action = CommandLine::Action;
  CommandLine out;
  // Returns a new CommandLine holding only the action and the message, so nothing parsed before
  // the fault goes with it.
  auto usage_error = [&out](std::string what) {
    CommandLine wrong;
    wrong.action = Action::kUsageError;
    wrong.error = std::move(what);
    return wrong;
  };
  std::vector<std::string> files;
  bool options_done = false;
  bool edit = false;
  // 'study' and 'check' select a mode only as the first argument; anywhere else they are file
  // names. job names the mode in messages that are reached only in one of these two modes.
  const std::string first = arguments.empty() ? std::string() : arguments.front();
  const bool study = first == "study";
  const bool check = first == "check";
  const std::string job = study ? "'kelvara study'" : "'kelvara check'";
  // These flags catch a second --out, --max, --limit, --frequencies or --ccx, whose stored value
  // alone could not show it was given. --save-geom, --span and --plot test their stored value
  // instead, which works because an empty value is refused for them.
  bool out_given = false;
  bool max_given = false;
  bool limit_given = false;
  bool frequencies_given = false;
  bool ccx_given = false;
  // The option that takes the next argument, and what it takes.
  auto value_of = [&](std::size_t& i, std::string* value) {
    if (i + 1 >= arguments.size()) return false;
    *value = arguments[++i];
    return true;
  };
  // NAME=VALUE of --set or --vary, checked for its shape and name.
  auto named_value = [&](std::string_view option, const std::string& text, NamedValueOption* result,
                         std::string* error) {
    // Splits at the first '=', so the value may itself hold '='. "--set H=4.5" gives the name "H"
    // and the value "4.5", while "=4.5" or a text without '=' is refused. The stored name is the
    // symbol found, not the text typed.
    const std::string typed = std::string(option) + " " + text;
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
      *error = typed + ": expected NAME=VALUE";
      return false;
    }
    const std::string symbol = text.substr(0, equals);
    const ParameterName* name = FindParameterName(symbol);
    if (name == nullptr) {
      *error = typed + ": unknown name '" + symbol + "'; the names are " + ParameterNameList();
      return false;
    }
    *result = {std::string(name->symbol), text.substr(equals + 1), typed};
    return true;
  };
  // Looks in both lists, so each name appears at most once across all --set and --vary options
  // together, compared by the symbol found.
  auto named_before = [&](const std::string& symbol) {
    auto same = [&](const NamedValueOption& o) { return o.name == symbol; };
    return std::any_of(out.settings.begin(), out.settings.end(), same) ||
           std::any_of(out.variations.begin(), out.variations.end(), same);
  };

  // In study or check mode the loop starts at 1, past the mode word.
  for (std::size_t i = study || check ? 1 : 0; i < arguments.size(); ++i) {
    const std::string_view arg = arguments[i];
    // Every later argument, even one starting with '-', is then a file.
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && (arg == "--help" || arg == "-h")) {
      out.action = Action::kHelp;
      return out;
    } else if (!options_done && arg == "--version") {
      out.action = Action::kVersion;
      return out;
    } else if (!options_done && arg == "--edit") {
      if (study || check) return usage_error("--edit is no option of " + job);
      if (edit) return usage_error("--edit given twice");
      edit = true;
      // A desktop menu starts `kelvara --edit %f` with no file: the dialog
      // then opens with its start values.
      if (i + 1 < arguments.size()) files.push_back(arguments[++i]);
    } else if (!options_done && (arg == "--set" || arg == "--vary")) {
      const bool vary = arg == "--vary";
      // --set is taken in every mode, --vary only in a study.
      if (vary && !study) return usage_error("--vary is an option of 'kelvara study'");
      std::string text;
      if (!value_of(i, &text)) return usage_error(std::string(arg) + " needs NAME=VALUE");
      NamedValueOption option;
      std::string error;
      if (!named_value(arg, text, &option, &error)) return usage_error(error);
      if (named_before(option.name)) return usage_error(option.option + ": " + option.name + " is set or varied twice");
      if (vary && option.name == "TITLE") return usage_error(option.option + ": the title cannot be varied");
      (vary ? out.variations : out.settings).push_back(std::move(option));
    } else if (!options_done && arg == "--save-geom") {
      if (study || check) return usage_error("--save-geom is no option of " + job);
      // The stored file name serves as the given-twice mark, and the empty-name refusal below
      // keeps that mark reliable.
      if (!out.save_geom.empty()) return usage_error("--save-geom given twice");
      if (!value_of(i, &out.save_geom)) return usage_error("--save-geom needs a Geom file name");
      if (out.save_geom.empty()) return usage_error("the --save-geom file name is empty");
    } else if (!options_done && arg == "--strict") {
      // Taken here with or without --edit; the checks after the loop refuse it with --edit or when
      // there is no Geom file.
      if (check) return usage_error("--strict is no option of " + job);
      out.strict = true;
    } else if (!options_done && arg == "--replace") {
      if (!study) return usage_error("--replace is an option of 'kelvara study'");
      out.replace = true;
    } else if (!options_done && (arg == "--span" || arg == "--plot")) {
      if (!study) return usage_error(std::string(arg) + " is an option of 'kelvara study'");
      // value points at the field of the option given, so the checks below serve both options.
      std::string* value = arg == "--span" ? &out.span : &out.plot;
      if (!value->empty()) return usage_error(std::string(arg) + " given twice");
      if (!value_of(i, value)) {
        return usage_error(std::string(arg) + (arg == "--span" ? " needs the span" : " needs a column of study.csv"));
      }
      if (value->empty()) return usage_error(std::string("the ") + std::string(arg) + " value is empty");
    } else if (!options_done && arg == "--out") {
      if (!study && !check) return usage_error("--out is an option of 'kelvara study' and 'kelvara check'");
      if (out_given) return usage_error("--out given twice");
      out_given = true;
      if (!value_of(i, &out.out_folder)) return usage_error("--out needs a folder name");
      if (out.out_folder.empty()) return usage_error("the --out folder name is empty");
    } else if (!options_done && (arg == "--max" || arg == "--dry-run")) {
      if (!study) return usage_error(std::string(arg) + " is an option of 'kelvara study'");
      if (arg == "--dry-run") {
        out.dry_run = true;
      } else {
        if (max_given) return usage_error("--max given twice");
        max_given = true;
        std::string text;
        if (!value_of(i, &text)) return usage_error("--max needs a number of combinations");
        std::int32_t n = 0;
        // Text that ParseInteger rejects and any number below 1 are refused alike, e.g. "--max 0"
        // or "--max ten".
        if (!ParseInteger(text, &n) || n < 1) {
          return usage_error("--max " + text + ": expected a whole number of combinations, at least 1");
        }
        out.max_combinations = n;
      }
    } else if (!options_done && (arg == "--case" || arg == "--combine")) {
      if (!check) return usage_error(std::string(arg) + " is an option of 'kelvara check'");
      const bool combine = arg == "--combine";
      std::string text;
      if (!value_of(i, &text)) {
        return usage_error(std::string(arg) + (combine ? " needs NAME=TERMS" : " needs NAME=LOAD"));
      }
      const std::string typed = std::string(arg) + " " + text;
      // Split at the first '=', as for --set, so the load or terms may themselves hold '='.
      const std::size_t equals = text.find('=');
      if (equals == std::string::npos || equals == 0) {
        return usage_error(typed + (combine ? ": expected NAME=TERMS" : ": expected NAME=LOAD"));
      }
      const std::string name = text.substr(0, equals);
      if (!IsCaseName(name)) {
        return usage_error(typed + ": a name is 1 to 32 letters, digits or '_', not '" + name + "'");
      }
      (combine ? out.combinations : out.cases).push_back({name, text.substr(equals + 1), typed});
    } else if (!options_done && (arg == "--limit" || arg == "--frequencies" || arg == "--ccx")) {
      if (!check) return usage_error(std::string(arg) + " is an option of 'kelvara check'");
      // given refers to the one flag of the option met, so the test and the setting below change
      // only that flag.
      bool& given = arg == "--limit" ? limit_given : arg == "--ccx" ? ccx_given : frequencies_given;
      if (given) return usage_error(std::string(arg) + " given twice");
      given = true;
      std::string text;
      if (!value_of(i, &text)) {
        return usage_error(std::string(arg) + (arg == "--limit"   ? " needs span/N or a length"
                                               : arg == "--ccx" ? " needs the path of ccx"
                                                                : " needs a number of frequencies"));
      }
      if (arg == "--limit") {
        // Stored unparsed; unlike --ccx, an empty limit is not refused here.
        out.limit = text;
      } else if (arg == "--ccx") {
        if (text.empty()) return usage_error("the --ccx path is empty");
        out.ccx = text;
      } else {
        std::int32_t n = 0;
        if (!ParseInteger(text, &n) || n < 1) {
          return usage_error("--frequencies " + text + ": expected a whole number of frequencies, at least 1");
        }
        out.frequencies = n;
      }
    } else if (!options_done && arg == "--find-h0") {
      if (!check) return usage_error("--find-h0 is an option of 'kelvara check'");
      out.find_h0 = true;
    } else if (!options_done && arg.size() > 1 && arg.front() == '-') {
      return usage_error("unknown option '" + std::string(arg) + "'");
    } else {
      files.emplace_back(arg);
    }
  }

  // Study mode needs exactly one non-empty Geom file and at least one --vary; --out may be left
  // out only with --dry-run. Options of the other modes were already refused in the loop.
  if (study) {
    if (files.empty()) return usage_error("'kelvara study' needs a Geom file");
    if (files.size() > 1) return usage_error("'kelvara study' takes one Geom file; the folder is given with --out");
    if (files[0].empty()) return usage_error("the Geom file name is empty");
    if (out.variations.empty()) return usage_error("'kelvara study' needs at least one --vary NAME=VALUES");
    if (!out_given && !out.dry_run) return usage_error("'kelvara study' needs --out FOLDER (or --dry-run)");
    out.action = Action::kStudy;
    out.geom_file = files[0];
    return out;
  }
  if (check) {
    if (files.empty()) return usage_error("'kelvara check' needs a Geom file or an Analysis geometry file");
    if (files.size() > 1) return usage_error("'kelvara check' takes one file; the folder is given with --out");
    if (files[0].empty()) return usage_error("the file name is empty");
    out.action = Action::kCheck;
    out.geom_file = files[0];
    return out;
  }
  // Plain mode takes a Geom file and an optional Analysis geometry file, or with --edit at most
  // one file: "kelvara a.geo b.dat c" is refused as too many arguments.
  if (edit && files.size() > 1) return usage_error("--edit takes one Geom file and no other file");
  if (files.size() > 2) return usage_error("too many arguments");
  const bool generating_options = !out.settings.empty() || !out.save_geom.empty();
  // With no file the dialog opens, unless an option needs a file. "kelvara --" alone is refused,
  // while "kelvara", or "kelvara --edit" with nothing after it, opens the dialog.
  if (files.empty()) {
    if (generating_options) return usage_error("--set and --save-geom need a Geom file to start from");
    if (out.strict) return usage_error("--strict needs a Geom file to generate from");
    if (options_done && !edit) return usage_error("no Geom file given after '--'");
    out.action = Action::kDialog;
    return out;
  }
  if (edit && generating_options) return usage_error("--set and --save-geom do not go with --edit");
  if (edit && out.strict) return usage_error("--strict does not go with --edit");
  if (files[0].empty()) return usage_error("the Geom file name is empty");
  if (files.size() > 1 && files[1].empty()) return usage_error("the Analysis geometry file name is empty");
  out.action = edit ? Action::kEdit : Action::kGenerate;
  out.geom_file = files[0];
  if (files.size() > 1) out.analysis_file = files[1];
  return out;
}

// Carries out every action that needs no window and returns its exit status: 0 for help, version
// or a written file, 2 for a usage error, 1 when writing fails, and the job's own status for a
// study or check. kDialog and kEdit return nullopt and leave the window to the caller.
std::optional<int> AnswerWithoutDialog(const CommandLine& command, std::ostream& out, std::ostream& errors,
                                       std::string_view program) {
  using Action = CommandLine::Action;
  switch (command.action) {
    case Action::kHelp:
      out << CommandLineHelp(program);
      return 0;
    case Action::kVersion:
      out << AboutText() << '\n';
      return 0;
    case Action::kUsageError:
      errors << "kelvara: " << command.error << "\nTry 'kelvara --help'.\n";
      return 2;
    case Action::kStudy:
      return RunStudyCommand(command, out, errors);
    case Action::kCheck:
      return RunCheckCommand(command, out, errors);
    case Action::kGenerate: {
      // A --set or --save-geom hands generation to RunSetJob with the values; without them the
      // Geom file is generated as it stands.
      if (!command.settings.empty() || !command.save_geom.empty()) {
        return RunSetJob(
            {command.geom_file, command.analysis_file, Values(command.settings), command.save_geom, command.strict},
            out, errors);
      }
      ParameterSet ps;
      ModelTables tables;
      std::string message;
      std::vector<std::string> warnings;
      const Status s = WriteForCommandLine(ps, tables, command.geom_file, command.analysis_file, out, &message,
                                           command.strict, &warnings);
      // Warnings are printed before the status is looked at, so they reach standard error even
      // when writing fails.
      PrintWarnings(warnings, errors);
      if (!s.ok()) {
        // "kelvara: deck.geo:3: what is wrong"
        errors << "kelvara: " << s.ToString() << '\n';
        return 1;
      }
      // On success the write's message goes to standard output, followed by a line end.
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
