// Checks the 7-digit rounding of every positive finite single-precision
// value against glibc's printf, which converts exactly and breaks exact ties
// to even. Takes minutes; the tests check a sample of the same comparison.
//
//   kelvara_number_text_sweep [FIRST_BITS LAST_BITS]
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "number_text/number_text.h"

int main(int argc, char** argv) {
  std::uint32_t first = 1;
  std::uint32_t last = 0x7F7FFFFFu;  // the largest finite float
  if (argc == 3) {
    first = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 0));
    last = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 0));
  }
  const auto start = std::chrono::steady_clock::now();
  unsigned long long checked = 0;
  unsigned long long wrong = 0;
  for (std::uint64_t bits = first; bits <= last; ++bits) {
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    const kelvara::Rounded7 r = kelvara::RoundTo7Digits(f);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(f));
    std::uint32_t digits = static_cast<std::uint32_t>(buf[0] - '0');
    for (int i = 2; i < 8; ++i) digits = digits * 10 + static_cast<std::uint32_t>(buf[i] - '0');
    const int exponent = std::atoi(buf + 9) + 1;
    ++checked;
    if (digits != r.digits || exponent != r.exponent) {
      if (++wrong <= 20) std::printf("%a: printf %s, got 0.%uE%+d\n", static_cast<double>(f), buf, r.digits, r.exponent);
    }
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("checked %llu values in %.0f s: %llu differ\n", checked, s, wrong);
  return wrong == 0 ? 0 : 1;
}
