// SPDX-License-Identifier: MIT
// What an engineer must be told about a model that Kelvara writes all the
// same: the one home of the model warnings. The command line prints them,
// the dialog shows them after CREATE and VESTRA Create, the preview's panel
// and report list them, and a study's table has a column for them, all in
// the words given here. Standard library only.
//
// A warning never stops a file: stored Geom files may hold such values, and
// generation keeps writing them byte for byte. Only the callers decide to
// refuse (the command line's --strict).
//
// ModelWarnings(values, notes) judges the values of a Parameter set as they
// are stored (NM, LM, FS, FI, H, H0 and the unit names; derived fields are
// not needed, so the values on screen are judged as well as a model
// generated from a Geom file), in this order:
//  1. what the Geom file reader noticed (GeomLineNote): a line that holds
//     more values than are read from it, named by file and line;
//  2. a member family whose initial force, as generation computes it, is 0
//     or negative: a cable cannot carry compression;
//  3. a negative LM (the truss is mirrored) or H (the cables cross);
//  4. cables that cross or touch away from the central node: FS + FI above
//     H by more than rounding (SagsExceedHeight, checks.h), or H = 0, where
//     the two cables start from the same supports;
//  5. FS or FI outside 1/100 to 1/4 of the span NM x |LM| (within 1e-6 of
//     the bounds counts as inside).
// Values that are not finite, and a span that is not above 0, are left to
// the refusals (checks.h): nothing is said about what they would spoil.
//
// ModelWarnings(geometry) judges a model known only by its nodes, elements
// and groups (an Analysis geometry file read back, with no Geom file
// behind it): a group whose initial force is 0 or negative; with the three
// groups of a Kelvara model, bottom-cable nodes above the upper cable and
// upper- and bottom-cable elements that cut each other; elements of zero
// length; distinct nodes at one place.
//
// Guarantees: each warning is one text of UTF-8, without a line end, that
// names the values it is about with the file's units; the same model gives
// the same warnings, in the same order, on every system. An empty list
// means nothing to tell.
#ifndef KELVARA_MODEL_MODEL_WARNINGS_H_
#define KELVARA_MODEL_MODEL_WARNINGS_H_

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/parameter_set.h"

namespace kelvara {

// A line of a Geom file that holds more values than the read that ends on
// it takes: "1,5   1,2   4,0   6,0" reads as FS = 1, FI = 5, H = 1, LM = 2
// and leaves four values unread. The reader reads such a line as it always
// has; it only notes it here.
struct GeomLineNote {
  std::string file;               // as messages name the Geom file
  int line = 0;                   // from 1
  std::string read_as;            // what the values read were taken as: "FS, FI, H and LM"
  std::vector<std::string> read;  // the values read from the line, as written
  int ignored = 0;                // the values after them, which nothing reads
  bool comma = false;             // the line holds a comma
};

// The warnings about the values of `values` and the notes of the Geom file
// they were read from (none for values typed or set): one for each note
// first, in the order given, then those of the values.
std::vector<std::string> ModelWarnings(const ParameterSet& values, std::span<const GeomLineNote> notes = {});

// A model known by its nodes, elements and groups only. Nodes, elements and
// groups are numbered from 1; every element joins two nodes of the model
// and belongs to one group.
class ModelGeometry {
 public:
  virtual ~ModelGeometry() = default;
  virtual std::int32_t NodeCount() const = 0;
  virtual double NodeX(std::int32_t n) const = 0;
  virtual double NodeY(std::int32_t n) const = 0;
  virtual std::int32_t ElementCount() const = 0;
  virtual std::int32_t ElementNode1(std::int32_t e) const = 0;
  virtual std::int32_t ElementNode2(std::int32_t e) const = 0;
  virtual std::int32_t ElementGroup(std::int32_t e) const = 0;
  virtual std::int32_t GroupCount() const = 0;
  virtual float GroupForce(std::int32_t g) const = 0;
  // The force unit as the file names it (its bytes), or empty.
  virtual std::string ForceUnit() const = 0;
};

std::vector<std::string> ModelWarnings(const ModelGeometry& geometry);

}  // namespace kelvara

#endif  // KELVARA_MODEL_MODEL_WARNINGS_H_
