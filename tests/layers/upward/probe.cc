// SPDX-License-Identifier: MIT
// A library on the model includes the Analysis geometry file's reader, a
// layer above it: the build must refuse it.
#include "analysis_file/analysis_reader.h"

int UpwardProbe() { return 0; }
