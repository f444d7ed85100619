// SPDX-License-Identifier: MIT
// Status: the result of a Kelvara routine that can fail.
//
// A failure carries what is wrong and, where there is one, the file and the
// line it concerns. ToString() gives the one shape every message has:
// "deck.geo:3: what is wrong", "deck.geo: what is wrong" or "what is wrong".
// The core never shows a message itself; the command line prints it and the
// dialog puts it in a message box.
//
// Messages are UTF-8, the path included: where one quotes a file's text (a
// line, a value), it quotes its characters, by MessageExcerpt
// (io/text_encoding.h), never the file's bytes; so a whole message is shown
// by converting UTF-8, with no decision about its encoding.
#ifndef KELVARA_IO_STATUS_H_
#define KELVARA_IO_STATUS_H_

#include <string>
#include <utility>

namespace kelvara {

class Status {
 public:
  Status() = default;  // success

  static Status Ok() { return Status(); }
  // line 0 means the message concerns no particular line.
  static Status Error(std::string file, int line, std::string what) {
    Status s;
    s.ok_ = false;
    s.file_ = std::move(file);
    s.line_ = line;
    s.what_ = std::move(what);
    return s;
  }
  static Status Error(std::string what) { return Error({}, 0, std::move(what)); }

  bool ok() const { return ok_; }
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  const std::string& what() const { return what_; }

  std::string ToString() const {
    if (ok_) return "OK";
    std::string s;
    if (!file_.empty()) {
      s = file_;
      if (line_ > 0) {
        s += ':';
        s += std::to_string(line_);
      }
      s += ": ";
    }
    return s + what_;
  }

 private:
  bool ok_ = true;
  std::string file_;
  int line_ = 0;
  std::string what_;
};

}  // namespace kelvara

#endif  // KELVARA_IO_STATUS_H_
