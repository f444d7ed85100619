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
#include <QStringDecoder>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "model/model.h"
#include "preview/qt/export.h"
#include "preview/panel.h"
#include "preview/read_model.h"
#include "preview/qt/truss_view.h"
#include "number_text/number_text.h"

namespace kelvara::preview {
namespace {

const char kAppName[] = "Kelvara Preview";

// The files hold titles and units in Latin-1; one edited by hand may hold
// UTF-8, shown as such when it is valid.
QString Text(const std::string& s) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = utf8.decode(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
  return utf8.hasError() ? QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())) : decoded;
}

// Waits this long after a change on disk before reading, so that a writer
// that is not done yet is not caught half-way.
constexpr int kReloadDelayMs = 250;

}  // namespace

QString TableAsTsv(const QTableWidget* table) {
  const bool row_names = !table->verticalHeader()->isHidden();
  auto header = [](const QTableWidgetItem* item) { return item != nullptr ? item->text() : QString(); };
  QStringList lines;
  if (!table->horizontalHeader()->isHidden()) {
    QStringList cells;
    if (row_names) cells << QString();
    for (int c = 0; c < table->columnCount(); ++c) cells << header(table->horizontalHeaderItem(c));
    lines << cells.join('\t');
  }
  for (int r = 0; r < table->rowCount(); ++r) {
    QStringList cells;
    if (row_names) cells << header(table->verticalHeaderItem(r));
    for (int c = 0; c < table->columnCount(); ++c) cells << header(table->item(r, c));
    lines << cells.join('\t');
  }
  return lines.join('\n') + '\n';
}

namespace {

// A table as high as its rows (and a scroll bar when its columns are wider
// than the panel), so that the side panel scrolls rather than each table.
// Ctrl+C copies the whole table as tab-separated text.
class FullTable : public QTableWidget {
 public:
  using QTableWidget::QTableWidget;

  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Copy)) {
      QApplication::clipboard()->setText(TableAsTsv(this));
      event->accept();
      return;
    }
    QTableWidget::keyPressEvent(event);
  }

  QSize sizeHint() const override {
    int height = 2 * frameWidth() + verticalHeader()->length();
    if (!horizontalHeader()->isHidden()) height += horizontalHeader()->sizeHint().height();
    const int columns = horizontalHeader()->length() + (verticalHeader()->isHidden() ? 0 : verticalHeader()->width());
    if (columns > width() - 2 * frameWidth()) height += horizontalScrollBar()->sizeHint().height();
    return {QTableWidget::sizeHint().width(), height};
  }
  QSize minimumSizeHint() const override { return {QTableWidget::minimumSizeHint().width(), sizeHint().height()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QTableWidget::resizeEvent(event);
    updateGeometry();  // the scroll bar may have come or gone
  }
};

QTableWidget* NewTable(QWidget* parent) {
  auto* table = new FullTable(parent);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->setFocusPolicy(Qt::ClickFocus);  // to take Ctrl+C
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  table->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  table->setWordWrap(false);
  table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  return table;
}

// Fills the table with the panel's cells, captions as headers.
void FillTable(QTableWidget* table, const PanelTable& cells) {
  auto strings = [](const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& t : texts) list << QString::fromStdString(t);
    return list;
  };
  const int columns = static_cast<int>(cells.cells.empty() ? cells.columns.size() : cells.cells.front().size());
  table->setColumnCount(std::max(columns, static_cast<int>(cells.columns.size())));
  table->setRowCount(static_cast<int>(cells.cells.size()));
  table->horizontalHeader()->setVisible(!cells.columns.empty());
  table->verticalHeader()->setVisible(!cells.row_names.empty());
  if (!cells.columns.empty()) table->setHorizontalHeaderLabels(strings(cells.columns));
  if (!cells.row_names.empty()) table->setVerticalHeaderLabels(strings(cells.row_names));
  for (int r = 0; r < table->rowCount(); ++r) {
    const std::vector<std::string>& row = cells.cells[static_cast<std::size_t>(r)];
    for (int c = 0; c < static_cast<int>(row.size()); ++c) {
      const bool left = static_cast<std::size_t>(c) < cells.left_aligned.size() &&
                        cells.left_aligned[static_cast<std::size_t>(c)];
      auto* item = new QTableWidgetItem(QString::fromStdString(row[static_cast<std::size_t>(c)]));
      item->setTextAlignment((left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
      table->setItem(r, c, item);
    }
  }
}

QWidget* Section(const QString& title, QWidget* content, QWidget* extra = nullptr) {
  auto* box = new QGroupBox(title);
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(content);
  if (extra != nullptr) layout->addWidget(extra);
  return box;
}

}  // namespace

PreviewWindow::PreviewWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(kAppName);
  view_ = new TrussView(this);

  auto* panel = new QWidget;
  auto* panel_layout = new QVBoxLayout(panel);
  summary_ = NewTable(panel);
  groups_ = NewTable(panel);
  materials_ = NewTable(panel);
  mass_note_ = new QLabel;
  mass_note_->setWordWrap(true);
  details_ = new QLabel;
  details_->setWordWrap(true);
  details_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  details_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  details_->setMinimumHeight(details_->fontMetrics().lineSpacing() * 6);
  reload_message_ = new QLabel;
  reload_message_->setWordWrap(true);
  reload_message_->setStyleSheet(QStringLiteral("color: #b00000"));
  reload_message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  reload_message_->hide();
  warnings_ = new QLabel;
  warnings_->setWordWrap(true);
  warnings_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  warnings_box_ = Section(tr("Geometry warnings"), warnings_);
  warnings_box_->hide();
  panel_layout->addWidget(reload_message_);
  panel_layout->addWidget(warnings_box_);
  panel_layout->addWidget(Section(tr("Summary"), summary_, mass_note_));
  panel_layout->addWidget(Section(tr("Groups"), groups_));
  panel_layout->addWidget(Section(tr("Materials"), materials_));
  panel_layout->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setWidget(panel);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  // The details of the node or element stay in sight below the tables.
  auto* side = new QWidget;
  side_ = side;
  side->setMinimumWidth(420);
  auto* side_layout = new QVBoxLayout(side);
  side_layout->setContentsMargins(0, 0, 0, 0);
  side_layout->addWidget(scroll, 1);
  side_layout->addWidget(Section(tr("Node or element"), details_));

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->addWidget(view_);
  splitter->addWidget(side);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 0);
  splitter->setCollapsible(0, false);
  splitter->setSizes({820, 460});
  setCentralWidget(splitter);

  location_ = new QLabel;
  statusBar()->addPermanentWidget(location_);
  CreateActions();
  connect(view_, &TrussView::Hovered, this, &PreviewWindow::ShowHover);
  connect(view_, &TrussView::Selected, this, &PreviewWindow::ShowSelection);
  watcher_ = new QFileSystemWatcher(this);
  reload_timer_ = new QTimer(this);
  reload_timer_->setSingleShot(true);
  reload_timer_->setInterval(kReloadDelayMs);
  connect(watcher_, &QFileSystemWatcher::fileChanged, reload_timer_, qOverload<>(&QTimer::start));
  connect(watcher_, &QFileSystemWatcher::directoryChanged, reload_timer_, qOverload<>(&QTimer::start));
  connect(reload_timer_, &QTimer::timeout, this, &PreviewWindow::FileChanged);
  FillPanel();
  resize(1280, 760);
}

PreviewWindow::~PreviewWindow() {
  view_->SetModel(nullptr);  // the view must not outlive the model it draws
}

void PreviewWindow::CreateActions() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  QToolBar* tools = addToolBar(tr("Tools"));
  tools->setMovable(false);

  QAction* open = file->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton), tr("&Open..."), this,
                                  &PreviewWindow::ChooseFile);
  open->setShortcut(QKeySequence::Open);
  reload_ = file->addAction(style()->standardIcon(QStyle::SP_BrowserReload), tr("&Reload"), this,
                            &PreviewWindow::Reload);
  reload_->setShortcut(QKeySequence::Refresh);
  export_ = file->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), tr("&Export Drawing..."), this,
                            &PreviewWindow::ExportAs);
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
  node_numbers_ = view->addAction(tr("&Node Numbers"), view_, &TrussView::SetNodeNumbers);
  node_numbers_->setCheckable(true);
  node_numbers_->setChecked(view_->options().node_numbers);
  node_numbers_->setShortcut(QKeySequence(Qt::Key_N));
  element_numbers_ = view->addAction(tr("&Element Numbers"), view_, &TrussView::SetElementNumbers);
  element_numbers_->setCheckable(true);
  element_numbers_->setChecked(view_->options().element_numbers);
  element_numbers_->setShortcut(QKeySequence(Qt::Key_E));
  tools->addAction(fit);
  tools->addAction(zoom_in);
  tools->addAction(zoom_out);
  tools->addSeparator();
  tools->addAction(node_numbers_);
  tools->addAction(element_numbers_);

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->addAction(tr("&About"), this, [this] {
    QMessageBox::about(this, tr("About %1").arg(kAppName),
                       QString(kAppName) + "\n\n" + Text(about_));
  });
}

Status PreviewWindow::Open(const QString& path) { return Load(path, false); }

Status PreviewWindow::Load(const QString& path, bool keep_view) {
  const QFileInfo info(path);
  const QDateTime time = info.lastModified();
  const qint64 size = info.size();
  auto fresh = std::make_unique<AnalysisModel>();
  const Status s = ReadModel(path.toStdString(), fresh.get());
  if (!s.ok()) return s;
  view_->SetModel(fresh.get(), keep_view);  // before the old model goes
  model_ = std::move(fresh);
  path_ = path;
  loaded_time_ = time;
  loaded_size_ = size;
  reload_message_->hide();
  FillPanel();
  Watch();
  return s;
}

// Watches the file and its folder: a writer that renames a new file over
// the old one ends the watch on the file itself.
void PreviewWindow::Watch() {
  if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
  if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
  if (path_.isEmpty()) return;
  watcher_->addPath(QFileInfo(path_).absolutePath());
  if (QFileInfo::exists(path_)) watcher_->addPath(path_);
}

void PreviewWindow::FileChanged() {
  if (path_.isEmpty()) return;
  const QFileInfo info(path_);
  if (!info.exists()) {
    Watch();  // the writer may be between removing and renaming
    return;
  }
  if (info.lastModified() == loaded_time_ && info.size() == loaded_size_ && watcher_->files().contains(path_)) return;
  Reload();
}

void PreviewWindow::SetNumbers(const DrawOptions& numbers) {
  node_numbers_->setChecked(numbers.node_numbers);
  element_numbers_->setChecked(numbers.element_numbers);
  view_->SetNodeNumbers(numbers.node_numbers);
  view_->SetElementNumbers(numbers.element_numbers);
}

void PreviewWindow::FillPanel() {
  const bool open = model_ != nullptr;
  reload_->setEnabled(open);
  export_->setEnabled(open);
  setWindowTitle(open ? QFileInfo(path_).fileName() + " – " + kAppName : QString(kAppName));
  location_->setText(open ? QDir::toNativeSeparators(path_) : QString());
  ShowDetails({});
  warnings_box_->hide();
  warnings_->clear();
  summary_->clear();
  groups_->clear();
  materials_->clear();
  summary_->setRowCount(0);
  groups_->setRowCount(0);
  materials_->setRowCount(0);
  mass_note_->clear();
  if (!open) return;
  const AnalysisModel& m = *model_;

  FillTable(summary_, SummaryTable(m));
  summary_->horizontalHeader()->setStretchLastSection(true);
  mass_note_->setText(QString::fromStdString(MassNote(m)));
  FillTable(groups_, GroupsTable(m));
  for (std::int32_t g = 1; g <= static_cast<std::int32_t>(m.groups.size()); ++g) {
    QPixmap swatch(12, 12);
    swatch.fill(TrussDrawing::GroupColour(g));
    groups_->item(g - 1, 0)->setIcon(QIcon(swatch));
  }
  FillTable(materials_, MaterialsTable(m));
  for (QTableWidget* table : {summary_, groups_, materials_}) {
    table->resizeColumnsToContents();
    table->updateGeometry();
  }
  // Room for element ranges of six digits, whatever this file needs.
  const int range_width = groups_->fontMetrics().horizontalAdvance(QStringLiteral("888888–888888")) + 16;
  groups_->setColumnWidth(1, std::max(groups_->columnWidth(1), range_width));
  // The panel as wide as the groups table, so that no column hides behind a scroll bar.
  int groups_width = 2 * groups_->frameWidth();
  for (int c = 0; c < groups_->columnCount(); ++c) groups_width += groups_->columnWidth(c);
  side_->setMinimumWidth(std::max(420, groups_width + 2 * style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 48));

  const std::vector<std::string> warnings = GeometryWarnings(m);
  if (!warnings.empty()) {
    QStringList lines;
    for (const std::string& w : warnings) lines << Text(w);
    warnings_->setText(lines.join('\n'));
    warnings_box_->show();
  }
}

void PreviewWindow::ShowDetails(const Pick& pick) {
  const std::string text = model_ ? Describe(*model_, pick) : std::string();
  details_->setText(text.empty() ? tr(kNothingPicked) : Text(text));
}

void PreviewWindow::ShowHover(Pick pick) {
  if (!model_) return;
  if (pick.kind == Pick::Kind::kNone) {
    statusBar()->clearMessage();
    ShowDetails(view_->selected());
    return;
  }
  ShowDetails(pick);
  statusBar()->showMessage(Text(Describe(*model_, pick)).replace('\n', QStringLiteral(" · ")));
}

void PreviewWindow::ShowSelection(Pick pick) { ShowDetails(pick); }

void PreviewWindow::Complain(const Status& status) {
  QMessageBox::critical(this, kAppName, Text(status.ToString()));
}

void PreviewWindow::ChooseFile() {
  const QString start = path_.isEmpty() ? QString() : QFileInfo(path_).absolutePath();
  const QString chosen = QFileDialog::getOpenFileName(this, tr("Open Analysis Geometry File"), start,
                                                      tr("Analysis geometry files (*.dat);;Geom files (*.geo);;All files (*)"));
  if (chosen.isEmpty()) return;
  const Status s = Open(chosen);
  if (!s.ok()) Complain(s);
}

void PreviewWindow::Reload() {
  if (path_.isEmpty()) return;
  const Status s = Load(path_, true);
  if (s.ok()) {
    statusBar()->showMessage(tr("Read %1 again").arg(QFileInfo(path_).fileName()), 4000);
    return;
  }
  // The model as it was stays in view; the file is watched for the next change.
  const QFileInfo info(path_);
  loaded_time_ = info.lastModified();
  loaded_size_ = info.size();
  Watch();
  reload_message_->setText(tr("The file changed and no longer reads; this is the model as it was.\n%1")
                               .arg(Text(s.ToString())));
  reload_message_->show();
  statusBar()->showMessage(Text(s.ToString()));
}

void PreviewWindow::ExportAs() {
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

Status PreviewWindow::ExportTo(const QString& target) {
  if (!model_) return Status::Error("no model is shown");
  ExportOptions options;
  options.numbers = view_->options();
  options.source = path_.toStdString();
  ExportOutcome outcome;
  const Status s = ExportDrawing(*model_, target, options, &outcome);
  if (!s.ok()) return s;
  QString message = tr("Exported to %1").arg(QDir::toNativeSeparators(target));
  const std::string left_out = LeftOutText(outcome, *model_);
  if (!left_out.empty()) message += "; " + QString::fromStdString(left_out);
  if (!outcome.note.empty()) message += "; " + QString::fromStdString(outcome.note);
  statusBar()->showMessage(message, 8000);
  return s;
}

}  // namespace kelvara::preview
