// SPDX-License-Identifier: MIT
#include "number_text/figure_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace kelvara {
namespace {

// Plain decimal from here (inclusive) to kLargestPlain (exclusive), as
// decimal exponents of the first significant digit.
constexpr int kSmallestPlain = -5;
constexpr int kLargestPlain = 15;
// An integer part of this many digits or more is grouped.
constexpr std::size_t kGroupFrom = 5;

std::string Grouped(const std::string& integer) {
  if (integer.size() < kGroupFrom) return integer;
  std::string out;
  for (std::size_t i = 0; i < integer.size(); ++i) {
    if (i > 0 && (integer.size() - i) % 3 == 0) out += kDigitGroupSeparator;
    out += integer[i];
  }
  return out;
}

}  // namespace

std::string FigureText(double value, int digits) {
  if (!std::isfinite(value)) return "\u2013";
  if (digits < 1) digits = 1;
  if (digits > 17) digits = 17;
  // d.ddde+XX: the value rounded once to `digits` significant digits.
  char sci[64];
  const auto [end, ec] = std::to_chars(sci, sci + sizeof sci, std::abs(value), std::chars_format::scientific, digits - 1);
  if (ec != std::errc()) return "\u2013";
  std::string mantissa;  // the significant digits
  const char* p = sci;
  for (; p != end && *p != 'e'; ++p) {
    if (*p != '.') mantissa += *p;
  }
  int exponent = 0;
  if (p != end) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  if (mantissa == "0") return "0";
  std::string out = value < 0 ? "-" : "";
  if (exponent < kSmallestPlain || exponent >= kLargestPlain) {
    // Appended piece by piece: MinGW's GCC 12 warns falsely (-Wrestrict)
    // of a literal joined to a temporary string.
    out += mantissa[0];
    if (mantissa.size() > 1) out.append(1, '.').append(mantissa, 1);
    return out.append(1, 'E').append(std::to_string(exponent));
  }
  if (exponent < 0) {
    return out.append("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(mantissa);
  }
  const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
  std::string integer = mantissa.substr(0, whole);
  integer.resize(whole, '0');
  out += Grouped(integer);
  if (mantissa.size() > whole) out.append(1, '.').append(mantissa, whole);
  return out;
}

std::string ExactText(float value) {
  if (!std::isfinite(value)) return {};
  char text[128];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (ec != std::errc()) return {};
  std::string out(text, end);
  if (out == "-0") out = "0";
  return out;
}

}  // namespace kelvara
