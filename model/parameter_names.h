// SPDX-License-Identifier: MIT
// The names by which the command line sets and varies the values of a
// Parameter set: the symbols users see (NM, LM, FS, FI, H, H0) and short
// names for the rest (AU, AB, AH: the areas of the upper cable, the bottom
// cable and the hangers; MU, MB, MH: their material types; TITLE).
//
// A number a user types, on the command line or into a dialog field, is read
// whole by one routine (ReadParameterNumber): the rules the Geom file reader
// applies to the same value (free-form numbers, integers written as
// integers), refused in the reader's words, so that a value typed on the
// command line, the same value typed in the dialog and the same value in a
// Geom file fail alike, and a text such as 4,5 never reads as 4. SetParameter
// adds the reader's range of material types (0 to 5).
// A title is UTF-8 on the command line and Latin-1 in the files; it is
// converted, and refused (never cut) when it does not fit a Geom file's first
// line.
#ifndef KELVARA_MODEL_PARAMETER_NAMES_H_
#define KELVARA_MODEL_PARAMETER_NAMES_H_

#include <span>
#include <string>
#include <string_view>

#include "io/status.h"
#include "model/parameter_set.h"

namespace kelvara {

enum class ValueKind { kInteger, kReal, kText };
// Which of the Parameter set's unit names a value is measured in.
enum class ValueUnit { kNone, kLength, kArea, kForce };

struct ParameterName {
  std::string_view symbol;       // "H", as typed and as file names show it
  std::string_view description;  // "H (truss height)", as messages name it
  std::string_view label;        // "truss height", for help texts and plot axes
  ValueKind kind;
  ValueUnit unit;
};

// Every name, in the order --help lists them: NM, LM, FS, FI, H, H0, AU, AB,
// AH, MU, MB, MH, TITLE.
std::span<const ParameterName> ParameterNames();

// The name typed as `symbol`, in any letter case; nullptr for no such name.
const ParameterName* FindParameterName(std::string_view symbol);

// "NM, LM, ..., MH and TITLE", for messages.
std::string ParameterNameList();

// A number as a user types it: read whole by the Geom file reader's rules
// (its number forms: 6, 6., .5, 0.6E+01, 2d2; an integer as an optional sign
// and digits), blanks and tabs around it ignored, nothing else before or
// after it. On failure *value is unchanged and the Status says what is wrong
// in the reader's words, naming `what` and the text without the blanks
// around it, with `source` as its file (empty: none): "H (truss height) must
// be a number, not '4,5'".
Status ReadTypedReal(std::string_view text, const std::string& what, const std::string& source, float* value);
Status ReadTypedInteger(std::string_view text, const std::string& what, const std::string& source, std::int32_t* value);

// Reads `text` as the number `name` names (any name but TITLE), as
// ReadTypedReal or ReadTypedInteger reads it with the name's description as
// `what`, and stores it in ps; on failure ps is unchanged. Both the dialog's
// number fields and --set read through it.
Status ReadParameterNumber(ParameterSet& ps, const ParameterName& name, std::string_view text,
                           const std::string& source);

// The field of ps that `name` names, when it is a real or an integer
// respectively; nullptr otherwise.
float* RealOfParameter(ParameterSet& ps, const ParameterName& name);
std::int32_t* IntegerOfParameter(ParameterSet& ps, const ParameterName& name);

// Reads `text` as the value of `name` and stores it in ps. On failure ps is
// unchanged and the Status names `source` (what the user typed, for example
// "--set H=4,5") as its file: "--set H=4,5: H (truss height) must be a
// number, not '4,5'". Blanks around the value are ignored.
Status SetParameter(ParameterSet& ps, const ParameterName& name, std::string_view text, const std::string& source);

// The value of `name` in ps as the files write it: the trimmed number text
// of a real (4.5, 4., 0.2E-02), the digits of an integer, the title without
// its trailing blanks.
std::string ParameterValueText(const ParameterSet& ps, const ParameterName& name);

// The unit name of `name`'s value in ps without trailing blanks; empty when
// the value has no unit or the file names none.
std::string_view ParameterUnit(const ParameterSet& ps, const ParameterName& name);

}  // namespace kelvara

#endif  // KELVARA_MODEL_PARAMETER_NAMES_H_
