// Measures the command line on a large model: wall time, output rate and
// peak memory of `kelvara GEOM DAT`, beside the time to copy the produced file
// on the same disk in the same run.
//
//   kelvara_cli_bench [--nm N] [--dir FOLDER] [--runs R] [--kelvara PATH]
//
// Targets: the run takes at most 3 times the copy, and its peak memory is at
// most twice the size of the model tables (coordinates, topology, element
// properties). The copy is a buffered read and write through user space, the
// way any program copies a file; the kernel's in-place copy (copy_file_range,
// as cp uses) is printed for reference. The time is compared twice: with the
// copy as it lands in the page cache, and with both the run's output and the
// copy made durable with fsync (the time until the bytes are on the disk).
// Exit status 0 when the memory target and both time targets hold.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Run {
  double seconds = 0;
  long peak_kb = 0;
  int status = -1;
};

Run RunKelvara(const std::string& program, const std::string& geom, const std::string& dat) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(geom.c_str()),
                             const_cast<char*>(dat.c_str()), nullptr};
  Run run;
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) return run;
  int wstatus = 0;
  rusage usage{};
  wait4(pid, &wstatus, 0, &usage);
  run.seconds = Seconds(start, Clock::now());
  run.peak_kb = usage.ru_maxrss;
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

// A plain buffered copy through user space.
double BufferedCopy(const std::string& from, const std::string& to) {
  fs::remove(to);
  const auto start = Clock::now();
  std::FILE* in = std::fopen(from.c_str(), "rb");
  std::FILE* out = std::fopen(to.c_str(), "wb");
  if (in == nullptr || out == nullptr) return -1;
  std::vector<char> buffer(1 << 20);
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) std::fwrite(buffer.data(), 1, n, out);
  std::fclose(in);
  std::fclose(out);
  return Seconds(start, Clock::now());
}

// Makes a file durable: returns the seconds an fsync of it takes.
double SyncFile(const std::string& path) {
  const auto start = Clock::now();
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
  return Seconds(start, Clock::now());
}

double KernelCopy(const std::string& from, const std::string& to) {
  fs::remove(to);
  const auto start = Clock::now();
  fs::copy_file(from, to);
  return Seconds(start, Clock::now());
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  long nm = 1000000;
  int runs = 3;
  std::string dir = fs::temp_directory_path().string();
  std::string program = (fs::path(argv[0]).parent_path() / "kelvara").string();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--nm") nm = std::stol(argv[i + 1]);
    else if (opt == "--dir") dir = argv[i + 1];
    else if (opt == "--runs") runs = std::max(1, std::stoi(argv[i + 1]));
    else if (opt == "--kelvara") program = argv[i + 1];
  }
  const fs::path work = fs::path(dir) / ("kelvara-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  const std::string geom = (work / "big.geo").string();
  const std::string dat = (work / "big.dat").string();
  const std::string copy = (work / "copy.dat").string();
  {
    std::ofstream g(geom, std::ios::binary);
    g << "Benchmark truss\r\n" << nm << "\r\n1.5   1.2   4.   6.\r\n0.2E-02   1\r\n0.2E-02   1\r\n0.5E-03   2\r\n100.\r\n"
      << "1      7850.   0.21E+09   1600000.   0.   0.   0.\r\n2      7850.   0.2E+09   500000.   0.   0.   0.\r\n"
      << "m                   \r\nm2                  \r\nkN                  \r\nEND of Geom InputFile\r\n";
  }
  std::vector<double> times, buffered, kernel, durable_run, durable_copy;
  long peak_kb = 0;
  for (int r = 0; r < runs; ++r) {
    fs::remove(dat);
    const Run run = RunKelvara(program, geom, dat);
    if (run.status != 0) {
      std::fprintf(stderr, "kelvara failed (status %d): %s\n", run.status, program.c_str());
      return 2;
    }
    times.push_back(run.seconds);
    peak_kb = std::max(peak_kb, run.peak_kb);
    durable_run.push_back(run.seconds + SyncFile(dat));
    const double copied = BufferedCopy(dat, copy);
    buffered.push_back(copied);
    durable_copy.push_back(copied + SyncFile(copy));
    kernel.push_back(KernelCopy(dat, copy));
  }
  const double bytes = static_cast<double>(fs::file_size(dat));
  const long nn = 2 * nm + 2;
  const long ne = 3 * nm - 1;
  const double tables = static_cast<double>(nn) * 2 * 4 + static_cast<double>(nn) * 4 * 4 + static_cast<double>(ne) * 2 * 4;
  const double t = Median(times);
  const double copy_t = Median(buffered);
  const double peak = static_cast<double>(peak_kb) * 1024;
  const bool time_ok = t <= 3 * copy_t;
  const bool memory_ok = peak <= 2 * tables;
  std::printf("NM %ld: %.1f MB Analysis geometry file, model tables %.1f MB (median of %d runs)\n", nm, bytes / 1e6,
              tables / 1e6, runs);
  std::printf("  kelvara             %7.3f s   %7.1f MB/s   peak memory %.1f MB\n", t, bytes / 1e6 / t, peak / 1e6);
  std::printf("  buffered copy       %7.3f s   %7.1f MB/s\n", copy_t, bytes / 1e6 / copy_t);
  std::printf("  kernel copy         %7.3f s   %7.1f MB/s   (copy_file_range, for reference)\n", Median(kernel),
              bytes / 1e6 / Median(kernel));
  const double disk_ratio = Median(durable_run) / Median(durable_copy);
  std::printf("  on disk, each followed by fsync: kelvara %.3f s, buffered copy %.3f s\n", Median(durable_run),
              Median(durable_copy));
  std::printf("  time:   %.2f x the copy in the page cache (target at most 3)   %s\n", t / copy_t,
              time_ok ? "met" : "MISSED");
  std::printf("          %.2f x the copy to disk (target at most 3)         %s\n", disk_ratio,
              disk_ratio <= 3 ? "met" : "MISSED");
  std::printf("  memory: %.2f x the model tables (target at most 2)    %s\n", peak / tables, memory_ok ? "met" : "MISSED");
  fs::remove_all(work);
  return time_ok && disk_ratio <= 3 && memory_ok ? 0 : 1;
}
