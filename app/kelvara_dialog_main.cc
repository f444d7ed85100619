// SPDX-License-Identifier: MIT
// kelvara-dialog: the Kelvara dialog. `kelvara` with no arguments starts it.
#include "platform/console.h"
#include "toolkit/toolkit.h"
#include "ui/ui.h"

int main(int argc, char** argv) {
  kelvara::SetUpMessageOutput();
  kelvara::platform::Runtime runtime(argc, argv);
  return kelvara::RunKelvara(runtime);
}
