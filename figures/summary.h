// SPDX-License-Identifier: MIT
// The figures the preview shows beside the drawing, computed from a model
// read from an Analysis geometry file, and what it says about the model's
// parts. Standard library only. Lengths, masses and their unit follow the
// rules of figures/figures.h.
#ifndef KELVARA_FIGURES_SUMMARY_H_
#define KELVARA_FIGURES_SUMMARY_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis_file/analysis_reader.h"
#include "figures/figures.h"
#include "number_text/figure_text.h"
#include "number_text/number_text.h"

namespace kelvara::preview {

// The figures are computed by the rules every output shares
// (figures/figures.h); these are the names the preview knows them by.
using GroupSummary = GroupFigures;
using Summary = ModelFigures;
inline Summary Summarize(const AnalysisModel& model) { return ComputeFigures(model); }
using kelvara::ElementLength;
using kelvara::FigureText;
using kelvara::Extent;
using kelvara::MassUnit;
using kelvara::NodeExtent;
using kelvara::NumberText;

// What the preview calls group g: the three groups of a Kelvara model are
// its member families ("Upper cable", "Bottom cable", "Hangers"); a file with
// another number of groups gets "Group g".
std::string GroupName(const AnalysisModel& model, std::int32_t g);

// " (unit)" after a caption, nothing when the file names no unit (UTF-8,
// as AnalysisModel holds it). The window's tables, the report and a
// study's table caption a figure alike.
std::string InUnit(const std::string& unit);

// The unit of stresses, moduli and sigmas: the force unit over the area
// unit ("kN/m2"), as stored in the file and read as its characters; empty
// when the file does not name both.
std::string StressUnit(const AnalysisModel& model);

// Column c of a material row as a table's heading, with its unit where the
// file's units give it: "Mass density (kg/m3)" (the density unit MassUnit
// reads the densities in; none where it reads none), "Tension sigma
// (kN/m2)", "Fifth value (unused)".
std::string MaterialHeading(const AnalysisModel& model, int c);

// GroupName as one upper-case word (UPPER_CABLE, BOTTOM_CABLE, HANGERS,
// GROUP_4), as other programs name the group's layer or set.
std::string GroupKeyword(const AnalysisModel& model, std::int32_t g);

// A node or an element of the model, or nothing.
struct Pick {
  enum class Kind { kNone, kNode, kElement };
  Kind kind = Kind::kNone;
  std::int32_t number = 0;

  friend bool operator==(const Pick&, const Pick&) = default;
};

// What the preview tells about a node (number, coordinates, the elements
// meeting there, whether it is a support) or an element (number, group, end
// nodes, length, area, initial force and whether it is a horizontal
// component, axial force, stress, utilisation with the tension sigma,
// material), one fact a line, figures as FigureText shows them. Empty for
// nothing or a number outside the model.
std::string Describe(const AnalysisModel& model, const Pick& pick);

}  // namespace kelvara::preview

#endif  // KELVARA_FIGURES_SUMMARY_H_
