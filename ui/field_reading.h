// SPDX-License-Identifier: MIT
// Field reading: how the dialog's edits become Parameter set values. Texts
// kept in Latin-1 are shown in the dialog by the one rule of
// io/text_encoding.h.
#ifndef KELVARA_UI_FIELD_READING_H_
#define KELVARA_UI_FIELD_READING_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/toolkit.h"
#include "ui/main_dialog.h"

namespace kelvara {

// OnFieldEdited: the callback of the edits that hold Parameter set fields.
void OnFieldEdited(ProgramRecords& r, toolkit::Dialog& dialog, int id, int reason);

// Text to integer: leading white space, an optional sign, then the decimal
// digits up to the first other character; no digits give 0.
std::int32_t TextToInteger(std::string_view buffer);

// Text to real: leading white space, then the longest prefix made of an
// optional sign, digits with at most one decimal point (at least one digit)
// and an optional exponent (d, D, e or E, an optional sign, digits); an
// incomplete exponent is ignored, no such prefix gives 0. Computed in double
// precision and rounded once to single precision (a value too large for it
// becomes an infinity, which CREATE refuses). Independent of the locale.
float TextToReal(std::string_view buffer);

}  // namespace kelvara

#endif  // KELVARA_UI_FIELD_READING_H_
