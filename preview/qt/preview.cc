// SPDX-License-Identifier: MIT
#include "preview/preview.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"
#include "preview/arguments.h"
#include "preview/qt/export.h"
#include "preview/qt/preview_window.h"
#include "analysis_file/read_model.h"
#include "analysis_file/analysis_reader.h"
#include "platform/qt/qt_text.h"

#if KELVARA_BUILTIN_IMAGES
#include "resources/builtin_images.h"
#endif

namespace kelvara::preview {
namespace {

constexpr char kProgram[] = "kelvara-preview";

// "kelvara-preview: deck.dat:6: what is wrong"; a message that names no file
// gets the file it concerns.
// While the application starts: a window system that cannot be reached (no
// display) is reported as a failure of this program, status 1, instead of
// Qt's abort.
void StartupMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type != QtFatalMsg) {
    std::cerr << text.toStdString() << '\n';
    return;
  }
  std::cerr << kProgram << ": cannot open a window (is there a display?); --export draws to a file without one\n"
            << text.toStdString() << '\n';
  std::_Exit(1);
}

// While exporting: the toolkit's own remarks (a missing runtime folder, a
// font looked up) are not this program's messages and would read as faults
// of the export; only what ends the program is said.
void ExportMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtCriticalMsg) std::cerr << kProgram << ": " << text.toStdString() << '\n';
  if (type == QtFatalMsg) StartupMessage(type, context, text);
}

int Export(const PreviewArguments& args) {
  return ExportFromCommandLine(
      args,
      [](const AnalysisModel& model, const std::string& path, const ExportOptions& options, ExportOutcome* outcome) {
        return ExportDrawing(model, QString::fromStdString(path), options, outcome);
      },
      std::cerr);
}

int Show(const PreviewArguments& args, std::string_view about_text) {
  QtPreviewWindow window;
  window.SetAboutText(about_text);
  if (args.numbers_given) window.SetNumbers(args.options.numbers);
  if (!args.file.empty()) {
    const QString path = QFileInfo(QString::fromStdString(args.file)).absoluteFilePath();
    const Status s = window.Open(path);
    if (!s.ok()) {
      std::cerr << PreviewMessage(args.file, s) << '\n';
      QMessageBox::critical(nullptr, QStringLiteral("Kelvara Preview"), qt_text::FromUtf8(s.ToString()));
      return 1;
    }
  } else {
    // Offer the chooser until a file reads or the user gives up.
    while (window.model() == nullptr) {
      const QString chosen = QFileDialog::getOpenFileName(
          nullptr, QStringLiteral("Open Analysis Geometry File"), QString(),
          QStringLiteral("Analysis geometry files (*.dat);;Geom files (*.geo);;All files (*)"));
      if (chosen.isEmpty()) return 0;
      const Status s = window.Open(chosen);
      if (!s.ok()) QMessageBox::critical(nullptr, QStringLiteral("Kelvara Preview"), qt_text::FromUtf8(s.ToString()));
    }
  }
  window.show();
  return QApplication::exec();
}

}  // namespace

int RunPreview(int argc, char** argv, std::string_view about_text) {
  PreviewArguments args;
  if (int status = 0; ReadCommandLine(argc, argv, &args, std::cout, std::cerr, &status)) return status;
  // Export draws offscreen, whatever platform the desktop names: no display
  // is needed or touched.
  if (args.exporting) qputenv("QT_QPA_PLATFORM", "offscreen");

  // Qt sees only the program name: the command line above is the whole
  // interface, and Qt's own options cannot be mistaken for a file.
  static int qt_argc = 1;
  static char* qt_argv[] = {argv[0], nullptr};
  qInstallMessageHandler(args.exporting ? ExportMessage : StartupMessage);
  QApplication app(qt_argc, qt_argv);
  if (!args.exporting) qInstallMessageHandler(nullptr);
  QApplication::setApplicationName(QStringLiteral("Kelvara Preview"));
  QGuiApplication::setDesktopFileName(QStringLiteral("kelvara-preview"));
  QApplication::setApplicationVersion(QStringLiteral(KELVARA_VERSION));
#if KELVARA_BUILTIN_IMAGES
  kelvara::InitBuiltinImages();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/kelvara/kelvara.png")));
#endif
  return args.exporting ? Export(args) : Show(args, about_text);
}

}  // namespace kelvara::preview
