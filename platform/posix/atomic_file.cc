// SPDX-License-Identifier: MIT
// AtomicFile on POSIX systems.
//
// Where the file system can make a file without a name (O_TMPFILE: ext4, xfs,
// btrfs, tmpfs), the text goes into such a file in the target's folder and is
// given a name only when it is complete, then renamed over the target; a run
// that is killed while writing leaves nothing behind. Elsewhere the text goes
// into a named temporary file beside the target, named
// "<target>.kelvara-unfinished-<8 characters>", so that a file left by a
// killed run says what it is.
//
// A target is refused before anything is written when it exists and the user
// may not write it (the real user's rights: root may replace a 0444 file), or
// when it cannot be reached (a loop of symbolic links), with the system's
// reason.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>

#include "io/files.h"

namespace kelvara {
namespace fs = std::filesystem;

struct AtomicFile::System {
  Status Fail(const std::string& what, int error);
  void Discard();
  // Gives the unnamed file a temporary name beside the target; 0 or errno.
  int NameUnnamedFile();

  std::string path;         // as given, for messages
  fs::path target;          // the file that will be replaced
  fs::path temporary;       // the named temporary file; empty when there is none
  bool unnamed = false;     // the file has no name yet (O_TMPFILE)
  bool named_only = false;  // never an unnamed file (UseNamedTemporaryFile)
  bool keep_mode = false;
  mode_t mode = 0;  // the replaced file's permissions, when keep_mode
  std::FILE* file = nullptr;
};

namespace {

// The stream's buffer; a piece at least this large is written directly.
constexpr std::size_t kStreamBuffer = 1 << 16;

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

fs::path TemporaryName(const fs::path& target) {
  return target.parent_path() / (target.filename().string() + ".kelvara-unfinished-" + RandomSuffix());
}

fs::path FolderOf(const fs::path& target) {
  const fs::path folder = target.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

}  // namespace

AtomicFile::AtomicFile() : system_(std::make_unique<System>()) {}

AtomicFile::~AtomicFile() { system_->Discard(); }

void AtomicFile::UseNamedTemporaryFile() { system_->named_only = true; }

void AtomicFile::System::Discard() {
  if (file != nullptr) {
    std::fclose(file);  // an unnamed file vanishes with its descriptor
    file = nullptr;
  }
  unnamed = false;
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

int AtomicFile::System::NameUnnamedFile() {
  const std::string descriptor = "/proc/self/fd/" + std::to_string(fileno(file));
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path name = TemporaryName(target);
    if (linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temporary = name;
      unnamed = false;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

Status AtomicFile::Open(const std::string& path) {
  System& sys = *system_;
  sys.Discard();
  sys.path = path;
  sys.keep_mode = false;
  if (path.empty()) return Status::Error("no file name given");

  // A target that cannot be reached (a loop of symbolic links, a folder that
  // may not be searched) is refused with the system's reason.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 && errno != ENOENT) return sys.Fail("cannot write", errno);
  sys.target = ResolveTarget(path);
  const bool exists = ::stat(sys.target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return sys.Fail("cannot write", errno);
  if (exists && S_ISDIR(st.st_mode)) return Status::Error("cannot write " + sys.path + ": it is a folder");
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or pipe: write to it as it is.
    errno = 0;
    sys.file = std::fopen(sys.target.c_str(), "wb");
    if (sys.file == nullptr) return sys.Fail("cannot write", errno);
    return Status::Ok();
  }
  if (exists) {
    // The user's own refusal stands even where the folder would let the file
    // be replaced: a file the user may not write is not written.
    if (::access(sys.target.c_str(), W_OK) != 0) return sys.Fail("cannot write", errno);
    sys.keep_mode = true;
    sys.mode = st.st_mode & 07777;
  }

  const fs::path folder = FolderOf(sys.target);
  int fd = -1;
#if defined(O_TMPFILE)
  std::error_code ec;
  if (!sys.named_only && fs::is_directory("/proc/self/fd", ec)) {
    fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOSYS) {
      return sys.Fail("cannot write", errno);
    }
    sys.unnamed = fd >= 0;
  }
#endif
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    sys.temporary = TemporaryName(sys.target);
    fd = ::open(sys.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) break;
    const int error = errno;
    sys.temporary.clear();
    if (error != EEXIST) return sys.Fail("cannot write", error);
  }
  if (fd < 0) return sys.Fail("no free temporary name beside", 0);
  sys.file = ::fdopen(fd, "wb");
  if (sys.file == nullptr) {
    const int error = errno;
    ::close(fd);
    return sys.Fail("cannot write", error);
  }
  static_cast<void>(std::setvbuf(sys.file, nullptr, _IOFBF, kStreamBuffer));
  return Status::Ok();
}

Status AtomicFile::Write(std::string_view text) {
  System& sys = *system_;
  if (sys.file == nullptr) return Status::Error("cannot write " + sys.path + ": the file is not open");
  if (text.empty()) return Status::Ok();
  if (text.size() >= kStreamBuffer) {
    // A large piece goes to the file with write itself, after what the
    // stream holds: through the stream's buffer, part of it would be copied
    // twice and cut into more system calls.
    errno = 0;
    if (std::fflush(sys.file) != 0) return sys.Fail("cannot write", errno);
    const int fd = fileno(sys.file);
    while (!text.empty()) {
      const ssize_t n = ::write(fd, text.data(), text.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return sys.Fail("cannot write", n < 0 ? errno : EIO);
      text.remove_prefix(static_cast<std::size_t>(n));
    }
    return Status::Ok();
  }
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
  const bool replacing = sys.unnamed || !sys.temporary.empty();
  if (replacing && sys.keep_mode) static_cast<void>(::fchmod(fileno(sys.file), sys.mode));
  if (sys.unnamed) {
    const int error = sys.NameUnnamedFile();
    if (error != 0) return sys.Fail("cannot write", error);
  }
  std::FILE* f = sys.file;
  sys.file = nullptr;
  errno = 0;
  if (std::fclose(f) != 0) return sys.Fail("cannot write", errno);
  if (!replacing) return Status::Ok();
  if (::rename(sys.temporary.c_str(), sys.target.c_str()) != 0) return sys.Fail("cannot write", errno);
  sys.temporary.clear();
  return Status::Ok();
}

}  // namespace kelvara
