// SPDX-License-Identifier: MIT
// Measures the preview's exports against the generation of the file they
// describe, as ratios measured in the same run, each the median over
// several alternated rounds:
//
//  - for NM = 1,000, 10,000 and 100,000 (the worked example's truss with
//    NM modules): `kelvara GEOM` (generating the Analysis geometry file) is
//    the baseline;
//  - against it, `kelvara-preview DAT --export OUT` for each export: the
//    SVG drawing, the PNG picture, the PDF report, the DXF drawing and the
//    CalculiX deck, each with its wall time and its peak memory (ru_maxrss
//    of the child, from wait4);
//  - the growth of each export's time from the smallest NM to the largest,
//    set against n log n over the same range.
//
// Goals for the largest NM: each export at most 3 s and at most 100 MB, and
// its time growing no faster than n log n. Every program writes into a
// fresh file each round. The load average (/proc/loadavg) is printed before
// and after; when either exceeds half a core per core a warning says that
// the times are not comparable with an idle machine's.
//
//   kelvara_export_bench [--rounds R] [--nm N[,N...]] [--dir FOLDER]
//                        [--kelvara PATH] [--preview PATH]
//
// Exit status 0 when every goal is met.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "timed_program.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kGoalSeconds = 3;
constexpr double kGoalMegabytes = 100;

using kelvara::bench::Median;
using Run = kelvara::bench::TimedRun;

// Runs a program, its output and messages to /dev/null.
Run Start(const std::vector<std::string>& args) { return kelvara::bench::RunTimed(args, {.folder = "", .quiet_errors = true}); }

void WriteGeom(const fs::path& path, long nm) { kelvara::bench::WriteExampleGeom(path, nm, "Deck"); }

using kelvara::bench::LoadAverages;
using kelvara::bench::PrintLoad;

struct Export {
  Export(const char* name, const char* extension) : name(name), extension(extension) {}
  const char* name;
  const char* extension;
  std::vector<double> seconds, ratios;
  long peak_kb = 0;
  bool failed = false;
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = 3;
  std::vector<long> nms = {1000, 10000, 100000};
  const fs::path here = fs::absolute(fs::path(argv[0])).parent_path();
  // The programs built beside the benchmark.
  std::string kelvara = (here / "kelvara").string();
  std::string preview = (here / "kelvara-preview").string();
  fs::path dir = fs::temp_directory_path();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--rounds") {
      rounds = std::max(1, std::atoi(argv[i + 1]));
    } else if (opt == "--nm") {
      nms.clear();
      std::stringstream list(argv[i + 1]);
      for (std::string item; std::getline(list, item, ',');) nms.push_back(std::atol(item.c_str()));
    } else if (opt == "--dir") {
      dir = argv[i + 1];
    } else if (opt == "--kelvara") {
      kelvara = fs::absolute(argv[i + 1]).string();
    } else if (opt == "--preview") {
      preview = fs::absolute(argv[i + 1]).string();
    } else {
      std::fprintf(stderr, "kelvara_export_bench: unknown option %s\n", opt.c_str());
      return 2;
    }
  }
  if (nms.empty()) return 2;
  // The PNG export draws with the toolkit, which needs no display this way.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const fs::path work = dir / ("kelvara_export_bench_" + std::to_string(getpid()));
  fs::create_directories(work);
  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  const auto load_start = LoadAverages();
  PrintLoad("at the start", load_start);
  std::printf("%d rounds a size; times are medians, peak memory the largest of the rounds\n", rounds);

  const std::vector<Export> kinds = {{"SVG", "svg"},
                                     {"PNG", "png"},
                                     {"PDF report", "pdf"},
                                     {"DXF", "dxf"},
                                     {"CalculiX deck", "inp"}};
  std::vector<std::vector<Export>> results;
  std::vector<double> generation_medians;
  bool ok = true;
  for (const long nm : nms) {
    const fs::path geom = work / ("deck" + std::to_string(nm) + ".geo");
    const fs::path dat = work / ("deck" + std::to_string(nm) + ".dat");
    WriteGeom(geom, nm);
    if (!Start({kelvara, geom.string(), dat.string()}).ok) {
      std::fprintf(stderr, "kelvara_export_bench: %s failed on %s\n", kelvara.c_str(), geom.string().c_str());
      return 2;
    }
    std::vector<double> generation;
    long generation_kb = 0;
    std::vector<Export> exports = kinds;
    for (int r = 0; r < rounds; ++r) {
      const fs::path target = work / "generated.dat";
      fs::remove(target);
      const Run g = Start({kelvara, geom.string(), target.string()});
      generation.push_back(g.seconds);
      generation_kb = std::max(generation_kb, g.peak_kb);
      for (Export& e : exports) {
        const fs::path out = work / (std::string("out.") + e.extension);
        fs::remove(out);
        const Run run = Start({preview, dat.string(), "--export", out.string()});
        if (!run.ok || !fs::exists(out)) e.failed = true;
        e.seconds.push_back(run.seconds);
        e.ratios.push_back(run.seconds / std::max(g.seconds, 1e-6));
        e.peak_kb = std::max(e.peak_kb, run.peak_kb);
      }
    }
    const double base = Median(generation);
    generation_medians.push_back(base);
    std::printf("NM = %ld: kelvara GEOM %.3f s, %.1f MB\n", nm, base, generation_kb / 1024.0);
    for (const Export& e : exports) {
      std::printf("  %-14s %8.3f s  %8.1f x the generation  %7.1f MB%s\n", e.name, Median(e.seconds),
                  Median(e.ratios), e.peak_kb / 1024.0, e.failed ? "  FAILED" : "");
      ok = ok && !e.failed;
    }
    std::fflush(stdout);
    results.push_back(std::move(exports));
  }
  const auto load_end = LoadAverages();
  PrintLoad("at the end", load_end);
  const double busy = static_cast<double>(cores) / 2;
  if (std::max(load_start[0], load_end[0]) > busy) {
    std::printf(
        "WARNING: the load average exceeded %.1f (half a core for each of the %ld cores): other work shared the "
        "machine, so these times are not comparable with an idle machine's\n",
        busy, cores);
  }
  // The goals, for the largest NM; the growth from the smallest.
  const double n0 = static_cast<double>(nms.front()), n1 = static_cast<double>(nms.back());
  const double nlogn = n1 * std::log(n1) / (n0 * std::log(n0));
  std::printf("NM = %ld (goals at most %.0f s and %.0f MB; growth from NM = %ld at most n log n = %.0f x)\n",
              nms.back(), kGoalSeconds, kGoalMegabytes, nms.front(), nlogn);
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const Export& last = results.back()[k];
    const double seconds = Median(last.seconds);
    const double growth = seconds / std::max(Median(results.front()[k].seconds), 1e-6);
    const double mb = last.peak_kb / 1024.0;
    const bool met = seconds <= kGoalSeconds && mb <= kGoalMegabytes && (nms.size() < 2 || growth <= nlogn);
    std::printf("  %-14s %8.3f s  %7.1f MB  grew %6.1f x  %s\n", last.name, seconds, mb, growth, met ? "met" : "MISSED");
    ok = ok && met;
  }
  fs::remove_all(work);
  return ok ? 0 : 1;
}
