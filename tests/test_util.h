// SPDX-License-Identifier: MIT
// Small helpers shared by the core tests: a scratch folder, whole-file
// reads and writes (paths as Kelvara's text: UTF-8 on Windows), and a folder
// made read-only (Linux).
#ifndef KELVARA_TESTS_TEST_UTIL_H_
#define KELVARA_TESTS_TEST_UTIL_H_

#if !defined(_WIN32)
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "io/file_system.h"

namespace kelvara::testing {

// A fresh folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("kelvara-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return TextOfPath(path_ / PathFromText(name)); }

 private:
  std::filesystem::path path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(PathFromText(path), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(PathFromText(path), std::ios::binary);
  out << text;
}

// Text with LF line ends turned into CR LF.
inline std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The date line of the worked example: 14/12/2007   13:05:09.
inline std::tm ExampleTime() {
  std::tm t{};
  t.tm_mday = 14;
  t.tm_mon = 11;
  t.tm_year = 107;
  t.tm_hour = 13;
  t.tm_min = 5;
  t.tm_sec = 9;
  return t;
}

// Names of the entries of a folder, sorted.
inline std::string Listing(const std::filesystem::path& dir) {
  std::string names;
  std::vector<std::string> all;
  for (const auto& e : std::filesystem::directory_iterator(dir)) all.push_back(TextOfPath(e.path().filename()));
  std::sort(all.begin(), all.end());
  for (const auto& n : all) names += n + "\n";
  return names;
}

// Makes a folder unwritable, for root too (the immutable flag) where the
// file system allows it, or writable again. Returns false when it cannot.
inline bool MakeReadOnly(const std::filesystem::path& dir, bool read_only) {
#if defined(_WIN32)
  // Windows has no read-only folders: the attribute means something else.
  static_cast<void>(dir);
  static_cast<void>(read_only);
  return false;
#else
  namespace fs = std::filesystem;
  bool ok = true;
  if (geteuid() == 0) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
      flags = read_only ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
  }
  std::error_code ec;
  fs::permissions(dir, read_only ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all, ec);
  return ok;
#endif
}

#if defined(_WIN32)
// A path (UTF-8) as the Windows API takes it.
inline std::wstring WidePath(const std::string& path) { return PathFromText(path).wstring(); }
#endif

}  // namespace kelvara::testing

#endif  // KELVARA_TESTS_TEST_UTIL_H_
