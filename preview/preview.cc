#include "preview/preview.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"
#include "preview/export.h"
#include "preview/preview_window.h"
#include "analysis_file/analysis_reader.h"

#ifdef KELVARA_HAVE_BUILTIN_IMAGES
#include "ui/images/builtin_images.h"
#endif

namespace kelvara::preview {
namespace {

constexpr char kProgram[] = "kelvara-preview";

constexpr char kUsage[] =
    "Usage: kelvara-preview [FILE]\n"
    "       kelvara-preview FILE --export OUT.svg|OUT.png\n"
    "\n"
    "Shows a Kelvara Analysis geometry file (.dat) as a drawing: the nodes, the\n"
    "upper and bottom cables, the hangers and the supports, to scale, with the\n"
    "groups, the materials and a summary beside it. With no FILE, offers a file\n"
    "chooser.\n"
    "\n"
    "Options:\n"
    "  --export OUT   write the drawing of FILE to OUT (SVG or PNG, by the name's\n"
    "                 extension) instead of opening a window; needs no display\n"
    "  --help         show this text\n"
    "  --version      show the version\n"
    "\n"
    "Exit status: 0 on success, 1 for a file that cannot be read or written,\n"
    "2 for wrong usage.\n";

struct Arguments {
  std::string file;
  std::string export_to;
  bool exporting = false;
  bool help = false;
  bool version = false;
};

// Returns false with *error set on wrong usage.
bool Parse(int argc, char** argv, Arguments* args, std::string* error) {
  std::vector<std::string> files;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options_done || arg.empty() || arg.front() != '-' || arg == "-") {
      files.emplace_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "--help" || arg == "-h") {
      args->help = true;
    } else if (arg == "--version") {
      args->version = true;
    } else if (arg == "--export" || arg.substr(0, 9) == "--export=") {
      if (args->exporting) {
        *error = "--export is given twice";
        return false;
      }
      args->exporting = true;
      if (arg == "--export") {
        if (i + 1 >= argc) {
          *error = "--export needs the name of the file to write";
          return false;
        }
        args->export_to = argv[++i];
      } else {
        args->export_to = std::string(arg.substr(9));
      }
    } else {
      *error = "unknown option '" + std::string(arg) + "'";
      return false;
    }
  }
  if (args->help || args->version) return true;
  if (files.size() > 1) {
    *error = "only one file can be shown; got " + std::to_string(files.size());
    return false;
  }
  if (!files.empty()) args->file = files.front();
  if (!files.empty() && args->file.empty()) {
    *error = "the file name is empty";
    return false;
  }
  if (args->exporting) {
    if (args->file.empty()) {
      *error = "--export needs the Analysis geometry file to draw";
      return false;
    }
    if (ExportFormatOf(QString::fromStdString(args->export_to)) == ExportFormat::kNone) {
      *error = "the export file must end in .svg or .png: '" + args->export_to + "'";
      return false;
    }
  }
  return true;
}

int UsageError(const std::string& what) {
  std::cerr << kProgram << ": " << what << "\nTry 'kelvara-preview --help'.\n";
  return 2;
}

// "kelvara-preview: deck.dat:6: what is wrong"; a message that names no file
// gets the file it concerns.
std::string Message(const std::string& file, const Status& s) {
  std::string text = std::string(kProgram) + ": ";
  if (s.file().empty() && !file.empty()) text += file + ": ";
  return text + s.ToString();
}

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

int Export(const Arguments& args) {
  AnalysisModel model;
  Status s = ReadAnalysisFile(args.file, &model);
  if (!s.ok()) {
    std::cerr << Message(args.file, s) << '\n';
    return 1;
  }
  s = ExportDrawing(model, QString::fromStdString(args.export_to), DrawOptions{});
  if (!s.ok()) {
    std::cerr << Message({}, s) << '\n';
    return 1;
  }
  return 0;
}

int Show(const Arguments& args) {
  PreviewWindow window;
  if (!args.file.empty()) {
    const QString path = QFileInfo(QString::fromStdString(args.file)).absoluteFilePath();
    const Status s = window.Open(path);
    if (!s.ok()) {
      std::cerr << Message(args.file, s) << '\n';
      QMessageBox::critical(nullptr, QStringLiteral("Kelvara Preview"), QString::fromStdString(s.ToString()));
      return 1;
    }
  } else {
    // Offer the chooser until a file reads or the user gives up.
    while (window.model() == nullptr) {
      const QString chosen = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Open Analysis Geometry File"),
                                                          QString(), QStringLiteral("Analysis geometry files (*.dat);;All files (*)"));
      if (chosen.isEmpty()) return 0;
      const Status s = window.Open(chosen);
      if (!s.ok()) QMessageBox::critical(nullptr, QStringLiteral("Kelvara Preview"), QString::fromStdString(s.ToString()));
    }
  }
  window.show();
  return QApplication::exec();
}

}  // namespace

int RunPreview(int argc, char** argv) {
  Arguments args;
  std::string error;
  if (!Parse(argc, argv, &args, &error)) return UsageError(error);
  if (args.help) {
    std::cout << kUsage;
    return 0;
  }
  if (args.version) {
    std::cout << "kelvara-preview " KELVARA_VERSION "\n";
    return 0;
  }
  // Export draws offscreen: no display is needed or touched.
  if (args.exporting && std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");

  // Qt sees only the program name: the command line above is the whole
  // interface, and Qt's own options cannot be mistaken for a file.
  static int qt_argc = 1;
  static char* qt_argv[] = {argv[0], nullptr};
  qInstallMessageHandler(StartupMessage);
  QApplication app(qt_argc, qt_argv);
  qInstallMessageHandler(nullptr);
  QApplication::setApplicationName(QStringLiteral("Kelvara Preview"));
  QGuiApplication::setDesktopFileName(QStringLiteral("kelvara-preview"));
  QApplication::setApplicationVersion(QStringLiteral(KELVARA_VERSION));
#ifdef KELVARA_HAVE_BUILTIN_IMAGES
  kelvara::InitBuiltinImages();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/kelvara/kelvara.png")));
#endif
  return args.exporting ? Export(args) : Show(args);
}

}  // namespace kelvara::preview
