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

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

Status WriteFileAtomically(const std::string& path, std::string_view text) {
  AtomicFile file;
  Status s = file.Open(path);
  if (s.ok()) s = file.Write(text);
  if (s.ok()) s = file.Commit();
  return s;
}

Status ReadFileBytes(const std::string& path, std::string* bytes) {
  std::error_code ec;
  if (fs::is_directory(PathFromText(path), ec)) return Status::Error(path, 0, "cannot read: it is a folder");
  errno = 0;
  std::FILE* file = OpenForReading(path);
  if (file == nullptr) return Status::Error(path, 0, "cannot open: " + Reason(errno));
  std::string text;
  char buffer[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed) return Status::Error(path, 0, "cannot read: " + Reason(error));
  *bytes = std::move(text);
  return Status::Ok();
}

namespace {
constexpr std::size_t kFileBufferSize = std::size_t{1} << 16;
}  // namespace

AtomicFileBuffer::AtomicFileBuffer(AtomicFile& file)
    : file_(file), buffer_(std::make_unique<char[]>(kFileBufferSize)) {
  setp(buffer_.get(), buffer_.get() + kFileBufferSize);
}

AtomicFileBuffer::~AtomicFileBuffer() = default;

const Status& AtomicFileBuffer::Flush() {
  if (status_.ok() && pptr() > pbase()) status_ = file_.Write({pbase(), static_cast<std::size_t>(pptr() - pbase())});
  setp(buffer_.get(), buffer_.get() + kFileBufferSize);
  return status_;
}

AtomicFileBuffer::int_type AtomicFileBuffer::overflow(int_type c) {
  if (!Flush().ok()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize AtomicFileBuffer::xsputn(const char* text, std::streamsize count) {
  const auto n = static_cast<std::size_t>(count);
  if (n <= static_cast<std::size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), text, n);
    pbump(static_cast<int>(n));
    return count;
  }
  // A piece larger than the room left: what is held, then the piece itself.
  if (!Flush().ok()) return 0;
  if (n < kFileBufferSize) {
    std::memcpy(pptr(), text, n);
    pbump(static_cast<int>(n));
    return count;
  }
  status_ = file_.Write({text, n});
  return status_.ok() ? count : 0;
}

int AtomicFileBuffer::sync() { return Flush().ok() ? 0 : -1; }

Status WriteFileStreamed(const std::string& path, const std::function<Status(std::ostream&)>& write) {
  AtomicFile file;
  Status s = file.Open(path);
  if (!s.ok()) return s;
  AtomicFileBuffer buffer(file);
  std::ostream out(&buffer);
  s = write(out);
  if (!s.ok()) return s;
  s = buffer.Flush();
  if (s.ok()) s = file.Commit();
  return s;
}

bool NameSameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code ec;
  return fs::equivalent(PathFromText(a), PathFromText(b), ec) && !ec;
}

LineReader::~LineReader() {
  if (file_ != nullptr) std::fclose(file_);
}

Status LineReader::Open(const std::string& path, const std::string& name) {
  name_ = name;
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
  data_ = text_.data();
  pos_ = 0;
  end_ = text_.size();
  status_ = Status::Ok();
}

int LineReader::Refill() {
  if (file_ == nullptr) return EOF;
  if (!buffer_) buffer_ = std::make_unique<char[]>(kFileBufferSize);
  data_ = buffer_.get();
  pos_ = 0;
  end_ = std::fread(buffer_.get(), 1, kFileBufferSize, file_);
  if (seen_ && end_ > 0) seen_({data_, end_});
  return end_ > 0 ? static_cast<unsigned char>(data_[pos_++]) : EOF;
}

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
  if (!line->empty() && line->back() == '\r') line->pop_back();
  last_line_ = *line;
  last_line_ended_ = c == '\n';
  return true;
}

}  // namespace kelvara
