// SPDX-License-Identifier: MIT
// The checks CREATE for the Geom file makes before it writes the file.
#ifndef KELVARA_UI_CREATE_CHECKS_H_
#define KELVARA_UI_CREATE_CHECKS_H_

#include <string>
#include <vector>

#include "model/model.h"

namespace kelvara {

// What CREATE for the Geom file refuses, one message per box, in order: the
// five checks in their own words, then what the core refuses that those did
// not already report. Empty when the file may be written.
std::vector<std::string> GeomCreateRefusals(const ParameterSet& ps, unsigned rows_applied);

}  // namespace kelvara

#endif  // KELVARA_UI_CREATE_CHECKS_H_
