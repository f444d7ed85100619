// SPDX-License-Identifier: MIT
// The widgets of the preview window's side panel on Qt: the tables that show
// the shared panel tables (figures/tables.h) and the framed sections that
// hold them. QtPreviewWindow's FillTables and ShowDetails (panel.cc) fill
// them.
#ifndef KELVARA_PREVIEW_QT_PANEL_H_
#define KELVARA_PREVIEW_QT_PANEL_H_

#include <QString>
#include <QTableWidget>
#include <QWidget>

#include "figures/tables.h"

namespace kelvara::preview {

// A table as high as its rows (and a scroll bar when its columns are wider
// than the panel), so that the side panel scrolls rather than each table.
// Ctrl+C on it copies the cells it was last filled with as the panel's
// tab-separated text (TableAsTsv).
QTableWidget* NewPanelTable(QWidget* parent);

// Fills a table made by NewPanelTable with the panel's cells, captions as
// headers.
void FillPanelTable(QTableWidget* table, const PanelTable& cells);

// A framed section of the panel: a caption over `content` (and `extra`).
QWidget* PanelSection(const QString& title, QWidget* content, QWidget* extra = nullptr);

}  // namespace kelvara::preview

#endif  // KELVARA_PREVIEW_QT_PANEL_H_
