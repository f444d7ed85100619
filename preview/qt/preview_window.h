// SPDX-License-Identifier: MIT
// QtPreviewWindow: the main window of kelvara-preview on Qt (Linux); the
// Windows preview has its own, preview/win32/preview_window.h.
//
// The drawing (TrussView) fills the window; beside it a panel shows the
// summary figures, the groups and the materials (the tables of panel.h, which
// both systems share), warnings about the geometry and the details of the
// node or element under the pointer or last clicked.
// Open() replaces the model only when the new file reads without fault; on
// failure the window keeps what it showed and the caller decides how to
// report the message.
//
// The window watches the file it shows: when it changes on disk (the
// dialog's CREATE writes it anew) it is read again and shown with the same
// zoom and pan. A file that no longer reads leaves the model shown and says
// why above the tables. Ctrl+C on a table copies it as tab-separated text
// (figures/tables.h's, as on every system).
#ifndef KELVARA_PREVIEW_QT_PREVIEW_WINDOW_H_
#define KELVARA_PREVIEW_QT_PREVIEW_WINDOW_H_

#include <QDateTime>
#include <QMainWindow>
#include <QString>
#include <memory>
#include <string>
#include <string_view>

#include "io/status.h"
#include "drawing/scene.h"
#include "figures/summary.h"
#include "analysis_file/analysis_reader.h"

class QAction;
class QFileSystemWatcher;
class QTimer;
class QLabel;
class QTableWidget;

namespace kelvara::preview {

class TrussView;

class QtPreviewWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit QtPreviewWindow(QWidget* parent = nullptr);
  ~QtPreviewWindow() override;

  // Reads the Analysis geometry file at `path`, or generates the model of a
  // Geom file (.geo) in memory, writing nothing, and shows it.
  Status Open(const QString& path);

  // Switches the node and element numbers of the drawing.
  void SetNumbers(const DrawOptions& numbers);

  // The program's About text, shown under the window's name by Help > About.
  void SetAboutText(std::string_view text) { about_ = std::string(text); }

  // Exports what is shown to `path` (the format by its extension) and says
  // so in the status bar; what ExportAs does once a name is chosen.
  Status ExportTo(const QString& path);

  const AnalysisModel* model() const { return model_.get(); }
  const QString& path() const { return path_; }
  TrussView* view() const { return view_; }
  QTableWidget* groups_table() const { return groups_; }
  QTableWidget* materials_table() const { return materials_; }
  QTableWidget* summary_table() const { return summary_; }
  QLabel* details() const { return details_; }
  QLabel* mass_note() const { return mass_note_; }
  QLabel* warnings() const { return warnings_; }
  QLabel* reload_message() const { return reload_message_; }
  QAction* node_numbers_action() const { return node_numbers_; }
  QAction* element_numbers_action() const { return element_numbers_; }

 public slots:
  void ChooseFile();
  void Reload();
  void ExportAs();

 private slots:
  void ShowHover(kelvara::preview::Pick pick);
  void ShowSelection(kelvara::preview::Pick pick);
  void FileChanged();

 private:
  void CreateActions();
  void FillPanel();
  void FillTables();  // the side panel's part of FillPanel (panel.cc)
  void ShowDetails(const Pick& pick);
  void Complain(const Status& status);
  Status Load(const QString& path, bool keep_view);
  void Watch();

  std::unique_ptr<AnalysisModel> model_;
  QString path_;
  std::string about_;
  TrussView* view_ = nullptr;
  QTableWidget* groups_ = nullptr;
  QTableWidget* materials_ = nullptr;
  QTableWidget* summary_ = nullptr;
  QLabel* details_ = nullptr;
  QLabel* mass_note_ = nullptr;
  QLabel* location_ = nullptr;
  QWidget* side_ = nullptr;
  QLabel* warnings_ = nullptr;
  QWidget* warnings_box_ = nullptr;
  QLabel* reload_message_ = nullptr;
  QFileSystemWatcher* watcher_ = nullptr;
  QTimer* reload_timer_ = nullptr;
  QDateTime loaded_time_;  // of the file as last read
  qint64 loaded_size_ = -1;
  QAction* reload_ = nullptr;
  QAction* export_ = nullptr;
  QAction* node_numbers_ = nullptr;
  QAction* element_numbers_ = nullptr;
};

}  // namespace kelvara::preview

#endif  // KELVARA_PREVIEW_QT_PREVIEW_WINDOW_H_
