// SPDX-License-Identifier: MIT
// Kelvara's built-in images on Windows are resources compiled into each
// program (builtin_images.rc); the system finds them without any set-up.
#include "resources/builtin_images.h"

namespace kelvara {

void InitBuiltinImages() {}

}  // namespace kelvara
