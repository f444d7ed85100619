// SPDX-License-Identifier: MIT
// The truss as a drawing for CAD programs: an ASCII DXF file (AutoCAD 2000,
// AC1015) with CR LF line ends. Standard library only, so every system
// writes the same bytes.
//
// Coordinates are the model's own, in the file's length unit: node
// coordinates are written as the single-precision values of the file,
// digit for digit. $INSUNITS names the unit when it is one CAD programs
// know (see DxfUnitsCode); otherwise the drawing is unitless. Layers:
//  - one per member family, named after it (GroupKeyword: UPPER_CABLE,
//    BOTTOM_CABLE, HANGERS; GROUP_<g> in a file of another number of
//    groups), with one LINE per element from its first to its second node,
//    in a colour that reads on a black and on a white background alike
//    (ACI 150 blue, 1 red, 94 green, then 200, 42 and 134);
//  - NODES: a small CIRCLE at every node;
//  - SUPPORTS: the preview's support symbols, a closed triangle with its
//    tip at the node and the hatched base line as LINEs;
//  - NODE_NUMBERS: one TEXT per node;
//  - ELEMENT_NUMBERS_<family> (ELEMENT_NUMBERS_UPPER_CABLE, ...): one
//    TEXT per element of the family, in the family's colour;
//  - TITLE: the title and the unit of the lengths, what the drawing holds.
// Every entity takes its colour from its layer (BYLAYER), so a layer's
// colour, set once, changes all it holds.
// Texts are as high as a tenth of the module length (the median horizontal
// length of the elements), so the numbers keep their proportion to the
// truss at any span; the symbols keep the preview's proportions to them.
// Texts outside ASCII are written as \U+XXXX, as DXF's code page asks.
#ifndef KELVARA_EXPORTS_DXF_WRITER_H_
#define KELVARA_EXPORTS_DXF_WRITER_H_

#include <ostream>
#include <string>
#include <string_view>

#include "analysis_file/analysis_reader.h"
#include "drawing/scene.h"

namespace kelvara::preview {

// Writes the drawing of `model` to `out`.
void WriteDxf(const AnalysisModel& model, std::ostream& out);

// The $INSUNITS code of a length unit name, in any letter case: 6 for m,
// metre(s), meter(s); 5 for cm, centimetre(s), centimeter(s); 4 for mm,
// millimetre(s), millimeter(s); 2 for ft, foot, feet; 1 for in, inch,
// inches. 0 (unitless) for any other name.
int DxfUnitsCode(std::string_view unit);

// `text` (UTF-8, as the model's texts are) as a DXF string: characters
// outside ASCII as \U+XXXX (a byte that is not UTF-8 as \U+FFFD), control
// characters as blanks, and the characters DXF gives a meaning ('^', '%')
// kept literal.
std::string DxfText(std::string_view text);

}  // namespace kelvara::preview

#endif  // KELVARA_EXPORTS_DXF_WRITER_H_
