// SPDX-License-Identifier: MIT
// Analysis geometry files for the preview tests, written by Kelvara's own
// writer: a Parameter set goes through a Geom file and WriteAnalysisFile,
// exactly as the dialog's CREATE does it.
#ifndef KELVARA_TESTS_PREVIEW_TRUSS_FILES_H_
#define KELVARA_TESTS_PREVIEW_TRUSS_FILES_H_

#include <string>

#include "model/parameter_set.h"

namespace kelvara::testing {

// The file Kelvara writes for the 4-module truss "Test truss" with hangers
// (LF line ends): spans 20 m, 3 m high, material 1 of density 7850.
extern const char kTestTrussText[];

// A truss of nm modules of 5 length units with the given member material
// types. meet chooses FS + FI = H (central node) or FS + FI < H (hangers).
ParameterSet Truss(int nm, bool meet, int type_upper = 1, int type_bottom = 1, int type_hanger = 1);

// A truss like examples/deck.geo ("Deck") with nm modules: modules of 6 m,
// 4 m high, FS 1.5 and FI 1.2 (hangers), as Truss() otherwise.
ParameterSet DeckTruss(int nm);

// A fresh folder for one test's files.
std::string TempFolder();

// Writes ps as `name`.geo and `name`.dat in `folder` and returns the path of
// the .dat file. Fails the current test on any error.
std::string WriteAnalysisFile(ParameterSet ps, const std::string& folder, const std::string& name);

// The whole content of a file.
std::string FileText(const std::string& path);

}  // namespace kelvara::testing

#endif  // KELVARA_TESTS_PREVIEW_TRUSS_FILES_H_
