// Measures what makes a large model feel slow in the preview: reading the
// file, fitting, painting the whole model, painting while panning a zoomed
// view, and finding the element under the pointer.
//
//   preview_paint_bench [NM]     (default 10000 modules, hanger layout)
//
// Runs offscreen; prints milliseconds per operation. The preview aims at a
// paint well under 40 ms so panning stays smooth.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "model/model.h"
#include "preview/summary.h"
#include "preview/truss_drawing.h"
#include "analysis_file/analysis_reader.h"
#include "analysis_file/analysis_file.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int nm = argc > 1 ? std::atoi(argv[1]) : 10000;

  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "kelvara-preview-bench";
  fs::create_directories(folder);
  kelvara::ParameterSet ps;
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
  (void)ps.geom_file.TryAssign((folder / "bench.geo").string());
  (void)ps.analysis_file.TryAssign((folder / "bench.dat").string());
  kelvara::Status s = kelvara::SaveGeomFile(ps);
  kelvara::ModelTables tables;
  std::ostringstream report;
  if (s.ok()) s = kelvara::WriteAnalysisFile(ps, tables, report, kelvara::LocalTimeNow());
  if (!s.ok()) {
    std::cerr << s.ToString() << '\n';
    return 1;
  }

  auto start = Clock::now();
  kelvara::AnalysisModel model;
  s = kelvara::ReadAnalysisFile((folder / "bench.dat").string(), &model);
  if (!s.ok()) {
    std::cerr << s.ToString() << '\n';
    return 1;
  }
  std::cout << "NM " << nm << ": " << model.node_count << " nodes, " << model.element_count << " elements\n";
  std::cout << "read file      " << Ms(start) << " ms\n";

  start = Clock::now();
  const kelvara::preview::TrussDrawing drawing(model);
  std::cout << "prepare        " << Ms(start) << " ms\n";

  QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
  const QRectF area(0, 0, image.width(), image.height());
  const kelvara::preview::DrawOptions options;
  const kelvara::preview::ViewTransform fitted = drawing.Fit(area);
  constexpr int kRounds = 20;

  start = Clock::now();
  for (int i = 0; i < kRounds; ++i) {
    QPainter painter(&image);
    drawing.Paint(painter, fitted, area, options);
  }
  std::cout << "paint, fitted  " << Ms(start) / kRounds << " ms\n";

  // Zoomed so that about 40 modules fill the width, then panned across.
  for (double zoom : {50.0, 500.0}) {
    kelvara::preview::ViewTransform t = fitted;
    t.ZoomAround(area.center(), zoom);
    start = Clock::now();
    for (int i = 0; i < kRounds; ++i) {
      t.tx -= 37;
      QPainter painter(&image);
      drawing.Paint(painter, t, area, options);
    }
    std::cout << "paint, zoom " << zoom << "x, panning " << Ms(start) / kRounds << " ms\n";
  }

  start = Clock::now();
  for (int i = 0; i < kRounds; ++i) (void)drawing.PickAt(fitted, QPointF(800 + i, 450), 6);
  std::cout << "pick           " << Ms(start) / kRounds << " ms\n";

  start = Clock::now();
  const kelvara::preview::Summary summary = kelvara::preview::Summarize(model);
  std::cout << "summary        " << Ms(start) << " ms (span " << summary.span << ")\n";
  fs::remove_all(folder);
  return 0;
}
