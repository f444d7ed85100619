// SPDX-License-Identifier: MIT
// The preview window, run headless: panel contents, hover and click, zoom
// around the pointer, panning, fitting, and a refused file.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTableWidget>
#include <QWheelEvent>
#include <map>
#include <memory>
#include <sstream>

#include "check/calculix_deck.h"
#include "exports/dxf_writer.h"
#include "preview/qt/preview_window.h"
#include "preview/qt/truss_view.h"
#include "io/sha256.h"
#include "qt_app.h"
#include "truss_files.h"

namespace kelvara::preview {
namespace {

// Fixture that writes the 4-module hanger truss into a fresh folder and opens it in a 1200 x 700
// window that is shown before Open, so the view has its real size when the drawing is placed.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The QApplication has to exist before any widget is made, so this comes first.
    testing::App();
    window_ = std::make_unique<QtPreviewWindow>();
    folder_ = testing::TempFolder();
    path_ = QString::fromStdString(testing::WriteAnalysisFile(testing::Truss(4, false), folder_, "t"));
    window_->resize(1200, 700);
    window_->show();
    const Status s = window_->Open(path_);
    // A fatal failure in SetUp keeps the test body from running against a window with no model.
    ASSERT_TRUE(s.ok()) << s.ToString();
  }

  TrussView* view() { return window_->view(); }

  // Goes through the view's current transform, so after a zoom or a pan the same node number still
  // gives the point where the node is drawn.
  QPointF NodeAt(std::int32_t n) {
    const AnalysisNode& node = window_->model()->Node(n);
    return ToQPoint(view()->transform().ToPage(node.x, node.y));
  }
  // The midpoint of the element's two end nodes; for the hanger 10, which is 1 m long, that point
  // is 0.5 m from either node.
  QPointF MiddleOf(std::int32_t e) {
    const AnalysisElement& el = window_->model()->Element(e);
    return (NodeAt(el.node1) + NodeAt(el.node2)) / 2;
  }

  // sendEvent delivers the event synchronously, so the view's hover, selection and transform are
  // already updated when this returns.
  void Mouse(QEvent::Type type, const QPointF& at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, view()->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(view(), &event);
  }
  // A press and a release at the same point with no move between them, so the view sees a click
  // rather than a drag.
  void Click(const QPointF& at) {
    Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  }
  // An empty cell gives an empty string instead of a null item.
  QString Cell(QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item != nullptr ? item->text() : QString();
  }

  std::string folder_;
  QString path_;
  std::unique_ptr<QtPreviewWindow> window_;  // made once the application is there
};

TEST_F(WindowTest, PanelShowsGroupsMaterialsAndSummary) {
  EXPECT_TRUE(window_->windowTitle().startsWith("t.dat"));
  QTableWidget* groups = window_->groups_table();
  ASSERT_EQ(groups->rowCount(), 3);
  // Hanger force 10 = 8 × 100 × 1 × 5 / 20^2 = 4000 / 400; upper cable 100 = H0 × FI / FS = 100 ×
  // 1 / 1.
  const QStringList group_rows[] = {{"Upper cable", "1–4", "0.002", "100", "H0 * FI / FS (horizontal)"},
                                    {"Bottom cable", "5–8", "0.003", "100", "H0 (horizontal)"},
                                    {"Hangers", "9–11", "0.0005", "10", "8 * H0 * FI * LM / span^2"}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 5; ++c) EXPECT_EQ(Cell(groups, r, c), group_rows[r][c]) << r << "," << c;
  }
  EXPECT_EQ(groups->horizontalHeaderItem(2)->text(), "Area (m2)");

  QTableWidget* materials = window_->materials_table();
  ASSERT_EQ(materials->columnCount(), 1);
  // Truss(4, false) puts every member on type 1, so material 1 covers elements 1 to 11.
  EXPECT_EQ(Cell(materials, 0, 0), "1–11");
  EXPECT_EQ(Cell(materials, 1, 0), "7850");
  // Digit groups are joined by the no-break space U+00A0, not by a plain blank.
  EXPECT_EQ(Cell(materials, 2, 0), QString::fromUtf8("210\u00a0000\u00a0000"));
  EXPECT_EQ(materials->verticalHeaderItem(3)->text(), "Tension sigma (kN/m2)");

  QTableWidget* summary = window_->summary_table();
  std::map<QString, QString> figures;
  // Figures are keyed by their row label, so the checks do not depend on the order of the rows.
  for (int r = 0; r < summary->rowCount(); ++r) figures[Cell(summary, r, 0)] = Cell(summary, r, 1);
  EXPECT_EQ(figures["Span (m)"], "20");
  EXPECT_EQ(figures["Height (m)"], "3");
  EXPECT_EQ(figures["Nodes"], "10");
  EXPECT_EQ(figures["Elements"], "11");
  // Hanger lengths 1.5 + 1 + 1.5; the mass below is 4 × 0.0005 × 7850 = 15.7.
  EXPECT_EQ(figures["Hangers: length (m)"], "4");
  EXPECT_EQ(figures["Hangers: largest utilisation"], "0.0125");
  // m, m2 and a density of 7850 give masses in kg; the note says how.
  EXPECT_EQ(figures["Hangers: mass (kg)"], "15.7");
  EXPECT_TRUE(window_->mass_note()->text().endsWith("in kg (mass densities read as kg/m3)."))
      << window_->mass_note()->text().toStdString();
}

TEST_F(WindowTest, HoverAndClickShowTheDetails) {
  // A move with no button down only hovers, and the details follow the hovered element.
  Mouse(QEvent::MouseMove, MiddleOf(10), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(view()->hovered(), (Pick{Pick::Kind::kElement, 10}));
  EXPECT_TRUE(window_->details()->text().startsWith("Element 10 (Hangers, group 3)\nNodes 3 and 4"));

  Click(NodeAt(3));
  EXPECT_EQ(view()->selected(), (Pick{Pick::Kind::kNode, 3}));
  EXPECT_TRUE(window_->details()->text().startsWith("Node 3\n"));

  // Pointing at nothing shows the selection again.
  Mouse(QEvent::MouseMove, QPointF(5, view()->height() / 2.0), Qt::NoButton, Qt::NoButton);
  // Five pixels from the left edge at half height hits nothing, so the hover is cleared while the
  // selection stays.
  EXPECT_EQ(view()->hovered(), Pick{});
  EXPECT_TRUE(window_->details()->text().startsWith("Node 3\n"));
}

TEST_F(WindowTest, WheelZoomsAroundThePointerAndDragPans) {
  const QPointF pointer = MiddleOf(2);
  const QPointF model_point = ToQPoint(view()->transform().ToModel(ToScenePoint(pointer)));
  const double scale = view()->transform().scale;
  // An angle delta of 240 is two notches of 120, and each notch multiplies the scale by 1.25,
  // giving 1.5625 in all.
  QWheelEvent wheel(pointer, view()->mapToGlobal(pointer), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(view(), &wheel);
  EXPECT_NEAR(view()->transform().scale, scale * 1.25 * 1.25, 1e-9 * scale);
  const QPointF still = ToQPoint(view()->transform().ToModel(ToScenePoint(pointer)));
  // The model point under the pointer is the same before and after the zoom, which is what zooming
  // around the pointer means.
  EXPECT_NEAR(still.x(), model_point.x(), 1e-9);
  EXPECT_NEAR(still.y(), model_point.y(), 1e-9);
  EXPECT_FALSE(view()->fitted());

  // A drag moves the drawing with the pointer and selects nothing.
  const SceneTransform before = view()->transform();
  Mouse(QEvent::MouseButtonPress, pointer, Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, pointer + QPointF(30, 10), Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, pointer + QPointF(50, 20), Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, pointer + QPointF(50, 20), Qt::LeftButton, Qt::NoButton);
  // The translation grows by the whole pointer movement from the press (50, 20) in widget pixels,
  // whatever the intermediate moves were.
  EXPECT_NEAR(view()->transform().tx, before.tx + 50, 1e-9);
  EXPECT_NEAR(view()->transform().ty, before.ty + 20, 1e-9);
  EXPECT_EQ(view()->selected(), Pick{});

  view()->FitToWindow();
  EXPECT_TRUE(view()->fitted());
  // Fitting restores the scale the view had just after Open, so Open leaves the drawing fitted.
  EXPECT_NEAR(view()->transform().scale, scale, 1e-9 * scale);
}

TEST_F(WindowTest, NumberActionsSwitchTheNumbers) {
  // Both numbers start on: the first trigger turns node numbers off and leaves element numbers on,
  // so each action toggles only its own option.
  window_->node_numbers_action()->trigger();
  EXPECT_FALSE(view()->options().node_numbers);
  EXPECT_TRUE(view()->options().element_numbers);
  window_->element_numbers_action()->trigger();
  EXPECT_FALSE(view()->options().element_numbers);
  window_->node_numbers_action()->trigger();
  EXPECT_TRUE(view()->options().node_numbers);
}

TEST_F(WindowTest, KeepsTheModelWhenAFileIsRefused) {
  const QString bad = QString::fromStdString(folder_ + "/bad.dat");
  QFile file(bad);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("// This file was generated by KELVARA\r\n");
  file.close();
  const Status s = window_->Open(bad);
  EXPECT_EQ(s.ToString(), bad.toStdString() + ":1: the file ends before the header");
  // After the refusal the window still shows the earlier path, model and tables.
  EXPECT_EQ(window_->path(), path_);
  ASSERT_NE(window_->model(), nullptr);
  EXPECT_EQ(window_->model()->element_count, 11);
  EXPECT_EQ(window_->groups_table()->rowCount(), 3);
}

TEST_F(WindowTest, ExportsForCadAndCcxNamingTheFileShown) {
  const QString dxf = QString::fromStdString(folder_ + "/check.dxf");
  ASSERT_TRUE(window_->ExportTo(dxf).ok());
  std::ostringstream drawing;
  // The DXF on disk must match, byte for byte, what WriteDxf makes from the model shown.
  WriteDxf(*window_->model(), drawing);
  EXPECT_EQ(testing::FileText(dxf.toStdString()), drawing.str());
  EXPECT_EQ(window_->statusBar()->currentMessage(), "Exported to " + dxf);

  const QString inp = QString::fromStdString(folder_ + "/check.inp");
  ASSERT_TRUE(window_->ExportTo(inp).ok());
  std::ostringstream deck;
  ASSERT_TRUE(
      WriteCalculixDeck(*window_->model(), {"t.dat", Sha256Hex(testing::FileText(path_.toStdString())), ""}, deck)
          .ok());
  EXPECT_EQ(testing::FileText(inp.toStdString()), deck.str());

  // The file changes on disk before the window reads it again: the deck of
  // the model shown names no SHA-256 that is not the model's.
  QFile file(path_);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("// This file was generated by KELVARA\r\n");
  file.close();
  // The file on disk no longer matches the model shown, so the deck gives no hash for it.
  ASSERT_TRUE(window_->ExportTo(inp).ok());
  EXPECT_NE(testing::FileText(inp.toStdString())
                .find("\n** SHA-256 of t.dat: not given: the file has changed since the model was read\n"),
            std::string::npos);
}

}  // namespace
}  // namespace kelvara::preview
