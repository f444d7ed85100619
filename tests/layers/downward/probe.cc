// SPDX-License-Identifier: MIT
// What the other probes break, done right: a library on the Analysis
// geometry file includes it and the model below it. It must build, so that
// the others fail for the include alone.
#include "analysis_file/analysis_reader.h"
#include "model/parameter_set.h"

int DownwardProbe() { return 0; }
