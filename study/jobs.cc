// SPDX-License-Identifier: MIT
#include "study/jobs.h"

#include <filesystem>
#include <limits>

#include "analysis_file/analysis_file.h"
#include "io/file_system.h"
#include "io/files.h"
#include "model/checks.h"
#include "model/geom_file.h"
#include "model/model_warnings.h"
#include "number_text/figure_text.h"

namespace kelvara {
namespace {

// Refused input or a file error: one "kelvara: " line and exit status 1.
int Refused(std::ostream& err, const std::string& what) {
  err << "kelvara: " << what << '\n';
  return 1;
}

// Wrong usage: the fault, then the hint to --help, and exit status 2, which keeps it apart from a
// refusal.
int WrongUsage(std::ostream& err, const std::string& what) {
  err << "kelvara: " << what << "\nTry 'kelvara --help'.\n";
  return 2;
}

// A fault of a step that names no file is the Geom file's.
std::string OfGeomFile(const Status& s, const std::string& geom) {
  // A status with an empty file name is rebuilt as an Error naming the Geom file, with 0 as its
  // line, so every fault line names some file.
  return s.file().empty() ? Status::Error(geom, 0, s.what()).ToString() : s.ToString();
}

// "deck.geo with --set H=2 --set NM=9"
std::string WithSettings(const std::string& geom, const std::vector<SettingValue>& settings) {
  // The first setting follows " with ", each later one a space, using each value's source text as
  // typed: no settings gives the Geom file's name alone.
  std::string text = geom;
  for (std::size_t i = 0; i < settings.size(); ++i) text += (i == 0 ? " with " : " ") + settings[i].source;
  return text;
}

// Each line of a refusal after the prefix: a refusal of two lines (CREATE's
// words, then the value they mean) prints as two lines.
void PrintRefusal(std::ostream& err, const std::string& prefix, const std::string& refusal) {
  std::size_t start = 0;
  // Each pass prints the text up to the next newline; once find returns npos, substr takes the
  // rest and the loop ends, so "A\nB" prints two prefixed lines and a text without a newline
  // prints one.
  for (std::size_t end = refusal.find('\n');; end = refusal.find('\n', start)) {
    err << "kelvara: " << prefix << refusal.substr(start, end - start) << '\n';
    if (end == std::string::npos) return;
    start = end + 1;
  }
}

}  // namespace

void PrintWarnings(const std::vector<std::string>& warnings, std::ostream& err) {
  for (const std::string& w : warnings) err << "kelvara: warning: " << w << '\n';
}

std::string SetFileName(const std::string& geom_file, const ParameterSet& ps,
                        const std::vector<SettingValue>& settings) {
  // Text values add only their symbol; other values are written by ParameterValueText from ps,
  // after the settings are applied, not as typed.
  std::vector<std::pair<std::string_view, std::string>> values;
  for (const SettingValue& v : settings) {
    values.emplace_back(v.name->symbol, v.name->kind == ValueKind::kText ? "" : ParameterValueText(ps, *v.name));
  }
  const std::filesystem::path geom = PathFromText(geom_file);
  const std::string name = VariantFileName(TextOfPath(geom.stem()), values);
  // replace_filename keeps the Geom file's folder, so the file lands beside it.
  return TextOfPath(std::filesystem::path(geom).replace_filename(PathFromText(name)));
}

// The order is load, apply the settings, then CREATE's checks; every refusal is printed before the
// status 1 is returned.
int RunSetJob(const SetJob& job, std::ostream& out, std::ostream& err) {
  BaseDeck base;
  Status s = LoadBase(job.geom_file, &base);
  if (!s.ok()) return Refused(err, s.ToString());
  ParameterSet ps = base.ps;
  s = ApplySettings(ps, job.settings);
  if (!s.ok()) return Refused(err, s.ToString());
  const std::vector<std::string> refusals = GeomCreateRefusals(ps, base.rows_present);
  for (const std::string& r : refusals) PrintRefusal(err, WithSettings(job.geom_file, job.settings) + ": ", r);
  if (!refusals.empty()) return 1;

  // The Geom file the model is generated as: the one saved, or the one read.
  if (!job.save_geom.empty() && !ps.geom_file.TryAssign(job.save_geom)) {
    // TryAssign refuses a path beyond 260 characters, and nothing has been written yet.
    return Refused(err, Status::Error(job.save_geom, 0, "the path is longer than 260 characters").ToString());
  }
  // An explicit analysis_file wins, then save_geom with its extension replaced by .dat, then a
  // name built from the values set.
  const std::string analysis = !job.analysis_file.empty() ? job.analysis_file
                               : !job.save_geom.empty()
                                   ? TextOfPath(PathFromText(job.save_geom).replace_extension(".dat"))
                                   : SetFileName(job.geom_file, ps, job.settings);
  // Both the Geom file read and the one to be saved are guarded, so the Analysis file can
  // overwrite neither.
  for (const std::string* target : {&job.geom_file, &job.save_geom}) {
    if (!target->empty() && NameSameFile(analysis, *target)) {
      return Refused(
          err, job.geom_file + ": not written: " + analysis + " is the Geom file itself, which would be overwritten");
    }
  }
  GeneratedVariant variant;
  // The whole variant is generated in memory before any file is touched.
  s = GenerateVariant(ps, analysis, LocalTimeNow(), out, &variant);
  if (!s.ok()) return Refused(err, OfGeomFile(s, job.geom_file));
  // Warnings come from variant.ps, the values the model was generated with.
  const std::vector<std::string> warnings = ModelWarnings(variant.ps, base.notes);  // the values as written
  PrintWarnings(warnings, err);
  // With strict, the warnings are already printed and nothing is written.
  if (job.strict && !warnings.empty()) return Refused(err, job.geom_file + ": " + kStrictRefusal);

  if (!job.save_geom.empty()) {
    // The Geom file is saved before the Analysis file, so a failed Analysis write leaves the saved
    // Geom file in place.
    s = SaveGeomFile(ps);
    if (!s.ok()) return Refused(err, OfGeomFile(s, job.save_geom));
    out << GeomCreatedMessage(ps) << '\n';
  }
  s = WriteFileAtomically(analysis, variant.analysis_text);
  if (!s.ok()) return Refused(err, OfGeomFile(s, job.geom_file));
  // The message's CR LF becomes a console line end.
  std::string message;
  // Dropping each CR turns the message's CR LF line ends into plain LF for the console.
  for (const char c : AnalysisCreatedMessage(variant.ps)) {
    if (c != '\r') message.push_back(c);
  }
  out << message << '\n';
  return 0;
}

// Every usage check runs before the Geom file is loaded, so wrong usage costs no reading.
int RunStudyJob(const StudyJob& job, const StudyProgress& progress, std::ostream& out, std::ostream& err) {
  StudyOptions options;
  options.geom_file = job.geom_file;
  options.settings = job.settings;
  options.out_folder = job.out_folder;
  for (const SettingValue& v : job.variations) {
    Variation variation;
    bool wrong_usage = false;
    // ReadVariation itself sets wrong_usage, which chooses between status 2 and status 1.
    const Status s = ReadVariation(*v.name, v.text, v.source, job.max_combinations, &variation, &wrong_usage);
    if (!s.ok()) return wrong_usage ? WrongUsage(err, s.ToString()) : Refused(err, s.ToString());
    options.variations.push_back(std::move(variation));
  }
  if (!job.span.empty()) {
    // Settings and variations are both searched, since LM in either clashes with --span.
    for (const auto* values : {&job.settings, &job.variations}) {
      for (const SettingValue& v : *values) {
        if (v.name->symbol == "LM") {
          return WrongUsage(err, "--span " + job.span + ": LM is span / NM, so " + v.source + " cannot go with it");
        }
      }
    }
    float span = 0;
    const Status s = ReadTypedReal(job.span, "the span", "--span " + job.span, &span);
    if (!s.ok()) return Refused(err, s.ToString());
    options.span = span;
  }
  options.plot = job.plot;
  if (!job.plot.empty()) {
    // A result holding only the variation names yields the study's columns, so --plot is checked
    // before anything is planned.
    StudyResult empty;
    for (const Variation& v : options.variations) empty.names.push_back(v.name);
    const std::vector<StudyColumn> columns = StudyColumns(empty);
    if (FindStudyColumn(columns, job.plot) == nullptr) {
      return WrongUsage(err, "--plot " + job.plot + ": no column of figures in study.csv is named so; the columns are " +
                                 PlottableColumnList(columns));
    }
  }
  const std::int64_t count = CountCombinations(options.variations, std::numeric_limits<std::int64_t>::max() - 1);
  // A count above the limit is wrong usage (status 2), reported before anything is loaded.
  if (count > job.max_combinations) {
    return WrongUsage(err, std::to_string(count) + " combinations; a study takes at most " +
                               std::to_string(job.max_combinations) + " unless --max allows more");
  }

  BaseDeck base;
  Status s = LoadBase(job.geom_file, &base);
  if (!s.ok()) return Refused(err, s.ToString());
  ParameterSet start = base.ps;
  s = ApplySettings(start, job.settings);
  if (!s.ok()) return Refused(err, s.ToString());

  StudyResult result;
  // PlanStudy fills result.variants with each variant's refusals and warnings without writing
  // files.
  s = PlanStudy(base, options, &result);
  if (!s.ok()) return Refused(err, OfGeomFile(s, job.geom_file));
  // The Geom file's own notes once; each variant's warnings begin with them.
  const std::size_t notes = base.notes.size();
  const std::vector<std::string> base_warnings = ModelWarnings(base.ps, base.notes);
  // Relies on ModelWarnings listing the Geom file's notes first: only those first notes entries
  // are printed here, once.
  PrintWarnings({base_warnings.begin(), base_warnings.begin() + static_cast<std::ptrdiff_t>(notes)}, err);
  std::int64_t warned = 0;
  for (const VariantResult& v : result.variants) warned += v.warnings.empty() ? 0 : 1;
  if (job.dry_run) {
    std::int64_t refused = 0;
    for (const VariantResult& v : result.variants) {
      out << v.file_name;
      if (!v.refusals.empty()) {
        ++refused;
        out << "   refused:";
        for (const std::string& r : v.refusals) out << ' ' << RefusalOnOneLine(r);
      }
      // Starting at notes skips the shared notes already printed above.
      for (std::size_t i = notes; i < v.warnings.size(); ++i) out << "   warning: " << v.warnings[i];
      out << '\n';
    }
    out << result.variants.size() << " combinations, " << refused << " refused; nothing written (--dry-run)\n";
    // A strict dry run still lists every combination before it ends with status 1.
    if (job.strict && warned > 0) {
      return Refused(err, job.geom_file + ": --strict refuses this study: " + std::to_string(warned) + " of " +
                              std::to_string(result.variants.size()) + " combinations have warnings");
    }
    return 0;
  }
  // Each variant's own warnings are named by its file name, so the refusal can be traced without a
  // table.
  if (job.strict && warned > 0) {
    for (const VariantResult& v : result.variants) {
      for (std::size_t i = notes; i < v.warnings.size(); ++i) {
        err << "kelvara: warning: " << v.file_name << ": " << v.warnings[i] << '\n';
      }
    }
    return Refused(err, job.geom_file + ": nothing written: --strict refuses a study with warnings");
  }

  options.now = LocalTimeNow();
  options.replace = job.replace;
  // The options gain the time and replace only now, because a dry run and a strict refusal never
  // need them.
  s = RunStudy(base, options, progress, &result);
  // The progress ends before the study says what came of it.
  const auto total = static_cast<std::int64_t>(result.variants.size());
  // The progress callback is called only if set; it gets total of total even when the study
  // stopped, before any result line.
  if (progress) progress(total, total);
  if (!s.ok()) {
    err << "kelvara: " << OfGeomFile(s, job.geom_file) << '\n';
    // Files already written stay in place; the message counts them so the user knows the folder is
    // partly filled.
    if (result.written > 0) {
      err << "kelvara: " << result.written << " of the study's Analysis geometry files were written to "
          << job.out_folder << " before it stopped; study.csv and study.svg were not\n";
    }
    return 1;
  }
  std::int64_t refused = 0;
  // A variant counts as refused if it has any refusal, whatever their number.
  for (const VariantResult& v : result.variants) refused += v.refusals.empty() ? 0 : 1;
  out << result.written << " Analysis geometry files written to " << job.out_folder << ", " << refused
      << (refused == 1 ? " combination" : " combinations") << " refused\n"
      << PathInFolder(job.out_folder, "study.csv") << '\n'
      << PathInFolder(job.out_folder, "study.svg") << '\n';
  if (warned > 0) {
    err << "kelvara: warning: " << warned << " of the " << result.variants.size() << " combinations "
        << (warned == 1 ? "has" : "have") << " warnings; the Warnings column of "
        << PathInFolder(job.out_folder, "study.csv") << " gives them\n";
  }
  const std::int64_t lightest = LightestVariant(result);
  // A negative index means no variant was left to weigh; the table and plot are written, yet the
  // exit status is 1.
  if (lightest < 0) {
    return Refused(err,
                   "every combination was refused; the reasons are in " + PathInFolder(job.out_folder, "study.csv"));
  }
  const VariantResult& best = result.variants[static_cast<std::size_t>(lightest)];
  // With no mass unit the figure is marked as being in the file's own units.
  out << "Lightest: " << best.file_name << ", total mass " << FigureText(best.figures.TotalMass())
      << (best.mass_unit.empty() ? std::string(" (in the file's units)") : " " + best.mass_unit) << '\n';
  return 0;
}

}  // namespace kelvara
