// SPDX-License-Identifier: MIT
// A library on the preview's window includes a header of the dialog
// toolkit's private half (KELVARA_PROBE_HEADER, as in toolkit_private/):
// the preview shares nothing with the toolkit, and the build must refuse it.
#include KELVARA_PROBE_HEADER

int PreviewToolkitProbe() { return 0; }
