// SPDX-License-Identifier: MIT
#include "number_text/number_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kelvara {

using detail::kFourDigits;
using detail::Rounded7;
using detail::RoundTo7Digits;

namespace {

// A small unsigned integer of fixed size, enough for every exact product that
// rounding a single-precision value to 7 digits needs (at most about 2^200).
class BigNum {
 public:
  constexpr explicit BigNum(std::uint64_t v) {
    limbs_[0] = static_cast<std::uint32_t>(v);
    limbs_[1] = static_cast<std::uint32_t>(v >> 32);
  }

  constexpr void MulSmall(std::uint32_t f) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs_) {
      const std::uint64_t t = std::uint64_t{limb} * f + carry;
      limb = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
  }

  constexpr void MulPow10(int n) {
    for (; n >= 9; n -= 9) MulSmall(1000000000u);
    constexpr std::uint32_t kSmall[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    MulSmall(kSmall[n]);
  }

  constexpr void ShiftLeft(int bits) {
    for (; bits >= 32; bits -= 32) {
      for (std::size_t i = kLimbs - 1; i > 0; --i) limbs_[i] = limbs_[i - 1];
      limbs_[0] = 0;
    }
    if (bits == 0) return;
    for (std::size_t i = kLimbs - 1; i > 0; --i) {
      limbs_[i] = (limbs_[i] << bits) | (limbs_[i - 1] >> (32 - bits));
    }
    limbs_[0] <<= bits;
  }

  // Divides by 10 and returns the remainder.
  constexpr std::uint32_t DivSmall(std::uint32_t d) {
    std::uint64_t rem = 0;
    for (std::size_t i = kLimbs; i-- > 0;) {
      const std::uint64_t t = (rem << 32) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(t / d);
      rem = t % d;
    }
    return static_cast<std::uint32_t>(rem);
  }

  constexpr bool Bit(int i) const { return (limbs_[i / 32] >> (i % 32)) & 1u; }

  // True when any of the bits below position i is set.
  constexpr bool AnyBitBelow(int i) const {
    for (int w = 0; w < i / 32; ++w) {
      if (limbs_[w] != 0) return true;
    }
    const int rest = i % 32;
    return rest != 0 && (limbs_[i / 32] & ((1u << rest) - 1u)) != 0;
  }

  // The value shifted right by `bits`, which must fit 64 bits.
  constexpr std::uint64_t ShiftedRight(int bits) const {
    std::uint64_t v = 0;
    for (int k = 63; k >= 0; --k) {
      const int src = bits + k;
      if (src < static_cast<int>(kLimbs * 32) && Bit(src)) v |= std::uint64_t{1} << k;
    }
    return v;
  }

  constexpr std::uint64_t Low64() const { return limbs_[0] | (std::uint64_t{limbs_[1]} << 32); }

  constexpr friend int Compare(const BigNum& a, const BigNum& b) {
    for (std::size_t i = kLimbs; i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  static constexpr std::size_t kLimbs = 8;
  std::array<std::uint32_t, kLimbs> limbs_{};
};

// A positive finite float as m * 2^e with m an integer below 2^24.
struct Binary {
  std::uint32_t m;
  int e;
};

constexpr Binary Decompose(float a) {
  const auto bits = std::bit_cast<std::uint32_t>(a);
  const int field = static_cast<int>((bits >> 23) & 0xFFu);
  const std::uint32_t fraction = bits & 0x7FFFFFu;
  if (field == 0) return {fraction, -149};
  return {fraction | 0x800000u, field - 150};
}

// Sign of a - 10^n, exactly.
constexpr int ComparePow10(float a, int n) {
  const Binary b = Decompose(a);
  BigNum left(b.m);
  BigNum right(1);
  if (b.e >= 0) {
    left.ShiftLeft(b.e);
  } else {
    right.ShiftLeft(-b.e);
  }
  if (n >= 0) {
    right.MulPow10(n);
  } else {
    left.MulPow10(-n);
  }
  return Compare(left, right);
}

constexpr int kMinDecade = -45;  // below every positive float
constexpr int kMaxDecade = 39;   // above every finite float

// Threshold(n): the smallest float not below 10^n, so that for every float a,
// a < 10^n exactly when a < Threshold(n).
class DecadeTable {
 public:
  constexpr DecadeTable() {
    for (int n = kMinDecade; n <= kMaxDecade; ++n) {
      std::uint32_t lo = 0;            // bits of a float below 10^n
      std::uint32_t hi = 0x7F800000u;  // bits of +infinity, above 10^n
      while (hi - lo > 1) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (ComparePow10(std::bit_cast<float>(mid), n) >= 0) {
          hi = mid;
        } else {
          lo = mid;
        }
      }
      threshold_[n - kMinDecade] = std::bit_cast<float>(hi);
    }
  }
  constexpr float Threshold(int n) const { return threshold_[n - kMinDecade]; }

 private:
  std::array<float, kMaxDecade - kMinDecade + 1> threshold_{};
};

// Built by the compiler where it can evaluate the whole table (GCC does),
// else once at start-up; `const` rather than `constexpr` lets a compiler
// with a smaller evaluation budget (clang) take the second way.
const DecadeTable kDecades;

// Rounds q + rest/2^k to an integer, ties to even, given the fraction's top
// bit (half) and whether any lower bit is set (sticky).
std::uint64_t RoundHalfEven(std::uint64_t q, bool half, bool sticky) {
  if (half && (sticky || (q & 1u) != 0)) ++q;
  return q;
}

constexpr std::uint64_t kPow10[] = {1ull,
                                    10ull,
                                    100ull,
                                    1000ull,
                                    10000ull,
                                    100000ull,
                                    1000000ull,
                                    10000000ull,
                                    100000000ull,
                                    1000000000ull,
                                    10000000000ull,
                                    100000000000ull,
                                    1000000000000ull,
                                    10000000000000ull,
                                    100000000000000ull,
                                    1000000000000000ull,
                                    10000000000000000ull,
                                    100000000000000000ull,
                                    1000000000000000000ull,
                                    10000000000000000000ull};

// round(m * 2^e * 10^s), ties to even, for a result known to fit 64 bits.
std::uint64_t RoundScaled(Binary b, int s) {
  if (b.e >= 0 && s >= 0) {
    return (std::uint64_t{b.m} << b.e) * kPow10[s];
  }
  if (b.e < 0 && s >= 0) {
    const int k = -b.e;
    if (s <= 12 && k <= 63) {
      const std::uint64_t num = b.m * kPow10[s];
      const std::uint64_t rest = num & ((std::uint64_t{1} << k) - 1u);
      const std::uint64_t half = std::uint64_t{1} << (k - 1);
      return RoundHalfEven(num >> k, rest >= half, rest > half);
    }
    BigNum num(b.m);
    num.MulPow10(s);
    return RoundHalfEven(num.ShiftedRight(k), num.Bit(k - 1), num.AnyBitBelow(k - 1));
  }
  // s < 0: the value is at least 10^7, so e >= 0.
  const int j = -s;
  if (b.e <= 39 && j <= 19) {
    const std::uint64_t num = std::uint64_t{b.m} << b.e;
    const std::uint64_t den = kPow10[j];
    const std::uint64_t q = num / den;
    const std::uint64_t r = num % den;
    // Compare r with den / 2 without overflow: den is even for j >= 1.
    const std::uint64_t half = den / 2;
    return RoundHalfEven(q, r >= half, r > half);
  }
  BigNum num(b.m);
  num.ShiftLeft(b.e);
  bool sticky = false;
  std::uint32_t top = 0;
  for (int i = 0; i < j; ++i) {
    if (top != 0) sticky = true;
    top = num.DivSmall(10);
  }
  const std::uint64_t q = num.Low64();
  if (top != 5) return top > 5 ? q + 1 : q;
  return RoundHalfEven(q, true, sticky);
}

// The seven decimal digits of a rounded value, first digit first.
void SevenDigits(std::uint32_t value, char* digits) {
  for (int i = 6; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

// The decade n of a positive finite float: 10^(n-1) <= magnitude < 10^n.
int DecadeOf(float magnitude, Binary b) {
  // Estimate the decade from the binary exponent, then settle it exactly.
  const int top_bit = b.e + static_cast<int>(std::bit_width(b.m)) - 1;
  int n = ((top_bit * 1233) >> 12) + 1;
  if (n < kMinDecade + 1) n = kMinDecade + 1;
  if (n > kMaxDecade) n = kMaxDecade;
  while (n < kMaxDecade && !(magnitude < kDecades.Threshold(n))) ++n;
  while (n > kMinDecade + 1 && magnitude < kDecades.Threshold(n - 1)) --n;
  return n;
}

// For each exponent field of a normal float: the decade of the binade's
// lowest value and the threshold of the next decade. A binade spans less than
// a factor of 10, so its values lie in that decade or the next one.
struct BinadeDecades {
  constexpr BinadeDecades() {
    for (int field = 1; field < 255; ++field) {
      const float lowest = std::bit_cast<float>(static_cast<std::uint32_t>(field) << 23);
      int n = kMinDecade + 1;
      while (!(lowest < kDecades.Threshold(n))) ++n;
      decade[field] = static_cast<std::int8_t>(n);
      next[field] = kDecades.Threshold(n);
    }
  }
  std::int8_t decade[256]{};
  float next[256]{};
};

const BinadeDecades kBinadeDecades;

// q / 10^j rounded half to even, for j in 1 .. 12; the divisions are by
// constants, so they compile to multiplications.
template <int J>
std::uint64_t DivideRounded(std::uint64_t q) {
  constexpr std::uint64_t den = kPow10[J];
  const std::uint64_t quotient = q / den;
  const std::uint64_t rest = q - quotient * den;
  return RoundHalfEven(quotient, rest >= den / 2, rest > den / 2);
}

using DivideFn = std::uint64_t (*)(std::uint64_t);
constexpr DivideFn kDivideRounded[13] = {nullptr,          DivideRounded<1>, DivideRounded<2>,  DivideRounded<3>,
                                         DivideRounded<4>, DivideRounded<5>, DivideRounded<6>,  DivideRounded<7>,
                                         DivideRounded<8>, DivideRounded<9>, DivideRounded<10>, DivideRounded<11>,
                                         DivideRounded<12>};

// RoundTo7Digits for the magnitudes a model has in practice (about 10^-5 to
// 10^19), with exact 64-bit integer arithmetic on the significand; any other
// magnitude takes the general route. Both give the same result.
Rounded7 RoundTo7DigitsQuickly(float magnitude) {
  const Binary b = Decompose(magnitude);
  const auto field = std::bit_cast<std::uint32_t>(magnitude) >> 23;
  if (field == 0) return RoundTo7Digits(magnitude);
  const int n = kBinadeDecades.decade[field] + (magnitude >= kBinadeDecades.next[field] ? 1 : 0);
  const int s = 7 - n;
  std::uint64_t q = 0;
  if (b.e < 0 && s >= 0 && s <= 12) {
    // m * 10^s < 2^64; the scaled value is that over 2^k.
    const int k = -b.e;
    const std::uint64_t num = b.m * kPow10[s];
    if (k >= 64) return RoundTo7Digits(magnitude);
    const std::uint64_t rest = num & ((std::uint64_t{1} << k) - 1u);
    const std::uint64_t half = std::uint64_t{1} << (k - 1);
    q = RoundHalfEven(num >> k, rest >= half, rest > half);
  } else if (b.e >= 0 && s == 0) {
    q = std::uint64_t{b.m} << b.e;
  } else if (b.e >= 0 && s < 0 && -s <= 12 && b.e <= 39) {
    q = kDivideRounded[-s](std::uint64_t{b.m} << b.e);
  } else {
    return RoundTo7Digits(magnitude);
  }
  if (q >= 10000000u) return {1000000u, n + 1};
  return {static_cast<std::uint32_t>(q), n};
}

}  // namespace

Rounded7 detail::RoundTo7Digits(float magnitude) {
  const Binary b = Decompose(magnitude);
  const int n = DecadeOf(magnitude, b);
  const std::uint64_t q = RoundScaled(b, 7 - n);
  if (q >= 10000000u) return {1000000u, n + 1};
  return {static_cast<std::uint32_t>(q), n};
}

void GeneralRealField(float x, char* out) {
  std::memset(out, ' ', kRealFieldWidth);
  if (x == 0.0f) {
    std::memcpy(out + 2, "0.000000", 8);
    return;
  }
  if (std::isnan(x)) {
    std::memcpy(out + kRealFieldWidth - 3, "NaN", 3);
    return;
  }
  const bool negative = std::signbit(x);
  if (std::isinf(x)) {
    if (negative) {
      std::memcpy(out + kRealFieldWidth - 9, "-Infinity", 9);
    } else {
      std::memcpy(out + kRealFieldWidth - 8, "Infinity", 8);
    }
    return;
  }
  const Rounded7 r = RoundTo7Digits(std::fabs(x));
  char digits[7];
  SevenDigits(r.digits, digits);
  char text[kRealFieldWidth];
  int len = 0;
  if (negative) text[len++] = '-';
  if (r.exponent >= 0 && r.exponent <= 7) {
    if (r.exponent == 0) text[len++] = '0';
    for (int i = 0; i < r.exponent; ++i) text[len++] = digits[i];
    text[len++] = '.';
    for (int i = r.exponent; i < 7; ++i) text[len++] = digits[i];
    std::memcpy(out + 10 - len, text, static_cast<std::size_t>(len));
    return;
  }
  text[len++] = '0';
  text[len++] = '.';
  for (char c : digits) text[len++] = c;
  text[len++] = 'E';
  text[len++] = r.exponent < 0 ? '-' : '+';
  const int mag = r.exponent < 0 ? -r.exponent : r.exponent;
  text[len++] = static_cast<char>('0' + mag / 10);
  text[len++] = static_cast<char>('0' + mag % 10);
  std::memcpy(out + kRealFieldWidth - len, text, static_cast<std::size_t>(len));
}

void TrimZeros(char* s, std::size_t n) {
  // 1. Left-adjust.
  std::size_t first = 0;
  while (first < n && s[first] == ' ') ++first;
  if (first > 0) {
    std::memmove(s, s + first, n - first);
    std::memset(s + n - first, ' ', first);
  }
  // 2. Last non-blank (1-based; 0 when all blank).
  std::size_t last = n;
  while (last > 0 && s[last - 1] == ' ') --last;
  // 3. First exponent letter, over the whole text.
  std::size_t p = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = s[i];
    if (c == 'E' || c == 'D' || c == 'e' || c == 'd') {
      p = i + 1;
      break;
    }
  }
  // 4. and 5. The exponent part (at most 5) and the mantissa part (at most 19).
  char exponent[5];
  std::size_t exponent_len = 0;
  std::size_t mantissa_len = last;
  if (p > 0) {
    for (std::size_t i = p; i <= last && exponent_len < sizeof exponent; ++i) {
      exponent[exponent_len++] = s[i - 1];
    }
    mantissa_len = p - 1;
  }
  char mantissa[19];
  if (mantissa_len > sizeof mantissa) mantissa_len = sizeof mantissa;
  std::memcpy(mantissa, s, mantissa_len);
  // 6. No point: the left-adjusted text stands.
  std::size_t point = 0;
  while (point < mantissa_len && mantissa[point] != '.') ++point;
  if (point == mantissa_len) return;
  // 7. Blank the zeros that end the fraction.
  for (std::size_t k = mantissa_len; k > point + 1; --k) {
    if (mantissa[k - 1] != '0') break;
    mantissa[k - 1] = ' ';
  }
  // 8. Mantissa without trailing blanks, then the exponent part.
  while (mantissa_len > 0 && mantissa[mantissa_len - 1] == ' ') --mantissa_len;
  while (exponent_len > 0 && exponent[exponent_len - 1] == ' ') --exponent_len;
  std::memset(s, ' ', n);
  std::size_t len = mantissa_len < n ? mantissa_len : n;
  std::memcpy(s, mantissa, len);
  const std::size_t room = n - len;
  std::memcpy(s + len, exponent, exponent_len < room ? exponent_len : room);
}

std::int32_t FieldWidth(std::int32_t n) {
  if (n == 0) return 1;
  std::int64_t magnitude = n < 0 ? -std::int64_t{n} : std::int64_t{n};
  std::int32_t digits = 0;
  while (magnitude > 0) {
    ++digits;
    magnitude /= 10;
  }
  return n < 0 ? digits + 1 : digits;
}

char* AppendValueText(float x, char* out) {
  const auto bits = std::bit_cast<std::uint32_t>(x);
  const std::uint32_t magnitude_bits = bits & 0x7FFFFFFFu;
  if (magnitude_bits == 0) {
    out[0] = '0';
    out[1] = '.';
    return out + 2;
  }
  if (magnitude_bits >= 0x7F800000u || std::endian::native != std::endian::little) {
    // Rare: the general field trimmed the long way.
    char text[kNumberTextLength];
    GeneralRealField(x, text);
    std::memset(text + kRealFieldWidth, ' ', kNumberTextLength - kRealFieldWidth);
    TrimZeros(text, kNumberTextLength);
    std::size_t len = kNumberTextLength;
    while (len > 0 && text[len - 1] == ' ') --len;
    std::memcpy(out, text, len);
    return out + len;
  }
  // The same text TrimZeros makes of the general real field, built directly:
  // the fraction loses its trailing zeros, the point and exponent stay.
  char* p = out;
  *p = '-';
  p += bits >> 31;
  const Rounded7 r = RoundTo7DigitsQuickly(std::bit_cast<float>(magnitude_bits));
  // The seven digits as the first seven bytes of one word (first digit in the
  // lowest byte), from a 3-digit and a 4-digit part.
  const std::uint32_t high = r.digits / 10000;  // 100 .. 999
  const std::uint32_t low = r.digits % 10000;
  std::uint32_t high_text = 0;
  std::uint32_t low_text = 0;
  std::memcpy(&high_text, kFourDigits.zero_padded[high], 4);
  std::memcpy(&low_text, kFourDigits.zero_padded[low], 4);
  const std::uint64_t digits = (high_text >> 8) | (std::uint64_t{low_text} << 24);
  const int zeros = low != 0 ? kFourDigits.trailing_zeros[low] : 4 + kFourDigits.trailing_zeros[high];
  const int kept = 7 - zeros;  // significant digits, at least 1
  const int n = r.exponent;
  if (n >= 1 && n <= 7) {
    // n digits, the point, then the fraction digits that are kept.
    const std::uint64_t before = (std::uint64_t{1} << (8 * n)) - 1u;
    const std::uint64_t text = (digits & before) | (std::uint64_t{'.'} << (8 * n)) | ((digits & ~before) << 8);
    std::memcpy(p, &text, 8);
    return p + (kept > n ? kept + 1 : n + 1);
  }
  p[0] = '0';
  p[1] = '.';
  std::memcpy(p + 2, &digits, 8);
  p += 2 + kept;
  if (n == 0) return p;
  const int mag = n < 0 ? -n : n;
  p[0] = 'E';
  p[1] = n < 0 ? '-' : '+';
  p[2] = static_cast<char>('0' + mag / 10);
  p[3] = static_cast<char>('0' + mag % 10);
  return p + 4;
}

std::string ValueText(float x) {
  char text[kNumberTextLength];
  return std::string(text, AppendValueText(x, text));
}

std::string NumberText(double value) {
  if (value == 0 || !std::isfinite(value)) return ValueText(static_cast<float>(value));
  // d.dddddde+XX: the value rounded once to 7 significant digits.
  char sci[64];
  const auto [end, ec] = std::to_chars(sci, sci + sizeof sci, std::abs(value), std::chars_format::scientific, 6);
  if (ec != std::errc()) return ValueText(static_cast<float>(value));
  const std::string_view text(sci, static_cast<std::size_t>(end - sci));
  std::string digits;
  for (const char c : text.substr(0, text.find('e'))) {
    if (c != '.') digits += c;
  }
  int exponent = 0;
  const std::string_view exp_text = text.substr(text.find('e') + 1);
  std::from_chars(exp_text.data() + (exp_text.front() == '+' ? 1 : 0), exp_text.data() + exp_text.size(), exponent);
  ++exponent;  // as 0.ddddddd times 10^exponent
  std::string out = value < 0 ? "-" : "";
  const bool fixed = exponent >= 0 && exponent <= 7;
  const int before_point = fixed ? exponent : 0;
  int last = 6;  // the last digit kept after the point
  while (last >= before_point && digits[static_cast<std::size_t>(last)] == '0') --last;
  if (before_point == 0) out += '0';
  out += digits.substr(0, static_cast<std::size_t>(before_point));
  out += '.';
  if (last >= before_point) {
    out += digits.substr(static_cast<std::size_t>(before_point), static_cast<std::size_t>(last - before_point + 1));
  }
  if (!fixed) {
    const int mag = std::abs(exponent);
    out += exponent < 0 ? "E-" : "E+";
    if (mag < 10) out += '0';
    out += std::to_string(mag);
  }
  return out;
}

std::string WithoutFinalPoint(std::string text) {
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace kelvara
