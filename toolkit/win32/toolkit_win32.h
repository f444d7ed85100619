// SPDX-License-Identifier: MIT
// The Win32 side of a dialog record, for code that drives the real controls:
// the dialog tests type into the edits, click the buttons and look at the
// layout through these. The dialog code in ui/ never includes this header.
#ifndef KELVARA_TOOLKIT_WIN32_TOOLKIT_WIN32_H_
#define KELVARA_TOOLKIT_WIN32_TOOLKIT_WIN32_H_

#include <windows.h>

#include "toolkit/toolkit.h"

namespace kelvara::toolkit {

// The dialog window; nullptr before Initialise and after Release.
HWND DialogWindow(Dialog& dialog);

// The window of the control with this id, or at this place in the template;
// nullptr when there is none.
HWND ControlWindow(Dialog& dialog, int id);
HWND ControlAtPlace(Dialog& dialog, int place);

// Where the dialog's layout puts a rectangle of the template, given in
// dialog units, in pixels of the client area: the dialog manager's
// conversion at 96 DPI, scaled to the DPI the dialog is shown at (a label
// that grew to fit its caption lies beyond its rectangle). Empty before
// Initialise and after Release.
RECT LayoutRect(Dialog& dialog, int x, int y, int width, int height);

// Does with a queued message what the modal run does before dispatching it:
// F1 shows the About text; Tab, Enter and Esc work as in any dialog. True
// when the message was handled and must not be dispatched.
bool HandleDialogMessage(Dialog& dialog, MSG& message);

}  // namespace kelvara::toolkit

#endif  // KELVARA_TOOLKIT_WIN32_TOOLKIT_WIN32_H_
