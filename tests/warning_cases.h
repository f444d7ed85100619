// SPDX-License-Identifier: MIT
// Geom files that Kelvara writes all the same but warns about, and the
// examples, which give no warning: one table for every place the warnings
// show (the command line, the preview's panel, the report).
#ifndef KELVARA_TESTS_WARNING_CASES_H_
#define KELVARA_TESTS_WARNING_CASES_H_

#include <sstream>
#include <string>
#include <vector>

namespace kelvara::testing {

struct WarningCase {
  const char* name;  // the Geom file is <name>.geo
  // Line `line` of examples/deck.geo replaced by `text`; line 0: `example`
  // as it is.
  int line;
  const char* text;
  const char* example;
  // The warnings, "{file}" standing for the Geom file as the program names it.
  std::vector<std::string> warnings;
};

inline const std::vector<WarningCase>& WarningCases() {
  static const std::string compression = "; a cable cannot carry compression, so it needs a force above 0.";
  static const std::vector<WarningCase> cases = {
      {"deck", 0, "", "deck.geo", {}},
      {"central", 0, "", "central.geo", {}},
      {"negative_fs",
       3,
       "-1.5   1.2   4.   6.",
       "",
       {"The initial force of the upper cable is -80 kN (H0 * FI / FS)" + compression,
        "FS (sag of the upper cable) is -1.5 m, -1/32 of the span (48 m); a sag of 1/100 to 1/4 of the span is "
        "usual."}},
      {"negative_h0",
       7,
       "-100.",
       "",
       {"The initial force of the upper cable is -80 kN (H0 * FI / FS)" + compression,
        "The initial force of the bottom cable is -100 kN (H0)" + compression,
        "The initial force of the hangers is -2.5 kN (8 * H0 * FI * LM / span^2)" + compression}},
      {"negative_lm",
       3,
       "1.5   1.2   4.   -6.",
       "",
       {"The initial force of the hangers is -2.5 kN (8 * H0 * FI * LM / span^2)" + compression,
        "LM (module length) is -6 m: the truss is mirrored, its span running from 0 to -48 m."}},
      {"sags_above_h",
       3,
       "1.5   1.2   2.   6.",
       "",
       {"FS + FI is 2.7 m, more than H (2 m): the bottom cable rises above the upper cable, and the cables "
        "cross."}},
      {"decimal_commas",
       3,
       "1,5   1,2   4,0   6,0",
       "",
       {"{file}:3: the line holds 8 values, but only the first 4 are read, as FS, FI, H and LM (1, 5, 1 and 2); "
        "the other 4 are ignored: decimal commas?",
        "FS + FI is 6 m, more than H (1 m): the bottom cable rises above the upper cable, and the cables cross.",
        "FI (rise of the bottom cable) is 5 m, 1/3.2 of the span (16 m); a rise of 1/100 to 1/4 of the span is "
        "usual."}},
      {"flat_sag",
       3,
       "0.24   1.2   4.   6.",
       "",
       {"FS (sag of the upper cable) is 0.24 m, 1/200 of the span (48 m); a sag of 1/100 to 1/4 of the span is "
        "usual."}},
  };
  return cases;
}

// The text of the case's Geom file, from the examples in `examples`.
inline std::string WarningCaseText(const WarningCase& c, const std::string& examples,
                                   std::string (*read)(const std::string&)) {
  if (c.line == 0) return read(examples + "/" + c.example);
  std::istringstream in(read(examples + "/deck.geo"));
  std::string out, line;
  for (int i = 1; std::getline(in, line); ++i) out += (i == c.line ? std::string(c.text) + "\r" : line) + "\n";
  return out;
}

// The case's warnings, the Geom file named as `file`.
inline std::vector<std::string> WarningCaseWarnings(const WarningCase& c, const std::string& file) {
  std::vector<std::string> warnings = c.warnings;
  for (std::string& w : warnings) {
    for (std::size_t at = w.find("{file}"); at != std::string::npos; at = w.find("{file}", at + file.size())) {
      w.replace(at, 6, file);
    }
  }
  return warnings;
}

}  // namespace kelvara::testing

#endif  // KELVARA_TESTS_WARNING_CASES_H_
