// SPDX-License-Identifier: MIT
// Parameter studies: every combination of the values varied, one Analysis
// geometry file each, a table of their figures and a plot. Standard library
// only, so every system writes the same files.
//
// A study varies names of model/parameter_names.h over ranges or lists
// (ReadVariation). Its combinations run in order, the first name varied
// slowest. Each combination is a variant (study/variant.h): refused in the
// words of the dialog's CREATE, or generated, written to the out folder as
// <Geom file's name>_<NAME><value>... .dat and read back by the Analysis
// geometry file reader, so its figures are those the preview shows for that
// file (figures/figures.h), kept in study.csv at full precision.
//
// Files. Every file goes through an AtomicFile: it is whole or not there. The
// table study.csv and the plot study.svg are written last, after every
// variant; a study that fails on the way (a file that cannot be written)
// writes neither, and says how many variant files it had written.
#ifndef KELVARA_STUDY_STUDY_H_
#define KELVARA_STUDY_STUDY_H_

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis_file/analysis_reader.h"
#include "figures/figures.h"
#include "io/status.h"
#include "model/parameter_names.h"
#include "study/variant.h"

namespace kelvara {

// The values of one name, as the Geom file stores them: "4.5", "4.", "10".
struct Variation {
  const ParameterName* name = nullptr;
  std::vector<std::string> values;
  std::string source;  // as typed, for messages: "--vary H=3:6:0.5"
};

// Reads the values of a --vary: FROM:TO:STEP (FROM, FROM + STEP, ... while
// not past TO; TO itself when a step reaches it within rounding) or A,B,C.
// Each value is read by the Geom file's rules and rounded as the file stores
// it; values computed in double precision from the texts as typed and rounded
// once. Refused, with *wrong_usage false: a value that does not read (as for
// --set). Refused as wrong usage (*wrong_usage true): an empty value in a
// list, a step of 0 or one that leads away from TO, a value given twice (also
// two that the file would store alike), more than max_values values.
Status ReadVariation(const ParameterName& name, std::string_view values_text, const std::string& source,
                     std::int64_t max_values, Variation* out, bool* wrong_usage);

// The number of combinations, or max + 1 when there are more than max.
std::int64_t CountCombinations(const std::vector<Variation>& variations, std::int64_t max);

// "deck_H_4.5_NM_10.dat": the variant's name for the values chosen of the
// names varied (variant.h).
std::string VariantFileName(std::string_view geom_stem, const std::vector<Variation>& variations,
                            const std::vector<std::size_t>& choice);

struct StudyOptions {
  std::string geom_file;
  std::vector<SettingValue> settings;  // applied before each variation
  std::vector<Variation> variations;
  // A span held fixed: when above 0, each combination's LM is span / NM
  // (computed in double precision, stored as the Geom file stores it), so
  // that NM can vary at one span. LM is then neither set nor varied.
  double span = 0;
  // The caption of the column study.svg plots (StudyColumns); empty: the
  // total mass.
  std::string plot;
  std::string out_folder;
  std::tm now{};         // the date line of every file
  bool replace = false;  // an earlier study in out_folder is removed first
};

// One combination and what became of it.
struct VariantResult {
  std::vector<std::string> values;    // per name varied, as the Geom file stores them
  float lm = 0;                       // LM as stored, where the span is held
  std::string file_name;              // in the out folder
  std::vector<std::string> refusals;  // CREATE's messages; empty when generated
  // The model's warnings (model/model_warnings.h), those of the Geom file's
  // lines first; none for a combination refused.
  std::vector<std::string> warnings;
  // The figures of a variant generated, as the preview gives them.
  AnalysisLayout layout = AnalysisLayout::kHangers;
  ModelFigures figures;
  LengthRange hangers;
  std::vector<float> forces;  // the initial force of each group
  std::vector<std::string> group_names;
  std::string mass_unit;  // MassUnit of the variant; empty: the file's units
};

struct StudyResult {
  std::string geom_file;
  std::vector<const ParameterName*> names;         // the names varied, in order
  bool span_held = false;                          // LM is span / NM (StudyOptions::span)
  std::string plot;                                // as StudyOptions::plot
  std::string unit_length, unit_area, unit_force;  // of the Geom file, UTF-8, without trailing blanks
  std::vector<VariantResult> variants;             // in combination order
  std::int64_t written = 0;                        // variant files written
};

// Every combination, in order: its values, file name and CREATE's refusals
// or the model's warnings, without generating anything. The base is the Geom file as loaded; the
// settings are applied before the values of each combination. Fails on a
// setting that is refused.
Status PlanStudy(const BaseDeck& base, const StudyOptions& options, StudyResult* result);

// Progress: variants done (generated or refused) and their total, after each
// variant; done == total once no more variants will be made, also when the
// study stops on a fault.
using StudyProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Plans the study, makes the out folder when missing, generates and writes
// every variant not refused, then study.csv and study.svg. On failure
// *result tells how far it came (written).
//
// An out folder that holds an earlier study (a study.csv or a study.svg) is
// refused before anything is written, unless options.replace: then the
// files the earlier study.csv lists in its File column are removed first,
// with study.csv and study.svg. Only names of plain files right inside the
// folder that end in .dat are removed, never a link, a folder, the Geom
// file or a name that leads elsewhere; a study.csv without a File column
// is refused.
Status RunStudy(const BaseDeck& base, const StudyOptions& options, const StudyProgress& progress, StudyResult* result);

// A column of the study's table: its caption, one cell per combination,
// and for figures the values the cells stand for (kNoFigure where a cell is
// empty), which the plot draws.
struct StudyColumn {
  std::string caption;  // with its unit: "Total mass (kg)"
  // The plot's caption of the axis: the caption, and where a mass has no
  // unit, " (in the file's units)".
  std::string axis_caption;
  std::vector<std::string> cells;
  bool figures = false;        // a column of figures, not of texts
  std::vector<double> values;  // per combination, for a column of figures
};

// The table's columns, in order: the values varied (reals in plain
// decimal), LM where the span is held, File, Layout, Nodes, Elements, span
// and height, each group's length and mass, the total mass, the shortest
// and the longest hanger, each group's initial force (its caption saying
// how the force is formed, kFamilyForceRules), each group's largest stress
// and utilisation, "Mass unit" where the variants' mass units differ,
// "Refused" and "Warnings". Figures are written as ExactText writes them
// (number_text/figure_text.h): the shortest plain decimal that reads back
// as the float the figure rounds to, so a spreadsheet and a program read
// the values exactly; a figure that is none leaves its cell empty.
std::vector<StudyColumn> StudyColumns(const StudyResult& result);

// A column's caption up to its unit or rule: "Total mass" of "Total mass
// (kg)", "Hangers: initial force" of "Hangers: initial force (kN) = ...".
std::string_view StudyColumnName(std::string_view caption);

// The column `name` names, or nullptr: its caption up to its unit or rule
// (StudyColumnName), in any letter case, whatever unit or rule follows in
// `name`. Only columns of figures can be named.
const StudyColumn* FindStudyColumn(const std::vector<StudyColumn>& columns, std::string_view name);

// "Total mass, Upper cable: largest stress, ...": the names --plot takes.
std::string PlottableColumnList(const std::vector<StudyColumn>& columns);

// The table: a header row, then one row per combination; CR LF line ends,
// UTF-8, fields quoted where they hold a comma, a quote or a line end. The
// last two columns give the reasons of a refusal ("Refused", each reason
// of two lines as one, its lines joined by ": ") and the warnings
// ("Warnings", sentences joined by a blank).
std::string StudyTable(const StudyResult& result);

// A refusal of two lines (CREATE's words, then the values they mean) as one
// line, its lines joined by ": ", for a table's cell or a listing.
std::string RefusalOnOneLine(std::string refusal);

// The index of the lightest variant generated, or -1 when none was.
std::int64_t LightestVariant(const StudyResult& result);

// The Analysis geometry file of `name` in the out folder, as a path.
std::string PathInFolder(const std::string& folder, const std::string& name);

}  // namespace kelvara

#endif  // KELVARA_STUDY_STUDY_H_
