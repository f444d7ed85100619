// SPDX-License-Identifier: MIT
#include "io/free_form.h"

#include <charconv>
#include <cmath>

#include "io/text_encoding.h"

namespace kelvara {
namespace {

// Only space and tab separate values; other control characters are part of a value.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A token as a message quotes it: 'its characters', cut short.
std::string QuotedToken(const Token& token) {
  std::string quoted(1, '\'');
  quoted += MessageExcerpt(token.text);
  quoted += '\'';
  return quoted;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// A comma is accepted only after a value since the last comma, so ",1" and "1,,2" fail while "1,
// 2" and a trailing comma pass; once `limit` values are stored the rest of the line is never
// looked at, so "1 2,,3" with limit 2 succeeds.
bool SplitValues(std::string_view line, std::vector<std::string_view>* values, std::size_t limit) {
  values->clear();
  bool value_since_comma = false;
  std::size_t i = 0;
  while (i < line.size() && values->size() < limit) {
    const char c = line[i];
    if (IsBlank(c)) {
      ++i;
    } else if (c == ',') {
      if (!value_since_comma) return false;
      value_since_comma = false;
      ++i;
    } else {
      const std::size_t start = i;
      while (i < line.size() && !IsBlank(line[i]) && line[i] != ',') ++i;
      values->push_back(line.substr(start, i - start));
      value_since_comma = true;
    }
  }
  return true;
}

// The characters are checked first because std::from_chars takes a minus but no plus; the plus is
// removed only after that check, and a value beyond int32, such as 2147483648, fails in
// from_chars.
bool ParseInteger(std::string_view text, std::int32_t* value) {
  // One sign at most: "+-8" is not a number.
  const bool signed_text = !text.empty() && (text.front() == '+' || text.front() == '-');
  const std::string_view digits = signed_text ? text.substr(1) : text;
  if (digits.empty()) return false;
  for (char c : digits) {
    if (!IsDigit(c)) return false;
  }
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int32_t v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
  *value = v;
  return true;
}

// A sign without digits, or a lone point, gives 0. Example: "2d2x" normalizes to "2e2" and returns
// 3; "1e" returns 1, leaving the bare letter outside the prefix.
std::size_t RealPrefix(std::string_view text, std::string* normalized, bool* negative) {
  normalized->clear();
  std::size_t i = 0;
  *negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) *negative = text[i++] == '-';
  int digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      ++digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    normalized->push_back(c);
  }
  if (digits == 0) {
    normalized->clear();
    return 0;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    const std::size_t first_digit = j;
    while (j < text.size() && IsDigit(text[j])) exponent += text[j++];
    if (j > first_digit) {
      normalized->append(exponent);
      i = j;
    }
  }
  return i;
}

RealParse ParseReal(std::string_view text, float* value) {
  std::string s;
  bool negative = false;
  if (text.empty() || RealPrefix(text, &s, &negative) != text.size()) return RealParse::kNotANumber;
  float v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // An out-of-range float is read again as a double to tell which way it failed: 1e-50 is below 1
  // and becomes zero, while 1e50 is refused.
  if (r.ec == std::errc::result_out_of_range) {
    // Too small reads as zero; too large is refused.
    double d = 0;
    std::from_chars(s.data(), s.data() + s.size(), d);
    if (std::fabs(d) >= 1.0 || std::isinf(d)) return RealParse::kOutOfRange;
    v = 0;
  } else if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
    return RealParse::kNotANumber;
  }
  *value = negative ? -v : v;
  return RealParse::kOk;
}

void FreeFormReader::NoteFirstLine(const std::string& line) {
  first_line_ = lines_.line_number();
  first_text_ = line;
}

void FreeFormReader::NoteLastLine(std::string_view line, std::string_view last_value) {
  // last_value must be a view into line, as the pointer difference finds where it ends; runs of
  // non-separators after it are counted, so "1 2 3 4" with last value "2" leaves 2.
  const std::size_t rest = static_cast<std::size_t>(last_value.data() - line.data()) + last_value.size();
  unread_values_ = 0;
  bool in_value = false;
  for (std::size_t i = rest; i < line.size(); ++i) {
    const bool separator = IsBlank(line[i]) || line[i] == ',';
    if (!separator && !in_value) ++unread_values_;
    in_value = !separator;
  }
  // The comma may stand anywhere on the line, also before the read's last value.
  comma_on_last_line_ = line.find(',') != std::string_view::npos;
}

// Each pass reads one line and takes at most the values still missing, so a read runs over several
// lines; a blank line yields none and the loop goes on.
Status FreeFormReader::Read(int count, const std::string& what, std::vector<Token>* tokens,
                            const std::function<Status(const Token&)>& check_first) {
  tokens->clear();
  first_line_ = 0;
  first_text_.clear();
  unread_values_ = 0;
  comma_on_last_line_ = false;
  std::string line;
  std::vector<std::string_view> values;
  while (static_cast<int>(tokens->size()) < count) {
    if (!lines_.Next(&line)) {
      if (!lines_.status().ok()) return lines_.status();
      return Status::Error(lines_.name(), lines_.line_number(), "the file ends before " + what);
    }
    // Only the values this read still needs are looked at: whatever follows
    // the read's last value on its line is skipped, whatever it is.
    if (!SplitValues(line, &values, static_cast<std::size_t>(count) - tokens->size())) {
      return Status::Error(lines_.name(), lines_.line_number(), "empty value between commas (reading " + what + ")");
    }
    // Noted only on the first line that gives a value, so blank lines before it are not taken as
    // the read's start.
    if (tokens->empty() && !values.empty()) NoteFirstLine(line);
    for (std::string_view v : values) {
      tokens->push_back({std::string(v), lines_.line_number()});
      // check_first runs once, right after the first value, before the rest of that line is taken.
      if (tokens->size() == 1 && check_first) {
        Status s = check_first(tokens->front());
        if (!s.ok()) return s;
      }
    }
    // Because SplitValues stopped at the limit, values.back() is this read's last value.
    if (static_cast<int>(tokens->size()) == count) NoteLastLine(line, values.back());
  }
  return Status::Ok();
}

bool FreeFormReader::PeekLine(int count, std::vector<Token>* tokens) {
  std::string line;
  if (!lines_.Next(&line)) return false;
  std::vector<std::string_view> values;
  // A line with too few values, an empty value or no values at all is pushed back untouched and
  // *tokens is left as it was; at the end of the file nothing is pushed back.
  if (SplitValues(line, &values, static_cast<std::size_t>(count)) && static_cast<int>(values.size()) == count) {
    tokens->clear();
    for (std::string_view v : values) tokens->push_back({std::string(v), lines_.line_number()});
    NoteFirstLine(line);
    NoteLastLine(line, values.back());
    return true;
  }
  lines_.PushBack();
  return false;
}

Status TokenToInteger(const Token& token, const std::string& file, const std::string& what, std::int32_t* value) {
  if (ParseInteger(token.text, value)) return Status::Ok();
  const std::string quoted = QuotedToken(token);
  std::string why = " must be a whole number, not " + quoted;
  float real = 0;
  // A token that reads as a whole real and has no point or exponent letter is only digits with a
  // sign, so it failed by size: "3000000000" gets the range message, "1.0" the whole-number one.
  if (ParseReal(token.text, &real) == RealParse::kOk && std::floor(real) == real &&
      token.text.find_first_of(".eEdD") == std::string::npos) {
    why = " is out of the integer range: " + quoted;
  }
  return Status::Error(file, token.line, what + why);
}

Status TokenToReal(const Token& token, const std::string& file, const std::string& what, float* value) {
  switch (ParseReal(token.text, value)) {
    case RealParse::kOk:
      return Status::Ok();
    case RealParse::kOutOfRange:
      return Status::Error(file, token.line,
                           what + " is too large for a single-precision real: " + QuotedToken(token));
    case RealParse::kNotANumber:
      break;
  }
  return Status::Error(file, token.line, what + " must be a number, not " + QuotedToken(token));
}

}  // namespace kelvara
