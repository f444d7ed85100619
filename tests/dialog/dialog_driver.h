// SPDX-License-Identifier: MIT
// The dialog tests' hands: they drive the real Main dialog as a user does,
// through the toolkit's own windows, so one table of cases runs on every
// toolkit. dialog_driver_qt.cc drives Qt widgets through QTest;
// dialog_driver_win32.cc drives native controls through window messages.
//
// Texts cross as UTF-8. An id of 0 names the dialog window itself.
#ifndef KELVARA_TESTS_DIALOG_DIALOG_DRIVER_H_
#define KELVARA_TESTS_DIALOG_DIALOG_DRIVER_H_

#include <functional>
#include <string>
#include <string_view>

#include "toolkit/toolkit.h"

namespace kelvara::testing {

enum class Key { kEnter, kEscape, kF1 };

class DialogDriver {
 public:
  explicit DialogDriver(toolkit::Dialog& dialog) : dialog_(dialog) {}

  // Runs script once, from inside the next modal run, after the dialog shows.
  void RunWhenShown(std::function<void()> script);

  // Types at the end of an edit's text, key by key; false when id is no edit.
  bool Type(int id, std::string_view text);
  // Replaces an edit's text as a user does: select all, delete, type.
  bool Retype(int id, std::string_view text);
  // A mouse click on a button; false when id is no button.
  bool Click(int id);
  // A mouse click on entry k (from 1) of a list; false when there is none.
  bool SelectEntry(int id, int k);
  // A key pressed in the control (0: the dialog).
  void PressKey(int id, Key key);
  // The window's close box.
  void CloseBox();
  // Chooses "About Kelvara" from the dialog's menu (the context menu or the
  // system menu); false when the menu has no such entry.
  bool ChooseAbout();

  // What the user sees.
  std::string Text(int id);  // an edit's text
  bool Visible(int id);
  bool IsDefault(int id);  // a button that Enter presses
  std::string Caption();   // the dialog's caption
  int EntryCount(int id);
  std::string EntryText(int id, int k);

 private:
  toolkit::Dialog& dialog_;
};

}  // namespace kelvara::testing

#endif  // KELVARA_TESTS_DIALOG_DIALOG_DRIVER_H_
