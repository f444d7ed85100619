// SPDX-License-Identifier: MIT
// Free-form reading of numbers from text lines.
//
// SplitValues cuts a line into values separated by blanks, tabs or one comma;
// two commas with nothing between them (or a comma before the first value)
// are an empty value, which Kelvara refuses rather than guess at. It stops
// after the values a read needs, so what follows them is never judged.
// ParseInteger accepts one optional sign and decimal digits only. ParseReal
// accepts integer, fixed and exponent forms (6, 6., .5, 0.6E+01, 2d2) and
// rounds the decimal value once, correctly, to single precision; a value too
// small for single precision reads as zero.
//
// FreeFormReader performs the reads of a free-form file: each read starts on
// a new line, skips blank lines, continues on the next line when its line
// holds too few values, and ignores what its last line holds after its last
// value.
#ifndef KELVARA_IO_FREE_FORM_H_
#define KELVARA_IO_FREE_FORM_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "io/files.h"
#include "io/status.h"

namespace kelvara {

// Stores the first `limit` values of the line (all of them by default).
// Returns false when an empty value comes before the last of those.
bool SplitValues(std::string_view line, std::vector<std::string_view>* values,
                 std::size_t limit = static_cast<std::size_t>(-1));

bool ParseInteger(std::string_view text, std::int32_t* value);

// The length of the longest prefix of text that has the form of a real:
// [sign] digits with at most one point, at least one digit in all, then
// optionally an exponent letter (e, E, d or D), [sign] and digits; an
// exponent without digits is not part of it. 0 when there is none. The
// number goes to *normalized without its sign and with "e" as exponent
// letter, ready for std::from_chars, and its sign to *negative.
std::size_t RealPrefix(std::string_view text, std::string* normalized, bool* negative);

enum class RealParse { kOk, kNotANumber, kOutOfRange };
RealParse ParseReal(std::string_view text, float* value);

struct Token {
  std::string text;
  int line;
};

class FreeFormReader {
 public:
  explicit FreeFormReader(LineReader& lines) : lines_(lines) {}

  // Reads `count` values for one read. `what` names them for the message
  // when the file ends first ("the file ends before <what>"). When given,
  // check_first judges the first value as soon as it is read, so a read that
  // starts in the wrong place is reported there rather than lines later.
  Status Read(int count, const std::string& what, std::vector<Token>* tokens,
              const std::function<Status(const Token&)>& check_first = {});

  // The first `count` values of the next line when it holds that many (what
  // follows them is skipped, as in Read); otherwise nothing is consumed and
  // false is returned.
  bool PeekLine(int count, std::vector<Token>* tokens);

  LineReader& lines() { return lines_; }

  // The line the last Read or PeekLine took its first value from: its
  // number (0 when it took none) and its text.
  int first_line() const { return first_line_; }
  const std::string& first_text() const { return first_text_; }
  // What the last Read or PeekLine left on the line its last value stands
  // on: the values after it (empty values between commas count as none),
  // and whether that line holds a comma at all.
  int unread_values() const { return unread_values_; }
  bool comma_on_last_line() const { return comma_on_last_line_; }

 private:
  // Notes where a read started and what its last line leaves unread.
  void NoteFirstLine(const std::string& line);
  void NoteLastLine(std::string_view line, std::string_view last_value);

  LineReader& lines_;
  int first_line_ = 0;
  std::string first_text_;
  int unread_values_ = 0;
  bool comma_on_last_line_ = false;
};

// Converts a token to an integer or a single-precision real, naming `what`
// in the message on failure.
Status TokenToInteger(const Token& token, const std::string& file, const std::string& what, std::int32_t* value);
Status TokenToReal(const Token& token, const std::string& file, const std::string& what, float* value);

}  // namespace kelvara

#endif  // KELVARA_IO_FREE_FORM_H_
