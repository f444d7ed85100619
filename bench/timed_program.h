// SPDX-License-Identifier: MIT
// What the command-line benchmarks share: starting a program and timing
// it, the median of rounds, and the worked example's Geom file at any NM.
#ifndef KELVARA_BENCH_TIMED_PROGRAM_H_
#define KELVARA_BENCH_TIMED_PROGRAM_H_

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

extern char** environ;

namespace kelvara::bench {

// One run of a program: its wall time, its peak memory (ru_maxrss of the
// child, from wait4) and whether it exited with status 0.
struct TimedRun {
  double seconds = 0;
  long peak_kb = 0;
  bool ok = false;
};

struct RunOptions {
  std::string folder;        // where it runs; empty: here
  bool quiet_errors = false;  // its standard error to /dev/null too
};

// Starts a program with an argument list (no shell; a name without a slash
// is looked up on the PATH), its standard output to /dev/null, and waits
// for it. A program that cannot start is a run that is not ok.
inline TimedRun RunTimed(const std::vector<std::string>& args, const RunOptions& options = {}) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (options.quiet_errors) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (!options.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
  TimedRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return run;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peak_kb = usage.ru_maxrss;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// The middle value (the upper of the two middle ones); 0 for none.
inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The worked example's Geom file with NM modules and the given title.
inline void WriteExampleGeom(const std::filesystem::path& path, long nm, const std::string& title) {
  std::ofstream g(path, std::ios::binary);
  g << title << "\r\n"
    << nm << "\r\n1.5   1.2   4.   6.\r\n0.2E-02   1\r\n0.2E-02   1\r\n0.5E-03   2\r\n100.\r\n"
    << "1      7850.   0.21E+09   1600000.   0.   0.   0.\r\n2      7850.   0.2E+09   500000.   0.   0.   0.\r\n"
    << "m                   \r\nm2                  \r\nkN                  \r\nEND of Geom InputFile\r\n";
}

// The three load averages of /proc/loadavg (1, 5 and 15 minutes); zeros
// where the file cannot be read.
inline std::array<double, 3> LoadAverages() {
  std::array<double, 3> load{};
  std::ifstream in("/proc/loadavg");
  in >> load[0] >> load[1] >> load[2];
  if (!in) load = {};
  return load;
}

// "load average WHEN: 1 5 15 (1, 5, 15 min)", printed at once.
inline void PrintLoad(const char* when, const std::array<double, 3>& load) {
  std::printf("load average %s: %.2f %.2f %.2f (1, 5, 15 min)\n", when, load[0], load[1], load[2]);
  std::fflush(stdout);
}

}  // namespace kelvara::bench

#endif  // KELVARA_BENCH_TIMED_PROGRAM_H_
