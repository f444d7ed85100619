// SPDX-License-Identifier: MIT
// Sweeps every positive finite single-precision value. Takes minutes; the
// tests check a stride of the same comparisons.
//
//   kelvara_number_text_sweep [--printf] [FIRST_BITS LAST_BITS]
//
// By default it checks AppendValueText, which builds the trimmed number text
// straight from a quick exact rounding, against the general real field
// trimmed by TrimZeros, the long way every dialog field took so far. With
// --printf it checks the general rounding, RoundTo7Digits, against glibc's
// printf, which converts exactly and breaks exact ties to even.
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "number_text/number_text.h"

namespace {

// The difference, if any, for one value; false when both agree.
bool DiffersFromPrintf(float f, char* what, std::size_t size) {
  const kelvara::detail::Rounded7 r = kelvara::detail::RoundTo7Digits(f);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(f));
  std::uint32_t digits = static_cast<std::uint32_t>(buf[0] - '0');
  for (int i = 2; i < 8; ++i) digits = digits * 10 + static_cast<std::uint32_t>(buf[i] - '0');
  const int exponent = std::atoi(buf + 9) + 1;
  if (digits == r.digits && exponent == r.exponent) return false;
  std::snprintf(what, size, "printf %s, got 0.%uE%+d", buf, r.digits, r.exponent);
  return true;
}

bool DiffersFromTrimmedField(float f, char* what, std::size_t size) {
  char field[kelvara::kNumberTextLength];
  kelvara::GeneralRealField(f, field);
  std::memset(field + kelvara::kRealFieldWidth, ' ', kelvara::kNumberTextLength - kelvara::kRealFieldWidth);
  kelvara::TrimZeros(field, kelvara::kNumberTextLength);
  std::size_t len = kelvara::kNumberTextLength;
  while (len > 0 && field[len - 1] == ' ') --len;
  char text[kelvara::kNumberTextLength];
  const char* end = kelvara::AppendValueText(f, text);
  const std::string_view got(text, static_cast<std::size_t>(end - text));
  if (got == std::string_view(field, len)) return false;
  std::snprintf(what, size, "trimmed field %.*s, got %.*s", static_cast<int>(len), field, static_cast<int>(got.size()),
                got.data());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool with_printf = false;
  int arg = 1;
  if (arg < argc && std::strcmp(argv[arg], "--printf") == 0) {
    with_printf = true;
    ++arg;
  }
  std::uint32_t first = 1;
  std::uint32_t last = 0x7F7FFFFFu;  // the largest finite float
  if (argc - arg == 2) {
    first = static_cast<std::uint32_t>(std::strtoul(argv[arg], nullptr, 0));
    last = static_cast<std::uint32_t>(std::strtoul(argv[arg + 1], nullptr, 0));
  }
  const auto start = std::chrono::steady_clock::now();
  unsigned long long checked = 0;
  unsigned long long wrong = 0;
  for (std::uint64_t bits = first; bits <= last; ++bits) {
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    char what[96];
    ++checked;
    if (with_printf ? DiffersFromPrintf(f, what, sizeof what) : DiffersFromTrimmedField(f, what, sizeof what)) {
      if (++wrong <= 20) std::printf("%a: %s\n", static_cast<double>(f), what);
    }
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s: checked %llu values in %.0f s: %llu differ\n",
              with_printf ? "RoundTo7Digits against printf" : "AppendValueText against the trimmed general field",
              checked, s, wrong);
  return wrong == 0 ? 0 : 1;
}
