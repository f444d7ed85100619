// SPDX-License-Identifier: MIT
// The window runtime on Qt: start-up, folders, images, messages, the file
// chooser and the program runner.
#include "toolkit/qt/qt_internal.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace kelvara::toolkit {
namespace fs = std::filesystem;
using namespace qt;

struct Runtime::Gui {
  std::unique_ptr<QApplication> app;
};

Runtime::Runtime(int& argc, char** argv) : argc_(argc), argv_(argv), gui_(std::make_unique<Gui>()) {}

Runtime::~Runtime() = default;

bool Runtime::StartGui(std::string* error) {
  if (QApplication::instance() != nullptr) return true;
#if !defined(__APPLE__)
  const bool chosen = std::getenv("QT_QPA_PLATFORM") != nullptr;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!chosen && (x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0')) {
    *error = "no display to show the dialog on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
  }
#endif
  (void)error;
  gui_->app = std::make_unique<QApplication>(argc_, argv_);
  QApplication::setApplicationName(QStringLiteral("Kelvara"));
  // Desktops match the window to kelvara.desktop (its icon and name in the task bar).
  QGuiApplication::setDesktopFileName(QStringLiteral("kelvara"));
  return true;
}

Runtime::DefaultProgram Runtime::DefaultEditor() { return {"xdg-open", "the desktop's usual way to open a file"}; }

Image Runtime::LoadImageFile(const std::string& path, ImageKind kind) const {
  if (QApplication::instance() == nullptr) return {};
  const QString name = QFile::decodeName(QByteArray::fromStdString(path));
  auto data = std::make_shared<Image::Data>();
  data->kind = kind;
  if (kind == ImageKind::kBitmap) {
    if (!data->pixmap.load(name) || data->pixmap.isNull()) return {};
    data->icon = QIcon(data->pixmap);
  } else {
    // Every image the icon file holds, so each size draws sharp.
    QImageReader reader(name);
    do {
      const QImage image = reader.read();
      if (image.isNull()) break;
      data->icon.addPixmap(QPixmap::fromImage(image));
    } while (reader.jumpToNextImage());
    if (data->icon.isNull()) return {};
  }
  return Image(std::move(data));
}

void Runtime::UseProgramIcon() const {
  if (QApplication::instance() == nullptr) return;
  // The drawing itself where SVG can be read, else its rendering.
  const bool svg = QImageReader::supportedImageFormats().contains("svg");
  for (const char* resource : {":/kelvara/kelvara.svg", ":/kelvara/kelvara.png"}) {
    const QString name = QString::fromLatin1(resource);
    if ((svg || !name.endsWith(QLatin1String(".svg"))) && QFile::exists(name)) {
      QApplication::setWindowIcon(QIcon(name));
      return;
    }
  }
}

namespace {

QMessageBox::Icon IconOf(MessageIcon icon) {
  if (icon == MessageIcon::kInformation) return QMessageBox::Information;
  if (icon == MessageIcon::kWarning) return QMessageBox::Warning;
  if (icon == MessageIcon::kError) return QMessageBox::Critical;
  return QMessageBox::NoIcon;
}

// A message box as wide as its caption needs, so that the window's title bar
// shows the whole caption ("Create Message") instead of cutting it.
void FitCaption(QMessageBox& box) {
  auto* layout = qobject_cast<QGridLayout*>(box.layout());
  if (layout == nullptr) return;
  QFont title_font = QApplication::font("QMdiSubWindowTitleBar");
  title_font.setBold(true);
  const int caption = QFontMetrics(title_font).horizontalAdvance(box.windowTitle());
  // Room for the window's icon and its buttons beside the caption.
  const int room = 4 * QFontMetrics(title_font).height() + 48;
  layout->addItem(new QSpacerItem(caption + room, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), layout->rowCount(),
                  0, 1, layout->columnCount());
}

}  // namespace

void Runtime::ShowMessage(const MessageRequest& request) {
  if (message_handler_) {
    message_handler_(request);
    return;
  }
  if (QApplication::instance() == nullptr) return;
  QMessageBox box(IconOf(request.icon), FromBytes(request.caption, false), FromBytes(request.text, true),
                  QMessageBox::Ok, QApplication::activeModalWidget());
  FitCaption(box);
  box.exec();
}

bool Runtime::AskQuestion(const MessageRequest& request) {
  if (question_handler_) return question_handler_(request);
  if (QApplication::instance() == nullptr) return false;
  QMessageBox box(request.icon == MessageIcon::kNone ? QMessageBox::Question : IconOf(request.icon),
                  FromBytes(request.caption, false), FromBytes(request.text, true), QMessageBox::Yes | QMessageBox::No,
                  QApplication::activeModalWidget());
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  FitCaption(box);
  return box.exec() == QMessageBox::Yes;
}

Answer Runtime::AskYesNoCancel(const MessageRequest& request) {
  if (choice_handler_) return choice_handler_(request);
  if (QApplication::instance() == nullptr) return Answer::kCancel;
  QMessageBox box(request.icon == MessageIcon::kNone ? QMessageBox::Question : IconOf(request.icon),
                  FromBytes(request.caption, false), FromBytes(request.text, true),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QApplication::activeModalWidget());
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::Cancel);
  FitCaption(box);
  const int answer = box.exec();
  return answer == QMessageBox::Yes ? Answer::kYes : answer == QMessageBox::No ? Answer::kNo : Answer::kCancel;
}

namespace system {

fs::path ToPath(std::string_view text) { return fs::path(text); }
std::string FromPath(const fs::path& path) { return path.string(); }

std::string ProgramFileName(const std::string& name) { return name; }
bool MayRun(const fs::path& file) { return access(file.c_str(), X_OK) == 0; }

// The file chooser on Qt's own file dialog, so that it behaves alike on every
// desktop: a new name can be typed, nothing asks about overwriting.
FileAnswer ShowFileDialog(const FileRequest& request) {
  QFileDialog dialog(QApplication::activeModalWidget(), FromBytes(request.title, false));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  for (const FileFilter& f : request.filters) {
    // Qt reads the patterns from the parentheses that end a filter's text and
    // separates them by blanks. "*.*" would hide names without a dot, so the
    // list of all files uses "*".
    QString caption = FromBytes(f.caption, false);
    const qsizetype open = caption.lastIndexOf(QLatin1Char('('));
    if (open > 0 && caption.endsWith(QLatin1Char(')'))) caption = caption.left(open).trimmed();
    QStringList globs = FromBytes(f.pattern, false).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& g : globs) {
      g = g.trimmed();
      if (g == QLatin1String("*.*")) g = QStringLiteral("*");
    }
    filters << caption + QStringLiteral(" (") + globs.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  dialog.setNameFilters(filters);
  if (request.filter_index >= 1 && request.filter_index <= filters.size()) {
    dialog.selectNameFilter(filters[request.filter_index - 1]);
  }
  const QString folder = FromBytes(request.initial_folder, true);
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) dialog.setDirectory(folder);
  if (!request.file_name.empty()) dialog.selectFile(FromBytes(request.file_name, true));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return {true, ToBytes(dialog.selectedFiles().front(), true)};
}

}  // namespace system

ProgramResult Runtime::RunProgram(const ProgramRequest& request) {
  if (program_handler_) return program_handler_(request);
  ProgramResult result;
  QProcess process;
  process.setProgram(QFile::decodeName(QByteArray::fromStdString(request.program)));
  QStringList arguments;
  for (const std::string& a : request.arguments) arguments << QFile::decodeName(QByteArray::fromStdString(a));
  process.setArguments(arguments);
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(QIODevice::ReadOnly);
  if (!process.waitForStarted(-1)) {
    result.error = ToBytes(process.errorString(), false);
    return result;
  }
  result.started = true;
  // Wait in an event loop so the windows still repaint, with every window
  // disabled so that the dialog takes no input until the program ends.
  std::vector<QPointer<QWidget>> disabled;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->isEnabled()) {
      w->setEnabled(false);
      disabled.emplace_back(w);
    }
  }
  ++waiting_;
  if (process.state() != QProcess::NotRunning) {
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    loop.exec();
  }
  --waiting_;
  for (const QPointer<QWidget>& w : disabled) {
    if (w) w->setEnabled(true);
  }
  result.crashed = process.exitStatus() == QProcess::CrashExit;
  result.exit_status = process.exitCode();
  return result;
}
}  // namespace kelvara::toolkit
