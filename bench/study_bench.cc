// SPDX-License-Identifier: MIT
// Measures a parameter study against the generation it repeats, as ratios
// measured in the same run, each the median over several alternated rounds:
//
//  - `kelvara study` of a truss of 40 modules (the worked example with NM =
//    40), varying H over 10 values and H0 over 100: 1,000 variants, each
//    generated, written, read back for its figures, then the table and the
//    plot;
//  - against the generation alone of the same 1,000 variants, one Geom file
//    each, as 1,000 `kelvara GEOMFILE` runs do it (WriteForCommandLine: read
//    the Geom file, generate, write the Analysis geometry file), in this
//    process, without the starts of 1,000 programs; goal at most 3;
//  - and, for the record, against 1,000 real `kelvara GEOMFILE` runs.
//
// Every side writes into a fresh folder each round. The load average is
// printed before and after, since the figures depend on what else runs.
//
//   kelvara_study_bench [--rounds R] [--dir FOLDER] [--kelvara PATH]
//
// Exit status 0 when the goal is met.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_file/analysis_file.h"
#include "timed_program.h"
#include "model/model.h"
#include "model/parameter_names.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kGoal = 3;

// Runs a program (no shell), its output to /dev/null; false when it fails.
bool Start(const std::vector<std::string>& args) { return kelvara::bench::RunTimed(args).ok; }

using kelvara::bench::Median;

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

constexpr char kDeck[] =
    "Deck\r\n40\r\n1.5   1.2   4.   6.\r\n0.2E-02   1\r\n0.2E-02   1\r\n0.5E-03   2\r\n100.\r\n"
    "1      7850.   0.21E+09   1600000.   0.   0.   0.\r\n2      7850.   0.2E+09   500000.   0.   0.   0.\r\n"
    "m                   \r\nm2                  \r\nkN                  \r\nEND of Geom InputFile\r\n";

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  std::string dir = fs::temp_directory_path().string();
  std::string program = (fs::path(argv[0]).parent_path() / "kelvara").string();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--rounds")
      rounds = std::max(1, std::stoi(argv[i + 1]));
    else if (opt == "--dir")
      dir = argv[i + 1];
    else if (opt == "--kelvara")
      program = argv[i + 1];
  }
  const fs::path work = fs::path(dir) / ("kelvara-study-bench-" + std::to_string(getpid()));
  fs::create_directories(work / "geo");
  { std::ofstream(work / "truss.geo", std::ios::binary) << kDeck; }
  // The 1,000 variants as Geom files, written by the dialog's writer.
  std::vector<std::string> geoms;
  {
    kelvara::ParameterSet base;
    (void)base.geom_file.TryAssign((work / "truss.geo").string());
    if (!kelvara::LoadGeomFile(base).ok()) {
      std::fprintf(stderr, "cannot load the truss\n");
      return 1;
    }
    for (int h = 0; h < 10; ++h) {
      for (int h0 = 0; h0 < 100; ++h0) {
        kelvara::ParameterSet ps = base;
        (void)kelvara::SetParameter(ps, *kelvara::FindParameterName("H"), std::to_string(4 + 0.5 * h), "");
        (void)kelvara::SetParameter(ps, *kelvara::FindParameterName("H0"), std::to_string(100 + h0), "");
        const std::string geo = (work / "geo" / ("v" + std::to_string(geoms.size()) + ".geo")).string();
        (void)ps.geom_file.TryAssign(geo);
        if (!kelvara::SaveGeomFile(ps).ok()) {
          std::fprintf(stderr, "cannot write %s\n", geo.c_str());
          return 1;
        }
        geoms.push_back(geo);
      }
    }
  }
  const std::string load_before = LoadAverage();

  std::vector<double> study_t, generation_t, runs_t, generation_ratio, runs_ratio;
  bool ok = true;
  for (int r = 0; r < rounds && ok; ++r) {
    const fs::path round = work / ("round" + std::to_string(r));
    fs::create_directories(round / "generation");
    fs::create_directories(round / "runs");

    Clock::time_point start = Clock::now();
    ok = Start({program, "study", (work / "truss.geo").string(), "--vary", "H=4:8.5:0.5", "--vary", "H0=100:199:1",
                "--out", (round / "study").string()});
    const double study = std::chrono::duration<double>(Clock::now() - start).count();

    start = Clock::now();
    std::ostringstream report;
    for (std::size_t i = 0; i < geoms.size() && ok; ++i) {
      kelvara::ParameterSet ps;
      kelvara::ModelTables tables;
      std::string message;
      const std::string out = (round / "generation" / ("v" + std::to_string(i) + ".dat")).string();
      ok = kelvara::WriteForCommandLine(ps, tables, geoms[i], out, report, &message).ok();
    }
    const double generation = std::chrono::duration<double>(Clock::now() - start).count();

    start = Clock::now();
    for (std::size_t i = 0; i < geoms.size() && ok; ++i) {
      ok = Start({program, geoms[i], (round / "runs" / ("v" + std::to_string(i) + ".dat")).string()});
    }
    const double runs = std::chrono::duration<double>(Clock::now() - start).count();
    if (!ok) break;
    if (std::distance(fs::directory_iterator(round / "study"), fs::directory_iterator()) != 1002) {
      std::fprintf(stderr, "the study did not write 1,000 variants, a table and a plot\n");
      ok = false;
      break;
    }
    study_t.push_back(study);
    generation_t.push_back(generation);
    runs_t.push_back(runs);
    generation_ratio.push_back(study / generation);
    runs_ratio.push_back(study / runs);
    fs::remove_all(round);
  }
  fs::remove_all(work);
  if (!ok) {
    std::fprintf(stderr, "a run failed\n");
    return 1;
  }
  const double ratio = Median(generation_ratio);
  std::printf("A study of 1,000 variants of a 40-module truss; median of %d alternated rounds\n", rounds);
  std::printf("  kelvara study                          %7.3f s   %6.2f ms a variant\n", Median(study_t),
              Median(study_t));
  std::printf("  generation alone, 1,000 Geom files     %7.3f s   %6.2f ms a file\n", Median(generation_t),
              Median(generation_t));
  std::printf("  1,000 kelvara runs                     %7.3f s   %6.2f ms a run\n", Median(runs_t), Median(runs_t));
  std::printf("  study / generation alone               %7.2f   (goal at most %.0f)\n", ratio, kGoal);
  std::printf("  study / 1,000 runs                     %7.2f\n", Median(runs_ratio));
  std::printf("  load average before %s, after %s\n", load_before.c_str(), LoadAverage().c_str());
  return ratio <= kGoal ? 0 : 1;
}
