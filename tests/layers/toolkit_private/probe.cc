// SPDX-License-Identifier: MIT
// A library that links the toolkit, or the preview beside it, includes a
// header of the toolkit's private half (KELVARA_PROBE_HEADER: this system's
// qt_internal.h or win32_internal.h): the build must refuse it.
#include KELVARA_PROBE_HEADER

int ToolkitPrivateProbe() { return 0; }
