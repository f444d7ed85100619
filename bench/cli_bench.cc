// SPDX-License-Identifier: MIT
// Measures the command line against what bounds it, as ratios measured in
// the same run, each the median over several alternated rounds:
//
//  - a large model (NM = 1,000,000 by default, a 160 MB file): `kelvara GEOM
//    DAT` into a fresh target, against `cp` of the produced file into a fresh
//    target (both land in the page cache); goal at most 1.5, and at most 2.5
//    with the run held to one core (taskset -c 0);
//  - 300 small Geom files run one after another, against as many starts of a
//    minimal dynamically linked C++ program that writes one line; goal at
//    most 1.1;
//  - the peak memory of the large run; goal at most 16 MB at any NM.
//
// The run held to one core is the time one core needs to render and write
// the file. It also prints the copy's
// own throughput: a slow copy (a busy machine, a slow disk) flatters every
// ratio against it. The load average (/proc/loadavg) is printed at the start
// and at the end; when either exceeds half a core per core (nproc / 2) a
// warning says that the ratios are not comparable with an idle machine's.
//
// --compare PATH times a second build of kelvara (an older one, say) on the
// same large model in the same rounds, so that the two are compared at the
// same load: it prints that build's ratios against the same copies and the
// ratio of the two builds' times.
//
//   kelvara_cli_bench [--nm N] [--rounds R] [--files F] [--dir FOLDER]
//                     [--kelvara PATH] [--compare PATH] [--fortran PATH]
//
// When the Fortran comparison program was built beside it
// (-DKELVARA_FORTRAN_BENCH=ON) or is named by --fortran (--fortran "" leaves
// it out), it also prints, for scale, the ratio against a straightforward
// program that writes the same file with formatted WRITE statements.
// Exit status 0 when every goal is met.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "timed_program.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using kelvara::bench::Median;
using Run = kelvara::bench::TimedRun;

Run Start(const std::vector<std::string>& args, const std::string& folder = "") {
  return kelvara::bench::RunTimed(args, {.folder = folder});
}

void WriteGeom(const fs::path& path, long nm, const std::string& title) {
  kelvara::bench::WriteExampleGeom(path, nm, title);
}

using kelvara::bench::LoadAverages;
using kelvara::bench::PrintLoad;

bool Fail(const char* what, const std::string& program) {
  std::fprintf(stderr, "kelvara_cli_bench: %s failed: %s\n", what, program.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  long nm = 1000000;
  int rounds = 7;
  int files = 300;
  std::string dir = fs::temp_directory_path().string();
  const fs::path here = fs::absolute(fs::path(argv[0])).parent_path();
  std::string program = (here / "kelvara").string();
  const std::string minimal = (here / "kelvara_minimal_program").string();
  std::string compare;
  std::string fortran = (here / "kelvara_fortran_writer").string();
  if (!fs::exists(fortran)) fortran.clear();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--nm")
      nm = std::stol(argv[i + 1]);
    else if (opt == "--rounds" || opt == "--runs")
      rounds = std::max(1, std::stoi(argv[i + 1]));
    else if (opt == "--files")
      files = std::max(1, std::stoi(argv[i + 1]));
    else if (opt == "--dir")
      dir = argv[i + 1];
    else if (opt == "--kelvara")
      program = fs::absolute(argv[i + 1]).string();
    else if (opt == "--compare")
      compare = fs::absolute(argv[i + 1]).string();
    else if (opt == "--fortran")
      fortran = *argv[i + 1] == '\0' ? "" : fs::absolute(argv[i + 1]).string();
  }
  const fs::path work = fs::path(dir) / ("kelvara-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  const std::string geom = (work / "big.geo").string();
  const std::string dat = (work / "big.dat").string();
  const std::string copy = (work / "copy.dat").string();
  const std::string fortran_dat = (work / "fortran.dat").string();
  WriteGeom(geom, nm, "Benchmark truss");
  const fs::path small = work / "small";
  fs::create_directories(small);
  for (int i = 0; i < files; ++i) {
    WriteGeom(small / ("truss" + std::to_string(i) + ".geo"), 4 + 2 * (i % 20), "Batch truss " + std::to_string(i));
  }

  const long cores = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
  const std::array<double, 3> load_start = LoadAverages();
  PrintLoad("at the start", load_start);
  std::vector<double> compare_t, compare_ratio, compare_one_core_ratio, builds_ratio;
  std::vector<double> run_t, copy_t, large_ratio, one_core_t, one_core_ratio, fortran_t, fortran_ratio, batch_t, bare_t,
      small_ratio;
  long peak_kb = 0;
  bool ok = true;
  for (int r = 0; r < rounds && ok; ++r) {
    // The large model, then the copy of what it produced, both into fresh
    // targets.
    fs::remove(dat);
    const Run run = Start({program, geom, dat});
    if (!run.ok) ok = Fail("kelvara", program);
    fs::remove(copy);
    const Run cp = Start({"cp", dat, copy});
    if (!cp.ok) ok = ok && Fail("cp", "cp");
    if (!ok) break;
    run_t.push_back(run.seconds);
    copy_t.push_back(cp.seconds);
    large_ratio.push_back(run.seconds / cp.seconds);
    peak_kb = std::max(peak_kb, run.peak_kb);
    fs::remove(dat);
    const Run one_core = Start({"taskset", "-c", "0", program, geom, dat});
    if (one_core.ok) {
      one_core_t.push_back(one_core.seconds);
      one_core_ratio.push_back(one_core.seconds / cp.seconds);
    }
    if (!compare.empty()) {
      fs::remove(dat);
      const Run other = Start({compare, geom, dat});
      if (!other.ok) ok = Fail("kelvara", compare);
      compare_t.push_back(other.seconds);
      compare_ratio.push_back(other.seconds / cp.seconds);
      builds_ratio.push_back(run.seconds / other.seconds);
      fs::remove(dat);
      const Run other_one_core = Start({"taskset", "-c", "0", compare, geom, dat});
      if (other_one_core.ok) compare_one_core_ratio.push_back(other_one_core.seconds / cp.seconds);
    }
    if (!fortran.empty()) {
      fs::remove(fortran_dat);
      const Run f = Start({fortran, geom, fortran_dat});
      if (!f.ok) ok = Fail("the Fortran writer", fortran);
      fortran_t.push_back(f.seconds);
      fortran_ratio.push_back(f.seconds / run.seconds);
    }
    // The small files, then as many bare starts.
    auto start = Clock::now();
    for (int i = 0; i < files && ok; ++i) {
      if (!Start({program, "truss" + std::to_string(i) + ".geo"}, small.string()).ok) ok = Fail("kelvara", program);
    }
    const double batch = std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    for (int i = 0; i < files && ok; ++i) {
      if (!Start({minimal}).ok) ok = Fail("the minimal program", minimal);
    }
    const double bare = std::chrono::duration<double>(Clock::now() - start).count();
    batch_t.push_back(batch);
    bare_t.push_back(bare);
    small_ratio.push_back(batch / bare);
  }
  if (!ok) {
    fs::remove_all(work);
    return 2;
  }
  const std::array<double, 3> load_end = LoadAverages();
  const double bytes = static_cast<double>(fs::file_size(dat));
  const double peak_mb = static_cast<double>(peak_kb) / 1024;
  const double large = Median(large_ratio);
  const double smalls = Median(small_ratio);
  std::printf("Median of %d alternated rounds\n", rounds);
  std::printf("NM %ld: %.1f MB Analysis geometry file\n", nm, bytes / 1e6);
  std::printf("  kelvara               %7.3f s   %7.1f MB/s   peak memory %.1f MB\n", Median(run_t),
              bytes / 1e6 / Median(run_t), peak_mb);
  std::printf("  cp of the file        %7.3f s   %7.1f MB/s\n", Median(copy_t), bytes / 1e6 / Median(copy_t));
  if (!one_core_t.empty()) {
    std::printf("  kelvara on one core   %7.3f s   %7.1f MB/s   %.2f x cp\n", Median(one_core_t),
                bytes / 1e6 / Median(one_core_t), Median(one_core_ratio));
  }
  if (!compare.empty()) {
    std::printf("  compared build        %7.3f s   %7.1f MB/s   %.2f x cp   %.2f x cp on one core   (%s)\n",
                Median(compare_t), bytes / 1e6 / Median(compare_t), Median(compare_ratio),
                Median(compare_one_core_ratio), compare.c_str());
    std::printf("  kelvara against the compared build: %.2f x its time\n", Median(builds_ratio));
  }
  if (!fortran.empty()) {
    std::printf("  Fortran WRITE program %7.3f s   %7.1f MB/s   %.1f x kelvara's time (for scale)\n", Median(fortran_t),
                bytes / 1e6 / Median(fortran_t), Median(fortran_ratio));
  }
  std::printf("%d small Geom files, one after another\n", files);
  std::printf("  kelvara               %7.3f s   %6.2f ms a file\n", Median(batch_t), 1000 * Median(batch_t) / files);
  std::printf("  minimal C++ program   %7.3f s   %6.2f ms a start\n", Median(bare_t), 1000 * Median(bare_t) / files);
  PrintLoad("at the end", load_end);
  const double busy = static_cast<double>(cores) / 2;
  if (std::max(load_start[0], load_end[0]) > busy) {
    std::printf(
        "WARNING: the load average exceeded %.1f (half a core for each of the %ld cores): other work shared the "
        "machine, so these ratios are not comparable with an idle machine's\n",
        busy, cores);
  }
  const double one_core = Median(one_core_ratio);
  const bool large_met = large <= 1.5;
  const bool one_core_met = one_core_ratio.empty() || one_core <= 2.5;
  const bool small_met = smalls <= 1.1;
  const bool memory_met = peak_mb <= 16.0;
  std::printf("large file:  %.2f x cp           (goal at most 1.5)   %s\n", large, large_met ? "met" : "MISSED");
  if (!one_core_ratio.empty()) {
    std::printf("one core:    %.2f x cp           (goal at most 2.5)   %s\n", one_core,
                one_core_met ? "met" : "MISSED");
  }
  std::printf("small files: %.2f x a bare start (goal at most 1.1)   %s\n", smalls, small_met ? "met" : "MISSED");
  std::printf("peak memory: %.1f MB              (goal at most 16 MB) %s\n", peak_mb, memory_met ? "met" : "MISSED");
  fs::remove_all(work);
  return large_met && one_core_met && small_met && memory_met ? 0 : 1;
}
