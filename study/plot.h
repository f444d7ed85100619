// SPDX-License-Identifier: MIT
// The plot of a study: a column of its table (the total mass unless
// StudyResult::plot names another, study.h) for each variant against the
// first name varied, one line for each value of the second (for each
// combination of the other names, when more are varied). Standard library only: the plot is a
// scene (drawing/scene.h) written by the plain SVG writer, so it is the same
// file on every system.
//
// The plot shows both axes with ticks, their labels and units (the Geom
// file's length, area or force unit for x; the column's caption for y, a
// mass without a unit "in the file's units"); each series as a polyline
// named after its values, with a dot at each variant; each refused
// combination as a red cross on the x axis at its value; the variant with
// the smallest value (the lightest, for the mass) ringed, with its file
// name, values and value written above the plot. Figures are shown by
// FigureText; texts are placed by EstimateText.
#ifndef KELVARA_STUDY_PLOT_H_
#define KELVARA_STUDY_PLOT_H_

#include <string>

#include "drawing/scene.h"

namespace kelvara {

struct StudyResult;

// The page, 960 x 600 pixels.
preview::Scene StudyPlotScene(const StudyResult& result);

// The plot as an SVG document.
std::string StudyPlotSvg(const StudyResult& result);

}  // namespace kelvara

#endif  // KELVARA_STUDY_PLOT_H_
