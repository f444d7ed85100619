// SPDX-License-Identifier: MIT
// The preview window's side panel on Qt: the shared panel tables in table
// widgets, the notes and warnings, and the details of what is picked.
#include "preview/qt/panel.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "preview/qt/preview_window.h"
#include "preview/qt/scene_painter.h"
#include "figures/summary.h"
#include "preview/view_navigation.h"
#include "platform/qt/qt_text.h"

namespace kelvara::preview {
namespace {

// A table as high as its rows (and a scroll bar when its columns are wider
// than the panel), so that the side panel scrolls rather than each table.
// Ctrl+C copies the whole table as tab-separated text, the panel's own.
class FullTable : public QTableWidget {
 public:
  using QTableWidget::QTableWidget;

  // The cells shown, as the panel made them.
  void SetCells(PanelTable cells) { cells_ = std::move(cells); }

  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Copy)) {
      QApplication::clipboard()->setText(QString::fromStdString(TableAsTsv(cells_)));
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

 private:
  PanelTable cells_;
};

}  // namespace

QTableWidget* NewPanelTable(QWidget* parent) {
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

void FillPanelTable(QTableWidget* table, const PanelTable& cells) {
  auto strings = [](const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& t : texts) list << qt_text::FromUtf8(t);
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
      const bool left =
          static_cast<std::size_t>(c) < cells.left_aligned.size() && cells.left_aligned[static_cast<std::size_t>(c)];
      auto* item = new QTableWidgetItem(qt_text::FromUtf8(row[static_cast<std::size_t>(c)]));
      item->setTextAlignment((left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
      table->setItem(r, c, item);
    }
  }
  static_cast<FullTable*>(table)->SetCells(cells);  // every panel table is a FullTable
}

QWidget* PanelSection(const QString& title, QWidget* content, QWidget* extra) {
  auto* box = new QGroupBox(title);
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(content);
  if (extra != nullptr) layout->addWidget(extra);
  return box;
}

void QtPreviewWindow::FillTables() {
  const bool open = model_ != nullptr;
  ShowDetails({});
  warnings_box_->hide();
  warnings_->clear();
  for (QTableWidget* table : {summary_, groups_, materials_}) {
    table->clear();
    table->setRowCount(0);
    static_cast<FullTable*>(table)->SetCells({});
  }
  mass_note_->clear();
  if (!open) return;
  const AnalysisModel& m = *model_;

  FillPanelTable(summary_, SummaryTable(m));
  summary_->horizontalHeader()->setStretchLastSection(true);
  mass_note_->setText(QString::fromStdString(MassNote(m)));
  FillPanelTable(groups_, GroupsTable(m));
  for (std::int32_t g = 1; g <= static_cast<std::int32_t>(m.groups.size()); ++g) {
    QPixmap swatch(12, 12);
    swatch.fill(ToQColor(TrussScene::GroupColour(g)));
    groups_->item(g - 1, 0)->setIcon(QIcon(swatch));
  }
  FillPanelTable(materials_, MaterialsTable(m));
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

  if (!m.warnings.empty()) {
    QStringList lines;
    for (const std::string& w : m.warnings) lines << qt_text::FromUtf8(w);
    warnings_->setText(lines.join('\n'));
    warnings_box_->show();
  }
}

void QtPreviewWindow::ShowDetails(const Pick& pick) {
  const std::string text = model_ ? Describe(*model_, pick) : std::string();
  details_->setText(text.empty() ? tr(kNothingPicked) : qt_text::FromUtf8(text));
}

}  // namespace kelvara::preview
