// SPDX-License-Identifier: MIT
#include "io/files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "io/file_system.h"

namespace kelvara {
namespace fs = std::filesystem;

namespace {

// The system's text for an errno value.
std::string Reason(int error) { return std::strerror(error); }

}  // namespace

// Each step runs only after the one before it succeeded; on a failure the AtomicFile goes out of
// scope uncommitted, which discards its file.
Status WriteFileAtomically(const std::string& path, std::string_view text) {
  AtomicFile file;
  Status s = file.Open(path);
  if (s.ok()) s = file.Write(text);
  if (s.ok()) s = file.Commit();
  return s;
}

Status ReadFileBytes(const std::string& path, std::string* bytes) {
  std::error_code ec;
  // The error_code keeps the check from throwing; a path whose check fails counts as no folder and
  // goes on to the open.
  if (fs::is_directory(PathFromText(path), ec)) return Status::Error(path, 0, "cannot read: it is a folder");
  // Cleared so that the reason reported is the one this open set.
  errno = 0;
  std::FILE* file = OpenForReading(path);
  if (file == nullptr) return Status::Error(path, 0, "cannot open: " + Reason(errno));
  std::string text;
  char buffer[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  // ferror tells a read fault from the end of the file, and errno is taken before fclose can
  // change it.
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed) return Status::Error(path, 0, "cannot read: " + Reason(error));
  *bytes = std::move(text);
  return Status::Ok();
}

bool NameSameFile(const std::string& a, const std::string& b) {
  // Equal text is one file without asking the system, even when nothing exists there; otherwise
  // both must exist, and any error gives false.
  if (a == b) return true;
  std::error_code ec;
  return fs::equivalent(PathFromText(a), PathFromText(b), ec) && !ec;
}

LineReader::~LineReader() {
  if (file_ != nullptr) std::fclose(file_);
}

Status LineReader::Open(const std::string& path, const std::string& name) {
  name_ = name;
  // Every outcome is stored in status_ too, so Next returns false after a failed Open.
  if (path.empty()) return status_ = Status::Error("no Geom file name given");
  std::error_code ec;
  if (fs::is_directory(PathFromText(path), ec)) {
    return status_ = Status::Error(name_, 0, "cannot read: it is a folder");
  }
  errno = 0;
  file_ = OpenForReading(path);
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

int LineReader::GetChar() {
  if (file_ != nullptr) return std::getc(file_);
  // Bytes come back as unsigned char values, as getc gives them, so a byte 0xFF is not taken for
  // EOF.
  if (text_pos_ < text_.size()) return static_cast<unsigned char>(text_[text_pos_++]);
  return EOF;
}

// Only marks the line for Next to return again and undoes its count; one line can be pushed back
// at a time.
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
    // The limit counts the characters before the line end, so a CR of a
    // CR LF end may follow a full line.
    if (line->size() > kMaxLine || (line->size() == kMaxLine && c != '\r')) {
      // With kMaxLine 4096, 4096 characters and then a CR are kept (the CR is dropped below); any
      // other 4097th character is refused.
      status_ =
          Status::Error(name_, line_number_, "the line is longer than " + std::to_string(kMaxLine) + " characters");
      return false;
    }
    line->push_back(static_cast<char>(c));
  }
  if (c == EOF && file_ != nullptr && std::ferror(file_)) {
    status_ = Status::Error(name_, line_number_, "cannot read: " + Reason(errno));
    return false;
  }
  // Only one CR before the LF is dropped; last_line_ keeps the line for PushBack.
  if (!line->empty() && line->back() == '\r') line->pop_back();
  last_line_ = *line;
  last_line_ended_ = c == '\n';
  return true;
}

}  // namespace kelvara
