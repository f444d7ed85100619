// SPDX-License-Identifier: MIT
// The display's scaling as a window sees it. Kelvara's programs declare
// themselves DPI-aware (app/windows/kelvara.manifest): Windows then leaves
// their windows unstretched, and each window scales its own layout, images
// and drawing by the DPI it is shown at, so that they stay sharp and keep
// their physical size at 125 %, 150 % or 200 %.
#ifndef KELVARA_PLATFORM_WIN32_DISPLAY_H_
#define KELVARA_PLATFORM_WIN32_DISPLAY_H_

#include <windows.h>

namespace kelvara::display {

// The DPI of the monitor `window` is on (96 at 100 % scaling); the system's
// DPI where Windows cannot tell per monitor, or for a null window.
UINT WindowDpi(HWND window);

// `value` (in pixels at 96 DPI) at `dpi`, rounded to the nearest pixel.
int Scaled(int value, UINT dpi);

}  // namespace kelvara::display

#endif  // KELVARA_PLATFORM_WIN32_DISPLAY_H_
