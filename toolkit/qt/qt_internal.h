// SPDX-License-Identifier: MIT
// What the Qt implementation of the toolkit shares between its files: the
// dialog's window record, the window class, and small conversions. Private to
// toolkit/qt/.
#ifndef KELVARA_TOOLKIT_QT_QT_INTERNAL_H_
#define KELVARA_TOOLKIT_QT_QT_INTERNAL_H_

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QImageReader>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpacerItem>
#include <QSignalBlocker>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/implementation.h"
#include "toolkit/qt/toolkit_qt.h"
#include "toolkit/toolkit.h"

namespace kelvara::toolkit {

struct Image::Data {
  ImageKind kind;
  QIcon icon;
  QPixmap pixmap;  // bitmaps
};

namespace qt {

// A text or path held in bytes, as Qt text and back: paths in the local
// file-name encoding; other texts in UTF-8.
QString FromBytes(std::string_view text, bool path);
std::string ToBytes(const QString& text, bool path);

// Rounds a * b / c to the nearest integer, as dialog units are converted.
int MulDiv(int a, int b, int c);

// The dialog font: the template's family when installed, else the first
// installed of a few of similar shape, else the application's font.
QFont ChooseFont(const char* family, int points);

// The base units of a font, as dialog templates are laid out: the average
// width of the 52 letters, rounded, and the height of the font.
BaseUnits UnitsOf(const QFont& font);

// Everything a label needs for its caption at width w: the text's bounding
// box when wrapped at word boundaries.
QSize TextBox(const QFontMetrics& fm, const QString& text, int width);

// What the dialog keeps for a control with an id.
struct Control {
  const ControlTemplate* t = nullptr;
  QWidget* widget = nullptr;
  QString caption;  // a button's text, also when it shows an image
  bool path = false;
};

}  // namespace qt

class MainWindow;

struct Dialog::Window : ControlTable<qt::Control, QWidget*> {
  using Control = qt::Control;

  std::unique_ptr<MainWindow> dialog;
  BaseUnits units;
  QFont font;
};

class MainWindow : public QDialog {
 public:
  explicit MainWindow(Dialog& owner) : owner_(owner) {}

  // Esc and the close box.
  void reject() override { Close(2); }

  // Ends the modal run with id unless the close check keeps the dialog open.
  void Close(int id) {
    if (may_close_ && !may_close_(id)) return;
    done(id);
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (owner_.runtime().Waiting()) {
      event->ignore();
      return;
    }
    QDialog::closeEvent(event);
  }

  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    if (!shown_) {
      shown_ = true;
      initialise_();
    }
  }

 public:
  std::function<void()> initialise_;
  std::function<bool(int)> may_close_;

 private:
  Dialog& owner_;
  bool shown_ = false;
};

}  // namespace kelvara::toolkit

#endif  // KELVARA_TOOLKIT_QT_QT_INTERNAL_H_
