/*
 * Implements the toolkit's Runtime and Dialog on Qt. Runtime owns the QApplication that StartGui
 * creates, and it offers message boxes, a file chooser, program runs and image loading; the first
 * three can each be replaced by a handler. Dialog::Initialise builds a fixed-size,
 * application-modal QDialog from a DialogTemplate: dialog units are turned into pixels from the
 * chosen font's base units, labels grow into free space beside them, and widgets are indexed by
 * place and by id. Widget signals go through Run to callbacks registered by id, and the template
 * id's callback runs once on the first show. Texts cross to QString as Latin-1, or in the local
 * file-name encoding for path controls.
 */
#include "platform/toolkit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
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
#include <QSignalBlocker>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

#include "platform/launch.h"
#include "platform/toolkit_qt.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace kelvara::platform {
namespace fs = std::filesystem;

// Shared between copies of an Image. Its kind decides what SetImage reads: a bitmap keeps its
// pixmap together with an icon made from it, while an icon file fills only `icon`.
struct Image::Data {
  ImageKind kind;
  QIcon icon;
  QPixmap pixmap;  // bitmaps
};

namespace {

// Longer About texts are cut by SetAboutText; a current folder longer than kMaxFolder makes
// CurrentFolder return "".
constexpr std::size_t kMaxAboutText = 512;
constexpr std::size_t kMaxFolder = 260;

// Path texts go through QFile::decodeName, the local file-name encoding. Others are read as
// Latin-1, so each byte becomes exactly one character from 0 to 255.
QString FromBytes(std::string_view text, bool path) {
  const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
  return path ? QFile::decodeName(bytes) : QString::fromLatin1(bytes);
}

// The inverse of FromBytes; toLatin1 turns a character outside Latin-1 into '?'.
std::string ToBytes(const QString& text, bool path) {
  const QByteArray bytes = path ? QFile::encodeName(text) : text.toLatin1();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Rounds a * b / c to the nearest integer, as dialog units are converted.
int MulDiv(int a, int b, int c) {
  // The product is formed in long long so that large dialog-unit values cannot overflow int.
  // Halves round away from zero: MulDiv(7, 6, 4) gives (42 + 2) / 4 = 11 for 10.5, and MulDiv(-7,
  // 6, 4) gives -11.
  const long long p = static_cast<long long>(a) * b;
  return static_cast<int>(p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c));
}

// The dialog font: the template's family when installed, else the first
// installed of a few of similar shape, else the application's font.
QFont ChooseFont(const char* family, int points) {
  // Starting from the application font keeps its other attributes. A null `family` is skipped, and
  // when no candidate is installed the application's family stays.
  QFont font = QApplication::font();
  const char* candidates[] = {family, "Microsoft Sans Serif", "Liberation Sans", "Arimo", "DejaVu Sans"};
  for (const char* name : candidates) {
    if (name != nullptr && QFontDatabase::hasFamily(QString::fromLatin1(name))) {
      font.setFamily(QString::fromLatin1(name));
      break;
    }
  }
  // A size of 0 or less keeps the application font's size.
  if (points > 0) font.setPointSize(points);
  return font;
}

// The base units of a font, as dialog templates are laid out: the average
// width of the 52 letters, rounded, and the height of the font.
BaseUnits UnitsOf(const QFont& font) {
  const QFontMetrics fm(font);
  // letters / 26 is twice the average width, truncated, and (… + 1) / 2 rounds it. Example: 338 px
  // for the 52 letters gives 338 / 26 = 13, then (13 + 1) / 2 = 7 for an average of 6.5.
  const int letters = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return {(letters / 26 + 1) / 2, fm.height()};
}

// Everything a label needs for its caption at width w: the text's bounding
// box when wrapped at word boundaries.
QSize TextBox(const QFontMetrics& fm, const QString& text, int width) {
  // The 100000 px height leaves the wrap governed only by `width`.
  return fm.boundingRect(QRect(0, 0, width, 100000), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text).size();
}

}  // namespace

// ---------------------------------------------------------------- the window

class MainWindow;

// Everything Initialise builds, destroyed together by Release. by_place[i] is the widget for
// controls[i], after sorting by place. by_id holds only controls whose id is not -1, and
// Control::t points into `controls`, so that vector must not change size after Initialise.
struct Dialog::Window {
  struct Control {
    const ControlTemplate* t = nullptr;
    QWidget* widget = nullptr;
    QString caption;  // a button's text, also when it shows an image
    bool path = false;
  };

  std::unique_ptr<MainWindow> dialog;
  std::vector<ControlTemplate> controls;  // by place
  std::map<int, Control> by_id;
  std::vector<QWidget*> by_place;
  std::map<int, Callback> callbacks;
  BaseUnits units;
  QFont font;

  Control* Find(int id) {
    auto it = by_id.find(id);
    return it == by_id.end() ? nullptr : &it->second;
  }
  const Control* Find(int id) const {
    auto it = by_id.find(id);
    return it == by_id.end() ? nullptr : &it->second;
  }
};

class MainWindow : public QDialog {
 public:
  explicit MainWindow(Dialog& owner) : owner_(owner) {}

  // Esc and the close box.
  void reject() override { Close(2); }

  void Close(int id);

 protected:
  // Closing is refused while RunProgram waits in its nested event loop.
  void closeEvent(QCloseEvent* event) override {
    if (owner_.runtime().Waiting()) {
      event->ignore();
      return;
    }
    QDialog::closeEvent(event);
  }

  // initialise_ runs only after the first show, when the widgets are already visible; later shows
  // do not repeat it.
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

// When may_close_ agrees, done(id) ends exec, and `id` becomes RunModal's result.
void MainWindow::Close(int id) {
  if (may_close_ && !may_close_(id)) return;
  done(id);
}

// ---------------------------------------------------------------- runtime

struct Runtime::Gui {
  std::unique_ptr<QApplication> app;
};

// argc is kept by reference because QApplication, made later in StartGui, takes it by reference.
Runtime::Runtime(int& argc, char** argv) : argc_(argc), argv_(argv), gui_(std::make_unique<Gui>()) {}

Runtime::~Runtime() = default;

bool Runtime::StartGui(std::string* error) {
  // A second call, or a QApplication made elsewhere, is accepted as it is.
  if (QApplication::instance() != nullptr) return true;
#if !defined(_WIN32) && !defined(__APPLE__)
  // On systems other than Windows and macOS, a missing display is reported here with a readable
  // message instead of letting Qt fail to start. Setting QT_QPA_PLATFORM skips the check.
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
  return true;
}

// substr accepts a shorter text whole; longer ones are cut to kMaxAboutText bytes.
void Runtime::SetAboutText(std::string_view text) { about_ = std::string(text.substr(0, kMaxAboutText)); }

// Returns "" both when the folder cannot be read and when it is longer than kMaxFolder.
std::string Runtime::CurrentFolder() const {
  std::error_code ec;
  const std::string folder = fs::current_path(ec).string();
  if (ec || folder.size() > kMaxFolder) return {};
  return folder;
}

// "" for n outside 0 to argc - 1 and for a null entry.
std::string Runtime::Argument(int n) const {
  if (n < 0 || n >= argc_ || argv_[n] == nullptr) return {};
  return argv_[n];
}

// The path is made absolute when possible, else split as given. Example on POSIX: "/a/b/c.txt"
// gives drive "", folder "/a/b/", name "c", extension ".txt"; "/c.txt" gives folder "/" with no
// second separator.
PathParts Runtime::SplitPath(std::string_view path) {
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(path), ec);
  if (ec) p = fs::path(path);
  PathParts parts;
  parts.drive = p.root_name().string();
  fs::path folder = p.parent_path().relative_path();
  parts.folder = p.root_directory().string() + folder.string();
  if (!folder.empty()) parts.folder += static_cast<char>(fs::path::preferred_separator);
  parts.name = p.stem().string();
  parts.extension = p.extension().string();
  return parts;
}

std::string Runtime::ExecutableFolder() { return kelvara::ExecutableFolder(); }

// Empty folder entries are skipped and the first match wins; on POSIX the file must also be
// executable by this process.
std::string Runtime::FindProgram(const std::vector<std::string>& folders, const std::string& name) {
#if defined(_WIN32)
  const std::string file = name + ".exe";
#else
  const std::string file = name;
#endif
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    const fs::path candidate = fs::path(folder) / file;
    std::error_code ec;
    if (!fs::is_regular_file(candidate, ec)) continue;
#if !defined(_WIN32)
    if (access(candidate.c_str(), X_OK) != 0) continue;
#endif
    return candidate.string();
  }
  return {};
}

Image Runtime::LoadImageFile(const std::string& path, ImageKind kind) const {
  // Images need a QApplication; without one the result is an empty Image.
  if (QApplication::instance() == nullptr) return {};
  const QString name = QFile::decodeName(QByteArray::fromStdString(path));
  auto data = std::make_shared<Image::Data>();
  data->kind = kind;
  if (kind == ImageKind::kBitmap) {
    // An icon is made from the bitmap too, so SetIcon works with either kind.
    if (!data->pixmap.load(name) || data->pixmap.isNull()) return {};
    data->icon = QIcon(data->pixmap);
  } else {
    // Every image the icon file holds, so each size draws sharp.
    QImageReader reader(name);
    // Reads the file's images in order until a read fails or there is no next one. An icon that is
    // still null means the file gave nothing usable.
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

void Runtime::ShowMessage(const MessageRequest& request) {
  // A handler replaces the box entirely, even when no QApplication exists.
  if (message_handler_) {
    message_handler_(request);
    return;
  }
  if (QApplication::instance() == nullptr) return;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  if (request.icon == MessageIcon::kInformation) icon = QMessageBox::Information;
  if (request.icon == MessageIcon::kError) icon = QMessageBox::Critical;
  // The caption is Latin-1 and the text is decoded as a path. The parent is the active modal
  // widget, so the box sits over the running dialog.
  QMessageBox box(icon, FromBytes(request.caption, false), FromBytes(request.text, true), QMessageBox::Ok,
                  QApplication::activeModalWidget());
  box.exec();
}

namespace {

// The file chooser on Qt's own file dialog, so that it behaves alike on every
// desktop: a new name can be typed, nothing asks about overwriting.
FileAnswer RealFileDialog(const FileRequest& request) {
  // A cancel, or an empty selection, gives the default FileAnswer, which is not chosen.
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
    // A caption that already ends in "(…)" loses it, so the patterns are not shown twice. Example:
    // caption "Input (*.inp)" with pattern "*.inp;*.*" becomes "Input (*.inp *)". open > 0 keeps a
    // caption that starts with '('.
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
  // filter_index counts from 1; a value out of range leaves Qt's own choice.
  if (request.filter_index >= 1 && request.filter_index <= filters.size()) {
    dialog.selectNameFilter(filters[request.filter_index - 1]);
  }
  const QString folder = FromBytes(request.initial_folder, true);
  // A folder that is not there is ignored.
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) dialog.setDirectory(folder);
  if (!request.file_name.empty()) dialog.selectFile(FromBytes(request.file_name, true));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return {true, ToBytes(dialog.selectedFiles().front(), true)};
}

}  // namespace

// Both the handler's answer and the real dialog's are checked the same way. The default extension
// is added only when the name has none and no file of exactly that name exists. Example: "model"
// with "inp" gives "model.inp", unless "model" exists.
FileAnswer Runtime::ChooseFile(const FileRequest& request) {
  FileAnswer answer = file_handler_ ? file_handler_(request) : RealFileDialog(request);
  if (!answer.chosen || answer.path.empty()) return {};
  std::error_code ec;
  fs::path path = fs::absolute(fs::path(answer.path), ec);
  if (ec) return {};
  if (!request.default_extension.empty() && !path.has_extension() && !fs::exists(path, ec)) {
    path += "." + request.default_extension;
  }
  const fs::path folder = path.parent_path();
  // An answer in a missing folder is reported and treated as not chosen.
  if (!fs::is_directory(folder, ec)) {
    ShowMessage({"Message", folder.string() + ": the folder does not exist", MessageIcon::kError});
    return {};
  }
  // Choosing a file makes its folder the current folder.
  fs::current_path(folder, ec);
  return {true, path.string()};
}

ProgramResult Runtime::RunProgram(const ProgramRequest& request) {
  // A handler replaces the whole run, the disabling of windows included.
  if (program_handler_) return program_handler_(request);
  ProgramResult result;
  QProcess process;
  process.setProgram(QFile::decodeName(QByteArray::fromStdString(request.program)));
  QStringList arguments;
  for (const std::string& a : request.arguments) arguments << QFile::decodeName(QByteArray::fromStdString(a));
  process.setArguments(arguments);
  // The program's output goes to this process's own stdout and stderr.
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(QIODevice::ReadOnly);
  // -1 waits with no time limit.
  if (!process.waitForStarted(-1)) {
    result.error = ToBytes(process.errorString(), false);
    return result;
  }
  result.started = true;
  // Wait in an event loop so the windows still repaint, with every window
  // disabled so that the dialog takes no input until the program ends.
  std::vector<QPointer<QWidget>> disabled;
  // Only windows that are visible and enabled now are disabled and recorded, so one disabled
  // beforehand stays disabled afterwards. QPointer turns a window deleted during the wait into
  // null.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->isEnabled()) {
      w->setEnabled(false);
      disabled.emplace_back(w);
    }
  }
  // waiting_ makes Waiting() true, which closeEvent uses to refuse closing. A counter also covers
  // nested runs.
  ++waiting_;
  // A program that has already ended has emitted finished, so a loop started now would never quit.
  if (process.state() != QProcess::NotRunning) {
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    loop.exec();
  }
  --waiting_;
  for (const QPointer<QWidget>& w : disabled) {
    if (w) w->setEnabled(true);
  }
  // exitCode is the program's status after a normal exit; after a crash, crashed is set.
  result.crashed = process.exitStatus() == QProcess::CrashExit;
  result.exit_status = process.exitCode();
  return result;
}

// ---------------------------------------------------------------- dialog

Dialog::Dialog(Runtime& runtime) : runtime_(runtime) {}

// Release destroys the MainWindow, and Qt's parenting takes every control widget with it.
Dialog::~Dialog() { Release(); }

void Dialog::Release() { window_.reset(); }

// Starts from nothing, so calling it again drops the earlier widgets and every callback registered
// before.
void Dialog::Initialise(const DialogTemplate& t) {
  Release();
  window_ = std::make_unique<Window>();
  Window& w = *window_;
  template_id_ = t.id;
  w.controls.assign(t.controls.begin(), t.controls.end());
  // A stable sort keeps template order among controls that share a place.
  std::stable_sort(w.controls.begin(), w.controls.end(),
                   [](const ControlTemplate& a, const ControlTemplate& b) { return a.place < b.place; });

  w.dialog = std::make_unique<MainWindow>(*this);
  MainWindow* d = w.dialog.get();
  d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                    Qt::WindowCloseButtonHint);
  d->setWindowTitle(FromBytes(t.caption, false));
  d->setWindowModality(Qt::ApplicationModal);
  // The initialise callback is the one registered under the template's own id, run with
  // kInitialise.
  d->initialise_ = [this] { Run(template_id_, kInitialise); };
  // Without a close check every close is allowed.
  d->may_close_ = [this](int id) { return !close_check_ || close_check_(*this, id); };

  w.font = ChooseFont(t.font_family, t.font_points);
  d->setFont(w.font);
  w.units = UnitsOf(w.font);
  const QFontMetrics fm(w.font);
  // Four dialog units make one base width and eight one base height. Example: with units (7, 16),
  // a width of 200 gives MulDiv(200, 7, 4) = 350 px and a height of 100 gives MulDiv(100, 16, 8) =
  // 200 px.
  auto px_x = [&](int dlu) { return MulDiv(dlu, w.units.x, 4); };
  auto px_y = [&](int dlu) { return MulDiv(dlu, w.units.y, 8); };
  d->setFixedSize(px_x(t.width), px_y(t.height));

  // The About text, on F1 and in the context menu.
  auto* about = new QAction(QStringLiteral("About Kelvara"), d);
  about->setShortcut(QKeySequence(Qt::Key_F1));
  QObject::connect(about, &QAction::triggered, d, [this] {
    runtime_.ShowMessage({"About Kelvara", runtime_.AboutText(), MessageIcon::kInformation});
  });
  d->addAction(about);
  d->setContextMenuPolicy(Qt::ActionsContextMenu);

  std::vector<QRect> rects;
  for (const ControlTemplate& c : w.controls) {
    const QRect rect(px_x(c.x), px_y(c.y), px_x(c.width), px_y(c.height));
    // A null caption is taken as empty; captions are read as Latin-1.
    const QString caption = QString::fromLatin1(c.caption != nullptr ? c.caption : "");
    QWidget* widget = nullptr;
    switch (c.kind) {
      case ControlKind::kEdit: {
        auto* edit = new QLineEdit(d);
        const int id = c.id;
        // textEdited fires only for typing, not for setText, so SetText never raises kChanged.
        QObject::connect(edit, &QLineEdit::textEdited, d, [this, id] { Run(id, kChanged); });
        widget = edit;
        break;
      }
      case ControlKind::kLabel: {
        auto* label = new QLabel(caption, d);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Labels and group boxes let mouse events pass to whatever lies under them.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        widget = label;
        break;
      }
      case ControlKind::kGroupBox: {
        auto* box = new QGroupBox(caption, d);
        box->setFocusPolicy(Qt::NoFocus);
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        widget = box;
        break;
      }
      case ControlKind::kPushButton:
      case ControlKind::kDefaultPushButton: {
        auto* button = new QPushButton(d);
        // With autoDefault, a focused button is the one Enter presses.
        button->setAutoDefault(true);
        if (c.kind == ControlKind::kDefaultPushButton) button->setDefault(true);
        // Image buttons show no text, but the caption stays as the accessible name, with line
        // breaks made blanks.
        if ((c.styles & (kIconImage | kBitmapImage)) == 0) button->setText(caption);
        button->setAccessibleName(QString(caption).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        const int id = c.id;
        // A button that has a callback runs it with kClicked; one without closes the dialog, its
        // id becoming the result.
        QObject::connect(button, &QPushButton::clicked, d, [this, id] {
          if (window_->callbacks.count(id) != 0) {
            Run(id, kClicked);
          } else {
            window_->dialog->Close(id);
          }
        });
        widget = button;
        break;
      }
      case ControlKind::kListBox: {
        auto* list = new QListWidget(d);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setUniformItemSizes(true);
        const int id = c.id;
        // SetInteger and SetText block this signal, so only the user's choices raise kSelected.
        QObject::connect(list, &QListWidget::itemSelectionChanged, d, [this, id] { Run(id, kSelected); });
        widget = list;
        break;
      }
      case ControlKind::kPicture: {
        auto* picture = new QLabel(d);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The caption names a resource ":/kelvara/bitmap<caption>.png". A missing one leaves an
        // empty label; otherwise it is scaled to fit, keeping its shape.
        const QPixmap pixmap(QStringLiteral(":/kelvara/bitmap") + caption + QStringLiteral(".png"));
        if (!pixmap.isNull()) {
          picture->setPixmap(pixmap.scaled(rect.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
        widget = picture;
        break;
      }
    }
    widget->setGeometry(rect);
    if ((c.styles & kHidden) != 0) widget->hide();
    rects.push_back(rect);
    w.by_place.push_back(widget);
    // id -1 marks a control reachable only by place. Of controls that share an id, the later one
    // takes the by_id entry.
    if (c.id != -1) {
      Window::Control& control = w.by_id[c.id];
      control.t = &c;
      control.widget = widget;
      control.caption = caption;
      control.path = (c.styles & kPathText) != 0;
    }
  }

  // Labels whose captions need more room than the template gives them grow
  // into the free space beside them: first to the right, then to the left,
  // and downward for lines that wrap.
  const int client_width = d->width();
  for (std::size_t i = 0; i < w.controls.size(); ++i) {
    const ControlTemplate& c = w.controls[i];
    if (c.kind != ControlKind::kLabel) continue;
    QRect rect = rects[i];
    const QString text = static_cast<QLabel*>(w.by_place[i])->text();
    // A label's line count is at least its explicit lines and at least what its template height
    // holds, rounded. Example: height 20 with line spacing 16 gives (20 + 8) / 16 = 1.
    const int parts = static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
    const int lines = std::max(parts, (rect.height() + fm.lineSpacing() / 2) / fm.lineSpacing());
    const int tallest = std::max(rect.height(), lines * fm.lineSpacing());
    int width = rect.width();
    QSize box = TextBox(fm, text, width);
    // The label widens one pixel at a time, by at most 200 px, until the wrapped text fits within
    // the width and the height allowed by those lines. If it never fits, the height below takes
    // the rest.
    while ((box.width() > width || box.height() > tallest) && width < rect.width() + 200) {
      box = TextBox(fm, text, ++width);
    }
    const int height = std::max(rect.height(), box.height());
    const int extra = width - rect.width();
    // Labels whose text fits as they are stay untouched.
    if (extra == 0 && height == rect.height()) continue;
    int right_room = client_width - rect.right() - 1;
    int left_room = rect.left();
    // The room on each side is cut by every other visible control, except group boxes, that
    // overlaps the grown label's rows. The -2 leaves at least one free pixel, since right() is
    // inclusive. rects already holds earlier labels at their grown size.
    for (std::size_t j = 0; j < w.controls.size(); ++j) {
      const ControlTemplate& o = w.controls[j];
      if (j == i || o.kind == ControlKind::kGroupBox || (o.styles & kHidden) != 0) continue;
      const QRect& r = rects[j];
      if (r.bottom() < rect.top() || r.top() > rect.top() + height - 1) continue;
      if (r.left() > rect.right()) right_room = std::min(right_room, r.left() - rect.right() - 2);
      if (r.right() < rect.left()) left_room = std::min(left_room, rect.left() - r.right() - 2);
    }
    // The extra width is taken from the right first and the rest from the left, and whatever
    // neither side has room for is dropped. Example: extra 30, right room 10, left room 50 gives
    // 10 to the right and 20 to the left. The new height is always applied.
    const int to_right = std::clamp(extra, 0, std::max(right_room, 0));
    const int to_left = std::clamp(extra - to_right, 0, std::max(left_room, 0));
    rect.setLeft(rect.left() - to_left);
    rect.setWidth(rect.width() + to_right);
    rect.setHeight(height);
    rects[i] = rect;
    w.by_place[i]->setGeometry(rect);
  }

  // Group boxes lie under the controls they frame.
  for (std::size_t i = 0; i < w.controls.size(); ++i) {
    // lower() moves the widget to the bottom of its siblings.
    if (w.controls[i].kind == ControlKind::kGroupBox) w.by_place[i]->lower();
  }
}

void Dialog::SetCallback(int id, Callback callback) {
  // Ignored before Initialise, and a later Initialise drops it, so callbacks belong after
  // Initialise.
  if (window_) window_->callbacks[id] = std::move(callback);
}

void Dialog::Run(int id, int reason) {
  if (!window_) return;
  auto it = window_->callbacks.find(id);
  if (it == window_->callbacks.end()) return;
  // The copy lets a callback replace or remove its own entry safely.
  Callback callback = it->second;  // the map may change while it runs
  callback(*this, id, reason);
}

// Acts only on list boxes. kEntryCount sets the number of entries to `value` (0 for a negative
// one), removing from the end or adding empty items one font height tall. kSelection counts from
// 1, and any other value clears the selection. Blocking signals keeps kSelected from firing.
void Dialog::SetInteger(int id, int value, Index index) {
  Window::Control* c = window_ ? window_->Find(id) : nullptr;
  if (c == nullptr) return;
  auto* list = qobject_cast<QListWidget*>(c->widget);
  if (list == nullptr) return;
  const QSignalBlocker quiet(list);
  if (index == Index::kEntryCount) {
    const int count = std::max(value, 0);
    const int height = QFontMetrics(window_->font).height();
    while (list->count() > count) delete list->takeItem(list->count() - 1);
    while (list->count() < count) {
      auto* item = new QListWidgetItem(list);
      item->setSizeHint(QSize(1, height));
    }
  } else if (index == Index::kSelection) {
    if (value >= 1 && value <= list->count()) {
      list->setCurrentRow(value - 1, QItemSelectionModel::ClearAndSelect);
    } else {
      list->clearSelection();
    }
  }
}

// 0 for a missing control, one that is not a list, or no selection; otherwise the selection counts
// from 1.
int Dialog::GetInteger(int id, Index index) const {
  const Window::Control* c = window_ ? window_->Find(id) : nullptr;
  if (c == nullptr) return 0;
  auto* list = qobject_cast<QListWidget*>(c->widget);
  if (list == nullptr) return 0;
  if (index == Index::kEntryCount) return list->count();
  if (index == Index::kSelection) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? 0 : list->row(selected.front()) + 1;
  }
  return 0;
}

void Dialog::SetText(int id, std::string_view text) {
  Window::Control* c = window_ ? window_->Find(id) : nullptr;
  if (c == nullptr) return;
  // Non-path edits put the cursor at the start so the text's beginning shows; path edits leave it
  // at the end.
  const QString value = FromBytes(text, c->path);
  if (auto* edit = qobject_cast<QLineEdit*>(c->widget)) {
    edit->setText(value);
    if (!c->path) edit->setCursorPosition(0);
  } else if (auto* button = qobject_cast<QPushButton*>(c->widget)) {
    c->caption = value;
    // An image button only stores the new caption, which GetText returns.
    if ((c->t->styles & (kIconImage | kBitmapImage)) == 0) button->setText(value);
  } else if (auto* label = qobject_cast<QLabel*>(c->widget)) {
    label->setText(value);
  }
}

// Entries count from 1; out-of-range entries are ignored.
void Dialog::SetText(int id, std::string_view text, int entry) {
  Window::Control* c = window_ ? window_->Find(id) : nullptr;
  if (c == nullptr) return;
  auto* list = qobject_cast<QListWidget*>(c->widget);
  if (list == nullptr || entry < 1 || entry > list->count()) return;
  const QSignalBlocker quiet(list);
  list->item(entry - 1)->setText(FromBytes(text, false));
}

// Edits give their text, lists their selected entry ("" with none), labels their text, and buttons
// their stored caption.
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

std::string Dialog::GetText(int id, std::size_t length) const {
  std::string text = GetText(id);
  // Pads with blanks or cuts to exactly `length` bytes. Example: "abc" with 5 gives "abc  ".
  text.resize(length, ' ');
  return text;
}

// Only kEnabled is acted on; other indexes are ignored.
void Dialog::SetLogical(int id, bool value, Index index) {
  Window::Control* c = window_ ? window_->Find(id) : nullptr;
  if (c == nullptr || index != Index::kEnabled) return;
  c->widget->setEnabled(value);
}

bool Dialog::GetLogical(int id, Index index) const {
  const Window::Control* c = window_ ? window_->Find(id) : nullptr;
  if (c == nullptr || index != Index::kEnabled) return false;
  // isEnabledTo ignores the dialog's own state, so a dialog disabled during RunProgram still
  // reports its controls' own settings.
  return c->widget->isEnabledTo(window_->dialog.get());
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
    const QList<QSize> sizes = image.data()->icon.availableSizes();
    for (const QSize& s : sizes) {
      if (s.width() <= room.width() && s.height() <= room.height() && s.width() > size.width()) size = s;
    }
    if (size.isEmpty() && !sizes.isEmpty()) size = sizes.front();
  }
  button->setIcon(image.data()->icon);
  button->setIconSize(size.scaled(room, Qt::KeepAspectRatio).boundedTo(size));
}

// Centres the dialog on the primary screen's free area, then runs it; the result is the id given
// to Close, and 0 when there is no window.
int Dialog::RunModal() {
  if (!window_) return 0;
  MainWindow* d = window_->dialog.get();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    d->move(area.center() - QPoint(d->width() / 2, d->height() / 2));
  }
  return d->exec();
}

// ---------------------------------------------------------------- Qt access

QDialog* DialogWidget(Dialog& dialog) { return dialog.window() ? dialog.window()->dialog.get() : nullptr; }

// Null when there is no window or no control with this id.
QWidget* ControlWidget(Dialog& dialog, int id) {
  Dialog::Window* w = dialog.window();
  if (w == nullptr) return nullptr;
  Dialog::Window::Control* c = w->Find(id);
  return c == nullptr ? nullptr : c->widget;
}

// A linear search; the first control at `place` wins, and null when none is there.
QWidget* ControlAtPlace(Dialog& dialog, int place) {
  Dialog::Window* w = dialog.window();
  if (w == nullptr) return nullptr;
  for (std::size_t i = 0; i < w->controls.size(); ++i) {
    if (w->controls[i].place == place) return w->by_place[i];
  }
  return nullptr;
}

BaseUnits DialogBaseUnits(Dialog& dialog) { return dialog.window() ? dialog.window()->units : BaseUnits{}; }

QFont DialogFont(Dialog& dialog) { return dialog.window() ? dialog.window()->font : QFont(); }

}  // namespace kelvara::platform
