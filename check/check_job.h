// SPDX-License-Identifier: MIT
// `kelvara check`: the engineer's check of a truss, solved by CalculiX.
//
//   kelvara check FILE.geo|FILE.dat [--case NAME=LOAD]... [--combine NAME=TERMS]...
//       [--limit L] [--find-h0] [--frequencies N] [--set NAME=VALUE]...
//       [--ccx PATH] [--out FOLDER]
//
// RunCheckJob reads the model (a Geom file with its values set, or an
// Analysis geometry file), the loads (check/load_cases.h) and the limit,
// finds ccx, and runs one analysis per case and combination, each a deck
// of check/calculix_deck.h solved by ccx in the output folder: the
// pretension, then the case's loads, geometrically nonlinear. With
// --find-h0 it first searches for the smallest H0 at which no element is
// slack in any case, by bisection with ccx runs (in FOLDER/h0-search) to
// kH0Tolerance of H0, and checks at that H0. With --frequencies N it also
// finds the first N natural frequencies of the pretensioned truss.
//
// Without a case, the check takes the self weight (named "self") where the
// units allow it, and the pretension alone ("pretension") where they do
// not.
//
// It prints a summary table on `out` (every case: the largest deflection
// against the limit, the slack elements, the greatest utilisation, the
// balance of the reactions; every family's forces; the frequencies; what
// fails) and writes into FOLDER the decks and ccx's files of each analysis
// (case-NAME.inp, .dat, .frd, .sta, .log, ...; combination-NAME.*;
// frequencies.*) and the tables of check/check_results.h.
//
// Nothing is overwritten: FOLDER must be a new or an empty folder; without
// --out, the check takes the first of NAME-check, NAME-check-2, ... beside
// the file that does not exist yet. ccx is the program --ccx names, or the
// one KELVARA_CCX names, or "ccx" on the PATH; it is started with a list
// of arguments in FOLDER, never through a shell.
//
// Exit status: 0 when every check passes, 1 for refused input, a file
// error, a missing ccx or an analysis ccx could not solve, 3 when a check
// fails (a deflection over the limit, a slack element, a utilisation over
// 1, reactions that do not balance the loads). Messages go to `err` as
// "kelvara: what is wrong"; the model's warnings (model/model_warnings.h:
// those of the Geom file's values as written, or of the Analysis geometry
// file's model) go there first, as "kelvara: warning: ...", and fail no
// check by themselves.
#ifndef KELVARA_CHECK_CHECK_JOB_H_
#define KELVARA_CHECK_CHECK_JOB_H_

#include <ostream>
#include <string>
#include <vector>

#include "study/variant.h"

namespace kelvara {

inline constexpr int kCheckFails = 3;
// --find-h0 stops when the smallest H0 found is known to this part of it.
inline constexpr double kH0Tolerance = 0.001;
// The environment variable that names ccx.
inline constexpr char kCcxVariable[] = "KELVARA_CCX";

struct NamedText {
  std::string name;
  std::string text;    // after the '='
  std::string source;  // as typed: "--case deck=down:5"
};

struct CheckJob {
  std::string file;
  std::vector<SettingValue> settings;
  std::vector<NamedText> cases;         // a name may come more than once: its loads add up
  std::vector<NamedText> combinations;
  std::string limit;                    // "span/200" unless given
  bool find_h0 = false;
  int frequencies = 0;
  std::string ccx;                      // --ccx, or empty
  std::string out_folder;               // --out, or empty
};

int RunCheckJob(const CheckJob& job, std::ostream& out, std::ostream& err);

// What the user is told when no ccx is found, on this system.
std::string MissingCcxMessage();

}  // namespace kelvara

#endif  // KELVARA_CHECK_CHECK_JOB_H_
