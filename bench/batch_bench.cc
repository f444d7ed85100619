// SPDX-License-Identifier: MIT
// Times a batch of small Geom files run one after another on the command
// line, beside the same number of starts of a minimal C++ program, so that
// the cost of a command-line run over a bare program start shows.
//
//   kelvara_batch_bench [--files N] [--dir FOLDER] [--kelvara PATH]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

#include "timed_program.h"

namespace {

namespace fs = std::filesystem;

bool Run(const std::vector<std::string>& args) { return kelvara::bench::RunTimed(args).ok; }

}  // namespace

int main(int argc, char** argv) {
  int files = 1000;
  std::string dir = fs::temp_directory_path().string();
  const fs::path here = fs::path(argv[0]).parent_path();
  std::string program = (here / "kelvara").string();
  const std::string minimal = (here / "kelvara_minimal_program").string();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--files")
      files = std::stoi(argv[i + 1]);
    else if (opt == "--dir")
      dir = argv[i + 1];
    else if (opt == "--kelvara")
      program = argv[i + 1];
  }
  const fs::path work = fs::path(dir) / ("kelvara-batch-" + std::to_string(getpid()));
  fs::create_directories(work);
  for (int i = 0; i < files; ++i) {
    std::ofstream g(work / ("truss" + std::to_string(i) + ".geo"), std::ios::binary);
    g << "Batch truss " << i << "\r\n"
      << 4 + 2 * (i % 20) << "\r\n1.5   1.2   4.   6.\r\n0.2E-02   1\r\n"
      << "0.2E-02   1\r\n0.5E-03   2\r\n100.\r\n1      7850.   0.21E+09   1600000.   0.   0.   0.\r\n"
      << "2      7850.   0.2E+09   500000.   0.   0.   0.\r\nm\r\nm2\r\nkN\r\n";
  }
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  for (int i = 0; i < files; ++i) {
    const std::string geo = (work / ("truss" + std::to_string(i) + ".geo")).string();
    if (!Run({program, geo})) {
      std::fprintf(stderr, "kelvara failed on %s\n", geo.c_str());
      return 1;
    }
  }
  const double batch = std::chrono::duration<double>(Clock::now() - start).count();
  start = Clock::now();
  for (int i = 0; i < files; ++i) Run({minimal});
  const double bare = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%d small Geom files, one after another:\n", files);
  std::printf("  kelvara                 %7.3f s   %6.2f ms a file\n", batch, 1000 * batch / files);
  std::printf("  minimal C++ program     %7.3f s   %6.2f ms a start\n", bare, 1000 * bare / files);
  fs::remove_all(work);
  return 0;
}
