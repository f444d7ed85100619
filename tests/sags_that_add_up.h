// SPDX-License-Identifier: MIT
// Sags and heights as an engineer types them when the cables are meant to
// meet: FS + FI = H in decimals. Each value is stored in single precision, so
// the double sum of the stored values lands a few units in the last place
// short of the stored H or just over it; `side` says which, and the tests
// check it. The last rows differ from H by about 1.5e-6 of H, just outside
// the tolerance within which the sum counts as equal, on either side.
#ifndef KELVARA_TESTS_SAGS_THAT_ADD_UP_H_
#define KELVARA_TESTS_SAGS_THAT_ADD_UP_H_

#include <cstdlib>
#include <string>

namespace kelvara::testing {

enum class SumSide { kShort, kOver };

struct TypedSags {
  const char* fs;
  const char* fi;
  const char* h;
  SumSide side;   // where FS + FI falls against H once stored
  bool equals_h;  // within the tolerance
};

inline constexpr TypedSags kTypedSags[] = {
    {"4.2", "2.3", "6.5", SumSide::kShort, true},
    {"1.82", "2.19", "4.01", SumSide::kShort, true},
    {"4.3", "2.3", "6.6", SumSide::kOver, true},
    {"0.1", "0.2", "0.3", SumSide::kShort, true},
    {"1.2", "0.8", "2.", SumSide::kOver, true},  // examples/central.geo
    {"0.0006", "0.0004", "0.001", SumSide::kShort, true},
    {"0.0012", "0.0003", "0.0015", SumSide::kOver, true},
    {"5000.3", "5000.4", "10000.7", SumSide::kShort, true},
    {"4321.7", "5678.1", "9999.8", SumSide::kOver, true},
    // About 0.8e-6 of H apart: still equal.
    {"4.2", "2.299995", "6.5", SumSide::kShort, true},
    {"4.2", "2.300005", "6.5", SumSide::kOver, true},
    // About 1.5e-6 of H apart: not equal.
    {"4.2", "2.29999", "6.5", SumSide::kShort, false},
    {"4.2", "2.30001", "6.5", SumSide::kOver, false},
    {"0.0006", "0.0003999985", "0.001", SumSide::kShort, false},
    {"0.0006", "0.0004000015", "0.001", SumSide::kOver, false},
    {"5000.3", "5000.385", "10000.7", SumSide::kShort, false},
    {"5000.3", "5000.415", "10000.7", SumSide::kOver, false},
};

// Where the stored values' double sum really falls: -1 short of H, 0 on it,
// 1 over it.
inline int StoredSumSide(const TypedSags& s) {
  const double sum = double{std::strtof(s.fs, nullptr)} + double{std::strtof(s.fi, nullptr)};
  const double h = std::strtof(s.h, nullptr);
  return sum < h ? -1 : sum > h ? 1 : 0;
}

inline int ExpectedSide(const TypedSags& s) { return s.side == SumSide::kShort ? -1 : 1; }

// The row as a label for SCOPED_TRACE.
inline std::string Label(const TypedSags& s, int nm) {
  return std::string("FS ") + s.fs + ", FI " + s.fi + ", H " + s.h + ", NM " + std::to_string(nm);
}

// A whole Geom file for the row: NM modules of 4 m, two materials.
inline std::string TypedSagsGeomFile(const TypedSags& s, int nm) {
  return "Sags that add up\r\n" + std::to_string(nm) + "\r\n" + s.fs + "   " + s.fi + "   " + s.h +
         "   4.\r\n0.15E-02   1\r\n0.15E-02   2\r\n0.2E-03   2\r\n250.\r\n"
         "1   7850.   0.165E+09   1500000.   0.   0.   0.\r\n"
         "2   7850.   0.21E+09   355000.   0.   0.   0.\r\n"
         "m                   \r\nm2                  \r\nkN                  \r\nEND of Geom InputFile\r\n";
}

}  // namespace kelvara::testing

#endif  // KELVARA_TESTS_SAGS_THAT_ADD_UP_H_
