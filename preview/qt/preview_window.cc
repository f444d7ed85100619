// SPDX-License-Identifier: MIT
#include "preview/qt/preview_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "model/model.h"
#include "preview/qt/export.h"
#include "preview/qt/panel.h"
#include "preview/qt/scene_painter.h"
#include "figures/tables.h"
#include "analysis_file/read_model.h"
#include "preview/qt/truss_view.h"
#include "number_text/number_text.h"
#include "platform/qt/qt_text.h"

namespace kelvara::preview {
namespace {

const char kAppName[] = "Kelvara Preview";

// Waits this long after a change on disk before reading, so that a writer
// that is not done yet is not caught half-way.
constexpr int kReloadDelayMs = 250;

}  // namespace

// The view must exist before CreateActions, which connects actions to its slots, and CreateActions
// must run before FillPanel, which enables or disables reload_ and export_ and sets location_.
QtPreviewWindow::QtPreviewWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(kAppName);
  view_ = new TrussView(this);

  auto* panel = new QWidget;
  auto* panel_layout = new QVBoxLayout(panel);
  summary_ = NewPanelTable(panel);
  groups_ = NewPanelTable(panel);
  materials_ = NewPanelTable(panel);
  mass_note_ = new QLabel;
  mass_note_->setWordWrap(true);
  details_ = new QLabel;
  details_->setWordWrap(true);
  details_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  details_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Keeps room for six lines in the details section whatever the pick describes.
  details_->setMinimumHeight(details_->fontMetrics().lineSpacing() * 6);
  // Hidden until a Reload fails; a later successful Load hides it again.
  reload_message_ = new QLabel;
  reload_message_->setWordWrap(true);
  reload_message_->setStyleSheet(QStringLiteral("color: #b00000"));
  reload_message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  reload_message_->hide();
  warnings_ = new QLabel;
  warnings_->setWordWrap(true);
  warnings_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  warnings_box_ = PanelSection(tr("Geometry warnings"), warnings_);
  warnings_box_->hide();
  panel_layout->addWidget(reload_message_);
  panel_layout->addWidget(warnings_box_);
  panel_layout->addWidget(PanelSection(tr("Summary"), summary_, mass_note_));
  panel_layout->addWidget(PanelSection(tr("Groups"), groups_));
  panel_layout->addWidget(PanelSection(tr("Materials"), materials_));
  panel_layout->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setWidget(panel);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Only the panel scrolls vertically; the tables bring their own horizontal scroll bars, and
  // FillTables widens side_ to fit the groups table.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  // The details of the node or element stay in sight below the tables.
  auto* side = new QWidget;
  // Kept so that FillTables can raise the minimum width to the groups table's columns.
  side_ = side;
  side->setMinimumWidth(420);
  auto* side_layout = new QVBoxLayout(side);
  side_layout->setContentsMargins(0, 0, 0, 0);
  side_layout->addWidget(scroll, 1);
  side_layout->addWidget(PanelSection(tr("Node or element"), details_));

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->addWidget(view_);
  splitter->addWidget(side);
  // The drawing takes all extra width while the panel keeps its size, and the drawing can never be
  // collapsed away.
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 0);
  splitter->setCollapsible(0, false);
  splitter->setSizes({820, 460});
  setCentralWidget(splitter);

  location_ = new QLabel;
  statusBar()->addPermanentWidget(location_);
  CreateActions();
  connect(view_, &TrussView::Hovered, this, &QtPreviewWindow::ShowHover);
  connect(view_, &TrussView::Selected, this, &QtPreviewWindow::ShowSelection);
  // Every change restarts the single-shot timer, so a burst of changes leads to one FileChanged
  // 250 ms after the last of them.
  watcher_ = new QFileSystemWatcher(this);
  reload_timer_ = new QTimer(this);
  reload_timer_->setSingleShot(true);
  reload_timer_->setInterval(kReloadDelayMs);
  connect(watcher_, &QFileSystemWatcher::fileChanged, reload_timer_, qOverload<>(&QTimer::start));
  connect(watcher_, &QFileSystemWatcher::directoryChanged, reload_timer_, qOverload<>(&QTimer::start));
  connect(reload_timer_, &QTimer::timeout, this, &QtPreviewWindow::FileChanged);
  FillPanel();
  resize(1280, 760);
}

// QWidget's destructor deletes the child view only after model_, a member of this class, has been
// destroyed.
QtPreviewWindow::~QtPreviewWindow() {
  view_->SetModel(nullptr);  // the view must not outlive the model it draws
}

// Builds the File, View and Help menus; the toolbar shows the same action objects, so a shortcut
// or checked state applies in both places.
void QtPreviewWindow::CreateActions() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  QToolBar* tools = addToolBar(tr("Tools"));
  tools->setMovable(false);

  QAction* open = file->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton), tr("&Open..."), this,
                                  &QtPreviewWindow::ChooseFile);
  open->setShortcut(QKeySequence::Open);
  // reload_ and export_ are members because FillPanel enables them only while a model is shown.
  reload_ =
      file->addAction(style()->standardIcon(QStyle::SP_BrowserReload), tr("&Reload"), this, &QtPreviewWindow::Reload);
  reload_->setShortcut(QKeySequence::Refresh);
  export_ = file->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), tr("&Export Drawing..."), this,
                            &QtPreviewWindow::ExportAs);
  export_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  file->addSeparator();
  QAction* quit = file->addAction(tr("&Quit"), this, &QWidget::close);
  quit->setShortcut(QKeySequence::Quit);
  tools->addAction(open);
  tools->addAction(reload_);
  tools->addAction(export_);
  tools->addSeparator();

  QMenu* view = menuBar()->addMenu(tr("&View"));
  QAction* fit = view->addAction(tr("&Fit to Window"), view_, &TrussView::FitToWindow);
  fit->setShortcuts({QKeySequence(Qt::Key_F), QKeySequence(Qt::CTRL | Qt::Key_0)});
  QAction* zoom_in = view->addAction(tr("Zoom &In"), view_, &TrussView::ZoomIn);
  zoom_in->setShortcuts(QKeySequence::ZoomIn);
  QAction* zoom_out = view->addAction(tr("Zoom &Out"), view_, &TrussView::ZoomOut);
  zoom_out->setShortcuts(QKeySequence::ZoomOut);
  view->addSeparator();
  // The triggered signal carries the new checked state, which SetNodeNumbers receives; the initial
  // checks come from the view's current options.
  node_numbers_ = view->addAction(tr("&Node Numbers"), view_, &TrussView::SetNodeNumbers);
  node_numbers_->setCheckable(true);
  node_numbers_->setChecked(view_->options().node_numbers);
  node_numbers_->setShortcut(QKeySequence(Qt::Key_N));
  element_numbers_ = view->addAction(tr("&Element Numbers"), view_, &TrussView::SetElementNumbers);
  element_numbers_->setCheckable(true);
  element_numbers_->setChecked(view_->options().element_numbers);
  // Plain E toggles element numbers, while Ctrl+E exports.
  element_numbers_->setShortcut(QKeySequence(Qt::Key_E));
  tools->addAction(fit);
  tools->addAction(zoom_in);
  tools->addAction(zoom_out);
  tools->addSeparator();
  tools->addAction(node_numbers_);
  tools->addAction(element_numbers_);

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  // Shows the application name above the text SetAboutText stored in about_.
  help->addAction(tr("&About"), this, [this] {
    QMessageBox::about(this, tr("About %1").arg(kAppName), QString(kAppName) + "\n\n" + qt_text::FromUtf8(about_));
  });
}

// Open and Reload share Load; only Reload passes true for keep_view.
Status QtPreviewWindow::Open(const QString& path) { return Load(path, false); }

// The time and size are taken before reading, so a file that changes during ReadModel no longer
// matches them and the next FileChanged reads it again; on failure the model, path, stamps and
// watches stay untouched.
Status QtPreviewWindow::Load(const QString& path, bool keep_view) {
  const QFileInfo info(path);
  const QDateTime time = info.lastModified();
  const qint64 size = info.size();
  auto fresh = std::make_unique<AnalysisModel>();
  const Status s = ReadModel(path.toStdString(), fresh.get());
  if (!s.ok()) return s;
  // The view gets the new model before the assignment below frees the old one, so it never holds a
  // freed model.
  view_->SetModel(fresh.get(), keep_view);  // before the old model goes
  model_ = std::move(fresh);
  path_ = path;
  loaded_time_ = time;
  loaded_size_ = size;
  reload_message_->hide();
  FillPanel();
  // The watches are set again for this path, which Open may have changed.
  Watch();
  return s;
}

// Watches the file and its folder: a writer that renames a new file over
// the old one ends the watch on the file itself.
void QtPreviewWindow::Watch() {
  // Clears every watch first. The folder is always watched, but the file only while it exists,
  // since a path that is missing cannot be watched.
  if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
  if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
  if (path_.isEmpty()) return;
  watcher_->addPath(QFileInfo(path_).absolutePath());
  if (QFileInfo::exists(path_)) watcher_->addPath(path_);
}

// Runs when the reload timer fires.
void QtPreviewWindow::FileChanged() {
  if (path_.isEmpty()) return;
  const QFileInfo info(path_);
  // A missing file is only watched again; the folder's change when it reappears brings another
  // call.
  if (!info.exists()) {
    Watch();  // the writer may be between removing and renaming
    return;
  }
  // A change elsewhere in the folder is ignored when the stamp matches and the file is still
  // watched. A file renamed over the old one drops out of files(), so it is read even if its stamp
  // matches.
  if (info.lastModified() == loaded_time_ && info.size() == loaded_size_ && watcher_->files().contains(path_)) return;
  Reload();
}

// setChecked does not emit triggered, so the view is switched explicitly as well as the actions.
void QtPreviewWindow::SetNumbers(const DrawOptions& numbers) {
  node_numbers_->setChecked(numbers.node_numbers);
  element_numbers_->setChecked(numbers.element_numbers);
  view_->SetNodeNumbers(numbers.node_numbers);
  view_->SetElementNumbers(numbers.element_numbers);
}

void QtPreviewWindow::FillPanel() {
  const bool open = model_ != nullptr;
  reload_->setEnabled(open);
  export_->setEnabled(open);
  // For example "frame.dat – Kelvara Preview" while a file is open, and the bare name otherwise.
  setWindowTitle(open ? QFileInfo(path_).fileName() + " – " + kAppName : QString(kAppName));
  location_->setText(open ? QDir::toNativeSeparators(path_) : QString());
  FillTables();
}

// When the pointer leaves every item (kNone), the details fall back to the view's selection. A
// hovered item fills the details and also the status bar, where the lines of its description are
// joined by " · ".
void QtPreviewWindow::ShowHover(Pick pick) {
  if (!model_) return;
  if (pick.kind == Pick::Kind::kNone) {
    statusBar()->clearMessage();
    ShowDetails(view_->selected());
    return;
  }
  ShowDetails(pick);
  statusBar()->showMessage(qt_text::FromUtf8(Describe(*model_, pick)).replace('\n', QStringLiteral(" · ")));
}

void QtPreviewWindow::ShowSelection(Pick pick) { ShowDetails(pick); }

void QtPreviewWindow::Complain(const Status& status) {
  QMessageBox::critical(this, kAppName, qt_text::FromUtf8(status.ToString()));
}

// The chooser starts in the current file's folder; a cancel does nothing, and a file that fails to
// read leaves the shown model in place.
void QtPreviewWindow::ChooseFile() {
  const QString start = path_.isEmpty() ? QString() : QFileInfo(path_).absolutePath();
  const QString chosen =
      QFileDialog::getOpenFileName(this, tr("Open Analysis Geometry File"), start,
                                   tr("Analysis geometry files (*.dat);;Geom files (*.geo);;All files (*)"));
  if (chosen.isEmpty()) return;
  const Status s = Open(chosen);
  if (!s.ok()) Complain(s);
}

// A successful reload keeps the view and shows a note for four seconds.
void QtPreviewWindow::Reload() {
  if (path_.isEmpty()) return;
  const Status s = Load(path_, true);
  if (s.ok()) {
    statusBar()->showMessage(tr("Read %1 again").arg(QFileInfo(path_).fileName()), 4000);
    return;
  }
  // The model as it was stays in view; the file is watched for the next change.
  const QFileInfo info(path_);
  // Storing the stamp of the broken file makes FileChanged ignore it until it changes again; Watch
  // restores a file watch that a rename may have ended.
  loaded_time_ = info.lastModified();
  loaded_size_ = info.size();
  Watch();
  reload_message_->setText(tr("The file changed and no longer reads; this is the model as it was.\n%1")
                               .arg(qt_text::FromUtf8(s.ToString())));
  reload_message_->show();
  statusBar()->showMessage(qt_text::FromUtf8(s.ToString()));
}

// The name offered is the shown file's base with ".svg" in its folder; completeBaseName removes
// only the last suffix, so "frame.v2.dat" becomes "frame.v2.svg".
void QtPreviewWindow::ExportAs() {
  if (!model_) return;
  const QString svg_filter = tr("SVG drawing (*.svg)");
  const QString png_filter = tr("PNG image (*.png)");
  const QString pdf_filter = tr("PDF report (*.pdf)");
  const QString dxf_filter = tr("DXF drawing for CAD (*.dxf)");
  const QString inp_filter = tr("CalculiX input deck (*.inp)");
  QString filter = svg_filter;
  const QFileInfo info(path_);
  QString target = QFileDialog::getSaveFileName(
      this, tr("Export Drawing or Report"), info.absolutePath() + "/" + info.completeBaseName() + ".svg",
      svg_filter + ";;" + png_filter + ";;" + pdf_filter + ";;" + dxf_filter + ";;" + inp_filter, &filter);
  if (target.isEmpty()) return;
  // A name without a known extension gets the chosen filter's; for example "bridge" with the PNG
  // filter becomes "bridge.png", and any other filter gives ".svg".
  if (ExportFormatOf(target) == ExportFormat::kNone) {
    target += filter == png_filter   ? ".png"
              : filter == pdf_filter ? ".pdf"
              : filter == dxf_filter ? ".dxf"
              : filter == inp_filter ? ".inp"
                                     : ".svg";
  }
  const Status s = ExportTo(target);
  if (!s.ok()) Complain(s);
}

// The export uses the number switches as the view shows them and records the shown file as its
// source.
Status QtPreviewWindow::ExportTo(const QString& target) {
  if (!model_) return Status::Error("no model is shown");
  ExportOptions options;
  options.numbers = view_->options();
  options.source = path_.toStdString();
  ExportOutcome outcome;
  const Status s = ExportDrawing(*model_, target, options, &outcome);
  if (!s.ok()) return s;
  QString message = tr("Exported to %1").arg(QDir::toNativeSeparators(target));
  // Each part (the numbers left out and the exporter's note) is added to the eight-second message
  // only when it is not empty.
  const std::string left_out = LeftOutText(outcome, *model_);
  if (!left_out.empty()) message += "; " + QString::fromStdString(left_out);
  if (!outcome.note.empty()) message += "; " + QString::fromStdString(outcome.note);
  statusBar()->showMessage(message, 8000);
  return s;
}

}  // namespace kelvara::preview
