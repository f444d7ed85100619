// PreviewWindow: the main window of kelvara-preview.
//
// The drawing (TrussView) fills the window; beside it a panel lists the
// groups, the materials, the summary figures and the details of the node or
// element under the pointer or last clicked. Open() replaces the model only
// when the new file reads without fault; on failure the window keeps what it
// showed and the caller decides how to report the message.
#ifndef KELVARA_PREVIEW_PREVIEW_WINDOW_H_
#define KELVARA_PREVIEW_PREVIEW_WINDOW_H_

#include <QMainWindow>
#include <QString>
#include <memory>

#include "model/status.h"
#include "preview/summary.h"
#include "analysis_file/analysis_reader.h"

class QAction;
class QLabel;
class QTableWidget;

namespace kelvara::preview {

class TrussView;

class PreviewWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit PreviewWindow(QWidget* parent = nullptr);
  ~PreviewWindow() override;

  // Reads the Analysis geometry file at `path` and shows it.
  Status Open(const QString& path);

  const AnalysisModel* model() const { return model_.get(); }
  const QString& path() const { return path_; }
  TrussView* view() const { return view_; }
  QTableWidget* groups_table() const { return groups_; }
  QTableWidget* materials_table() const { return materials_; }
  QTableWidget* summary_table() const { return summary_; }
  QLabel* details() const { return details_; }
  QAction* node_numbers_action() const { return node_numbers_; }
  QAction* element_numbers_action() const { return element_numbers_; }

 public slots:
  void ChooseFile();
  void Reload();
  void ExportAs();

 private slots:
  void ShowHover(kelvara::preview::Pick pick);
  void ShowSelection(kelvara::preview::Pick pick);

 private:
  void CreateActions();
  void FillPanel();
  void ShowDetails(const Pick& pick);
  void Complain(const Status& status);

  std::unique_ptr<AnalysisModel> model_;
  QString path_;
  TrussView* view_ = nullptr;
  QTableWidget* groups_ = nullptr;
  QTableWidget* materials_ = nullptr;
  QTableWidget* summary_ = nullptr;
  QLabel* details_ = nullptr;
  QLabel* location_ = nullptr;
  QAction* reload_ = nullptr;
  QAction* export_ = nullptr;
  QAction* node_numbers_ = nullptr;
  QAction* element_numbers_ = nullptr;
};

}  // namespace kelvara::preview

#endif  // KELVARA_PREVIEW_PREVIEW_WINDOW_H_
