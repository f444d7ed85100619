// SPDX-License-Identifier: MIT
// Helpers shared by the fuzz targets: a private folder for the files a
// round trip needs, whole-file reading and writing, and the check that stops
// a run with a message when a property fails.
#ifndef KELVARA_TESTS_FUZZ_FUZZ_SUPPORT_H_
#define KELVARA_TESTS_FUZZ_FUZZ_SUPPORT_H_

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "io/free_form.h"
#include "number_text/number_text.h"

namespace kelvara::fuzz {

// Stops the run (libFuzzer keeps the input) when a property does not hold.
inline void Require(bool holds, const std::string& what) {
  if (holds) return;
  std::fprintf(stderr, "property failed: %s\n", what.c_str());
  std::abort();
}

// A folder of this process's own under the system's temporary folder,
// removed when the process ends normally.
class PrivateFolder {
 public:
  PrivateFolder() {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const std::filesystem::path candidate = base / ("kelvara-fuzz-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) path_ = candidate;
    }
    Require(!path_.empty(), "cannot make a private temporary folder");
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  ~PrivateFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void WriteWholeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  Require(out.good(), "cannot write " + path);
}

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Require(in.good(), "cannot open " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::uint32_t Bits(float x) {
  std::uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// The value a real comes back as after it was written as its number text
// and read again: the float nearest that text (glibc's strtof, which rounds
// correctly and shares no code with Kelvara's scanner).
inline float ValueOfText(float x) { return std::strtof(ValueText(x).c_str(), nullptr); }

// True when `read` is exactly what the number text of `written` reads back
// as, down to the sign of zero.
inline bool ReadsBackAsText(float written, float read) { return Bits(ValueOfText(written)) == Bits(read); }

inline std::string Describe(float x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9g (text %s)", static_cast<double>(x), ValueText(x).c_str());
  return text;
}

}  // namespace kelvara::fuzz

#endif  // KELVARA_TESTS_FUZZ_FUZZ_SUPPORT_H_
