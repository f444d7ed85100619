// SPDX-License-Identifier: MIT
#include "check/check_job.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <sstream>
#include <system_error>

#include "analysis_file/analysis_file.h"
#include "analysis_file/read_model.h"
#include "check/calculix_deck.h"
#include "check/ccx_results.h"
#include "check/check_results.h"
#include "check/load_cases.h"
#include "figures/figures.h"
#include "figures/summary.h"
#include "io/file_system.h"
#include "io/files.h"
#include "io/sha256.h"
#include "io/text_encoding.h"
#include "model/checks.h"
#include "model/model_warnings.h"
#include "number_text/number_text.h"
#include "platform/process.h"
#include "study/jobs.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using preview::InUnit;

// --find-h0 doubles or halves H0 at most this often to find a bracket.
constexpr int kMaxBracketSteps = 20;

// Each line of `what` as a line of its own, after "kelvara: ".
int Refused(std::ostream& err, const std::string& what) {
  // Every line of `what` is printed with the prefix, so "a\nb" gives two lines. The return value
  // is always 1, the exit status of a refusal.
  std::size_t start = 0;
  for (std::size_t end = what.find('\n');; end = what.find('\n', start)) {
    err << "kelvara: " << what.substr(start, end - start) << '\n';
    if (end == std::string::npos) return 1;
    start = end + 1;
  }
}

std::string FileName(const std::string& path) { return TextOfPath(PathFromText(path).filename()); }

std::string InFolder(const std::string& folder, const std::string& name) {
  return TextOfPath(PathFromText(folder) / PathFromText(name));
}

// A figure for the summary: whole from 1000 up, 4 significant digits below.
std::string Short(double value) {
  // Magnitudes below 1e-300 print as 0, so that a value that is practically zero does not show a
  // tiny exponent.
  if (std::abs(value) < 1e-300) value = 0;
  char text[64];
  // At least 1000 and below 1e15, the value is rounded to a whole number: 98250.4 gives "98250".
  // Otherwise it gets 4 significant digits: 12.3456 gives "12.35".
  const bool whole = std::abs(value) >= 1000 && std::abs(value) < 1e15;
  const auto [end, ec] = whole ? std::to_chars(text, text + sizeof text, std::round(value), std::chars_format::fixed, 0)
                               : std::to_chars(text, text + sizeof text, value, std::chars_format::general, 4);
  return ec == std::errc() ? std::string(text, end) : std::string("?");
}

// A value rounded to the 7 digits a file or a command line would give it.
double SevenDigits(double value) {
  // The value goes through NumberText's text and back. If that text does not parse, the value
  // comes back unchanged, because `rounded` starts as it.
  const std::string text = NumberText(value);
  double rounded = value;
  std::from_chars(text.data(), text.data() + text.size(), rounded);
  return rounded;
}

// "9-16, 18": element numbers with their runs joined.
std::string Runs(const std::vector<std::int32_t>& numbers) {
  // The numbers must be ascending for runs to join: {9, 10, ..., 16, 18} gives "9-16, 18". An
  // empty list gives an empty string.
  std::string text;
  for (std::size_t i = 0; i < numbers.size();) {
    std::size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    text += (text.empty() ? "" : ", ") + std::to_string(numbers[i]);
    if (j > i) text += "-" + std::to_string(numbers[j]);
    i = j + 1;
  }
  return text;
}

// A table for a terminal: columns as wide as their widest cell (counted in
// characters), two blanks apart.
std::string TextTable(const std::vector<std::vector<std::string>>& rows) {
  auto width = [](const std::string& s) {
    std::size_t n = 0;
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte letter
    // counts as one character.
    for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
  };
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    // Rows may have different numbers of cells; `widths` grows to the longest row.
    widths.resize(std::max(widths.size(), row.size()), 0);
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], width(row[c]));
  }
  std::string text;
  for (const auto& row : rows) {
    std::string line = "  ";
    for (std::size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      // Each cell but the last is padded to its column's width plus two blanks. The trailing
      // blanks that empty last cells leave are trimmed below.
      if (c + 1 < row.size()) line += std::string(widths[c] - width(row[c]) + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

// The model a check starts from, and how to make it at another H0.
struct Truss {
  // True for a Geom file, whose model is generated again from `ps` at each H0; an Analysis
  // geometry file uses `model` only.
  bool geom = false;
  ParameterSet ps;             // a Geom file's values, those set included
  AnalysisModel model;         // at the file's H0
  std::string changes;         // the values set, as typed
};

// For a Geom file, H0 is set in a copy of the parameters and a variant is generated and read back,
// named after the Geom file with a .dat extension. H0 is narrowed to float on the way.
Status ModelAtH0(const Truss& truss, double h0, AnalysisModel* model) {
  if (truss.geom) {
    ParameterSet ps = truss.ps;
    ps.H0 = static_cast<float>(h0);
    std::ostringstream report;
    GeneratedVariant variant;
    Status s = GenerateVariant(ps, TextOfPath(PathFromText(std::string(ps.geom_file.Trimmed())).replace_extension(".dat")),
                               LocalTimeNow(), report, &variant);
    if (s.ok()) s = ReadBackVariant(variant, model);
    return s;
  }
  // The pretension of an Analysis geometry file grows with H0, the bottom
  // cable's initial force, in every group alike.
  *model = truss.model;
  // Every group is scaled by h0 over the bottom cable's force. For example, with a bottom cable at
  // 100 and h0 = 150, an upper cable at 80 goes to 120. LoadTruss has refused a force that is not
  // positive, so the division is by a positive number.
  const double scale = h0 / double{truss.model.Group(2).force};
  for (AnalysisGroup& group : model->groups) group.force = static_cast<float>(double{group.force} * scale);
  // The second group is then set to h0 itself, so that it is not left with the float rounding of
  // the product.
  model->groups[1].force = static_cast<float>(h0);
  return Status::Ok();
}

Status LoadTruss(const CheckJob& job, Truss* truss) {
  Truss read;
  // For a Geom file, the order is the base deck, then the --set values, then CREATE's refusals,
  // then the model. The model is only generated from parameters that CREATE accepts.
  if (preview::IsGeomFile(job.file)) {
    read.geom = true;
    BaseDeck base;
    if (Status s = LoadBase(job.file, &base); !s.ok()) return s;
    read.ps = base.ps;
    if (Status s = ApplySettings(read.ps, job.settings); !s.ok()) return s;
    const std::vector<std::string> refusals = GeomCreateRefusals(read.ps, base.rows_present);
    if (!refusals.empty()) {
      // Every refusal, each of its lines (CREATE's words, then the values
      // they mean) after the file and the values set, as --set gives them.
      std::string text = job.file;
      // Gives, for example, "FILE with a=1 b=2": the file, then each value set as it was typed.
      for (const SettingValue& v : job.settings) text += (&v == &job.settings.front() ? " with " : " ") + v.source;
      std::string message;
      for (const std::string& refusal : refusals) {
        if (!message.empty()) message += '\n';
        message += text + ": ";
        for (const char c : refusal) {
          message += c;
          // A refusal of several lines gets the prefix again after each line break.
          if (c == '\n') message += text + ": ";
        }
      }
      return Status::Error(message);
    }
    for (const SettingValue& v : job.settings) read.changes += (read.changes.empty() ? "" : ", ") + v.source;
    if (Status s = ModelAtH0(read, read.ps.H0, &read.model); !s.ok()) {
      return s.file().empty() ? Status::Error(job.file, 0, s.what()) : s;
    }
    // The values as written judged, as --set judges them.
    read.model.warnings = ModelWarnings(read.ps, base.notes);
  } else {
    // --set changes a Geom file's parameters, so it is refused for an Analysis geometry file.
    if (!job.settings.empty()) {
      return Status::Error(job.settings.front().source + ": --set needs a Geom file; " + job.file +
                           " is an Analysis geometry file");
    }
    if (Status s = preview::ReadModel(job.file, &read.model); !s.ok()) return s;
  }
  // The check reads Group(2) as H0 and group 3 as the hangers, so it needs exactly three groups.
  if (read.model.groups.size() != 3) {
    return Status::Error(job.file, 0,
                         "the check needs the three member families of a Kelvara model (upper cable, bottom cable, "
                         "hangers); the file has " + std::to_string(read.model.groups.size()) + " groups");
  }
  // The negated comparison also refuses a NaN force.
  if (!(read.model.Group(2).force > 0)) {
    return Status::Error(job.file, 0, "the check needs a pretension: H0, the bottom cable's initial force, is " +
                                          NumberText(read.model.Group(2).force));
  }
  // DeckRefusal's reason is tied to the job's file, so that every deck later written from this
  // model can be solved.
  if (Status s = DeckRefusal(read.model); !s.ok()) return Status::Error(job.file, 0, s.what());
  *truss = std::move(read);
  return Status::Ok();
}

// Loads named by the same case are gathered into one LoadCase, in the order their names first
// appear. Combinations are kept as they are given.
Status ReadLoads(const CheckJob& job, const SelfWeight& weight, CheckLoads* loads) {
  CheckLoads read;
  for (const NamedText& c : job.cases) {
    Load load;
    if (Status s = ReadLoad(c.text, c.source, &load); !s.ok()) return s;
    auto found = std::find_if(read.cases.begin(), read.cases.end(), [&c](const LoadCase& lc) { return lc.name == c.name; });
    if (found == read.cases.end()) {
      read.cases.push_back({c.name, {}});
      found = read.cases.end() - 1;
    }
    found->loads.push_back(std::move(load));
  }
  for (const NamedText& c : job.combinations) {
    Combination combination;
    if (Status s = ReadCombination(c.text, c.source, &combination); !s.ok()) return s;
    combination.name = c.name;
    read.combinations.push_back(std::move(combination));
  }
  // Without cases, the check still has one analysis. It is "self", a single load whose text is
  // "self", when the self weight can be included, and otherwise "pretension" with no loads.
  if (read.cases.empty()) {
    if (weight.included) {
      Load self;
      self.text = "self";
      read.cases.push_back({"self", {self}});
    } else {
      read.cases.push_back({"pretension", {}});
    }
  }
  // The default case is added before the names are checked, so its name is checked too.
  if (Status s = CheckNames(read); !s.ok()) return s;
  *loads = std::move(read);
  return Status::Ok();
}

// "span/200" with a span of 60 gives 0.3, and "0.25" gives 0.25. Zero, negative, infinite or
// trailing text is refused, and so is a leading '+', which from_chars does not take.
Status ReadLimit(const std::string& text, double span, double* limit) {
  const std::string what = "--limit " + text + ": expected span/N or a length in the file's length unit";
  auto positive = [](std::string_view t, double* v) {
    const char* first = t.data();
    const char* last = first + t.size();
    const auto [end, ec] = std::from_chars(first, last, *v);
    return ec == std::errc() && end == last && std::isfinite(*v) && *v > 0;
  };
  double value = 0;
  if (text.rfind("span/", 0) == 0) {
    if (!positive(std::string_view(text).substr(5), &value)) return Status::Error(what);
    *limit = span / value;
    return Status::Ok();
  }
  if (!positive(text, &value)) return Status::Error(what);
  *limit = value;
  return Status::Ok();
}

// The folder the check writes into: --out, new or empty, or the first free
// NAME-check beside the file.
Status ChooseFolder(const CheckJob& job, std::string* folder) {
  // Each filesystem call takes `ec`, so none of them throws; an exists call that fails counts as
  // false.
  std::error_code ec;
  if (!job.out_folder.empty()) {
    const fs::path path = PathFromText(job.out_folder);
    if (fs::exists(path, ec)) {
      if (!fs::is_directory(path, ec)) return Status::Error(job.out_folder, 0, "not a folder");
      if (!fs::is_empty(path, ec)) {
        return Status::Error(job.out_folder, 0,
                             "the folder holds files already; the check writes into a new or empty folder, so that "
                             "it overwrites nothing");
      }
    }
    *folder = job.out_folder;
  } else {
    const fs::path file = PathFromText(job.file);
    const std::string stem = TextOfPath(file.stem());
    // Tries NAME-check, then NAME-check-2, and so on up to NAME-check-10000, and takes the first
    // name that does not exist.
    for (int k = 1;; ++k) {
      std::string name = stem + "-check";
      if (k > 1) name += "-" + std::to_string(k);
      const fs::path candidate = file.parent_path() / PathFromText(name);
      if (!fs::exists(candidate, ec)) {
        *folder = TextOfPath(candidate);
        break;
      }
      if (k > 9999) return Status::Error(job.file, 0, "no free name for the check's folder beside it");
    }
  }
  // Makes the folder and its parents; a folder that exists and is empty passes.
  fs::create_directories(PathFromText(*folder), ec);
  if (ec) return Status::Error(*folder, 0, "cannot make the folder: " + ec.message());
  return Status::Ok();
}

Status FindCcx(const CheckJob& job, std::string* ccx) {
  std::error_code ec;
  // Only checks that the path is a regular file, and the error names how the path was given: --ccx
  // or the variable.
  auto named = [&](const std::string& path, const std::string& how) {
    if (!fs::is_regular_file(PathFromText(path), ec)) {
      return Status::Error(how + ": no such program");
    }
    *ccx = path;
    return Status::Ok();
  };
  // --ccx comes first, then the environment variable, then the PATH. A variable that is set but
  // empty falls through to the PATH.
  if (!job.ccx.empty()) return named(job.ccx, "--ccx " + job.ccx);
  if (const std::optional<std::string> variable = EnvironmentValue(kCcxVariable); variable && !variable->empty()) {
    return named(*variable, std::string(kCcxVariable) + "=" + *variable);
  }
  *ccx = FindOnSearchPath("ccx", EnvironmentValue("PATH").value_or(""));
  if (ccx->empty()) return Status::Error(MissingCcxMessage());
  return Status::Ok();
}

// Runs one analysis: writes its deck into the folder, has ccx solve it
// there, and reads its results.
class Solver {
 public:
  // One Solver serves every run of a check, so each deck header names the same source, and runs_
  // counts every time ccx was started.
  Solver(std::string ccx, DeckSource source) : ccx_(std::move(ccx)), source_(std::move(source)) {}

  int runs() const { return runs_; }
  // Whether the last failure was ccx's, which could not solve the deck.
  bool unsolved() const { return unsolved_; }

  // Errors: the deck's file, ccx not starting, ccx failing ("ccx could not
  // solve JOB.inp: its first error; see JOB.log"), its results not reading.
  Status Solve(const AnalysisModel& model, const DeckPlan& plan, const std::string& folder, const std::string& job,
               CcxResults* results) {
    // Reset on each call, so that unsolved() speaks of this solve alone.
    unsolved_ = false;
    Status s = SolveOnce(model, plan, folder, job, results);
    // Only a load case that ccx could not solve under the tight equilibrium is tried again. A
    // deck, file or results error is returned as it is.
    if (s.ok() || !unsolved_ || plan.analysis != DeckAnalysis::kLoadCase || !plan.tight_equilibrium) return s;
    // Near its limit a truss may not reach the tight equilibrium; ccx's own
    // criterion then decides, and the balance of the reactions shows how
    // close it came.
    DeckPlan relaxed = plan;
    relaxed.tight_equilibrium = false;
    // The second run uses the same job name, so its files replace the first run's. If it fails
    // too, the tight run's error is returned.
    return SolveOnce(model, relaxed, folder, job, results).ok() ? Status::Ok() : s;
  }

 private:
  Status SolveOnce(const AnalysisModel& model, const DeckPlan& plan, const std::string& folder,
                   const std::string& job, CcxResults* results) {
    std::ostringstream deck;
    // The deck is built in memory first, so that a refused plan leaves no .inp file.
    if (Status s = WriteCheckDeck(model, source_, plan, deck); !s.ok()) return s;
    const std::string inp = InFolder(folder, job + ".inp");
    if (Status s = WriteFileAtomically(inp, deck.str()); !s.ok()) return s;
    const std::string log = InFolder(folder, job + ".log");
    ++runs_;
    // ccx is given the job name without .inp and runs in the folder, so its .dat, .frd and other
    // files land there. Its output goes to the .log.
    const ProgramRun run = RunProgramInFolder(ccx_, {"-i", job}, folder, log);
    if (!run.started) return Status::Error(run.error);
    std::string output;
    (void)ReadFileBytes(log, &output);
    std::string first_error;
    // Only the first "*ERROR" line of the log is reported, without its trailing blanks and
    // carriage return.
    const std::size_t at = output.find("*ERROR");
    if (at != std::string::npos) {
      const std::size_t end = output.find('\n', at);
      std::string line = output.substr(at, end == std::string::npos ? std::string::npos : end - at);
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      first_error = MessageExcerpt(line);
    }
    // A crash, a nonzero exit, an error line or no "Job finished" each counts as ccx failing. A
    // run that exits with 0 but does not finish is reported as "exit status 0".
    if (run.crashed || run.exit_status != 0 || !first_error.empty() || output.find("Job finished") == std::string::npos) {
      std::string why = first_error;
      if (why.empty()) {
        why = run.crashed ? "it stopped abnormally" : "it ended with exit status " + std::to_string(run.exit_status);
      }
      unsolved_ = true;
      return Status::Error("ccx could not solve " + inp + ": " + why + "; its output is in " + log);
    }
    std::string dat;
    const std::string dat_path = InFolder(folder, job + ".dat");
    if (Status s = ReadFileBytes(dat_path, &dat); !s.ok()) return s;
    return ReadCcxResults(dat, dat_path, results);
  }

  std::string ccx_;
  DeckSource source_;
  int runs_ = 0;
  bool unsolved_ = false;
};

// "case-NAME" or "combination-NAME": the base name of the analysis's .inp, .log and .dat files.
std::string JobName(const Analysis& analysis) { return (analysis.combination ? "combination-" : "case-") + analysis.name; }

// Runs every analysis of the check on `model` in `folder`; job names get
// `prefix`.
Status RunAnalyses(Solver& solver, const AnalysisModel& model, const std::vector<Analysis>& analyses,
                   const SelfWeight& weight, const std::string& folder, const std::string& prefix,
                   const std::string& changes, CheckResults* results) {
  // Each analysis gets its own deck and ccx run. The loop stops at the first error, leaving in
  // results->cases the analyses done before it; FindH0 counts on this.
  for (const Analysis& analysis : analyses) {
    DeckPlan plan;
    plan.analysis = DeckAnalysis::kLoadCase;
    plan.loads = StepLoadsOf(model, analysis);
    plan.changes = changes;
    CaseResults result;
    result.name = analysis.name;
    result.combination = analysis.combination;
    result.description = analysis.description;
    result.job = prefix + JobName(analysis);
    CcxResults ccx;
    if (Status s = solver.Solve(model, plan, folder, result.job, &ccx); !s.ok()) return s;
    // The forces that were applied are computed from the same StepLoads that went into the deck.
    // CaseFromCcx uses them to compare the reactions with the loads.
    const std::vector<std::array<double, 2>> applied = AppliedForces(model, plan.loads, weight);
    if (Status s = CaseFromCcx(*results, ccx, applied, &result); !s.ok()) {
      // A results error is reported against the analysis's .dat file.
      return Status::Error(InFolder(folder, result.job + ".dat"), 0, s.what());
    }
    results->cases.push_back(std::move(result));
  }
  return Status::Ok();
}

// The search for the smallest H0 at which no element is slack.
struct H0Search {
  bool found = false;
  double h0 = 0;          // the smallest H0 found
  double slack_h0 = 0;    // the largest H0 tried at which an element is slack
  std::string slack_at;   // what fails there: "element 9 of case uplift is slack"
  bool never_slack = false;  // nothing goes slack down to slack_h0's bracket
  int trials = 0;
};

// Brackets H0 by doubling or halving, then bisects. A bracket's low end is slack or unsolved, and
// its high end has no element slack in any case. The trials run in an "h0-search" subfolder, with
// job names numbered "01-", "02-" and so on.
Status FindH0(Solver& solver, const Truss& truss, const std::vector<Analysis>& analyses, const SelfWeight& weight,
              const std::string& folder, H0Search* search) {
  const std::string trial_folder = InFolder(folder, "h0-search");
  std::error_code ec;
  fs::create_directories(PathFromText(trial_folder), ec);
  if (ec) return Status::Error(trial_folder, 0, "cannot make the folder: " + ec.message());
  int trial = 0;
  // Whether an element is slack at h0, and which.
  auto slack = [&](double h0, bool* is_slack, std::string* what) -> Status {
    AnalysisModel model;
    if (Status s = ModelAtH0(truss, h0, &model); !s.ok()) return s;
    // Each trial starts from fresh results, since only whether an element is slack is kept.
    CheckResults results = CheckedTruss(model, "");
    ++trial;
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%02d-", trial);
    if (Status s = RunAnalyses(solver, model, analyses, weight, trial_folder, prefix, "H0 = " + NumberText(h0), &results);
        !s.ok()) {
      // An error that is not ccx failing to solve ends the search.
      if (!solver.unsolved()) return s;
      // A pretension at which ccx cannot solve a case keeps nothing taut
      // that the check could show.
      *is_slack = true;
      // RunAnalyses stopped at the failing analysis after appending the ones before it, so the
      // number of cases indexes it.
      const Analysis& failed = analyses[results.cases.size()];
      *what = "ccx could not solve " + std::string(failed.combination ? "combination " : "case ") + failed.name;
      return Status::Ok();
    }
    *is_slack = false;
    for (const CaseResults& c : results.cases) {
      // An axial force of zero or less counts as slack. The element's number is its index plus
      // one.
      const auto it = std::find_if(c.axial_force.begin(), c.axial_force.end(), [](double n) { return n <= 0; });
      if (it != c.axial_force.end()) {
        *is_slack = true;
        *what = "element " + std::to_string(it - c.axial_force.begin() + 1) + " of " +
                (c.combination ? "combination " : "case ") + c.name + " is slack";
        return Status::Ok();
      }
    }
    return Status::Ok();
  };
  // The search starts at the H0 the check would use, with any --set value included, rounded as a
  // trial value is.
  const double start = SevenDigits(truss.geom ? double{truss.ps.H0} : double{truss.model.Group(2).force});
  bool is_slack = false;
  std::string what;
  if (Status s = slack(start, &is_slack, &what); !s.ok()) return s;
  double low = 0, high = 0;
  std::string low_what;
  // Slack at the start means H0 doubles until no element is slack. For example, 100 slack, then
  // 200 slack, then 400 taut gives the bracket 200 to 400. After 21 doublings that all fail, the
  // search gives up.
  if (is_slack) {
    low = start;
    low_what = what;
    high = SevenDigits(start * 2);
    for (int k = 0;; ++k) {
      if (Status s = slack(high, &is_slack, &what); !s.ok()) return s;
      if (!is_slack) break;
      if (k == kMaxBracketSteps) {
        return Status::Error("--find-h0: even at H0 = " + NumberText(high) + " " + what);
      }
      low = high;
      low_what = what;
      high = SevenDigits(high * 2);
    }
  } else {
    high = start;
    low = SevenDigits(start / 2);
    for (int k = 0;; ++k) {
      if (Status s = slack(low, &is_slack, &what); !s.ok()) return s;
      if (is_slack) {
        low_what = what;
        break;
      }
      if (k == kMaxBracketSteps) {
        search->never_slack = true;
        search->slack_h0 = low;
        search->trials = trial;
        return Status::Ok();
      }
      high = low;
      low = SevenDigits(low / 2);
    }
  }
  // Bisection goes on until the bracket is within kH0Tolerance of `high`. The middle is rounded,
  // so it can land on an end; the search then stops, since no new value lies between the two.
  while (high - low > kH0Tolerance * high) {
    const double middle = SevenDigits((low + high) / 2);
    if (middle <= low || middle >= high) break;
    if (Status s = slack(middle, &is_slack, &what); !s.ok()) return s;
    if (is_slack) {
      low = middle;
      low_what = what;
    } else {
      high = middle;
    }
  }
  search->found = true;
  // The answer is the taut end of the bracket, and slack_h0 is the slack end next to it.
  search->h0 = high;
  search->slack_h0 = low;
  search->slack_at = low_what;
  search->trials = trial;
  return Status::Ok();
}

std::string CaseLabel(const CaseResults& c) { return (c.combination ? "combination " : "case ") + c.name; }

// Prints the header, the three tables and the frequencies, and appends one line to `failures` for
// each check that fails. The caller's exit status depends only on whether `failures` ends empty.
void PrintSummary(const CheckResults& results, const AnalysisModel& model, const H0Search* search,
                  const std::string& folder, const std::string& frequency_note, std::ostream& out,
                  std::vector<std::string>* failures) {
  const std::string& length = results.unit_length;
  const std::string& force = results.unit_force;
  const std::string in_length = InUnit(results.unit_length), in_force = InUnit(results.unit_force);
  out << "Check of " << results.source << (results.title.empty() ? "" : ", \"" + results.title + "\"") << ": "
      << model.node_count << " nodes, " << model.element_count << " elements, span " << Short(results.Span()) << " "
      << length << ", H0 = " << Short(results.h0) << " " << force << "\n"
      << "Deflection limit " << results.limit_text << " = " << Short(results.deflection_limit) << " " << length
      << "; forces in " << force << ", tension positive\n";
  if (search != nullptr) {
    if (search->found) {
      out << "H0 needed: " << NumberText(search->h0) << " " << force
          << ", the smallest at which no element is slack in any case (to " << Short(kH0Tolerance * 100) << " %, "
          << search->trials << " trials); at " << NumberText(search->slack_h0) << " " << force << " "
          << search->slack_at << ". The check below is made at it.\n";
    } else if (search->never_slack) {
      out << "H0 needed: no element is slack in any case down to H0 = " << NumberText(search->slack_h0) << " " << force
          << "; the check below is made at the file's H0.\n";
    }
  }
  out << "\n";

  std::vector<std::vector<std::string>> cases = {
      {"Case", "Deflection" + in_length, "at node", "Slack elements", "Utilisation", "Reactions", "Result"}};
  std::vector<std::vector<std::string>> forces = {{"Case", "Family", "Least force" + in_force,
                                                   "Greatest force" + in_force, "Horizontal force" + in_force,
                                                   "Utilisation"}};
  std::vector<std::vector<std::string>> loads = {
      {"Case", "Vertical loads" + in_force, "at the supports", "Vertical reactions" + in_force, "Loads"}};
  for (const CaseResults& c : results.cases) {
    const CaseSummary summary = SummarizeCase(results, c);
    // Starts as NaN, and the largest family utilisation that is not NaN replaces it. A case in
    // which no family has one shows "-".
    double utilisation = std::numeric_limits<double>::quiet_NaN();
    for (const FamilySummary& f : summary.families) {
      if (!std::isnan(f.utilisation) && (std::isnan(utilisation) || f.utilisation > utilisation)) utilisation = f.utilisation;
      forces.push_back({c.name, preview::GroupName(model, f.group), Short(f.least_force), Short(f.greatest_force),
                        f.group == 3 ? std::string() : Short(f.horizontal_force),
                        std::isnan(f.utilisation) ? "no tension sigma" : Short(f.utilisation)});
    }
    cases.push_back({c.name, Short(summary.deflection), std::to_string(summary.deflection_node),
                     summary.slack.empty() ? "none" : Runs(summary.slack),
                     std::isnan(utilisation) ? "-" : Short(utilisation),
                     summary.balance_ok ? "balanced" : "off by " + Short(summary.imbalance),
                     summary.Passes() ? "pass" : "FAILS"});
    // y is upwards, so loads are negated to show downwards loads as positive, while reactions keep
    // their sign.
    loads.push_back({c.name, Short(-summary.load_sum[1]), Short(-summary.support_load[1]), Short(summary.reaction_sum[1]),
                     c.description});
    const std::string label = CaseLabel(c);
    if (!summary.deflection_ok) {
      failures->push_back(label + ": the deflection " + Short(std::abs(summary.deflection)) + " " + length +
                          " at node " + std::to_string(summary.deflection_node) + " exceeds the limit " +
                          Short(results.deflection_limit) + " " + length);
    }
    if (!summary.forces_ok) {
      failures->push_back(label + (summary.slack.size() == 1 ? ": element " : ": elements ") + Runs(summary.slack) +
                          (summary.slack.size() == 1 ? " is slack" : " are slack"));
    }
    if (!summary.utilisation_ok) {
      for (const FamilySummary& f : summary.families) {
        // Every family utilised above 1 gets a line of its own, with the element where its
        // utilisation is reached.
        if (f.utilisation > 1) {
          failures->push_back(label + ": " + preview::GroupName(model, f.group) + " utilised " + Short(f.utilisation) +
                              " (element " + std::to_string(f.utilisation_element) + ")");
        }
      }
    }
    if (!summary.balance_ok) {
      failures->push_back(label + ": the reactions differ from the loads by " + Short(summary.imbalance) +
                          " of their size");
    }
  }
  out << "Cases (deflection: the largest vertical movement, up positive):\n" << TextTable(cases) << "\n"
      << "Forces:\n" << TextTable(forces) << "\n"
      << "Loads and reactions (downwards loads, upwards reactions positive):\n" << TextTable(loads);
  if (!results.modes.empty()) {
    std::vector<std::vector<std::string>> modes = {{"Mode", "Frequency (Hz)", "Shape"}};
    for (const ModeResults& m : results.modes) {
      modes.push_back({std::to_string(m.number), Short(m.frequency), m.shape.Description()});
    }
    out << "\nNatural frequencies of the pretensioned truss:\n" << TextTable(modes);
  } else if (!frequency_note.empty()) {
    out << "\n" << frequency_note << "\n";
  }
  out << "\nFiles in " << folder << ": check.csv, check-nodes.csv, check-cases.csv"
      << (results.modes.empty() ? "" : ", check-frequencies.csv, check-modes.csv") << ", and each analysis's ccx files\n";
  if (failures->empty()) {
    out << "Every check passes.\n";
  } else {
    out << "Checks that fail:\n";
    for (const std::string& f : *failures) out << "  " << f << "\n";
  }
}

}  // namespace

std::string MissingCcxMessage() {
  // The advice for finding ccx depends on the platform the program runs on.
  if (ThisSystem() == SystemKind::kWindows) {
    return "ccx.exe, the CalculiX solver that the check runs, is not on the PATH. Kelvara does not bring one: get a "
           "ccx.exe for Windows (CalculiX is free software), then name it with --ccx C:\\path\\to\\ccx.exe, or set "
           "the environment variable KELVARA_CCX to its path, or add its folder to the PATH.";
  }
  return "ccx, the CalculiX solver that the check runs, is not on the PATH. Install Debian's package calculix-ccx "
         "(sudo apt install calculix-ccx), or name a ccx of your own with --ccx PATH or the environment variable "
         "KELVARA_CCX.";
}

// Every refusal of the model, loads, limit and frequencies comes before ccx is found and the
// folder is made, so a job refused at those steps creates no folder. The return value is 1 on a
// refusal, 0 when every check passes, and kCheckFails otherwise.
int RunCheckJob(const CheckJob& job, std::ostream& out, std::ostream& err) {
  Truss truss;
  if (Status s = LoadTruss(job, &truss); !s.ok()) return Refused(err, s.ToString());
  PrintWarnings(truss.model.warnings, err);
  const SelfWeight weight = SelfWeightOf(truss.model);
  CheckLoads loads;
  if (Status s = ReadLoads(job, weight, &loads); !s.ok()) return Refused(err, s.ToString());
  const std::vector<Analysis> analyses = Analyses(loads);
  for (const Analysis& a : analyses) {
    if (Status s = LoadsFit(truss.model, weight, a); !s.ok()) return Refused(err, s.ToString());
  }
  const ModelFigures figures = ComputeFigures(truss.model);
  double limit = 0;
  // Without --limit, the deflection limit is span/200.
  const std::string limit_text = job.limit.empty() ? "span/200" : job.limit;
  if (Status s = ReadLimit(limit_text, figures.span, &limit); !s.ok()) return Refused(err, s.ToString());
  // The supports are the consecutive nodes support_first to support_last. For example, 12 nodes
  // with supports 1 to 2 leave 10 free nodes, which have 20 ways to move in the plane, so at most
  // 19 frequencies can be asked for.
  const std::int32_t free_nodes = truss.model.node_count - (truss.model.support_last - truss.model.support_first + 1);
  if (job.frequencies > 2 * free_nodes - 1) {
    return Refused(err, "--frequencies " + std::to_string(job.frequencies) + ": the truss has " +
                            std::to_string(2 * free_nodes) + " ways to move in its plane, so at most " +
                            std::to_string(2 * free_nodes - 1) + " frequencies can be asked for");
  }
  // Frequencies need masses, which exist only where the self weight can be included, so the
  // refusal repeats SelfWeightOf's reason.
  if (job.frequencies > 0 && !weight.included) {
    return Refused(err, "--frequencies " + std::to_string(job.frequencies) +
                            ": the frequencies need masses, from the densities in the units of the self weight; " +
                            weight.note);
  }
  std::string ccx;
  if (Status s = FindCcx(job, &ccx); !s.ok()) return Refused(err, s.ToString());
  std::string folder;
  if (Status s = ChooseFolder(job, &folder); !s.ok()) return Refused(err, s.ToString());

  DeckSource source;
  source.name = FileName(job.file);
  // A SHA-256 that cannot be computed does not refuse the job; the deck header gives the reason
  // instead.
  if (Status s = preview::Sha256OfFile(job.file, &source.sha256); !s.ok()) source.note = s.ToString();
  Solver solver(ccx, source);

  H0Search search;
  AnalysisModel model = truss.model;
  std::string changes = truss.changes;
  // With --find-h0, the check itself runs at the H0 found, and the deck comments say so through
  // `changes`. If nothing ever went slack, the model stays at the file's H0.
  if (job.find_h0) {
    if (Status s = FindH0(solver, truss, analyses, weight, folder, &search); !s.ok()) return Refused(err, s.ToString());
    if (search.found) {
      if (Status s = ModelAtH0(truss, search.h0, &model); !s.ok()) return Refused(err, s.ToString());
      changes += (changes.empty() ? "" : ", ") + std::string("H0 = ") + NumberText(search.h0) + " (the pretension found)";
    }
  }
  CheckResults results = CheckedTruss(model, source.name);
  results.deflection_limit = limit;
  results.limit_text = limit_text;
  if (Status s = RunAnalyses(solver, model, analyses, weight, folder, "", changes, &results); !s.ok()) {
    return Refused(err, s.ToString());
  }
  // The frequency run comes after the load cases, on the same model and so at the same H0.
  if (job.frequencies > 0) {
    DeckPlan plan;
    plan.analysis = DeckAnalysis::kFrequencies;
    plan.modes = job.frequencies;
    plan.changes = changes;
    CcxResults ccx_results;
    results.frequencies_job = "frequencies";
    if (Status s = solver.Solve(model, plan, folder, results.frequencies_job, &ccx_results); !s.ok()) {
      return Refused(err, s.ToString());
    }
    // The node masses use the same SelfWeight as the decks, so that the masses match the densities
    // ccx used.
    results.modes = ModesFromCcx(results, ccx_results, NodeMasses(model, weight));
    if (results.modes.empty()) {
      return Refused(err, InFolder(folder, "frequencies.dat") + ": ccx found no natural frequencies");
    }
  }
  // The tables are written before the summary is printed, so the files it names exist.
  if (Status s = WriteCheckTables(results, folder); !s.ok()) return Refused(err, s.ToString());
  std::vector<std::string> failures;
  PrintSummary(results, model, job.find_h0 ? &search : nullptr, folder, "", out, &failures);
  return failures.empty() ? 0 : kCheckFails;
}

}  // namespace kelvara
