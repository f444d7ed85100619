// SPDX-License-Identifier: MIT
// The dialog driver on Qt: QTest events on the real widgets.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "dialog_driver.h"
#include "toolkit/qt/toolkit_qt.h"

namespace kelvara::testing {
namespace {

// Id 0 maps to the dialog's own widget and any other id to that control's widget. Either lookup
// may yield null, which every caller checks.
QWidget* Target(toolkit::Dialog& dialog, int id) {
  return id == 0 ? toolkit::DialogWidget(dialog) : toolkit::ControlWidget(dialog, id);
}

// One key a character; characters beyond ASCII come as the key's text, a
// character beyond U+FFFF (two UTF-16 units) as one key, as an input method
// delivers it.
void Keys(QWidget* widget, std::string_view text) {
  // The UTF-8 text becomes UTF-16 units. An ASCII unit goes out as a normal key click. Any other
  // character goes out as the text of a Key_unknown press and release, so the edit inserts it as
  // it would a composed character.
  const QString chars = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  for (qsizetype i = 0; i < chars.size(); ++i) {
    const QChar c = chars[i];
    if (c.unicode() < 128) {
      QTest::keyClick(widget, c.toLatin1());
      continue;
    }
    // A high surrogate with a unit after it is sent as one two-unit key. For "a😀" (three units),
    // i=0 clicks 'a', and i=1 takes units 1 and 2 and sets i to 2, so ++i ends the loop. A lone
    // high surrogate at the end goes out alone.
    const qsizetype units = c.isHighSurrogate() && i + 1 < chars.size() ? 2 : 1;
    const QString key = chars.mid(i, units);
    i += units - 1;
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, key, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, key, Qt::NoModifier);
  }
}

}  // namespace

// A zero-delay single shot is queued and runs the script once, when the modal run's event loop
// next processes events.
void DialogDriver::RunWhenShown(std::function<void()> script) { QTimer::singleShot(0, std::move(script)); }

bool DialogDriver::Type(int id, std::string_view text) {
  auto* edit = qobject_cast<QLineEdit*>(toolkit::ControlWidget(dialog_, id));
  if (edit == nullptr) return false;
  edit->setFocus();
  // This puts the cursor at the end with no selection, so the keys append to the existing text.
  edit->end(false);
  Keys(edit, text);
  return true;
}

bool DialogDriver::Retype(int id, std::string_view text) {
  auto* edit = qobject_cast<QLineEdit*>(toolkit::ControlWidget(dialog_, id));
  if (edit == nullptr) return false;
  edit->setFocus();
  // Ctrl+A then Delete empties the edit through its own key handling before typing, so each step
  // reaches the edit as a user change.
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Delete);
  Keys(edit, text);
  return true;
}

bool DialogDriver::Click(int id) {
  auto* button = qobject_cast<QPushButton*>(toolkit::ControlWidget(dialog_, id));
  if (button == nullptr) return false;
  QTest::mouseClick(button, Qt::LeftButton);
  return true;
}

bool DialogDriver::SelectEntry(int id, int k) {
  auto* list = qobject_cast<QListWidget*>(toolkit::ControlWidget(dialog_, id));
  // K counts from 1. Out-of-range values return false before item(k - 1) is touched.
  if (list == nullptr || k < 1 || k > list->count()) return false;
  const QRect rect = list->visualItemRect(list->item(k - 1));
  // The click lands on the centre of the entry's rectangle in the viewport, since the list's
  // viewport receives its mouse events.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  return true;
}

void DialogDriver::PressKey(int id, Key key) {
  QWidget* widget = Target(dialog_, id);
  if (widget == nullptr) return;
  // Only F1 makes the dialog the active window first. Enter and Esc are delivered to the widget as
  // things stand.
  if (key == Key::kF1) QApplication::setActiveWindow(toolkit::DialogWidget(dialog_));
  // Enter is sent as Key_Return, the main keyboard's key, not the keypad's Key_Enter.
  const Qt::Key code = key == Key::kEnter ? Qt::Key_Return : key == Key::kEscape ? Qt::Key_Escape : Qt::Key_F1;
  QTest::keyClick(widget, code);
}

void DialogDriver::CloseBox() {
  // This closes the dialog as the close box would. With no dialog widget it does nothing.
  if (QDialog* d = toolkit::DialogWidget(dialog_)) d->close();
}

bool DialogDriver::ChooseAbout() {
  QDialog* d = toolkit::DialogWidget(dialog_);
  // About is searched for only among the dialog's own actions, and only when those actions form
  // its context menu. The first action whose text matches exactly is triggered.
  if (d == nullptr || d->contextMenuPolicy() != Qt::ActionsContextMenu) return false;
  for (QAction* a : d->actions()) {
    if (a->text() == "About Kelvara") {
      a->trigger();
      return true;
    }
  }
  return false;
}

std::string DialogDriver::Text(int id) {
  auto* edit = qobject_cast<QLineEdit*>(toolkit::ControlWidget(dialog_, id));
  return edit == nullptr ? std::string() : edit->text().toStdString();
}

bool DialogDriver::Visible(int id) {
  QWidget* widget = Target(dialog_, id);
  return widget != nullptr && widget->isVisible();
}

bool DialogDriver::IsDefault(int id) {
  auto* button = qobject_cast<QPushButton*>(toolkit::ControlWidget(dialog_, id));
  return button != nullptr && button->isDefault();
}

std::string DialogDriver::Caption() {
  QDialog* d = toolkit::DialogWidget(dialog_);
  return d == nullptr ? std::string() : d->windowTitle().toStdString();
}

int DialogDriver::EntryCount(int id) {
  auto* list = qobject_cast<QListWidget*>(toolkit::ControlWidget(dialog_, id));
  return list == nullptr ? 0 : list->count();
}

std::string DialogDriver::EntryText(int id, int k) {
  auto* list = qobject_cast<QListWidget*>(toolkit::ControlWidget(dialog_, id));
  // This uses the same 1-based bounds as SelectEntry. Out of range gives an empty string.
  if (list == nullptr || k < 1 || k > list->count()) return {};
  return list->item(k - 1)->text().toStdString();
}

}  // namespace kelvara::testing
