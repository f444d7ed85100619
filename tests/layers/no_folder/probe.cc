// SPDX-License-Identifier: MIT
// An include that names no folder is found beside the including file
// whatever the layers allow: the build must refuse it.
#include "probe.h"

int NoFolderProbe() { return NoFolderValue(); }
