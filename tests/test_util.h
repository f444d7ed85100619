// Small helpers shared by the core tests: a scratch folder, whole-file
// reads and writes, and a folder made read-only (Linux).
#ifndef KELVARA_TESTS_TEST_UTIL_H_
#define KELVARA_TESTS_TEST_UTIL_H_

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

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
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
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
  for (const auto& e : std::filesystem::directory_iterator(dir)) all.push_back(e.path().filename().string());
  std::sort(all.begin(), all.end());
  for (const auto& n : all) names += n + "\n";
  return names;
}

// Makes a folder unwritable, for root too (the immutable flag) where the
// file system allows it, or writable again. Returns false when it cannot.
inline bool MakeReadOnly(const std::filesystem::path& dir, bool read_only) {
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
}

}  // namespace kelvara::testing

#endif  // KELVARA_TESTS_TEST_UTIL_H_
