// SPDX-License-Identifier: MIT
#include "number_text/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace kelvara {
namespace {

using detail::Rounded7;
using detail::RoundTo7Digits;

constexpr float kInf = std::numeric_limits<float>::infinity();

std::string Field(float x) {
  char f[kRealFieldWidth];
  GeneralRealField(x, f);
  return std::string(f, kRealFieldWidth);
}

std::string Trimmed(std::string text) {
  TrimZeros(text.data(), text.size());
  return text;
}

// Rounds with glibc's printf, which converts exactly and breaks exact ties to
// even: an independent reference for RoundTo7Digits.
Rounded7 Reference(float magnitude) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(magnitude));
  std::uint32_t digits = static_cast<std::uint32_t>(buf[0] - '0');
  for (int i = 2; i < 8; ++i) digits = digits * 10 + static_cast<std::uint32_t>(buf[i] - '0');
  return {digits, std::atoi(buf + 9) + 1};
}

void ExpectSameAsReference(float f) {
  const Rounded7 got = RoundTo7Digits(f);
  const Rounded7 want = Reference(f);
  ASSERT_EQ(got.digits, want.digits) << std::hexfloat << f;
  ASSERT_EQ(got.exponent, want.exponent) << std::hexfloat << f;
}

TEST(GeneralRealFieldTest, WorkedValues) {
  const struct {
    float x;
    const char* field;
    const char* trimmed;
  } cases[] = {
      {0.0f, "  0.000000    ", "0."},
      {-0.0f, "  0.000000    ", "0."},
      {1.0f, "  1.000000    ", "1."},
      {12.5f, "  12.50000    ", "12.5"},
      {-12.5f, " -12.50000    ", "-12.5"},
      {100.0f, "  100.0000    ", "100."},
      {0.1f, " 0.1000000    ", "0.1"},
      {0.1234568f, " 0.1234568    ", "0.1234568"},
      {3.14159265f, "  3.141593    ", "3.141593"},
      {7850.0f, "  7850.000    ", "7850."},
      {12345.67f, "  12345.67    ", "12345.67"},
      {210000.0f, "  210000.0    ", "210000."},
      {1234567.0f, "  1234567.    ", "1234567."},
      {9999999.0f, "  9999999.    ", "9999999."},
      {0.05f, " 0.5000000E-01", "0.5E-01"},
      {-0.002f, "-0.2000000E-02", "-0.2E-02"},
      {0.0999999f, " 0.9999990E-01", "0.999999E-01"},
      {std::nextafter(0.1f, 0.0f), " 0.9999999E-01", "0.9999999E-01"},
      {10000000.0f, " 0.1000000E+08", "0.1E+08"},
      {100000000.0f, " 0.1000000E+09", "0.1E+09"},
      {210000000.0f, " 0.2100000E+09", "0.21E+09"},
      {-75000000000.0f, "-0.7500000E+11", "-0.75E+11"},
      {std::numeric_limits<float>::max(), " 0.3402823E+39", "0.3402823E+39"},
      {std::numeric_limits<float>::denorm_min(), " 0.1401298E-44", "0.1401298E-44"},
      // Rounding carries into the next decade: the decade is taken after rounding.
      {99999997952.0f, " 0.1000000E+12", "0.1E+12"},
      {0.99999994f, " 0.9999999    ", "0.9999999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(Field(c.x), c.field);
    EXPECT_EQ(ValueText(c.x), c.trimmed);
  }
}

TEST(GeneralRealFieldTest, InfinitiesAndNaNRenderHarmlessly) {
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(Field(inf), "      Infinity");
  EXPECT_EQ(Field(-inf), "     -Infinity");
  EXPECT_EQ(Field(std::numeric_limits<float>::quiet_NaN()), "           NaN");
  EXPECT_EQ(ValueText(-inf), "-Infinity");
}

TEST(RoundTo7DigitsTest, ExactTiesGoToTheEvenDigit) {
  // 0.5 steps at the seventh digit are exact in binary.
  EXPECT_EQ(RoundTo7Digits(1000000.5f).digits, 1000000u);
  EXPECT_EQ(RoundTo7Digits(1000001.5f).digits, 1000002u);
  EXPECT_EQ(RoundTo7Digits(16777215.0f).digits, 1677722u);  // 16777215 -> ...21|5: tie, up to even 22
  EXPECT_EQ(RoundTo7Digits(12345665.0f).digits, 1234566u);  // tie, stays even
  EXPECT_EQ(RoundTo7Digits(12345675.0f).digits, 1234568u);  // tie, up to even
}

TEST(RoundTo7DigitsTest, MatchesExactReferenceAtEveryDecadeBoundary) {
  for (int n = -45; n <= 38; ++n) {
    const float boundary = std::strtof(("1e" + std::to_string(n)).c_str(), nullptr);
    if (boundary == 0.0f) continue;
    float f = boundary;
    for (int i = 0; i < 64 && f > std::numeric_limits<float>::denorm_min(); ++i) f = std::nextafter(f, 0.0f);
    for (int i = 0; i < 128 && std::isfinite(f); ++i, f = std::nextafter(f, kInf)) {
      ExpectSameAsReference(f);
    }
    // The largest float below each 0.99999995 * 10^n rounds up into the next decade.
    const float below = std::strtof(("9.9999995e" + std::to_string(n - 1)).c_str(), nullptr);
    if (below > 0.0f && std::isfinite(below)) {
      float g = std::nextafter(below, 0.0f);
      for (int k = 0; k < 3 && std::isfinite(g); ++k, g = std::nextafter(g, kInf)) {
        if (g > 0.0f) ExpectSameAsReference(g);
      }
    }
  }
}

TEST(RoundTo7DigitsTest, MatchesExactReferenceOverTheWholeRange) {
  // Every binary exponent, with a stride through the bit patterns that is
  // prime to the mantissa size so every mantissa pattern region is visited.
  for (std::uint64_t bits = 1; bits < 0x7F800000u; bits += 7919) {
    ExpectSameAsReference(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
  }
  // Every denormal near the bottom, and a dense run in a common decade.
  for (std::uint32_t bits = 1; bits < 4096; ++bits) ExpectSameAsReference(std::bit_cast<float>(bits));
  for (std::uint32_t bits = std::bit_cast<std::uint32_t>(1.0f); bits < std::bit_cast<std::uint32_t>(1.0f) + 200000;
       ++bits) {
    ExpectSameAsReference(std::bit_cast<float>(bits));
  }
}

TEST(ValueTextTest, IsTheTrimmedGeneralFieldForEveryKindOfValue) {
  auto literal = [](float x) {
    std::string text = Field(x) + std::string(kNumberTextLength - kRealFieldWidth, ' ');
    TrimZeros(text.data(), text.size());
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 65521) {
    const float x = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    ASSERT_EQ(ValueText(x), literal(x)) << std::hexfloat << x;
  }
  for (float x : {0.0f, -0.0f, 1.0f, -100.0f, 1234567.0f, 0.1f, 1e7f, -2.5e-20f, kInf, -kInf}) {
    EXPECT_EQ(ValueText(x), literal(x));
  }
}

TEST(ValueTextTest, QuickTextMatchesTheTrimmedFieldAcrossEveryDecade) {
  // The quick route handles most magnitudes itself and hands the rest to the
  // general rounding; check both sides of every decade boundary and of the
  // route's limits, and a stride through all positive values.
  auto literal = [](float x) {
    std::string text = Field(x) + std::string(kNumberTextLength - kRealFieldWidth, ' ');
    TrimZeros(text.data(), text.size());
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  auto check = [&](float x) {
    char text[kRealFieldWidth];
    const char* end = AppendValueText(x, text);
    ASSERT_LE(end - text, static_cast<std::ptrdiff_t>(kRealFieldWidth));
    ASSERT_EQ(std::string(static_cast<const char*>(text), end), literal(x)) << std::hexfloat << x;
  };
  for (int n = -45; n <= 38; ++n) {
    for (const char* mantissa : {"1e", "9.9999995e", "9.999999e", "5e", "1.0000005e"}) {
      const float boundary = std::strtof((mantissa + std::to_string(n)).c_str(), nullptr);
      if (boundary == 0.0f || !std::isfinite(boundary)) continue;
      float f = boundary;
      for (int i = 0; i < 8 && f > std::numeric_limits<float>::denorm_min(); ++i) f = std::nextafter(f, 0.0f);
      for (int i = 0; i < 16 && std::isfinite(f); ++i, f = std::nextafter(f, kInf)) {
        check(f);
        check(-f);
      }
    }
  }
  for (std::uint32_t bits = 1; bits < 0x7F800000u; bits += 1021) check(std::bit_cast<float>(bits));
  // Exact ties at 8 significant digits, which must go to the even digit.
  for (float x : {1000000.5f, 1000001.5f, 16777215.0f, 12345665.0f, 12345675.0f, 0.5f, 0.125f, 2.5e-3f}) check(x);
}

TEST(TrimZerosTest, Texts) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"  100.0000              ", "100.                    "},
      {"  1234567.              ", "1234567.                "},
      {" 0.1000000E+09          ", "0.1E+09                 "},
      {"-0.2000000E-02          ", "-0.2E-02                "},
      {"   42                   ", "42                      "},  // no point: only left-adjusted
      {"  0.000000              ", "0.                      "},
      {"  1.5d+03               ", "1.5d+03                 "},  // D and lower case letters count
      {"                        ", "                        "},
  };
  for (const auto& c : cases) EXPECT_EQ(Trimmed(c.in), c.out) << c.in;
}

TEST(WidthTest, CountsDigitsAndSign) {
  const struct {
    std::int32_t n;
    std::int32_t width;
  } cases[] = {{0, 1},
               {9, 1},
               {10, 2},
               {99, 2},
               {100, 3},
               {2147483647, 10},
               {-5, 2},
               {-100, 4},
               {-9, 2},
               {-10, 3},
               {-2147483647 - 1, 11}};
  for (const auto& c : cases) EXPECT_EQ(FieldWidth(c.n), c.width) << c.n;
}

TEST(IntegerFieldTest, AppendedFieldsMatchTheGeneralOne) {
  // Every width, values at each digit count's edges, negative values and
  // values that do not fit; nothing lands before the field, and the end
  // returned is the field's end.
  const std::int64_t values[] = {0,        1,        9,        10,        99,         100,    999,     1000,
                                 9999,     10000,    10001,    99999,     100000,     999999, 1000000, 9999999,
                                 10000000, 12345678, 99999999, 100000000, 2147483647, -1,     -42,     -9999999,
                                 40004,    3000000,  20000003, 70000,     1010101,    909,    5000000};
  for (int width = 0; width <= 11; ++width) {
    for (const std::int64_t v : values) {
      char want[16];
      std::memset(want, '#', sizeof want);
      IntegerField(v, width, want + 4);
      char got[32];
      std::memset(got, '#', sizeof got);
      const char* end = AppendIntegerField(v, width, got + 4);
      EXPECT_EQ(end, got + 4 + width) << v << " in " << width;
      EXPECT_EQ(std::string(got, 4 + static_cast<std::size_t>(width)),
                std::string(want, 4 + static_cast<std::size_t>(width)))
          << v << " in " << width;
    }
  }
}

TEST(IntegerFieldTest, RightJustifiedOrAsterisks) {
  char f[4];
  IntegerField(7, 2, f);
  EXPECT_EQ(std::string(f, 2), " 7");
  IntegerField(-12, 3, f);
  EXPECT_EQ(std::string(f, 3), "-12");
  IntegerField(12, 1, f);
  EXPECT_EQ(std::string(f, 1), "*");
  IntegerField(-1, 1, f);
  EXPECT_EQ(std::string(f, 1), "*");
}

}  // namespace
}  // namespace kelvara
