// SPDX-License-Identifier: MIT
// Fuzz target: every 4 bytes of the input are the bits of one float. Its
// number text must
//  - carry the float's exact value rounded to 7 significant digits (checked
//    against glibc's printf, which rounds the exact binary value too);
//  - be the trimmed general real field, and for x > 0 the text of -x be
//    "-" and the text of x (zero of either sign is "0.");
//  - read back through the scanner the Geom file reader uses to the float
//    nearest the text: the float itself wherever 7 significant digits can
//    hold it; and the value read must have the same text again.
// Infinities and NaNs must never read as numbers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "io/free_form.h"
#include "number_text/number_text.h"

namespace {

using kelvara::fuzz::Bits;
using kelvara::fuzz::Describe;
using kelvara::fuzz::Require;

// The 7 significant digits and the decimal exponent of a number text
// (0.d1...d7 times 10^exponent, the form the text uses), or false when the
// text is not of the shape [-]digits.digits[E(+|-)dd].
bool DigitsOfText(std::string_view text, std::string* digits, int* exponent) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos) return false;
  std::string all;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != 'E'; ++i) {
    if (i == point) continue;
    if (text[i] < '0' || text[i] > '9') return false;
    all.push_back(text[i]);
  }
  int e = 0;
  if (i < text.size()) {
    if (text.size() != i + 4 || (text[i + 1] != '+' && text[i + 1] != '-')) return false;
    e = (text[i + 2] - '0') * 10 + (text[i + 3] - '0');
    if (text[i + 1] == '-') e = -e;
  }
  // Drop leading zeros; each one before the point's place lowers the exponent.
  int position = static_cast<int>(point);  // digits before the point
  std::size_t first = 0;
  while (first < all.size() && all[first] == '0') {
    ++first;
    --position;
  }
  if (first == all.size()) {
    *digits = "0000000";
    *exponent = 0;
    return true;
  }
  std::string significant = all.substr(first);
  if (significant.size() > 7) return false;
  significant.resize(7, '0');
  *digits = significant;
  *exponent = e + position;
  return true;
}

void CheckFloat(float x) {
  const std::string text = kelvara::ValueText(x);
  float read = 0;
  const kelvara::RealParse parse = kelvara::ParseReal(text, &read);
  if (!std::isfinite(x)) {
    Require(parse != kelvara::RealParse::kOk, "a non-finite value reads as a number: " + text);
    return;
  }

  char field[kelvara::kNumberTextLength];
  std::memset(field, ' ', sizeof field);
  kelvara::GeneralRealField(x, field);
  kelvara::TrimZeros(field, sizeof field);
  std::string_view trimmed(field, sizeof field);
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
  Require(trimmed == text, "the value text differs from the trimmed field: " + Describe(x));
  if (x > 0) Require(kelvara::ValueText(-x) == "-" + text, "-x is not '-' and the text of x: " + Describe(x));

  std::string digits;
  int exponent = 0;
  Require(DigitsOfText(text, &digits, &exponent), "not a number text of 7 digits: " + Describe(x));
  if (x != 0) {
    char exact[32];
    std::snprintf(exact, sizeof exact, "%.6e", std::fabs(static_cast<double>(x)));
    const std::string expected_digits = std::string(1, exact[0]) + std::string(exact + 2, 6);
    const int expected_exponent = std::atoi(exact + 9) + 1;
    Require(digits == expected_digits && exponent == expected_exponent,
            "7-digit rounding differs from printf's " + std::string(exact) + ": " + Describe(x));
  } else {
    Require(digits == "0000000", "zero has digits: " + text);
  }

  Require(parse == kelvara::RealParse::kOk, "the text of a finite value does not read: " + Describe(x));
  const float nearest = std::strtof(text.c_str(), nullptr);
  Require(Bits(read) == Bits(nearest),
          "reads back as " + Describe(read) + ", not the float nearest the text: " + Describe(x));
  // Where 7 digits cannot hold x, what is read must at least keep the text:
  // written again, it gives the same characters.
  Require(kelvara::ValueText(read) == text,
          "the value read back has another text: " + Describe(x) + " reads as " + Describe(read));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i + 4 <= size; i += 4) {
    float x;
    std::memcpy(&x, data + i, sizeof x);
    CheckFloat(x);
  }
  return 0;
}
