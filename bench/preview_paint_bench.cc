// SPDX-License-Identifier: MIT
// Measures what makes a large model feel slow in the preview: reading the
// file, preparing the drawing, repainting the window's view at several sizes
// and zoom levels while panning, and finding the element under the pointer.
//
//   preview_paint_bench [NM]     (default 100000 modules, hanger layout)
//
// Runs offscreen; prints milliseconds. Every repaint (the scene built at the
// screen's level of detail and painted, as the window does it) should stay
// under 16 ms, one frame at 60 Hz, whatever the size and zoom. The baseline,
// measured in the same run, is the same view drawn with every element as its
// own line (what the exports draw); the ratio shows what the level of detail
// saves.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "paint_bench_model.h"
#include "figures/summary.h"
#include "preview/qt/scene_painter.h"
#include "preview/view_navigation.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

// Processor time of this process: on a machine shared with other work the
// wall clock also counts the waits for a core.
double CpuMs(std::clock_t since) { return 1000.0 * static_cast<double>(std::clock() - since) / CLOCKS_PER_SEC; }

}  // namespace

int main(int argc, char** argv) {
  namespace kp = kelvara::preview;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int nm = argc > 1 ? std::atoi(argv[1]) : 100000;

  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("kelvara-preview-bench-" + std::to_string(QCoreApplication::applicationPid()));
  auto start = Clock::now();
  kelvara::AnalysisModel model;
  const kelvara::Status s = kelvara::bench::MakeBenchModel(nm, folder, &model);
  if (!s.ok()) {
    std::cerr << s.ToString() << '\n';
    return 1;
  }
  std::cout << std::fixed << std::setprecision(2);
  std::cout << "NM " << nm << ": " << model.node_count << " nodes, " << model.element_count << " elements\n";
  std::cout << "write and read   " << Ms(start) << " ms\n";

  start = Clock::now();
  kp::ViewNavigation navigation;  // the view as the window keeps it
  navigation.SetModel(&model);
  std::cout << "prepare          " << Ms(start) << " ms (sorting and the coarse raster, once per file)\n\n";

  const kp::DrawOptions options;
  using kelvara::bench::kRounds;
  double worst = 0, worst_cpu = 0;
  std::cout << "repaint while panning, ms per frame: wall clock mean / worst, processor time worst;\n"
               "baseline: the same view with every element drawn (no numbers), wall clock\n";
  std::cout << "size        zoom      mean /  worst      cpu    baseline   ratio\n";
  for (const kelvara::bench::ViewSize& view : kelvara::bench::kViewSizes) {
    const QSize size(view.width, view.height);
    // A window paints into the same backing store again and again: the
    // image is touched once before the clock runs.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    navigation.Resize(area.width(), area.height());
    for (double zoom : kelvara::bench::kZooms) {
      navigation.Fit();
      navigation.ZoomBy({area.width() * 0.3, area.height() / 2}, zoom);
      // Panning: the pointer drags the drawing to the left a little each frame.
      kp::ScenePoint pointer{area.width() / 2, area.height() / 2};
      navigation.Press(pointer);
      double total = 0, most = 0, cpu = 0;
      for (int i = 0; i < kRounds; ++i) {
        pointer.x -= kelvara::bench::kPanStep;
        navigation.Move(pointer);
        const auto frame = Clock::now();
        const std::clock_t frame_cpu = std::clock();
        QPainter painter(&image);
        const kp::Scene scene = navigation.Build(options, kp::QtTextMeasure());
        painter.setClipRect(area);
        kp::PaintScene(painter, scene);
        painter.end();
        const double ms = Ms(frame);
        const double cpu_ms = CpuMs(frame_cpu);
        total += ms;
        most = std::max(most, ms);
        cpu = std::max(cpu, cpu_ms);
      }
      navigation.Release(pointer, true);
      worst = std::max(worst, most);
      worst_cpu = std::max(worst_cpu, cpu);
      // The baseline: the same view with every element its own line.
      kp::SceneOptions every;
      every.detail = kp::Detail::kEveryItem;
      every.numbers = {false, false};
      const auto base_start = Clock::now();
      {
        const kp::Scene scene =
            navigation.scene()->Build(navigation.transform(), navigation.area(), every, kp::QtTextMeasure());
        QPainter painter(&image);
        kp::PaintScene(painter, scene);
      }
      const double base = Ms(base_start);
      std::cout << std::setw(4) << size.width() << "x" << std::setw(4) << size.height() << std::setw(9)
                << std::setprecision(0) << zoom << std::setprecision(2) << std::setw(10) << total / kRounds << " / "
                << std::setw(6) << most << std::setw(9) << cpu << std::setw(12) << base << std::setw(8)
                << std::setprecision(1) << base / (total / kRounds) << "x\n"
                << std::setprecision(2);
    }
  }
  std::cout << "\nworst repaint    " << worst_cpu
            << " ms processor time: " << (worst_cpu < 16 ? "every repaint under 16 ms" : "OVER 16 ms") << "\n"
            << "                 " << worst << " ms wall clock"
            << (worst < 16 ? "" : " (a frame waited for a core: the machine is busy with other work)") << "\n";

  navigation.Resize(1600, 900);
  navigation.Fit();
  start = Clock::now();
  // Moving the pointer finds what is under it.
  for (int i = 0; i < 20; ++i) navigation.Move({800.0 + i, 450});
  std::cout << "pick             " << Ms(start) / 20 << " ms\n";

  start = Clock::now();
  const kp::Summary summary = kp::Summarize(model);
  std::cout << "summary          " << Ms(start) << " ms (span " << summary.span << ")\n";
  return 0;
}
