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
// A number field's text that reads whole (ReadParameterNumber,
// model/parameter_names.h) is stored as it reads, however long; any other
// text is stored as TextToInteger or TextToReal reads its buffer, so that
// typing stays harmless, and is refused when the values are used
// (UnreadableNumberFields).
void OnFieldEdited(ProgramRecords& r, toolkit::Dialog& dialog, int id, int reason);

// The message of each number field whose text does not read whole, one a
// field in tab order ("H (truss height) must be a number, not '4,5'"); empty
// when every one reads. An empty field reads as 0. Every field that reads
// holds its value in the Parameter set already (OnFieldEdited stores it, and
// loading shows what it stores), so its value is not read again.
std::vector<std::string> UnreadableNumberFields(toolkit::Dialog& dialog);

// True when the user has typed into the four material edits since they last
// showed a row or were applied, and they now hold other values than that row
// (a text that does not read whole counts as another value; with no row
// shown, any value but 0): values that APPLY has not stored.
bool MaterialValuesUnapplied(const ProgramRecords& r, toolkit::Dialog& dialog);

// APPLY: stores the four material edits, each read whole, in the row of the
// entry selected in the material list, and marks the entry. False, after
// showing why in message boxes, when no entry is selected or a value does
// not read; nothing is stored then.
bool ApplyMaterialValues(ProgramRecords& r, toolkit::Dialog& dialog);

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
