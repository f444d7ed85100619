// SPDX-License-Identifier: MIT
// Figures for people to read, and the exact texts a table keeps.
#include "number_text/figure_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace kelvara {
namespace {

// "1 600 000" with the no-break space the figures group digits with.
std::string G(std::string text) {
  for (std::size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 2)) {
    text.replace(at, 1, kDigitGroupSeparator);
  }
  return text;
}

// Values as the files store them (floats) and as figures are computed
// (doubles), each shown once rounded to 4 significant digits.
TEST(FigureTextTest, FourSignificantDigitsInPlainDecimal) {
  const struct {
    double value;
    std::string text;
  } cases[] = {
      {0.21E+09f, G("210 000 000")},
      {0.7092001E-01f, "0.07092"},
      {48.f, "48"},
      {static_cast<float>(8.0 / 9.0), "0.8889"},  // stored as 0.8888886
      {1600000.f, G("1 600 000")},
      {0.5E-03f, "0.0005"},
      {0.2E-02f, "0.002"},
      {0.0, "0"},
      {-0.0, "0"},
      {-12.5, "-12.5"},
      {-0.21E+09f, G("-210 000 000")},
      {-0.000049996, "-0.00005"},
      {7850.f, "7850"},         // four digits stay whole
      {15293.4, G("15 290")},   // rounded, then grouped
      {99995.0, G("100 000")},  // the decade after rounding
      {9999.6, G("10 000")},
      {80.47817, "80.48"},
      {1528.908, "1529"},
      {0.00001, "0.00001"},     // the smallest plain figure
      {0.00000123456, "1.235E-6"},
      {7.85e-9f, "7.85E-9"},
      {999999999999999.0, "1E15"},
      {1.2e15, "1.2E15"},
      {123456789012345.0, G("123 500 000 000 000")},
      {std::numeric_limits<double>::quiet_NaN(), "\u2013"},
      {std::numeric_limits<double>::infinity(), "\u2013"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FigureText(c.value), c.text);
  }
  EXPECT_EQ(FigureText(80.47817, 7), "80.47817");
  EXPECT_EQ(FigureText(2.0 / 3.0, 2), "0.67");
}

// A study's table: the shortest plain text of a float, which reads back as
// exactly that float, over every decade a model's figures reach.
TEST(FigureTextTest, ExactTextReadsBackAsTheSameFloat) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.2E-02f, "0.002"}, {0.21E+09f, "210000000"}, {48.f, "48"},     {-12.5f, "-12.5"},
      {0.f, "0"},          {-0.f, "0"},              {80.47817f, "80.47817"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExactText(c.value), c.text) << c.value;
  EXPECT_EQ(ExactText(std::numeric_limits<float>::infinity()), "");

  std::mt19937 random(33);
  std::uniform_real_distribution<double> decade(-12, 12);
  for (int i = 0; i < 20000; ++i) {
    const float v = static_cast<float>(std::pow(10.0, decade(random)) * (i % 2 == 0 ? 1 : -1));
    const std::string text = ExactText(v);
    ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    float back = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
    ASSERT_EQ(back, v) << text;
  }
}

}  // namespace
}  // namespace kelvara
