// SPDX-License-Identifier: MIT
// The Qt side of a dialog record, for code that drives the real widgets: the
// dialog tests type into the edits, click the buttons and look at the layout
// through these. The dialog code in ui/ never includes this header.
#ifndef KELVARA_TOOLKIT_QT_TOOLKIT_QT_H_
#define KELVARA_TOOLKIT_QT_TOOLKIT_QT_H_

#include <QDialog>
#include <QFont>
#include <QWidget>

#include "toolkit/toolkit.h"

namespace kelvara::toolkit {

// The dialog window; nullptr before Initialise and after Release.
QDialog* DialogWidget(Dialog& dialog);

// The widget of the control with this id, or at this place in the template;
// nullptr when there is none.
QWidget* ControlWidget(Dialog& dialog, int id);
QWidget* ControlAtPlace(Dialog& dialog, int place);

// The dialog font and its base units (pixels per 4 horizontal and per 8
// vertical dialog units).
struct BaseUnits {
  int x = 0;
  int y = 0;
};
BaseUnits DialogBaseUnits(Dialog& dialog);
QFont DialogFont(Dialog& dialog);

}  // namespace kelvara::toolkit

#endif  // KELVARA_TOOLKIT_QT_TOOLKIT_QT_H_
