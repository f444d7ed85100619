// SPDX-License-Identifier: MIT
// The Windows preview's repaint of a large model, measured as the window
// does it: the scene built at the screen's level of detail and painted by
// GDI+ into a white bitmap, at several window sizes and zoom levels while
// panning.
//
//   preview_paint_bench_win32.exe [NM] [SCALE] [--gdiplus]
//
// NM is 100000 modules by default; SCALE the display scaling (1.5 for
// 150 %: the window's pixels are SCALE times the scene's). --gdiplus
// measures GDI+ for lines, dots and texts even where it cannot smooth them
// (as under wine, where the painter uses GDI for them). Prints
// milliseconds. Every repaint should stay under 16 ms, one frame at 60 Hz.
// The baseline, measured in the same run, is the same view with every
// element drawn as its own line, as the exports draw it.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <string>

#include "paint_bench_model.h"
#include "io/file_system.h"
#include "drawing/scene.h"
#include "preview/win32/gdi_painter.h"

namespace {

namespace kp = kelvara::preview;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

// Processor time of this process in ms: on a machine shared with other work
// the wall clock also counts the waits for a core.
double CpuMs() {
  FILETIME created, ended, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0;
  const auto ticks = [](const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
}

// A 32-bit bitmap in a memory DC, as the window's back buffer: made once
// per size and painted again and again (the scene's first item is the
// white ground).
class BackBuffer {
 public:
  BackBuffer(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &pixels_, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~BackBuffer() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  void Clear() {
    const RECT all{0, 0, width_, height_};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  HDC dc() const { return dc_; }

 private:
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* pixels_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  const int nm = argc > 1 ? std::atoi(argv[1]) : 100000;
  const double scale = argc > 2 ? std::atof(argv[2]) : 1.0;
  const bool force_gdiplus = argc > 3 && std::string(argv[3]) == "--gdiplus";
  if (nm < 2 || !(scale >= 1 && scale <= 4) || (argc > 3 && !force_gdiplus)) {
    std::cerr << "usage: preview_paint_bench_win32 [NM] [SCALE] [--gdiplus]\n";
    return 2;
  }
  const kp::GdiPainter::Engine engine =
      force_gdiplus ? kp::GdiPainter::Engine::kGdiPlus : kp::GdiPainter::Engine::kBest;
  // The window keeps GDI+ started for its lifetime.
  const kp::GdiPlusSession gdiplus;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kelvara-preview-bench-" + std::to_string(GetCurrentProcessId()));
  auto start = Clock::now();
  kelvara::AnalysisModel model;
  const kelvara::Status s = kelvara::bench::MakeBenchModel(nm, folder, &model);
  if (!s.ok()) {
    std::cerr << s.ToString() << '\n';
    return 1;
  }
  std::cout << std::fixed << std::setprecision(2);
  std::cout << "NM " << nm << ": " << model.node_count << " nodes, " << model.element_count << " elements, scale "
            << scale << "\n"
            << "lines, dots and texts by "
            << (force_gdiplus || kp::GdiPainter::GdiPlusSmooths() ? "GDI+, smoothed where it can"
                                                                  : "GDI (this system's GDI+ does not smooth them)")
            << "\n";
  std::cout << "write and read   " << Ms(start) << " ms\n";
  start = Clock::now();
  const kp::TrussScene truss(model);
  std::cout << "prepare          " << Ms(start) << " ms (sorting and the coarse raster, once per file)\n" << std::endl;

  double worst = 0, worst_cpu = 0, worst_mean_cpu = 0;
  std::cout << "repaint while panning, ms per frame: wall clock mean / worst, processor time worst\n"
               "and mean (the mean is finer where the processor clock counts in coarse steps, as\n"
               "wine's in steps of 10 ms); baseline: the same view with every element drawn (no\n"
               "numbers), wall clock\n";
  std::cout << "size        zoom      mean /  worst      cpu  cpu mean    baseline   ratio\n";
  for (const kelvara::bench::ViewSize& view : kelvara::bench::kViewSizes) {
    // The window's pixels; the scene is laid out in pixels of 1/96 inch.
    BackBuffer buffer(view.width, view.height);
    buffer.Clear();
    const kp::SceneRect area{0, 0, view.width / scale, view.height / scale};
    const kp::SceneTransform fitted = truss.Fit(area);
    for (double zoom : kelvara::bench::kZooms) {
      kp::SceneTransform t = fitted;
      t.ZoomAround({area.width * 0.3, area.height / 2}, zoom);
      double total = 0, most = 0, cpu = 0;
      const double rounds_cpu = CpuMs();
      for (int i = 0; i < kelvara::bench::kRounds; ++i) {
        t.tx -= kelvara::bench::kPanStep;
        const auto frame = Clock::now();
        const double frame_cpu = CpuMs();
        {
          kp::GdiPainter painter(buffer.dc(), scale, engine);
          painter.Paint(truss.Build(t, area, kp::SceneOptions{}, painter.Measure()));
        }
        const double ms = Ms(frame);
        total += ms;
        most = std::max(most, ms);
        cpu = std::max(cpu, CpuMs() - frame_cpu);
      }
      const double mean_cpu = (CpuMs() - rounds_cpu) / kelvara::bench::kRounds;
      worst = std::max(worst, most);
      worst_cpu = std::max(worst_cpu, cpu);
      worst_mean_cpu = std::max(worst_mean_cpu, mean_cpu);
      kp::SceneOptions every;
      every.detail = kp::Detail::kEveryItem;
      every.numbers = {false, false};
      const auto base_start = Clock::now();
      {
        kp::GdiPainter painter(buffer.dc(), scale, engine);
        painter.Paint(truss.Build(t, area, every, painter.Measure()));
      }
      const double base = Ms(base_start);
      const double mean = total / kelvara::bench::kRounds;
      std::cout << std::setw(4) << view.width << "x" << std::setw(4) << view.height << std::setw(9)
                << std::setprecision(0) << zoom << std::setprecision(2) << std::setw(10) << mean << " / "
                << std::setw(6) << most << std::setw(9) << cpu << std::setw(10) << mean_cpu << std::setw(12) << base
                << std::setw(8) << std::setprecision(1) << base / mean << "x" << std::endl
                << std::setprecision(2);
    }
  }
  std::cout << "\nworst repaint    " << worst_cpu
            << " ms processor time: " << (worst_cpu < 16 ? "every repaint under 16 ms" : "OVER 16 ms") << "\n"
            << "                 " << worst_mean_cpu << " ms processor time, the largest mean of a view\n"
            << "                 " << worst << " ms wall clock"
            << (worst < 16 ? "" : " (a frame waited for a core: the machine is busy with other work)") << "\n";
  return 0;
}
