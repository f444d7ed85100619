// SPDX-License-Identifier: MIT
// Safe file access for Kelvara's text files.
//
// AtomicFile writes a file so that it is either complete or untouched: the
// text goes to a temporary file in the target's folder, which replaces the
// target only when every byte was written and the file closed cleanly. A
// failure (full disk, removed folder, no permission) removes the temporary
// file and leaves an existing target as it was. A target that is a symbolic
// link is followed, so the link stays and the file it names is replaced. A
// target that exists but is not a regular file (a device such as /dev/null or
// /dev/stdout) is written directly, since it cannot be replaced by renaming.
// Open refuses, with the system's reason and before anything is written, a
// target that exists but that the user may not write ("Permission denied"),
// and one that cannot be reached, such as a loop of symbolic links. Where the
// system allows it, a run killed while writing leaves no file behind;
// elsewhere the temporary file it leaves is named after the target and says
// that it is unfinished.
//
// LineReader reads a text file line by line for the Geom file readers: LF or
// CR LF line ends, at most kMaxLine characters a line, no NUL bytes. Every
// fault is reported as a Status naming the file and, where there is one, the
// line.
#ifndef KELVARA_IO_FILES_H_
#define KELVARA_IO_FILES_H_

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "io/status.h"

namespace kelvara {

class AtomicFile {
 public:
  AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();  // discards an uncommitted file

  // Writes through a named temporary file beside the target even where the
  // system could make a file without a name: the way every file goes on a
  // file system that cannot, taken on any file system (tests take both ways
  // with it). Applies to the next Open.
  void UseNamedTemporaryFile();
  // Starts a new file that will replace `path`.
  Status Open(const std::string& path);
  Status Write(std::string_view text);
  // Makes the file final. After a failure the target is unchanged.
  Status Commit();

 private:
  // How a file is made and put in place differs from system to system: the
  // implementation lives in platform/ (one file per system), behind this
  // record.
  struct System;
  std::unique_ptr<System> system_;
};

// Writes text to path through an AtomicFile.
Status WriteFileAtomically(const std::string& path, std::string_view text);

// Reads the whole file at `path` into *bytes. Errors: "PATH: cannot read:
// it is a folder", "PATH: cannot open: REASON", "PATH: cannot read: REASON",
// with *bytes unchanged.
Status ReadFileBytes(const std::string& path, std::string* bytes);

// True when the two paths name one file: the same text, or two names of one
// existing file (a link, another spelling of the folder).
bool NameSameFile(const std::string& a, const std::string& b);

class LineReader {
 public:
  static constexpr std::size_t kMaxLine = 4096;

  LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader();

  // Opens an existing file for reading; `name` is how messages name it.
  Status Open(const std::string& path, const std::string& name);
  // Reads from text instead of a file (for tests and in-memory use).
  void OpenText(std::string text, const std::string& name);

  // Reads the next line, without its line end, into *line. Returns false at
  // the end of the file or on a fault; status() tells which.
  bool Next(std::string* line);
  // Makes the line last returned by Next() the next one again.
  void PushBack();

  const Status& status() const { return status_; }
  int line_number() const { return line_number_; }  // of the line last returned
  // False when the line last returned is the file's last and the file ends
  // in the middle of it, without a line end.
  bool last_line_ended() const { return last_line_ended_; }
  const std::string& name() const { return name_; }

 private:
  int GetChar();

  std::FILE* file_ = nullptr;
  std::string text_;
  std::size_t text_pos_ = 0;
  std::string name_;
  std::string last_line_;
  bool pushed_back_ = false;
  bool last_line_ended_ = true;
  int line_number_ = 0;
  Status status_;
};

}  // namespace kelvara

#endif  // KELVARA_IO_FILES_H_
