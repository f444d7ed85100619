// SPDX-License-Identifier: MIT
// What the preview's paint benchmarks share, whatever paints: the model
// they draw (a hanger truss of NM modules, written to a real Analysis
// geometry file and read back as the preview reads it) and the views they
// repaint (window sizes and zoom levels).
#ifndef KELVARA_BENCH_PAINT_BENCH_MODEL_H_
#define KELVARA_BENCH_PAINT_BENCH_MODEL_H_

#include <array>
#include <filesystem>
#include <sstream>
#include <string>

#include "analysis_file/analysis_file.h"
#include "analysis_file/analysis_reader.h"
#include "io/file_system.h"
#include "model/model.h"

namespace kelvara::bench {

struct ViewSize {
  int width;
  int height;
};
inline constexpr std::array<ViewSize, 4> kViewSizes = {{{640, 400}, {1600, 900}, {2560, 1440}, {3840, 2160}}};
inline constexpr std::array<double, 10> kZooms = {1, 3, 10, 30, 100, 300, 1000, 3000, 10000, 30000};
// Repaints per view, each panned a little from the one before.
inline constexpr int kRounds = 6;
inline constexpr double kPanStep = 37;

// Writes the bench truss of `nm` modules into `folder` (which is removed
// again) and reads it back into *model.
inline Status MakeBenchModel(int nm, const std::filesystem::path& folder, AnalysisModel* model) {
  std::filesystem::create_directories(folder);
  ParameterSet ps;
  ps.title.Assign("Bench truss");
  ps.NM = nm;
  ps.LM = 5;
  ps.FS = 1;
  ps.FI = 1;
  ps.H = 3;
  ps.H0 = 100;
  ps.area_upper = ps.area_bottom = ps.area_hanger = 0.001f;
  ps.material_type_upper = ps.material_type_bottom = ps.material_type_hanger = 1;
  ps.material_rows = 1;
  ps.Material(1) = {7850, 210000000, 1600000, 0, 0, 0};
  ps.unit_length.Assign("m");
  ps.unit_area.Assign("m2");
  ps.unit_force.Assign("kN");
  (void)ps.geom_file.TryAssign(TextOfPath(folder / "bench.geo"));
  (void)ps.analysis_file.TryAssign(TextOfPath(folder / "bench.dat"));
  Status s = SaveGeomFile(ps);
  ModelTables tables;
  std::ostringstream report;
  if (s.ok()) s = WriteAnalysisFile(ps, tables, report, LocalTimeNow());
  if (s.ok()) s = ReadAnalysisFile(TextOfPath(folder / "bench.dat"), model);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return s;
}

}  // namespace kelvara::bench

#endif  // KELVARA_BENCH_PAINT_BENCH_MODEL_H_
