// AtomicFile on POSIX systems: a temporary file beside the target, renamed
// over it when complete.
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

  std::string path;                 // as given, for messages
  fs::path target;                  // the file that will be replaced
  fs::path temporary;               // empty when writing the target directly
  std::FILE* file = nullptr;
};

namespace {

std::string Reason(int error) { return std::strerror(error); }

// The file a write to `path` should replace: symbolic links are followed.
fs::path ResolveTarget(const fs::path& path) {
  std::error_code ec;
  fs::path target = path;
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(target, ec)); ++hops) {
    const fs::path link = fs::read_symlink(target, ec);
    if (ec) break;
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  return target;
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
  if (error != 0) text += ": " + Reason(error);
  return Status::Error(text);
}

Status AtomicFile::Open(const std::string& path) {
  System& sys = *system_;
  sys.Discard();
  sys.path = path;
  if (path.empty()) return Status::Error("no file name given");
  sys.target = ResolveTarget(path);
  std::error_code ec;
  const fs::file_status st = fs::status(sys.target, ec);
  if (fs::is_directory(st)) return Status::Error("cannot write " + sys.path + ": it is a folder");
  if (fs::exists(st) && !fs::is_regular_file(st)) {
    // A device or pipe: write to it as it is.
    errno = 0;
    sys.file = std::fopen(sys.target.c_str(), "wb");
    if (sys.file == nullptr) return sys.Fail("cannot write", errno);
    return Status::Ok();
  }
  const fs::path folder = sys.target.parent_path();
  const std::string base = sys.target.filename().string();
  for (int attempt = 0; attempt < 100; ++attempt) {
    sys.temporary = folder / ("." + base + ".tmp-" + RandomSuffix());
    errno = 0;
    sys.file = std::fopen(sys.temporary.c_str(), "wbx");
    if (sys.file != nullptr) break;
    const int error = errno;
    sys.temporary.clear();
    if (error != EEXIST) return sys.Fail("cannot write", error);
  }
  if (sys.file == nullptr) return sys.Fail("no free temporary name beside", 0);
  static_cast<void>(std::setvbuf(sys.file, nullptr, _IOFBF, 1 << 16));
  return Status::Ok();
}

Status AtomicFile::Write(std::string_view text) {
  System& sys = *system_;
  if (sys.file == nullptr) return Status::Error("cannot write " + sys.path + ": the file is not open");
  if (text.empty()) return Status::Ok();
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), sys.file) != text.size()) {
    return sys.Fail("cannot write", errno);
  }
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
  if (sys.temporary.empty()) return Status::Ok();
  std::error_code ec;
  const fs::file_status old = fs::status(sys.target, ec);
  if (fs::is_regular_file(old)) {
    fs::permissions(sys.temporary, old.permissions(), ec);
  }
  fs::rename(sys.temporary, sys.target, ec);
  if (ec) {
    sys.Discard();
    return Status::Error("cannot write " + sys.path + ": " + ec.message());
  }
  sys.temporary.clear();
  return Status::Ok();
}

}  // namespace kelvara
