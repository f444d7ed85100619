// SPDX-License-Identifier: MIT
// kelvara-dialog: the Kelvara dialog. `kelvara` with no arguments starts it.
#include "toolkit/toolkit.h"
#include "ui/ui.h"

int main(int argc, char** argv) {
  kelvara::platform::Runtime runtime(argc, argv);
  return kelvara::RunKelvara(runtime);
}
