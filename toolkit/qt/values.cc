// SPDX-License-Identifier: MIT
// Control values, callbacks, the modal run, and Qt access for tests.
#include "toolkit/qt/qt_internal.h"

#include <algorithm>

namespace kelvara::toolkit {
using namespace qt;

// A caret position arrives as a byte count in the control's encoding (UTF-8, or the file name
// encoding for kPathText edits). It is clamped to the text, and the byte prefix is decoded to get
// Qt's character position: for "aé" in UTF-8, value 3 covers "a" and the two bytes of "é", so the
// caret goes to 2.
void Dialog::SetInteger(int id, int value, Index index) {
  Window::Control* c = window_ ? window_->Find(id) : nullptr;
  if (c == nullptr) return;
  if (auto* edit = qobject_cast<QLineEdit*>(c->widget); edit != nullptr && index == Index::kCaret) {
    const std::string text = ToBytes(edit->text(), c->path);
    const std::size_t before = std::min(static_cast<std::size_t>(std::max(value, 0)), text.size());
    edit->setCursorPosition(static_cast<int>(FromBytes(std::string_view(text).substr(0, before), c->path).size()));
    return;
  }
  auto* list = qobject_cast<QListWidget*>(c->widget);
  if (list == nullptr) return;
  // The blocker keeps these changes from emitting the list's signals, so a value set here never
  // runs a callback.
  const QSignalBlocker quiet(list);
  if (index == Index::kEntryCount) {
    const int count = std::max(value, 0);
    // Blank entries get the dialog font's line height as their size hint, so an entry has its full
    // row before any text is set.
    const int height = QFontMetrics(window_->font).height();
    while (list->count() > count) delete list->takeItem(list->count() - 1);
    while (list->count() < count) {
      auto* item = new QListWidgetItem(list);
      item->setSizeHint(QSize(1, height));
    }
  } else if (index == Index::kSelection) {
    // Entry numbers start at 1, so 0 or any number past the last entry clears the selection.
    if (value >= 1 && value <= list->count()) {
      list->setCurrentRow(value - 1, QItemSelectionModel::ClearAndSelect);
    } else {
      list->clearSelection();
    }
  }
}

// The reverse of SetInteger's caret case: the text left of the cursor, encoded as bytes, so a
// cursor after "aé" reads 3 in UTF-8.
int Dialog::GetInteger(int id, Index index) const {
  const Window::Control* c = window_ ? window_->Find(id) : nullptr;
  if (c == nullptr) return 0;
  if (auto* edit = qobject_cast<QLineEdit*>(c->widget); edit != nullptr && index == Index::kCaret) {
    return static_cast<int>(ToBytes(edit->text().left(edit->cursorPosition()), c->path).size());
  }
  auto* list = qobject_cast<QListWidget*>(c->widget);
  if (list == nullptr) return 0;
  if (index == Index::kEntryCount) return list->count();
  if (index == Index::kSelection) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    // row() counts from 0, so +1 gives the number from 1 that kSelection uses, and 0 means nothing
    // is selected.
    return selected.isEmpty() ? 0 : list->row(selected.front()) + 1;
  }
  return 0;
}

void Dialog::SetText(int id, std::string_view text) {
  Window::Control* c = window_ ? window_->Find(id) : nullptr;
  if (c == nullptr) return;
  const QString value = FromBytes(text, c->path);
  if (auto* edit = qobject_cast<QLineEdit*>(c->widget)) {
    edit->setText(value);
    // Plain edits show their text from the start.
    if (!c->path) edit->setCursorPosition(0);
  } else if (auto* button = qobject_cast<QPushButton*>(c->widget)) {
    // The caption is stored even for a button that shows an image, because GetText reads a
    // button's text from it.
    c->caption = value;
    if ((c->t->styles & (kIconImage | kBitmapImage)) == 0) button->setText(value);
  } else if (auto* label = qobject_cast<QLabel*>(c->widget)) {
    label->setText(value);
  }
}

void Dialog::SetText(int id, std::string_view text, int entry) {
  Window::Control* c = window_ ? window_->Find(id) : nullptr;
  if (c == nullptr) return;
  auto* list = qobject_cast<QListWidget*>(c->widget);
  // Entry numbers start at 1; a number outside the list changes nothing.
  if (list == nullptr || entry < 1 || entry > list->count()) return;
  const QSignalBlocker quiet(list);
  list->item(entry - 1)->setText(FromBytes(text, false));
}

// A list answers with its selected entry's text ("" with none). Buttons and any other widget
// answer with the stored caption.
std::string Dialog::GetText(int id) const {
  const Window::Control* c = window_ ? window_->Find(id) : nullptr;
  if (c == nullptr) return {};
  QString value;
  if (auto* edit = qobject_cast<QLineEdit*>(c->widget)) {
    value = edit->text();
  } else if (auto* list = qobject_cast<QListWidget*>(c->widget)) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (!selected.isEmpty()) value = selected.front()->text();
  } else if (auto* label = qobject_cast<QLabel*>(c->widget)) {
    value = label->text();
  } else {
    value = c->caption;
  }
  return ToBytes(value, c->path);
}

void Dialog::SetLogical(int id, bool value, Index index) {
  Window::Control* c = window_ ? window_->Find(id) : nullptr;
  // Only kEnabled is handled; other indexes are ignored here and read false in GetLogical.
  if (c == nullptr || index != Index::kEnabled) return;
  c->widget->setEnabled(value);
}

bool Dialog::GetLogical(int id, Index index) const {
  const Window::Control* c = window_ ? window_->Find(id) : nullptr;
  if (c == nullptr || index != Index::kEnabled) return false;
  // isEnabledTo stops at the dialog, so a control reads as enabled while RunProgram has disabled
  // the whole window.
  return c->widget->isEnabledTo(window_->dialog.get());
}

void Dialog::SetToolTip(int id, std::string_view text) {
  Window::Control* c = window_ ? window_->Find(id) : nullptr;
  if (c == nullptr) return;
  const QString value = FromBytes(text, false);
  c->widget->setToolTip(value);
  // The same words go to screen readers, since image buttons have no caption to read out.
  c->widget->setAccessibleDescription(value);
}

void Dialog::SetIcon(const Image& image) {
  if (window_ && !image.empty()) window_->dialog->setWindowIcon(image.data()->icon);
}

void Dialog::SetImage(int id, const Image& image) {
  Window::Control* c = window_ ? window_->Find(id) : nullptr;
  if (c == nullptr || image.empty()) return;
  auto* button = qobject_cast<QPushButton*>(c->widget);
  if (button == nullptr) return;
  // The image at its own size, made smaller only when the button is smaller.
  const QSize room = button->size() - QSize(2, 2);
  QSize size;
  if (image.data()->kind == ImageKind::kBitmap) {
    size = image.data()->pixmap.size();
  } else {
    // From the icon's sizes, the widest that fits the room is picked: sizes 16, 32 and 48 on a
    // 36×36 button (room 34×34) give 32. If none fits, the first listed size is used and then
    // scaled down.
    const QList<QSize> sizes = image.data()->icon.availableSizes();
    for (const QSize& s : sizes) {
      if (s.width() <= room.width() && s.height() <= room.height() && s.width() > size.width()) size = s;
    }
    if (size.isEmpty() && !sizes.isEmpty()) size = sizes.front();
  }
  button->setIcon(image.data()->icon);
  // Scaling keeps the aspect ratio and never enlarges: a 64×32 bitmap in a 34×34 room shows at
  // 34×17.
  button->setIconSize(size.scaled(room, Qt::KeepAspectRatio).boundedTo(size));
}

int Dialog::RunModal() {
  if (!window_) return 0;
  MainWindow* d = window_->dialog.get();
  // Centring uses the primary screen's available area. Without a screen, the dialog keeps its
  // position.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    d->move(area.center() - QPoint(d->width() / 2, d->height() / 2));
  }
  return d->exec();
}

// ---------------------------------------------------------------- Qt access

QDialog* DialogWidget(Dialog& dialog) { return dialog.window() ? dialog.window()->dialog.get() : nullptr; }

QWidget* ControlWidget(Dialog& dialog, int id) {
  const Dialog::Window::Control* c = dialog.window() ? dialog.window()->Find(id) : nullptr;
  return c == nullptr ? nullptr : c->widget;
}

QWidget* ControlAtPlace(Dialog& dialog, int place) {
  return dialog.window() ? dialog.window()->AtPlace(place) : nullptr;
}

// Zero units before Initialise and after Release.
BaseUnits DialogBaseUnits(Dialog& dialog) { return dialog.window() ? dialog.window()->units : BaseUnits{}; }

QFont DialogFont(Dialog& dialog) { return dialog.window() ? dialog.window()->font : QFont(); }
}  // namespace kelvara::toolkit
