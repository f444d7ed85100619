// SPDX-License-Identifier: MIT
// kelvara-preview: see preview/preview.h.
#include "preview/qt/preview.h"

int main(int argc, char** argv) { return kelvara::preview::RunPreview(argc, argv); }
