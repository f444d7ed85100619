// SPDX-License-Identifier: MIT
#include "resources/builtin_images.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the resource's initialiser where it is used, so it
// must be used outside any namespace.
static void InitKelvaraBuiltinImagesResource() { Q_INIT_RESOURCE(kelvara_builtin_images); }

namespace kelvara {

void InitBuiltinImages() { InitKelvaraBuiltinImagesResource(); }

}  // namespace kelvara
