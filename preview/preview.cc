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
#include "preview/export.h"
#include "preview/preview_window.h"
#include "preview/read_model.h"
#include "analysis_file/analysis_reader.h"

#ifdef KELVARA_HAVE_BUILTIN_IMAGES
#include "ui/images/builtin_images.h"
#endif

namespace kelvara::preview {
namespace {

// Runs kelvara-preview: it parses the command line, prints help, the version or a usage error,
// then either exports the model to a file or opens a preview window. Parsing happens before any Qt
// object exists, so those answers need no display. For an export, RunPreview selects Qt's
// offscreen platform unless QT_QPA_PLATFORM is already set. The application is built with only the
// program name, and a temporary message handler turns a failed window-system start into status 1.
// Export reads the model and writes it through ExportDrawing. Show opens the window, offering a
// file chooser when no file was given.
constexpr char kProgram[] = "kelvara-preview";

constexpr char kUsage[] =
    "Usage: kelvara-preview [FILE]\n"
    "       kelvara-preview FILE --export OUT.svg|OUT.png|OUT.pdf [OPTIONS]\n"
    "\n"
    "Shows a Kelvara Analysis geometry file (.dat) as a drawing: the nodes, the\n"
    "upper and bottom cables, the hangers and the supports, to scale, with the\n"
    "groups, the materials and a summary beside it. A Geom file (.geo) is shown\n"
    "as the model Kelvara generates from it, without writing anything. With no\n"
    "FILE, offers a file chooser. The window reads the file again when it\n"
    "changes on disk.\n"
    "\n"
    "Options:\n"
    "  --export OUT   write the drawing of FILE to OUT (SVG or PNG, by the name's\n"
    "                 extension), or the report (PDF), instead of opening a\n"
    "                 window; needs no display. The page grows until every\n"
    "                 number has its place; numbers left out are counted on\n"
    "                 standard error\n"
    "  --numbers none|nodes|elements|all\n"
    "                 which numbers the drawing shows (all by default)\n"
    "  --width PX     the width of a PNG export in pixels (200 to 32000)\n"
    "  --page a4|letter\n"
    "                 the paper of the PDF report (A4 by default)\n"
    "  --help         show this text\n"
    "  --version      show the version\n"
    "\n"
    "Exit status: 0 on success, 1 for a file that cannot be read or written,\n"
    "2 for wrong usage.\n";

// Filled by Parse. The *_given flags record that an option was set, because the stored values may
// equal their defaults.
struct Arguments {
  std::string file;
  std::string export_to;
  bool exporting = false;
  bool help = false;
  bool version = false;
  bool numbers_given = false;
  bool page_given = false;
  ExportOptions options;
};

// Reads the value of the option `name` at argv[*i], given as "--name VALUE"
// or "--name=VALUE". Returns false when `arg` is not that option.
bool OptionValue(std::string_view name, int argc, char** argv, int* i, std::string* value, bool* missing) {
  const std::string_view arg = argv[*i];
  *missing = false;
  // The bare form takes the next argv entry and moves *i past it. At the end of argv it still
  // claims the option and sets *missing, so the error names the option without quoting a value.
  if (arg == name) {
    if (*i + 1 >= argc) {
      *missing = true;
      return true;
    }
    *value = argv[++*i];
    return true;
  }
  // The character after the name must be '='. So "--widthX" is not "--width", and "--width=" gives
  // an empty value.
  if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
    *value = std::string(arg.substr(name.size() + 1));
    return true;
  }
  return false;
}

// Returns false with *error set on wrong usage.
bool Parse(int argc, char** argv, Arguments* args, std::string* error) {
  // File words are counted only after the loop, so one file may stand before or after the options.
  std::vector<std::string> files;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Words after "--", empty words, a lone "-" and words not starting with '-' are file names.
    if (options_done || arg.empty() || arg.front() != '-' || arg == "-") {
      files.emplace_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "--help" || arg == "-h") {
      args->help = true;
    } else if (arg == "--version") {
      args->version = true;
    } else if (std::string value; arg.substr(0, 9) == "--numbers") {
      bool missing = false;
      if (!OptionValue("--numbers", argc, argv, &i, &value, &missing)) {
        *error = "unknown option '" + std::string(arg) + "'";
        return false;
      }
      static const struct {
        const char* name;
        DrawOptions numbers;
      } kChoices[] = {{"none", {false, false}}, {"nodes", {true, false}}, {"elements", {false, true}}, {"all", {true, true}}};
      // A missing value matches no choice and gets the error without a quoted value.
      const auto* choice = std::find_if(std::begin(kChoices), std::end(kChoices),
                                        [&](const auto& c) { return !missing && value == c.name; });
      if (choice == std::end(kChoices)) {
        *error = "--numbers must be none, nodes, elements or all" + (missing ? std::string() : ", not '" + value + "'");
        return false;
      }
      args->options.numbers = choice->numbers;
      args->numbers_given = true;
    } else if (std::string value; arg.substr(0, 7) == "--width") {
      bool missing = false;
      if (!OptionValue("--width", argc, argv, &i, &value, &missing)) {
        *error = "unknown option '" + std::string(arg) + "'";
        return false;
      }
      int width = 0;
      // The whole value must parse as digits, so "800px" stops at 'p' and is refused. A value too
      // large for int gives result_out_of_range and is refused, as is anything outside
      // kMinPngWidth to kMaxPngWidth.
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), width);
      if (missing || ec != std::errc() || end != value.data() + value.size() || width < kMinPngWidth ||
          width > kMaxPngWidth) {
        *error = "--width must be a whole number of pixels from " + std::to_string(kMinPngWidth) + " to " +
                 std::to_string(kMaxPngWidth) + (missing ? std::string() : ", not '" + value + "'");
        return false;
      }
      args->options.width = width;
    } else if (std::string value; arg.substr(0, 6) == "--page") {
      bool missing = false;
      if (!OptionValue("--page", argc, argv, &i, &value, &missing)) {
        *error = "unknown option '" + std::string(arg) + "'";
        return false;
      }
      // Only "a4", "A4" and "letter" are accepted.
      if (!missing && (value == "a4" || value == "A4")) {
        args->options.paper = PaperSize::kA4;
      } else if (!missing && value == "letter") {
        args->options.paper = PaperSize::kLetter;
      } else {
        *error = "--page must be a4 or letter" + (missing ? std::string() : ", not '" + value + "'");
        return false;
      }
      args->page_given = true;
    } else if (arg == "--export" || arg.substr(0, 9) == "--export=") {
      // A second --export is an error instead of replacing the first name.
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
  // --help or --version ends parsing successfully whatever else was given, even two files.
  if (args->help || args->version) return true;
  if (files.size() > 1) {
    *error = "only one file can be shown; got " + std::to_string(files.size());
    return false;
  }
  if (!files.empty()) args->file = files.front();
  // An empty argument counted as a file word and is refused here.
  if (!files.empty() && args->file.empty()) {
    *error = "the file name is empty";
    return false;
  }
  if (args->exporting) {
    if (args->file.empty()) {
      *error = "--export needs the Analysis geometry file to draw";
      return false;
    }
    // The output's extension decides the format, and every later check depends on it.
    const ExportFormat format = ExportFormatOf(QString::fromStdString(args->export_to));
    if (format == ExportFormat::kNone) {
      *error = "the export file must end in .svg, .png or .pdf: '" + args->export_to + "'";
      return false;
    }
    // Accepted --width values are at least kMinPngWidth, so a positive width is tested here as a
    // sign that --width was given.
    if (args->options.width > 0 && format != ExportFormat::kPng) {
      *error = "--width applies to a PNG export only";
      return false;
    }
    if (args->page_given && format != ExportFormat::kPdf) {
      *error = "--page applies to the PDF report only";
      return false;
    }
  } else if (args->options.width > 0 || args->page_given) {
    *error = std::string(args->page_given ? "--page" : "--width") + " needs --export";
    return false;
  }
  return true;
}

// Prints the reason and a hint to try --help; the caller returns 2 as the exit status.
int UsageError(const std::string& what) {
  std::cerr << kProgram << ": " << what << "\nTry 'kelvara-preview --help'.\n";
  return 2;
}

// "kelvara-preview: deck.dat:6: what is wrong"; a message that names no file
// gets the file it concerns.
std::string Message(const std::string& file, const Status& s) {
  std::string text = std::string(kProgram) + ": ";
  // The file goes before the text only when the status names none, as in "kelvara-preview:
  // deck.dat: ...".
  if (s.file().empty() && !file.empty()) text += file + ": ";
  return text + s.ToString();
}

// While the application starts: a window system that cannot be reached (no
// display) is reported as a failure of this program, status 1, instead of
// Qt's abort.
void StartupMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
  // Non-fatal messages go to standard error unchanged.
  if (type != QtFatalMsg) {
    std::cerr << text.toStdString() << '\n';
    return;
  }
  std::cerr << kProgram << ": cannot open a window (is there a display?); --export draws to a file without one\n"
            << text.toStdString() << '\n';
  // _Exit ends the process at once, running no destructors or atexit handlers, so Qt never gets to
  // abort on the fatal message.
  std::_Exit(1);
}

int Export(const Arguments& args) {
  AnalysisModel model;
  Status s = ReadModel(args.file, &model);
  if (!s.ok()) {
    std::cerr << Message(args.file, s) << '\n';
    return 1;
  }
  ExportOptions options = args.options;
  // The writer receives the input file's name with the options.
  options.source = args.file;
  ExportOutcome outcome;
  s = ExportDrawing(model, QString::fromStdString(args.export_to), options, &outcome);
  if (!s.ok()) {
    std::cerr << Message({}, s) << '\n';
    return 1;
  }
  // With 12 numbers left out and 188 shown, this prints "12 of 200 numbers left out". The export
  // still counts as a success.
  if (outcome.numbers_left_out > 0) {
    std::cerr << kProgram << ": " << args.export_to << ": " << outcome.numbers_left_out << " of "
              << outcome.numbers_left_out + outcome.numbers_shown << " numbers left out: no room for them\n";
  }
  return 0;
}

int Show(const Arguments& args) {
  PreviewWindow window;
  // The window's numbering is changed only when --numbers was given; otherwise it keeps the
  // window's own setting.
  if (args.numbers_given) window.SetNumbers(args.options.numbers);
  if (!args.file.empty()) {
    // A relative path is made absolute against the current directory before the window opens it.
    const QString path = QFileInfo(QString::fromStdString(args.file)).absoluteFilePath();
    const Status s = window.Open(path);
    if (!s.ok()) {
      std::cerr << Message(args.file, s) << '\n';
      // A file that cannot be read is reported both on standard error and in a dialog. The program
      // then ends with status 1 without showing the window.
      QMessageBox::critical(nullptr, QStringLiteral("Kelvara Preview"), QString::fromStdString(s.ToString()));
      return 1;
    }
  } else {
    // Offer the chooser until a file reads or the user gives up.
    while (window.model() == nullptr) {
      const QString chosen = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Open Analysis Geometry File"),
                                                          QString(), QStringLiteral("Analysis geometry files (*.dat);;Geom files (*.geo);;All files (*)"));
      // Cancelling the chooser ends the program with status 0.
      if (chosen.isEmpty()) return 0;
      const Status s = window.Open(chosen);
      // A failed read shows its reason and returns to the chooser, because model() is still null.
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
  // QApplication keeps references to its argc and argv, so both are static and outlive it; the
  // array ends with a null entry.
  static char* qt_argv[] = {argv[0], nullptr};
  // The handler is installed only while QApplication is constructed, where a missing display is
  // fatal. Installing nullptr afterwards restores Qt's default handler.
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
  // Export and Show each return the program's exit status.
  return args.exporting ? Export(args) : Show(args);
}

}  // namespace kelvara::preview
