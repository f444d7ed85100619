// SPDX-License-Identifier: MIT
#include "study/study.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "analysis_file/analysis_file.h"
#include "io/csv.h"
#include "io/file_system.h"
#include "io/files.h"
#include "io/free_form.h"
#include "io/text_encoding.h"
#include "model/checks.h"
#include "model/model_warnings.h"
#include "model/force_model.h"
#include "number_text/figure_text.h"
#include "number_text/number_text.h"
#include "figures/summary.h"
#include "study/plot.h"

namespace kelvara {
namespace {

// Splits on every separator and keeps empty pieces, so "1:10:3" gives three pieces, "1:10:" gives
// three with the last empty, and an empty text gives one empty piece; RangeValues depends on this
// to see a missing part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    pieces.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

// Strips only spaces and tabs from both ends; other whitespace stays and makes the value fail to
// read.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The value of a real's text in double precision, for the arithmetic of a
// range; the text has been read by ParseReal already.
double ExactValue(std::string_view text) {
  // The text is read again here, not taken from the float ParseReal produced, so a step such as
  // 0.1 keeps double precision when the count of steps is worked out.
  std::string number;
  bool negative = false;
  RealPrefix(text, &number, &negative);
  double value = 0;
  // If from_chars cannot read the digits, value stays 0; for a step that reads as 0, the caller
  // reports a zero step.
  std::from_chars(number.data(), number.data() + number.size(), value);
  return negative ? -value : value;
}

// The texts of a range's or a list's values, as the Geom file stores them.
Status RangeValues(const ParameterName& name, std::string_view values_text, const std::string& source,
                   std::int64_t max_values, std::vector<std::string>* values, bool* wrong_usage) {
  // A range needs exactly three non-empty parts; "1:10" or "1:10:" counts as a usage error, not as
  // a bad number.
  const std::vector<std::string_view> pieces = Split(values_text, ':');
  const std::string what(name.description);
  if (pieces.size() != 3 || std::any_of(pieces.begin(), pieces.end(), [](auto p) { return Trim(p).empty(); })) {
    *wrong_usage = true;
    return Status::Error(source, 0, "expected a range FROM:TO:STEP or a list A,B,C");
  }
  const Token from{std::string(Trim(pieces[0])), 0};
  const Token to{std::string(Trim(pieces[1])), 0};
  const Token step{std::string(Trim(pieces[2])), 0};
  const std::string step_what = "the step of " + std::string(name.symbol);
  // Both lambdas set wrong_usage, which marks the error as a mistake in the command rather than in
  // a value the Geom file refuses.
  auto too_many = [&](const std::string& count) {
    *wrong_usage = true;
    return Status::Error(source, 0,
                         "the range has " + count + " values; a study takes at most " + std::to_string(max_values) +
                             " combinations unless --max allows more");
  };
  auto away = [&]() {
    *wrong_usage = true;
    return Status::Error(source, 0,
                         step.text == "0" || ExactValue(step.text) == 0
                             ? "the step of a range must not be 0"
                             : "the step " + step.text + " leads away from " + to.text + ", the end of the range");
  };
  // Integer range: the count is exact. For 1:10:3 it is (10 - 1) / 3 + 1 = 4, giving 1, 4, 7, 10.
  // For 1:9:3 the same formula gives 3 values, and the range stops at 7, short of the end.
  if (name.kind == ValueKind::kInteger) {
    std::int32_t a = 0, b = 0, d = 0;
    Status s = TokenToInteger(from, source, what, &a);
    if (s.ok()) s = TokenToInteger(to, source, what, &b);
    if (s.ok()) s = TokenToInteger(step, source, step_what, &d);
    if (!s.ok()) return s;
    // The difference is taken in 64 bits so that extreme 32-bit ends cannot overflow. A negative
    // product means the step runs away from the end: 10:1:2 gives (1 - 10) * 1 < 0.
    if (d == 0 || (std::int64_t{b} - a) * (d > 0 ? 1 : -1) < 0) return away();
    const std::int64_t count = (std::int64_t{b} - a) / d + 1;
    if (count > max_values) return too_many(std::to_string(count));
    // a + i * d is computed in 64 bits from the int32 a, so the last value cannot overflow before
    // it is turned into text.
    for (std::int64_t i = 0; i < count; ++i) values->push_back(std::to_string(a + i * d));
    return Status::Ok();
  }
  float a = 0, b = 0, d = 0;
  Status s = TokenToReal(from, source, what, &a);
  if (s.ok()) s = TokenToReal(to, source, what, &b);
  if (s.ok()) s = TokenToReal(step, source, step_what, &d);
  if (!s.ok()) return s;
  // The floats only check that each part reads as a real. The values themselves come from the
  // exact doubles, so 0:1:0.1 is not thrown off by float rounding of 0.1.
  const double first = ExactValue(from.text), last = ExactValue(to.text), by = ExactValue(step.text);
  if (by == 0) return away();
  const double steps = (last - first) / by;
  // The tolerance grows with the number of steps, so rounding in a long range still counts as
  // landing on the end.
  const double tolerance = 1e-9 * std::max(1.0, std::abs(steps));
  if (steps < -tolerance) return away();
  // Written as a negated "<" so that a NaN or infinite quotient also counts as too many. The count
  // is only formatted while it fits in 64 bits.
  if (!(steps < static_cast<double>(max_values))) {
    // Counted without building the values.
    return too_many(steps < 9e18 ? std::to_string(static_cast<std::int64_t>(std::floor(steps)) + 1)
                                 : std::string("too many"));
  }
  // For 0:1:0.25, steps is 4 and reaches the end, giving 0, 0.25, 0.5, 0.75, 1. For 0:1:0.3, steps
  // is 3.33, so n = 3, giving 0, 0.3, 0.6, 0.9, and the end is not reached.
  const double nearest = std::round(steps);
  const bool reaches_end = std::abs(steps - nearest) <= tolerance;
  const std::int64_t n = static_cast<std::int64_t>(reaches_end ? nearest : std::floor(steps));
  // Checked again after rounding: with a maximum of 10, a quotient of 9.9999999999 passed the
  // check above but rounds to n = 10, which is 11 values.
  if (n + 1 > max_values) return too_many(std::to_string(n + 1));
  for (std::int64_t i = 0; i <= n; ++i) {
    // When the range reaches its end, the last value is the end exactly, not first + n * by with
    // accumulated error.
    const double v = reaches_end && i == n ? last : first + static_cast<double>(i) * by;
    values->push_back(ValueText(static_cast<float>(v)));
  }
  return Status::Ok();
}

// A list is counted before any value is read, so an overlong list fails fast. Each value is then
// read through SetParameter and stored in the text the Geom file would hold, so 1.50 and 1.5 end
// up as the same text.
Status ListValues(const ParameterName& name, std::string_view values_text, const std::string& source,
                  std::int64_t max_values, std::vector<std::string>* values, bool* wrong_usage) {
  const std::vector<std::string_view> pieces = Split(values_text, ',');
  if (static_cast<std::int64_t>(pieces.size()) > max_values) {
    *wrong_usage = true;
    return Status::Error(source, 0,
                         "the list has " + std::to_string(pieces.size()) + " values; a study takes at most " +
                             std::to_string(max_values) + " combinations unless --max allows more");
  }
  for (const std::string_view part : pieces) {
    if (Trim(part).empty()) {
      *wrong_usage = true;
      return Status::Error(source, 0, "the list holds an empty value");
    }
    // A fresh set for each value, so nothing from one value carries over to the next; only the
    // text read back is kept.
    ParameterSet scratch;
    const Status s = SetParameter(scratch, name, part, source);
    if (!s.ok()) return s;
    values->push_back(ParameterValueText(scratch, name));
  }
  return Status::Ok();
}

// Calls visit(choice) for every combination in order, the last name fastest.
template <typename Visit>
void ForEachCombination(const std::vector<Variation>& variations, Visit visit) {
  // choice[i] indexes variations[i].values. The choices advance like an odometer, with the last
  // name turning fastest, so two names with 2 and 3 values give (0,0), (0,1), (0,2), (1,0), (1,1),
  // (1,2).
  std::vector<std::size_t> choice(variations.size(), 0);
  // Any name without values means there are no combinations at all, so visit is never called.
  if (std::any_of(variations.begin(), variations.end(), [](const Variation& v) { return v.values.empty(); })) return;
  while (true) {
    visit(choice);
    std::size_t i = variations.size();
    while (i > 0) {
      --i;
      if (++choice[i] < variations[i].values.size()) break;
      choice[i] = 0;
      if (i == 0) return;
    }
    // With no variations the inner loop never runs. This return ends the walk after the single
    // visit with an empty choice.
    if (variations.empty()) return;
  }
}

// The Parameter set of one combination. The values were read once already,
// so setting them cannot fail. A span held gives LM as span / NM.
ParameterSet CombinationValues(const ParameterSet& start, const std::vector<Variation>& variations,
                               const std::vector<std::size_t>& choice, double span) {
  // Values are applied in the order of the variations, and LM is set last, so a varied NM is
  // already in place when LM is derived.
  ParameterSet ps = start;
  for (std::size_t i = 0; i < variations.size(); ++i) {
    (void)SetParameter(ps, *variations[i].name, variations[i].values[choice[i]], variations[i].source);
  }
  // For a span of 100 and NM = 8, LM = 12.5; the division is done in double and then stored as
  // float. A span of 0 or less, or NM = 0, leaves LM as set.
  if (span > 0 && ps.NM != 0) ps.LM = static_cast<float>(span / static_cast<double>(ps.NM));
  return ps;
}

// A value as the Geom file stores it (its 7-digit text), read back.
float StoredReal(const ParameterSet& ps, const ParameterName& name) {
  float value = 0;
  // Round-trips through the stored 7-digit text, so the value matches what the written file will
  // hold rather than the unrounded float.
  ParseReal(ParameterValueText(ps, name), &value);
  return value;
}

// A figure in a table other programs read: exact, or an empty cell.
std::string ExactCell(double figure) {
  // A NaN figure gives an empty cell; any other figure is written by ExactText at float precision.
  return std::isnan(figure) ? std::string() : ExactText(static_cast<float>(figure));
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char keeps bytes above 127 out of the negative range, where std::tolower
  // is undefined.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}


// True when `name` is the name of a variant file right inside the folder:
// no folder part, no drive, no stream, no "." or "..", and ".dat" at its end.
bool IsVariantFileName(const std::string& name) {
  // Requires something before ".dat", so ".dat" alone is rejected.
  if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".dat") != 0) return false;
  // Separators, a drive or stream colon, and embedded NULs are refused before the path is parsed.
  if (name.find_first_of("/\\:") != std::string::npos || name.find('\0') != std::string::npos) return false;
  // The final check makes sure the path sees the whole name as its file name and nothing else.
  return TextOfPath(PathFromText(name).filename()) == name;
}

namespace fs = std::filesystem;

// What RunStudy does with an earlier study in `folder` (see study.h).
Status ClearEarlierStudy(const std::string& folder, const std::string& geom_file, bool replace) {
  // Only study.csv and study.svg mark an earlier study. Variant files are found through the
  // table's File column, never by scanning the folder.
  const std::string table = PathInFolder(folder, "study.csv");
  const std::string plot = PathInFolder(folder, "study.svg");
  std::error_code ec;
  // symlink_status does not follow links, so a link named study.csv counts as present even if its
  // target is missing.
  const fs::file_status table_status = fs::symlink_status(PathFromText(table), ec);
  const fs::file_status plot_status = fs::symlink_status(PathFromText(plot), ec);
  if (!fs::exists(table_status) && !fs::exists(plot_status)) return Status::Ok();
  if (!replace) {
    return Status::Error(folder, 0,
                         "the folder holds an earlier study (" +
                             std::string(fs::exists(table_status) ? "study.csv" : "study.svg") +
                             "); --replace removes its files first, or choose another --out folder");
  }
  // A folder or other special entry under either name is refused before anything is removed.
  for (const auto& [path, status] : {std::pair{table, table_status}, std::pair{plot, plot_status}}) {
    if (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_symlink(status)) {
      return Status::Error(path, 0, "not replaced: it is no file");
    }
  }
  std::vector<std::string> listed;
  // Only a regular table is read for file names. A table that is a link is removed below without
  // its listed files being removed.
  if (fs::is_regular_file(table_status)) {
    std::ifstream in(PathFromText(table), std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    if (!in || in.bad()) return Status::Error(table, 0, "cannot read the earlier study's table");
    std::vector<std::vector<std::string>> rows;
    if (Status s = ReadCsv(bytes.str(), table, &rows); !s.ok()) return s;
    // The File column is located by its header in the first row. Rows too short to reach that
    // column, and cells that are not plain ".dat" names in this folder, are skipped.
    const bool named =
        !rows.empty() && std::find(rows.front().begin(), rows.front().end(), "File") != rows.front().end();
    if (!named) {
      return Status::Error(table, 0,
                           "not replaced: it names no files (no File column), so the earlier study's files are "
                           "not known; remove them yourself");
    }
    const auto column =
        static_cast<std::size_t>(std::find(rows.front().begin(), rows.front().end(), "File") - rows.front().begin());
    for (std::size_t r = 1; r < rows.size(); ++r) {
      if (column < rows[r].size() && IsVariantFileName(rows[r][column])) listed.push_back(rows[r][column]);
    }
  }
  for (const std::string& name : listed) {
    const std::string path = PathInFolder(folder, name);
    // Only regular files are removed, never links, folders or the Geom file itself, even if the
    // table names it.
    if (!fs::is_regular_file(fs::symlink_status(PathFromText(path), ec)) || NameSameFile(path, geom_file)) continue;
    // fs::remove returns false without an error when the file is already gone, so a missing listed
    // file is not a failure.
    if (!fs::remove(PathFromText(path), ec) && ec) {
      return Status::Error(path, 0, "cannot remove the earlier study's file: " + ec.message());
    }
  }
  // The table and plot are removed last. If removing a variant file fails, the table still lists
  // the remaining files for a later --replace.
  for (const std::string& path : {table, plot}) {
    if (!fs::remove(PathFromText(path), ec) && ec) {
      return Status::Error(path, 0, "cannot remove the earlier study's file: " + ec.message());
    }
  }
  return Status::Ok();
}

}  // namespace

// wrong_usage is reset first and set only for mistakes in the command's form. out is assigned only
// on success, so a failed read leaves it as it was.
Status ReadVariation(const ParameterName& name, std::string_view values_text, const std::string& source,
                     std::int64_t max_values, Variation* out, bool* wrong_usage) {
  *wrong_usage = false;
  Variation v;
  v.name = &name;
  v.source = source;
  Status s = values_text.find(':') != std::string_view::npos
                 ? RangeValues(name, values_text, source, max_values, &v.values, wrong_usage)
                 : ListValues(name, values_text, source, max_values, &v.values, wrong_usage);
  if (!s.ok()) return s;
  // Every value as the Geom file would read it: a range may run into values
  // the file refuses (a material type of 6).
  for (const std::string& value : v.values) {
    ParameterSet scratch;
    s = SetParameter(scratch, name, value, source);
    if (!s.ok()) return s;
  }
  // Duplicates are compared by stored text, so a real list such as 2.00000001,2 can collide once
  // rounded to 7 digits. The check is quadratic, which the value limit keeps small.
  for (std::size_t i = 0; i < v.values.size(); ++i) {
    if (std::find(v.values.begin(), v.values.begin() + static_cast<std::ptrdiff_t>(i), v.values[i]) !=
        v.values.begin() + static_cast<std::ptrdiff_t>(i)) {
      *wrong_usage = true;
      return Status::Error(source, 0, "the value " + v.values[i] + " comes twice, as a Geom file stores it");
    }
  }
  *out = std::move(v);
  return Status::Ok();
}

// Returns the product of the value counts, capped at max + 1. With counts 10 and 20 and a maximum
// of 100, 10 > 100 / 20 makes it return 101 without multiplying. A name with no values makes the
// product 0.
std::int64_t CountCombinations(const std::vector<Variation>& variations, std::int64_t max) {
  std::int64_t count = 1;
  for (const Variation& v : variations) {
    const auto n = static_cast<std::int64_t>(v.values.size());
    if (n != 0 && count > max / n) return max + 1;
    count *= n;
  }
  return std::min(count, max + 1);
}

std::string VariantFileName(std::string_view geom_stem, const std::vector<Variation>& variations,
                            const std::vector<std::size_t>& choice) {
  std::vector<std::pair<std::string_view, std::string>> values;
  for (std::size_t i = 0; i < variations.size(); ++i) {
    // Each symbol is paired with the text of its chosen value, in the order of the variations, so
    // the file name follows the same order as the table columns.
    values.emplace_back(variations[i].name->symbol, variations[i].values[choice[i]]);
  }
  return VariantFileName(geom_stem, values);
}

std::string PathInFolder(const std::string& folder, const std::string& name) {
  // Joined with std::filesystem's operator/, so a name that is itself an absolute path would
  // replace the folder.
  return TextOfPath(PathFromText(folder) / PathFromText(name));
}

// Works out every combination, its file name, its refusals and its warnings without touching the
// disk. RunStudy relies on the rows being in ForEachCombination order.
Status PlanStudy(const BaseDeck& base, const StudyOptions& options, StudyResult* result) {
  StudyResult plan;
  plan.geom_file = options.geom_file;
  for (const Variation& v : options.variations) plan.names.push_back(v.name);
  plan.span_held = options.span > 0;
  plan.plot = options.plot;
  // The Geom file's unit names are its bytes; the study shows their characters.
  plan.unit_length = ShownText(base.ps.unit_length.Trimmed());
  plan.unit_area = ShownText(base.ps.unit_area.Trimmed());
  plan.unit_force = ShownText(base.ps.unit_force.Trimmed());
  ParameterSet start = base.ps;
  // Settings are applied once to the base set; every combination starts from this set before its
  // own values are applied.
  const Status s = ApplySettings(start, options.settings);
  if (!s.ok()) return s;
  const std::string stem = TextOfPath(PathFromText(options.geom_file).stem());
  ForEachCombination(options.variations, [&](const std::vector<std::size_t>& choice) {
    VariantResult row;
    for (std::size_t i = 0; i < choice.size(); ++i) row.values.push_back(options.variations[i].values[choice[i]]);
    row.file_name = VariantFileName(stem, options.variations, choice);
    const ParameterSet values = CombinationValues(start, options.variations, choice, options.span);
    // LM is recorded as it will be stored only when a span is held, because only then does
    // CombinationValues derive it.
    if (options.span > 0) row.lm = StoredReal(values, *FindParameterName("LM"));
    row.refusals = GeomCreateRefusals(values, base.rows_present);
    // Warnings are looked up only for combinations CREATE accepts; a refused row keeps none.
    if (row.refusals.empty()) row.warnings = ModelWarnings(values, base.notes);
    plan.variants.push_back(std::move(row));
  });
  *result = std::move(plan);
  return Status::Ok();
}

Status RunStudy(const BaseDeck& base, const StudyOptions& options, const StudyProgress& progress, StudyResult* result) {
  Status s = PlanStudy(base, options, result);
  if (!s.ok()) return s;
  const std::string& folder = options.out_folder;
  const std::string table_path = PathInFolder(folder, "study.csv");
  const std::string plot_path = PathInFolder(folder, "study.svg");
  // Nothing is written before every name is known to be fit.
  for (const std::string& path : {table_path, plot_path}) {
    if (NameSameFile(path, options.geom_file)) {
      return Status::Error(path, 0, "not written: it is the Geom file itself, which would be overwritten");
    }
  }
  for (const VariantResult& row : result->variants) {
    const std::string path = PathInFolder(folder, row.file_name);
    // The 260-character limit of PathText is checked for every variant's full path up front, not
    // when each file is written.
    if (path.size() > PathText::kCapacity) return Status::Error(path, 0, "the path is longer than 260 characters");
    if (NameSameFile(path, options.geom_file)) {
      return Status::Error(path, 0, "not written: it is the Geom file itself, which would be overwritten");
    }
  }
  s = ClearEarlierStudy(folder, options.geom_file, options.replace);
  if (!s.ok()) return s;
  std::error_code ec;
  std::filesystem::create_directories(PathFromText(folder), ec);
  if (ec) return Status::Error(folder, 0, "cannot make the folder: " + ec.message());

  // The settings are applied again because PlanStudy's starting set is local to it. Both must
  // start alike so each row matches its combination.
  ParameterSet start = base.ps;
  s = ApplySettings(start, options.settings);
  if (!s.ok()) return s;
  std::ostringstream report;  // a node-count report cannot arise: CREATE's checks refuse its models
  const auto total = static_cast<std::int64_t>(result->variants.size());
  std::int64_t k = 0;
  Status failure;
  ForEachCombination(options.variations, [&](const std::vector<std::size_t>& choice) {
    // k follows the same combination order as PlanStudy, so it indexes the row planned for this
    // choice. It advances even for skipped rows.
    VariantResult& row = result->variants[static_cast<std::size_t>(k++)];
    // Refused rows and every row after a write failure are skipped; only refused rows still report
    // progress.
    if (!failure.ok() || !row.refusals.empty()) {
      if (failure.ok() && progress) progress(k, total);
      return;
    }
    GeneratedVariant variant;
    const std::string path = PathInFolder(folder, row.file_name);
    Status generated =
        GenerateVariant(CombinationValues(start, options.variations, choice, options.span), path, options.now, report,
                        &variant);
    AnalysisModel model;
    // The generated text is read back as an analysis model, and the figures come from that model
    // rather than from the parameter set.
    if (generated.ok()) generated = ReadBackVariant(variant, &model);
    if (!generated.ok()) {
      // What generation refuses beyond CREATE's checks (coordinates too large
      // for single precision) refuses this combination alone.
      row.refusals.push_back(generated.what());
      // A combination refused at generation keeps no warnings, matching rows refused at planning.
      row.warnings.clear();
      if (progress) progress(k, total);
      return;
    }
    row.layout = model.layout;
    row.figures = ComputeFigures(model);
    // The hanger length range is taken only when the model has three groups. Otherwise hangers
    // keeps its default.
    if (model.groups.size() == 3) row.hangers = GroupLengthRange(model, 3);
    // Groups are numbered from 1 in model.Group, while forces and names are stored from index 0.
    for (std::int32_t g = 1; g <= static_cast<std::int32_t>(model.groups.size()); ++g) {
      row.forces.push_back(model.Group(g).force);
      row.group_names.push_back(preview::GroupName(model, g));
    }
    row.mass_unit = MassUnit(model);
    // The file is written only after its figures are in the row. A write failure ends the whole
    // study, not just this combination.
    const Status w = WriteFileAtomically(path, variant.analysis_text);
    if (!w.ok()) {
      failure = w;
      return;
    }
    ++result->written;
    if (progress) progress(k, total);
  });
  if (!failure.ok()) return failure;
  // The table and plot are written only after every variant, from the finished rows; the plot is
  // skipped if writing the table fails.
  s = WriteFileAtomically(table_path, StudyTable(*result));
  if (s.ok()) s = WriteFileAtomically(plot_path, StudyPlotSvg(*result));
  return s;
}

std::string RefusalOnOneLine(std::string refusal) {
  // Searching resumes at the inserted ':' itself, which cannot match, so "a\nb\nc" becomes "a: b:
  // c".
  for (std::size_t at = refusal.find('\n'); at != std::string::npos; at = refusal.find('\n', at)) {
    refusal.replace(at, 1, ": ");
  }
  return refusal;
}

std::int64_t LightestVariant(const StudyResult& result) {
  std::int64_t best = -1;
  for (std::size_t i = 0; i < result.variants.size(); ++i) {
    const VariantResult& v = result.variants[i];
    if (!v.refusals.empty()) continue;
    // Strict "<" keeps the earliest of equal masses. The result is -1 when every variant is
    // refused.
    if (best < 0 || v.figures.TotalMass() < result.variants[static_cast<std::size_t>(best)].figures.TotalMass()) {
      best = static_cast<std::int64_t>(i);
    }
  }
  return best;
}

std::vector<StudyColumn> StudyColumns(const StudyResult& result) {
  // The first variant generated gives the groups; every Kelvara model has the
  // same three.
  const VariantResult* sample = nullptr;
  // The mass unit appears in the captions only when every accepted variant shares it. Otherwise
  // each row names its own in a Mass unit column added below.
  bool one_mass_unit = true;
  for (const VariantResult& v : result.variants) {
    if (!v.refusals.empty()) continue;
    if (sample == nullptr) sample = &v;
    one_mass_unit = one_mass_unit && v.mass_unit == sample->mass_unit;
  }
  const std::string length = preview::InUnit(result.unit_length);
  const std::string force = preview::InUnit(result.unit_force);
  const std::string mass = sample != nullptr && one_mass_unit ? preview::InUnit(sample->mass_unit) : std::string();
  // A stress unit is shown only when both the force and area units are known.
  const std::string stress =
      result.unit_force.empty() || result.unit_area.empty()
          ? std::string()
          : preview::InUnit(result.unit_force + "/" + result.unit_area);
  const std::vector<std::string> groups =
      sample != nullptr ? sample->group_names : std::vector<std::string>{"Upper cable", "Bottom cable", "Hangers"};
  // The initial-force rules are appended only when the group count matches the number of rules, so
  // groups[g] and kFamilyForceRules[g] line up.
  const bool families = groups.size() == kFamilyForceRules.size();

  std::vector<StudyColumn> columns;
  // A column whose cells are texts.
  auto text = [&](std::string caption, auto cell) {
    StudyColumn c;
    c.caption = std::move(caption);
    c.axis_caption = c.caption;
    for (const VariantResult& v : result.variants) c.cells.push_back(cell(v));
    columns.push_back(std::move(c));
  };
  // A column of figures; a combination refused has none, unless `always`.
  auto figure = [&](std::string caption, auto value, bool always = false) {
    StudyColumn c;
    c.caption = std::move(caption);
    c.axis_caption = c.caption;
    c.figures = true;
    for (const VariantResult& v : result.variants) {
      // Columns built with always set, the parameter values and LM, are filled even for refused
      // rows, so refused combinations still show where they were.
      const double x = always || v.refusals.empty() ? value(v) : kNoFigure;
      c.values.push_back(x);
      c.cells.push_back(ExactCell(x));
    }
    columns.push_back(std::move(c));
  };
  // A column of whole numbers (a count, NM), written as digits.
  auto whole = [&](std::string caption, auto value, bool always = false) {
    figure(std::move(caption), value, always);
    StudyColumn& c = columns.back();
    for (std::size_t r = 0; r < c.values.size(); ++r) {
      // Whole-number cells are rewritten as plain digits, so 10 reads "10". NaN cells stay empty.
      if (!std::isnan(c.values[r])) c.cells[r] = std::to_string(static_cast<std::int64_t>(c.values[r]));
    }
  };
  auto group_figure = [](const VariantResult& v, std::size_t g, double GroupFigures::*member) {
    // A variant with fewer groups than the sample gets no figure for the missing group, not an
    // out-of-range read.
    return g < v.figures.groups.size() ? v.figures.groups[g].*member : kNoFigure;
  };

  for (std::size_t n = 0; n < result.names.size(); ++n) {
    const ParameterName& name = *result.names[n];
    std::string unit;
    switch (name.unit) {
      case ValueUnit::kLength:
        unit = result.unit_length;
        break;
      case ValueUnit::kArea:
        unit = result.unit_area;
        break;
      case ValueUnit::kForce:
        unit = result.unit_force;
        break;
      case ValueUnit::kNone:
        break;
    }
    // A parameter column is named by its symbol and its Geom unit, so FindStudyColumn finds it by
    // the symbol alone.
    const std::string caption = std::string(name.symbol) + preview::InUnit(unit);
    if (name.kind == ValueKind::kInteger) {
      whole(
          caption,
          [&](const VariantResult& v) {
            std::int32_t i = 0;
            ParseInteger(v.values[n], &i);
            return static_cast<double>(i);
          },
          true);
    } else {
      figure(
          caption,
          [&](const VariantResult& v) {
            float f = 0;
            ParseReal(v.values[n], &f);
            return static_cast<double>(f);
          },
          true);
    }
  }
  if (result.span_held) figure("LM" + length, [](const VariantResult& v) { return double{v.lm}; }, true);
  // Refused rows get an empty File cell, so ClearEarlierStudy never lists a file that was not
  // written.
  text("File", [](const VariantResult& v) { return v.refusals.empty() ? v.file_name : std::string(); });
  text("Layout", [](const VariantResult& v) {
    return !v.refusals.empty() ? std::string() : v.layout == AnalysisLayout::kHangers ? "hangers" : "central node";
  });
  whole("Nodes", [](const VariantResult& v) { return static_cast<double>(v.figures.nodes); });
  whole("Elements", [](const VariantResult& v) { return static_cast<double>(v.figures.elements); });
  figure("Span" + length, [](const VariantResult& v) { return v.figures.span; });
  figure("Height" + length, [](const VariantResult& v) { return v.figures.height; });
  for (std::size_t g = 0; g < groups.size(); ++g) {
    figure(groups[g] + ": length" + length,
           [&](const VariantResult& v) { return group_figure(v, g, &GroupFigures::length); });
    figure(groups[g] + ": mass" + mass, [&](const VariantResult& v) { return group_figure(v, g, &GroupFigures::mass); });
    // Without a single mass unit, only the axis caption explains the figures; the table caption
    // stays bare.
    if (mass.empty()) columns.back().axis_caption += " (in the file's units)";
  }
  figure("Total mass" + mass, [](const VariantResult& v) { return v.figures.TotalMass(); });
  if (mass.empty()) columns.back().axis_caption += " (in the file's units)";
  figure("Shortest hanger" + length, [](const VariantResult& v) { return v.hangers.shortest; });
  figure("Longest hanger" + length, [](const VariantResult& v) { return v.hangers.longest; });
  for (std::size_t g = 0; g < groups.size(); ++g) {
    std::string caption = groups[g] + ": initial force" + force;
    if (families) caption += std::string(" = ") + kFamilyForceRules[g].in_short;
    figure(std::move(caption), [g](const VariantResult& v) {
      return g < v.forces.size() ? static_cast<double>(v.forces[g]) : kNoFigure;
    });
  }
  for (std::size_t g = 0; g < groups.size(); ++g) {
    figure(groups[g] + ": largest stress" + stress,
           [&](const VariantResult& v) { return group_figure(v, g, &GroupFigures::largest_stress); });
    figure(groups[g] + ": largest utilisation",
           [&](const VariantResult& v) { return group_figure(v, g, &GroupFigures::largest_utilisation); });
  }
  if (!one_mass_unit) text("Mass unit", [](const VariantResult& v) { return v.mass_unit; });
  text("Refused", [](const VariantResult& v) {
    std::string reasons;
    for (const std::string& r : v.refusals) reasons += (reasons.empty() ? "" : "; ") + RefusalOnOneLine(r);
    return reasons;
  });
  text("Warnings", [](const VariantResult& v) {
    std::string warnings;
    for (const std::string& w : v.warnings) warnings += (warnings.empty() ? "" : " ") + w;
    return warnings;
  });
  return columns;
}

std::string_view StudyColumnName(std::string_view caption) {
  // Cuts at the first " (" or " = ", whichever comes first, or keeps the whole text when neither
  // occurs. "Upper cable: initial force (kN) = …" gives "Upper cable: initial force".
  return caption.substr(0, std::min(caption.find(" ("), caption.find(" = ")));
}

const StudyColumn* FindStudyColumn(const std::vector<StudyColumn>& columns, std::string_view name) {
  // The asked-for name is cut the same way, so "total mass (t)" still finds "Total mass". Matching
  // ignores case and considers only figure columns.
  const std::string wanted = Lower(StudyColumnName(name));
  for (const StudyColumn& c : columns) {
    // The first match in column order wins.
    if (c.figures && Lower(StudyColumnName(c.caption)) == wanted) return &c;
  }
  return nullptr;
}

std::string PlottableColumnList(const std::vector<StudyColumn>& columns) {
  std::string list;
  for (const StudyColumn& c : columns) {
    if (!c.figures) continue;
    list += (list.empty() ? "" : ", ") + std::string(StudyColumnName(c.caption));
  }
  return list;
}

std::string StudyTable(const StudyResult& result) {
  const std::vector<StudyColumn> columns = StudyColumns(result);
  std::string table;
  // Header and rows go through CsvRow, so quoting of commas in texts such as refusals is left to
  // it.
  auto line = [&table](const std::vector<std::string>& cells) { table += CsvRow(cells); };
  std::vector<std::string> cells;
  for (const StudyColumn& c : columns) cells.push_back(c.caption);
  line(cells);
  for (std::size_t r = 0; r < result.variants.size(); ++r) {
    cells.clear();
    // Each column holds exactly one cell per variant, so row r lines up across all columns.
    for (const StudyColumn& c : columns) cells.push_back(c.cells[r]);
    line(cells);
  }
  return table;
}

}  // namespace kelvara
