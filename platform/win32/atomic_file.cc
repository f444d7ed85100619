// AtomicFile on Windows: a temporary file beside the target, moved over it
// when complete. A read-only target is refused.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>

#include "model/files.h"

namespace kelvara {
namespace fs = std::filesystem;

struct AtomicFile::System {
  Status Fail(const std::string& what, int error);
  void Discard();

  std::string path;     // as given, for messages
  fs::path target;      // the file that will be replaced
  fs::path temporary;   // empty until opened
  std::FILE* file = nullptr;
};

namespace {

// Paths in the process's ANSI code page, as the C library reads them.
std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string RandomSuffix() {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::string s(8, 'x');
  for (char& c : s) c = kChars[device() % (sizeof kChars - 1)];
  return s;
}

}  // namespace

AtomicFile::AtomicFile() : system_(std::make_unique<System>()) {}

AtomicFile::~AtomicFile() { system_->Discard(); }

void AtomicFile::System::Discard() {
  if (file != nullptr) {
    std::fclose(file);
    file = nullptr;
  }
  if (!temporary.empty()) {
    std::error_code ec;
    fs::remove(temporary, ec);
    temporary.clear();
  }
}

Status AtomicFile::System::Fail(const std::string& what, int error) {
  Discard();
  std::string text = what + " " + path;
  if (error != 0) text += ": " + std::string(std::strerror(error));
  return Status::Error(text);
}

Status AtomicFile::Open(const std::string& path) {
  System& sys = *system_;
  sys.Discard();
  sys.path = path;
  if (path.empty()) return Status::Error("no file name given");
  sys.target = fs::path(Wide(path));
  const DWORD attributes = GetFileAttributesW(sys.target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Status::Error("cannot write " + path + ": it is a folder");
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return Status::Error("cannot write " + path + ": Permission denied");
  }
  const fs::path folder = sys.target.parent_path();
  const std::wstring base = sys.target.filename().native();
  for (int attempt = 0; attempt < 100; ++attempt) {
    sys.temporary = folder / (L"." + base + L".tmp-" + Wide(RandomSuffix()));
    errno = 0;
    sys.file = _wfopen(sys.temporary.c_str(), L"wbx");
    if (sys.file != nullptr) break;
    const int error = errno;
    sys.temporary.clear();
    if (error != EEXIST) return sys.Fail("cannot write", error);
  }
  if (sys.file == nullptr) return sys.Fail("no free temporary name beside", 0);
  return Status::Ok();
}

Status AtomicFile::Write(std::string_view text) {
  System& sys = *system_;
  if (sys.file == nullptr) return Status::Error("cannot write " + sys.path + ": the file is not open");
  if (text.empty()) return Status::Ok();
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), sys.file) != text.size()) return sys.Fail("cannot write", errno);
  return Status::Ok();
}

Status AtomicFile::Commit() {
  System& sys = *system_;
  if (sys.file == nullptr) return Status::Error("cannot write " + sys.path + ": the file is not open");
  errno = 0;
  if (std::fflush(sys.file) != 0 || std::ferror(sys.file) != 0) return sys.Fail("cannot write", errno);
  std::FILE* f = sys.file;
  sys.file = nullptr;
  errno = 0;
  if (std::fclose(f) != 0) return sys.Fail("cannot write", errno);
  if (!MoveFileExW(sys.temporary.c_str(), sys.target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    sys.Discard();
    return Status::Error("cannot write " + sys.path + ": " + std::system_category().message(static_cast<int>(GetLastError())));
  }
  sys.temporary.clear();
  return Status::Ok();
}

}  // namespace kelvara
