// SPDX-License-Identifier: MIT
// An include that climbs out of its folder finds any header of the tree
// beside the including file, whatever the layers allow: the build must
// refuse it.
#include "../../../model/parameter_set.h"

int ClimbingProbe() { return 0; }
