// SPDX-License-Identifier: MIT
// Number text: the one way Kelvara turns numbers into characters.
//
// Every real that reaches a file or a dialog field is rendered as the
// 14-character general real field (7 significant digits) into a 24-character
// number text, which TrimZeros then left-adjusts and strips of the zeros that
// end its fraction: 1., 12.5, 0.2E-02, 0.21E+09.
//
// Guarantees:
//  - The general real field is exact for every finite single-precision value:
//    the value's exact binary magnitude is rounded to 7 significant digits, an
//    exact tie goes to the even digit, and the decade is taken after rounding.
//  - Nothing here depends on the locale or allocates; all routines are safe to
//    call from any thread.
//  - Infinities render as "Infinity" or "-Infinity" and NaNs as "NaN",
//    right-justified in the field. They never reach a file (the model checks
//    refuse them), but rendering them is harmless.
#ifndef KELVARA_NUMBER_TEXT_NUMBER_TEXT_H_
#define KELVARA_NUMBER_TEXT_NUMBER_TEXT_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace kelvara {

inline constexpr std::size_t kRealFieldWidth = 14;
inline constexpr std::size_t kNumberTextLength = 24;

// Writes the 14-character general real field of x to out[0..13].
void GeneralRealField(float x, char* out);

// Rewrites the text s[0..n) in place: left-adjusted, fraction zeros dropped,
// blank-padded to n. Texts without a point are only left-adjusted.
void TrimZeros(char* s, std::size_t n);

// Number of characters n needs in an integer field (sign included).
std::int32_t FieldWidth(std::int32_t n);

// Writes `value` right-justified in `width` columns to out[0..width); a value
// that does not fit fills the field with asterisks. Inline: the writers call
// it for every integer of a file.
inline void IntegerField(std::int64_t value, int width, char* out) {
  static constexpr char kDigitPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  if (width <= 0) return;
  std::uint64_t m = value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  char text[24];
  char* const end = text + sizeof text;
  char* p = end;
  while (m >= 100) {
    const std::size_t pair = static_cast<std::size_t>(m % 100) * 2;
    m /= 100;
    p -= 2;
    std::memcpy(p, kDigitPairs + pair, 2);
  }
  if (m >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs + m * 2, 2);
  } else {
    *--p = static_cast<char>('0' + m);
  }
  if (value < 0) *--p = '-';
  const int len = static_cast<int>(end - p);
  if (len > width) {
    std::memset(out, '*', static_cast<std::size_t>(width));
    return;
  }
  for (int i = 0; i < width - len; ++i) out[i] = ' ';
  std::memcpy(out + width - len, p, static_cast<std::size_t>(len));
}

// Appends the trimmed number text of x, without trailing blanks, to out and
// returns the end of what was written (at most kRealFieldWidth characters).
// It may store into all kRealFieldWidth characters of out, also past the end
// it returns. The text is built straight from the exact 7-digit rounding, with
// no field in between; it equals the trimmed general real field for every
// value.
char* AppendValueText(float x, char* out);

// The inner steps of the routines here, not for other callers: the exact
// 7-digit rounding, which the tests and the sweep benchmark check on its own,
// and the tables of the inline integer field.
namespace detail {

// A real rounded to 7 significant digits: 0.d1...d7 times 10^exponent, with
// digits in [1000000, 9999999].
struct Rounded7 {
  std::uint32_t digits;
  int exponent;
};

// Rounds a finite, positive single-precision value exactly (see above).
Rounded7 RoundTo7Digits(float magnitude);

// Tables for building decimal text four digits at a time.
struct FourDigitTables {
  char zero_padded[10000][4];          // "0042"
  char blank_padded[10000][4];         // "  42"; 0 is "   0"
  std::uint8_t trailing_zeros[10000];  // of the zero-padded text; 4 for 0
};

constexpr FourDigitTables MakeFourDigitTables() {
  FourDigitTables t{};
  for (int v = 0; v < 10000; ++v) {
    const char digits[4] = {static_cast<char>('0' + v / 1000), static_cast<char>('0' + v / 100 % 10),
                            static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
    int first = 0;  // the first significant digit; the last one for 0
    while (first < 3 && digits[first] == '0') ++first;
    int zeros = 0;
    while (zeros < 4 && digits[3 - zeros] == '0') ++zeros;
    for (int i = 0; i < 4; ++i) {
      t.zero_padded[v][i] = digits[i];
      t.blank_padded[v][i] = i < first ? ' ' : digits[i];
    }
    t.trailing_zeros[v] = static_cast<std::uint8_t>(zeros);
  }
  return t;
}

inline constexpr FourDigitTables kFourDigits = MakeFourDigitTables();

// The eight-column, right-justified text of v < 10^8 as one word, first
// column in the lowest byte (on a little-endian machine), from its two
// 4-digit halves. The choices (are there high digits?) are selections, not
// branches: the topology lines mix 0 with large numbers, which a branch
// would guess wrong.
inline std::uint64_t EightColumns(std::uint32_t v) {
  const std::uint32_t high = v / 10000;
  const std::uint32_t low = v % 10000;
  std::uint32_t left = 0;
  std::memcpy(&left, kFourDigits.blank_padded[high], 4);
  left = high != 0 ? left : 0x20202020u;  // four blanks
  const char* const right_text = high != 0 ? kFourDigits.zero_padded[low] : kFourDigits.blank_padded[low];
  std::uint32_t right = 0;
  std::memcpy(&right, right_text, 4);
  return left | (std::uint64_t{right} << 32);
}

}  // namespace detail

// IntegerField for the writers' hot loops: writes `value` right-justified in
// `width` columns at out and returns out + width. It may store up to 8
// characters at out, past out + width, so the caller keeps 8 characters of
// room. A value that does not fit gives asterisks, as IntegerField.
inline char* AppendIntegerField(std::int64_t value, int width, char* out) {
  if constexpr (std::endian::native == std::endian::little) {
    static constexpr std::int64_t kLimit[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    if (value >= 0 && width >= 1 && width <= 8 && value < kLimit[width]) [[likely]] {
      // Eight right-justified columns; keep the last `width` of them.
      const std::uint64_t field = detail::EightColumns(static_cast<std::uint32_t>(value)) >> (8 * (8 - width));
      std::memcpy(out, &field, 8);
      return out + width;
    }
  }
  IntegerField(value, width, out);
  return out + (width > 0 ? width : 0);
}

// The trimmed number text of x without trailing blanks.
std::string ValueText(float x);

// A figure computed in double precision (a length, a sum of masses) as the
// files write numbers: rounded once, from double, to 7 significant digits
// and trimmed the way the number text is (1., 315.9526, 0.2E-02), so a figure
// reads the same as a value of a file and a sum keeps the digit a detour
// through single precision would lose.
std::string NumberText(double value);

// A number text without its final point (4 for 4., -120 for -120.; 4.5 and
// 0.2E-02 as they are), for a number within a sentence or a file name.
std::string WithoutFinalPoint(std::string text);

}  // namespace kelvara

#endif  // KELVARA_NUMBER_TEXT_NUMBER_TEXT_H_
