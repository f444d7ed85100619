// SPDX-License-Identifier: MIT
// kelvara-preview: see preview/preview.h.
#include "app/about.h"
#include "platform/console.h"
#include "preview/preview.h"

// Calls SetUpMessageOutput first, then passes the arguments and the about text to RunPreview and
// returns its result as the exit status.
int main(int argc, char** argv) {
  kelvara::SetUpMessageOutput();
  return kelvara::preview::RunPreview(argc, argv, kelvara::AboutText());
}
