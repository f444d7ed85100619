// SPDX-License-Identifier: MIT
// Figures for people to read: the one rule by which the preview's panel and
// hover texts, the report, a study's plot and the DXF's texts show a
// number. The files keep their own number text (number_text.h); a table
// that other programs read back (a study's study.csv) gets ExactText.
//
// FigureText(value) rounds once, from double, to kFigureDigits (4)
// significant digits, and writes the result in plain decimal:
//  - no exponent from 0.00001 up to below 10^15: 210 000 000, 48, 0.07092,
//    0.0005; beyond that range, the digits and a power of ten (7.85E-9,
//    1.2E15), which is shorter and clearer there;
//  - an integer part of five digits or more in groups of three, joined by
//    kDigitGroupSeparator (a no-break space, so that a line never breaks
//    inside a number): 1 600 000, 15 290; four digits stay whole (7850);
//  - no final point and no zeros that end a fraction: 48, not 48. or 48.00;
//  - a minus sign '-' for a negative value, none for a value that rounds
//    to 0, which is 0;
//  - "–" (an en dash) for a value that is no number (not finite): nothing
//    to show.
// Because a float is widened exactly and rounded once to 4 digits, a value
// stored in single precision shows none of its noise: 8/9 stored as
// 0.8888886 shows 0.8889.
//
// Guarantees: no locale, no allocation beyond the returned string, safe on
// any thread; the same text on every system.
#ifndef KELVARA_NUMBER_TEXT_FIGURE_TEXT_H_
#define KELVARA_NUMBER_TEXT_FIGURE_TEXT_H_

#include <string>

namespace kelvara {

inline constexpr int kFigureDigits = 4;

// U+00A0 in UTF-8: every output Kelvara writes holds it (WinAnsi has it as
// 0xA0, with the width of a blank).
inline constexpr char kDigitGroupSeparator[] = "\xC2\xA0";

// `value` to `digits` significant digits (1 to 17) as described above.
std::string FigureText(double value, int digits = kFigureDigits);

// The shortest plain decimal text (no exponent, no final point) that reads
// back as exactly `value`: 0.002, 210000000, 1528.9076, -12.5. Empty for a
// value that is not finite.
std::string ExactText(float value);

}  // namespace kelvara

#endif  // KELVARA_NUMBER_TEXT_FIGURE_TEXT_H_
