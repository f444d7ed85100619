/*
 * Writes a file by way of a hidden temporary beside the resolved target, which Commit renames over
 * it, and reads text line by line from a file on disk or from a string held in memory. An
 * AtomicFile is used as Open, then any number of Write calls, then Commit; a failure, or
 * destruction before Commit, discards the temporary so the target stays as it was. LineReader
 * hands out lines through Next, drops a trailing carriage return, refuses NUL bytes and over-long
 * lines, and keeps its first fault in status_, after which Next returns false. PushBack makes the
 * next call to Next return the last line again.
 */
#include "model/files.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

namespace kelvara {
namespace fs = std::filesystem;

namespace {

std::string Reason(int error) { return std::strerror(error); }

// The file a write to `path` should replace: symbolic links are followed.
fs::path ResolveTarget(const fs::path& path) {
  std::error_code ec;
  fs::path target = path;
  // At most 40 hops, so a loop of links still ends; a relative link is taken against the folder of
  // the link that holds it. When a link cannot be read, the last path reached is the target.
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
  // sizeof counts the terminating NUL, so the modulus is the 36 letters and digits alone.
  for (char& c : s) c = kChars[device() % (sizeof kChars - 1)];
  return s;
}

}  // namespace

AtomicFile::~AtomicFile() { Discard(); }

// Both members are cleared, so a second call does nothing; only the temporary is removed, never
// the target.
void AtomicFile::Discard() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temporary_.empty()) {
    std::error_code ec;
    fs::remove(temporary_, ec);
    temporary_.clear();
  }
}

// Discards first so a failed write leaves no temporary behind; an error of 0 gives the message
// without a reason, as in "no free temporary name beside out.geom".
Status AtomicFile::Fail(const std::string& what, int error) {
  Discard();
  std::string text = what + " " + path_;
  if (error != 0) text += ": " + Reason(error);
  return Status::Error(text);
}

Status AtomicFile::Open(const std::string& path) {
  Discard();
  path_ = path;
  if (path.empty()) return Status::Error("no file name given");
  target_ = ResolveTarget(path);
  std::error_code ec;
  const fs::file_status st = fs::status(target_, ec);
  if (fs::is_directory(st)) return Status::Error("cannot write " + path_ + ": it is a folder");
  if (fs::exists(st) && !fs::is_regular_file(st)) {
    // A device or pipe: write to it as it is.
    errno = 0;
    file_ = std::fopen(target_.c_str(), "wb");
    if (file_ == nullptr) return Fail("cannot write", errno);
    return Status::Ok();
  }
  const fs::path folder = target_.parent_path();
  const std::string base = target_.filename().string();
  // Mode "wbx" makes fopen fail with EEXIST when the name is taken, and only then is another name
  // tried; any other error ends the attempt. For data/a.geom a name looks like
  // data/.a.geom.tmp-k3x9q0ab.
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = folder / ("." + base + ".tmp-" + RandomSuffix());
    errno = 0;
    file_ = std::fopen(temporary_.c_str(), "wbx");
    if (file_ != nullptr) break;
    const int error = errno;
    temporary_.clear();
    if (error != EEXIST) return Fail("cannot write", error);
  }
  if (file_ == nullptr) return Fail("no free temporary name beside", 0);
  // A 64 KiB buffer; the result is ignored, the default buffer serves as well.
  static_cast<void>(std::setvbuf(file_, nullptr, _IOFBF, 1 << 16));
  return Status::Ok();
}

Status AtomicFile::Write(std::string_view text) {
  if (file_ == nullptr) return Status::Error("cannot write " + path_ + ": the file is not open");
  if (text.empty()) return Status::Ok();
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
    return Fail("cannot write", errno);
  }
  return Status::Ok();
}

Status AtomicFile::Commit() {
  if (file_ == nullptr) return Status::Error("cannot write " + path_ + ": the file is not open");
  errno = 0;
  // ferror catches a failure of an earlier buffered write that fwrite did not report.
  if (std::fflush(file_) != 0 || std::ferror(file_) != 0) return Fail("cannot write", errno);
  // file_ is cleared before fclose, so a failing close is not followed by a second fclose in
  // Discard.
  std::FILE* f = file_;
  file_ = nullptr;
  errno = 0;
  if (std::fclose(f) != 0) return Fail("cannot write", errno);
  // A device or pipe was written in place; there is nothing to rename.
  if (temporary_.empty()) return Status::Ok();
  std::error_code ec;
  const fs::file_status old = fs::status(target_, ec);
  // The temporary takes the old file's permission bits; a failure to set them is ignored and the
  // rename goes on.
  if (fs::is_regular_file(old)) {
    fs::permissions(temporary_, old.permissions(), ec);
  }
  fs::rename(temporary_, target_, ec);
  if (ec) {
    Discard();
    return Status::Error("cannot write " + path_ + ": " + ec.message());
  }
  // Cleared so that Discard, run by the destructor, removes nothing under that name.
  temporary_.clear();
  return Status::Ok();
}

// Each step runs only when the one before succeeded; on a failure the destructor discards the
// temporary.
Status WriteFileAtomically(const std::string& path, std::string_view text) {
  AtomicFile file;
  Status s = file.Open(path);
  if (s.ok()) s = file.Write(text);
  if (s.ok()) s = file.Commit();
  return s;
}

LineReader::~LineReader() {
  if (file_ != nullptr) std::fclose(file_);
}

Status LineReader::Open(const std::string& path, const std::string& name) {
  name_ = name;
  if (path.empty()) return status_ = Status::Error("no Geom file name given");
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    return status_ = Status::Error(name_, 0, "cannot read: it is a folder");
  }
  errno = 0;
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) {
    return status_ = Status::Error(name_, 0, "cannot open: " + Reason(errno));
  }
  return status_ = Status::Ok();
}

void LineReader::OpenText(std::string text, const std::string& name) {
  name_ = name;
  text_ = std::move(text);
  text_pos_ = 0;
  status_ = Status::Ok();
}

// Bytes of the text come back as unsigned char, so a byte 0xFF is not taken for EOF.
int LineReader::GetChar() {
  if (file_ != nullptr) return std::getc(file_);
  if (text_pos_ < text_.size()) return static_cast<unsigned char>(text_[text_pos_++]);
  return EOF;
}

// Only one line can be pushed back; line_number_ steps back here and forward again in Next, so it
// stays the number of the line returned.
void LineReader::PushBack() {
  pushed_back_ = true;
  --line_number_;
}

bool LineReader::Next(std::string* line) {
  if (!status_.ok()) return false;
  if (pushed_back_) {
    pushed_back_ = false;
    ++line_number_;
    *line = last_line_;
    return true;
  }
  line->clear();
  int c = GetChar();
  // At the end no line is counted; a read error is reported against the line that would have come
  // next.
  if (c == EOF) {
    if (file_ != nullptr && std::ferror(file_)) {
      status_ = Status::Error(name_, line_number_ + 1, "cannot read: " + Reason(errno));
    }
    return false;
  }
  ++line_number_;
  for (; c != EOF && c != '\n'; c = GetChar()) {
    if (c == '\0') {
      status_ = Status::Error(name_, line_number_, "the line holds a NUL byte; this is not a text file");
      return false;
    }
    // A line may hold at most kMaxLine characters; the character that would pass that refuses the
    // line.
    if (line->size() >= kMaxLine) {
      status_ = Status::Error(name_, line_number_,
                              "the line is longer than " + std::to_string(kMaxLine) + " characters");
      return false;
    }
    line->push_back(static_cast<char>(c));
  }
  if (c == EOF && file_ != nullptr && std::ferror(file_)) {
    status_ = Status::Error(name_, line_number_, "cannot read: " + Reason(errno));
    return false;
  }
  // A CRLF ending loses its carriage return as well, so "12\r\n" gives "12".
  if (!line->empty() && line->back() == '\r') line->pop_back();
  last_line_ = *line;
  return true;
}

}  // namespace kelvara
