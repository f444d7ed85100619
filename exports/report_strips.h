// SPDX-License-Identifier: MIT
// The report's drawing, cut into strips of consecutive stations at one
// scale, so that a long truss keeps numbers legible on paper. Standard
// library only; numbers are measured with the standard Helvetica metrics
// (drawing/pdf/helvetica.h), as the report sets them.
#ifndef KELVARA_EXPORTS_REPORT_STRIPS_H_
#define KELVARA_EXPORTS_REPORT_STRIPS_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis_file/analysis_reader.h"
#include "drawing/scene.h"

namespace kelvara::preview {

// One strip of the report's drawing: the model between x0 and x1 (model
// units), drawn in scene pixels.
struct ReportStrip {
  double x0 = 0, x1 = 0;
  // The stations (distinct node x, numbered from 0 along the span) the strip
  // begins and ends at; -1 where it begins or ends between stations.
  std::int64_t first_station = -1, last_station = -1;
  SceneTransform transform;  // from the model to the strip's pixels
  SceneRect area;            // the strip, from its top left corner
};

struct ReportDrawing {
  double scale = 0;  // pixels a model length unit, the same in every strip
  std::int64_t stations = 0;
  std::vector<ReportStrip> strips;
  std::int64_t numbers_shown = 0;     // distinct numbers placed in some strip
  std::int64_t numbers_left_out = 0;  // numbers switched on placed in no strip

  // The scene of strip i, drawn when it is asked for, so that the drawing
  // of a long truss is never held whole: the same scene every time.
  Scene StripScene(std::size_t i) const;

  // What StripScene draws with.
  std::shared_ptr<const TrussScene> truss;
  DrawOptions numbers;
};

// The drawing as strips `width` pixels wide at most and `height` pixels
// high at most. One scale for all: the smallest, from the one that fits the
// whole model into one strip growing by a quarter at a time, at which every
// number switched on finds its place in some strip (and, where a few more
// steps give it, at which no number lies across a line); a number placed in
// no strip at the largest scale the height allows is left out. Each strip
// holds as many whole modules as fit, from the station where the one before
// it ended.
ReportDrawing PlanReportDrawing(const AnalysisModel& model, const DrawOptions& numbers, double width, double height);

}  // namespace kelvara::preview

#endif  // KELVARA_EXPORTS_REPORT_STRIPS_H_
