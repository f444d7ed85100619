// SPDX-License-Identifier: MIT
// Kelvara's model: the Parameter set, the Geom file and generation.
//
// The application owns one ParameterSet and one ModelTables for the whole run
// and passes them by reference; nothing here keeps hidden state. Every
// routine that can fail returns a Status naming the fault, the file and the
// line, and leaves the records it was given as they were on failure.
//
//   LoadGeomFile, SaveGeomFile   load and store a Geom file (geom_file.h)
//   GenerateModel             Geom file -> Model tables (generate.h)
//   ModelRefusals, GeomWriteRefusals  what is refused, in shared words (checks.h)
#ifndef KELVARA_MODEL_MODEL_H_
#define KELVARA_MODEL_MODEL_H_

#include "model/checks.h"
#include "model/generate.h"
#include "model/geom_file.h"
#include "model/model_tables.h"
#include "model/parameter_set.h"
#include "io/status.h"

#endif  // KELVARA_MODEL_MODEL_H_
