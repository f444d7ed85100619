// SPDX-License-Identifier: MIT
// What Kelvara refuses to store or generate.
//
// The Geom file writer, the Generation driver and the dialog's CREATE share
// these rules so that the same fault gets the same words everywhere. Each
// refusal names the field it concerns, so a reader of a Geom file can add the
// line the field came from.
//
// ModelRefusals: a model that generation cannot build right. NM too small for
// its layout (at least 2 modules with hangers; an even number of at least 4
// when the cables meet at the central node, see CablesMeet), counts beyond
// 32 bits, FS or LM of 0, any value that is not finite, material types
// outside 1 to 5, and member material types that the Analysis geometry file
// cannot express.
//
// GeomWriteRefusals: a Parameter set that would not read back from its Geom
// file: values that are not finite, material types outside 1 to 5, and a
// member material type whose material row is not among those written.
//
// GeomCreateRefusals: everything creating a Geom file refuses, in the words
// of the dialog's CREATE first; the dialog and the command line's --set both
// ask it, so a fault reads the same in a message box and on a terminal.
#ifndef KELVARA_MODEL_CHECKS_H_
#define KELVARA_MODEL_CHECKS_H_

#include <string>
#include <string_view>
#include <vector>

#include "model/parameter_set.h"

namespace kelvara {

// The fields a refusal can concern, in Geom file order.
enum class Field {
  kNone,
  kNM,
  kFS,
  kFI,
  kH,
  kLM,
  kAreaUpper,
  kTypeUpper,
  kAreaBottom,
  kTypeBottom,
  kAreaHanger,
  kTypeHanger,
  kH0,
  kMaterials,
};

struct Refusal {
  Field field;
  std::string message;
};

// The largest NM whose element count still fits a signed 32-bit integer.
inline constexpr std::int32_t kMaxModules = 715827882;

// FS + FI against H. The sum is formed in double precision from the stored
// single-precision values. Values typed so that they add up (4.2 + 2.3 = 6.5)
// are each rounded when stored, which leaves their sum a few units in the
// last place above or below the stored H; so the sum counts as equal to H
// when it differs from H by at most kSagSumTolerance * |H| (exactly, for an
// H that is not finite). A sum that cannot be compared (NaN) is neither equal
// nor above.
inline constexpr double kSagSumTolerance = 1e-6;
bool SagsAddUpToHeight(const ParameterSet& ps);
// True when FS + FI is above H by more than the tolerance.
bool SagsExceedHeight(const ParameterSet& ps);

// The layout: true (the cables meet at the central node) when FS + FI is not
// less than H or cannot be compared with it, and also when, with an even NM
// of at least 2, it falls short of H by no more than the tolerance: the
// mid-span hanger would then have no length. With an odd NM there is no
// mid-span station, and a sum below H keeps the hangers.
bool CablesMeet(const ParameterSet& ps);
// True when the cables meet only because the sum, below H, equals it within
// the tolerance.
bool CablesMeetWithinRounding(const ParameterSet& ps);

// Material types per member family that the file's element ranges express.
bool TypesExpressible(std::int32_t upper, std::int32_t bottom, std::int32_t hanger);

std::vector<Refusal> ModelRefusals(const ParameterSet& ps);

// rows_present: bit K-1 set when material row K holds values the user set.
std::vector<Refusal> GeomWriteRefusals(const ParameterSet& ps, unsigned rows_present);

// Bits for rows 1 .. material_rows, the rows a Geom file writes.
unsigned RowsUpTo(std::int32_t nmat);

// What creating a Geom file refuses, one message each, in order: the five
// checks of the dialog's CREATE in their own words ("Error: "SAG" NOT
// completed", ...), each followed by a second line that names the fields
// and values it means ("H (truss height) is 0"; "FS + FI = 1.5 + 1.2 =
// 2.7, more than H = 2"), then what ModelRefusals and GeomWriteRefusals refuse
// that those did not already report, each as "Error: " and its message.
// Empty when the file may be written. The dialog shows each in a message box;
// the command line prints each on a line of its own.
// rows_present: bit K-1 set when material row K was applied or loaded.
std::vector<std::string> GeomCreateRefusals(const ParameterSet& ps, unsigned rows_present);

// "the material type of the <family> is <type>; material types run from 1
// to 5": the words for a material type outside the table, wherever it is read.
std::string TypeOutsideTable(std::string_view family, std::int32_t type);

}  // namespace kelvara

#endif  // KELVARA_MODEL_CHECKS_H_
