// SPDX-License-Identifier: MIT
// The Qt toolkit's side of the Main dialog: template 101 laid out in dialog
// units, captions that fit, tab order and images.
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <set>

#include "dialog_fixture.h"

namespace kelvara::testing {
namespace {

using toolkit::ControlKind;
using toolkit::ControlTemplate;

using Toolkit = DialogTest;

// The template must hold 72 controls whose place runs 1 to 72 in list order; the ids of the 34
// controls that have one (id not -1) must then come in exactly the order given below.
TEST_F(Toolkit, TemplateHoldsSeventyTwoControlsInPlaceOrder) {
  const toolkit::DialogTemplate& t = MainDialogTemplate();
  ASSERT_EQ(t.controls.size(), 72u);
  std::vector<int> ids;
  for (std::size_t i = 0; i < t.controls.size(); ++i) {
    EXPECT_EQ(t.controls[i].place, static_cast<int>(i) + 1);
    if (t.controls[i].id != -1) ids.push_back(t.controls[i].id);
  }
  // Buttons 1 and 2 sit between 1031 and 1022 here, so a control's id says nothing about its
  // place; this list is the template's control order with the id -1 controls left out.
  const std::vector<int> order = {1001, 1006, 1007, 1011, 1012, 1013, 1003, 1004, 1005, 1008, 1009, 1010,
                                  1014, 1015, 1016, 1017, 1018, 1019, 1020, 1021, 1024, 1026, 1031, 1,
                                  2,    1022, 1025, 1027, 1032, 1033, 1034, 1036, 1037, 1038};
  EXPECT_EQ(ids, order);
}

TEST_F(Toolkit, LayoutInDialogUnitsWithCaptionsThatFit) {
  Run([&] {
    const toolkit::BaseUnits units = toolkit::DialogBaseUnits(dialog_);
    ASSERT_GT(units.x, 0);
    ASSERT_GT(units.y, 0);
    // Dialog units become pixels by the base units, x over 4 and y over 8, rounded to nearest by
    // adding half the divisor: with units.x 8, 330 gives (2640 + 2) / 4 = 660; with units.y 16,
    // 351 gives (5616 + 4) / 8 = 702.
    auto px_x = [&](int d) { return (d * units.x + 2) / 4; };
    auto px_y = [&](int d) { return (d * units.y + 4) / 8; };
    EXPECT_EQ(Window()->size(), QSize(px_x(330), px_y(351)));
    const QFontMetrics fm(toolkit::DialogFont(dialog_));
    const QRect client = Window()->rect();
    // Labels may sit anywhere inside their template rectangle's reach, but every other control
    // must match its template rectangle exactly; overlap is then checked among all controls but
    // group boxes and Cancel.
    std::vector<std::pair<int, QRect>> solid;  // every control but the group boxes
    for (const ControlTemplate& c : MainDialogTemplate().controls) {
      QWidget* w = toolkit::ControlAtPlace(dialog_, c.place);
      ASSERT_NE(w, nullptr) << c.place;
      const QRect want(px_x(c.x), px_y(c.y), px_x(c.width), px_y(c.height));
      EXPECT_TRUE(client.contains(w->geometry())) << c.place;
      if (c.kind == ControlKind::kLabel) {
        // A label may only grow, into free room, so its whole caption shows.
        EXPECT_TRUE(w->geometry().intersects(want)) << c.place;
        const QString text = qobject_cast<QLabel*>(w)->text();
        // The height of 100000 leaves the word-wrapped caption unbounded downward, so need is the
        // full room the text takes at the label's actual width.
        const QRect need =
            fm.boundingRect(QRect(0, 0, w->width(), 100000), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        EXPECT_LE(need.width(), w->width()) << c.caption;
        EXPECT_LE(need.height(), w->height()) << c.caption;
        // The shown text keeps the template caption's line breaks: a caption of two lines must
        // show as two lines.
        EXPECT_EQ(text.count('\n') + 1, QString(c.caption).count('\n') + 1);
      } else {
        EXPECT_EQ(w->geometry(), want) << c.place;
      }
      if (c.kind != ControlKind::kGroupBox && c.id != kCancelButton) solid.emplace_back(c.place, w->geometry());
    }
    // Each pair of solid controls is compared once, the lower place first, so one overlap fails
    // once.
    for (const auto& [place, rect] : solid) {
      for (const auto& [other, other_rect] : solid) {
        if (place < other) {
          EXPECT_FALSE(rect.intersects(other_rect)) << place << " covers " << other;
        }
      }
    }
  });
}

// A label that had to grow keeps a clear gap to the control it names on its
// right: the template's gap, up to 4 dialog units ("Length (LM)", "Sigma (+)").
TEST_F(Toolkit, GrownLabelsKeepTheirDistanceFromTheirEdits) {
  Run([&] {
    const toolkit::BaseUnits units = toolkit::DialogBaseUnits(dialog_);
    auto px_x = [&](int d) { return (d * units.x + 2) / 4; };
    auto px_y = [&](int d) { return (d * units.y + 4) / 8; };
    const auto& controls = MainDialogTemplate().controls;
    for (const ControlTemplate& label : controls) {
      if (label.kind != ControlKind::kLabel) continue;
      const QRect got = toolkit::ControlAtPlace(dialog_, label.place)->geometry();
      for (const ControlTemplate& o : controls) {
        if (o.kind == ControlKind::kGroupBox || (o.styles & toolkit::kHidden) != 0 || o.place == label.place) continue;
        // The other control's rectangle is its template rectangle, while got is the label as laid
        // out, which may have grown.
        const QRect other(px_x(o.x), px_y(o.y), px_x(o.width), px_y(o.height));
        const int template_right = px_x(label.x) + px_x(label.width) - 1;
        // Only controls starting right of the label's template right edge and overlapping the
        // grown label vertically count as the control it names.
        if (other.left() <= template_right || other.bottom() < got.top() || other.top() > got.bottom()) continue;
        const int template_gap = other.left() - template_right - 1;
        // The gap must be the template's or 4 dialog units, whichever is less: with units.x 8, 4
        // units are (32 + 2) / 4 = 8 pixels, so a template gap of 12 pixels must keep at least 8.
        EXPECT_GE(other.left() - got.right() - 1, std::min(template_gap, px_x(4)))
            << label.caption << " ends too close to control " << o.place;
      }
    }
  });
}

// The message boxes are wide enough for their captions, which the window's
// title bar would otherwise cut ("Create...essage").
TEST_F(Toolkit, MessageBoxesShowTheirWholeCaption) {
  runtime_.SetMessageHandler({});  // the real message box
  runtime_.SetQuestionHandler({});
  std::vector<std::pair<int, int>> widths;  // box, caption
  // Runs from a zero timer inside the box's modal loop, records the box width and the title width
  // in the bold title bar font, then rejects the box so the blocking call returns.
  auto measure_and_close = [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    widths.emplace_back(box->width(), QFontMetrics(bold).horizontalAdvance(box->windowTitle()));
    box->reject();
  };
  Run([&] {
    for (const char* caption : {"Create Message", "Kelvara Message", "Message"}) {
      // The timer is queued before the box opens because ShowMessage blocks; it fires once the
      // modal loop runs.
      QTimer::singleShot(0, measure_and_close);
      runtime_.ShowMessage({caption, "x", toolkit::MessageIcon::kInformation});
    }
    QTimer::singleShot(0, measure_and_close);
    EXPECT_FALSE(runtime_.AskQuestion(
        {"Message", "Discard the values not saved in a Geom file?", toolkit::MessageIcon::kNone}));  // Esc is No
  });
  ASSERT_EQ(widths.size(), 4u);
  // Each of the three message boxes and the question box must be at least 100 pixels wider than
  // its title.
  for (const auto& [box, caption] : widths) EXPECT_GE(box, caption + 100);
}

// The question box with Yes, No and Cancel: Yes is the default button, and
// Esc answers Cancel.
TEST_F(Toolkit, QuestionBoxOffersYesNoAndCancel) {
  runtime_.SetChoiceHandler({});  // the real box
  const struct {
    QMessageBox::StandardButton press;  // NoButton: Esc
    toolkit::Answer answer;
  } cases[] = {{QMessageBox::Yes, toolkit::Answer::kYes},
               {QMessageBox::No, toolkit::Answer::kNo},
               {QMessageBox::NoButton, toolkit::Answer::kCancel}};
  Run([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(static_cast<int>(c.press));
      bool seen = false;
      // The box is modal while AskYesNoCancel blocks, so this timer finds it as the active modal
      // widget; seen shows the timer ran.
      QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = true;
        EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Message"));
        // Escape stands for closing the box without a button and must answer Cancel.
        if (c.press == QMessageBox::NoButton) {
          QTest::keyClick(box, Qt::Key_Escape);
        } else {
          box->button(c.press)->click();
        }
      });
      EXPECT_EQ(runtime_.AskYesNoCancel({"Message", "Save them in it first?", toolkit::MessageIcon::kNone}), c.answer);
      EXPECT_TRUE(seen);
    }
  });
}

TEST_F(Toolkit, TabbingIntoTheMaterialListSelectsEntryOne) {
  Run([&] {
    Type(kTypeHangerEdit, "1");
    // Tabbing out of the hanger type edit reaches the material list, which selects entry 1 on its
    // own.
    TabFrom(kTypeHangerEdit);
    EXPECT_EQ(SelectedEntry(), 1);
    EXPECT_EQ(records_.dialog.selected_row, 1);  // as the user's selection
    // A down key in the list moves the selection from entry 1 to entry 2.
    PressDown();
    EXPECT_EQ(SelectedEntry(), 2);
  });
}

TEST_F(Toolkit, ImageButtonsSayWhatTheyDo) {
  const struct {
    int id;
    const char* words;
  } cases[] = {
      {kLoadButton, "Load an old Geom file"},
      {kSelectGeomButton, "Select a Geom file"},
      {kCreateGeomButton, "Create the Geom file"},
      {kViewGeomButton, "View the Geom file"},
      {kSelectAnalysisButton, "Select a VESTRA geometry file"},
      {kCreateAnalysisButton, "Create the VESTRA geometry file"},
      {kViewAnalysisButton, "View the VESTRA geometry file"},
      {kPreviewButton, "Preview the VESTRA geometry file"},
  };
  Run([&] {
    for (const auto& c : cases) EXPECT_EQ(ToolTip(c.id), c.words);
  });
}

TEST_F(Toolkit, TabOrderIsTemplateOrder) {
  Run([&] {
    std::vector<QWidget*> places;
    for (const ControlTemplate& c : MainDialogTemplate().controls)
      places.push_back(toolkit::ControlAtPlace(dialog_, c.place));
    // The focus chain also holds widgets at no place, such as inner children; only placed controls
    // are kept.
    const std::set<QWidget*> known(places.begin(), places.end());
    std::vector<QWidget*> chain;
    // Walks the whole chain from the window once around back to it.
    for (QWidget* w = Window()->nextInFocusChain(); w != Window(); w = w->nextInFocusChain()) {
      if (known.count(w) != 0) chain.push_back(w);
    }
    EXPECT_EQ(chain, places);
    EXPECT_EQ(Edit(kTitleEdit)->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    // Place 37 is in the chain but takes no focus, so tabbing passes over it.
    EXPECT_EQ(toolkit::ControlAtPlace(dialog_, 37)->focusPolicy(), Qt::NoFocus);  // a group box
  });
}

TEST_F(Toolkit, ButtonImagesComeFromTheStartFolder) {
  // No images at all: the buttons are blank but work.
  answers_.push_back({});
  Run([&] {
    EXPECT_TRUE(Button(kSelectGeomButton)->icon().isNull());
    EXPECT_TRUE(Button(kSelectGeomButton)->text().isEmpty());
    Click(kSelectGeomButton);
  });
  EXPECT_EQ(requests_.size(), 1u);

  // Red 32 by 32 images written under uir in the start folder stand in for every image file the
  // buttons and window read.
  fs::create_directory(folder_ / "uir");
  QImage red(32, 32, QImage::Format_ARGB32);
  red.fill(Qt::red);
  for (const char* icon : {"Icon1.ico", "Icon2.ico", "Open.ico", "Inputfile1.ico", "Notepad.ico"}) {
    ASSERT_TRUE(red.save(QString::fromStdString((folder_ / "uir" / icon).string()), "ICO"));
  }
  ASSERT_TRUE(red.save(QString::fromStdString((folder_ / "uir" / "LoadX-1.bmp").string()), "BMP"));
  // Images are read again after the files exist, so the second run sees them.
  LoadImages(records_, runtime_);
  Run([&] {
    for (int id : {kSelectGeomButton, kSelectAnalysisButton, kCreateGeomButton, kCreateAnalysisButton, kViewGeomButton,
                   kViewAnalysisButton, kLoadButton, kPreviewButton}) {
      QPushButton* button = Button(id);
      ASSERT_FALSE(button->icon().isNull()) << id;
      // A red centre pixel shows each icon was read from these files and not from elsewhere.
      EXPECT_EQ(button->icon().pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::red)) << id;
      EXPECT_LE(button->iconSize().width(), button->width()) << id;
      EXPECT_LE(button->iconSize().height(), button->height()) << id;
    }
    EXPECT_FALSE(Window()->windowIcon().isNull());
  });
}

TEST_F(Toolkit, StartedProgramsRunWithoutAShellWhileTheDialogWaits) {
  runtime_.SetProgramHandler({});  // the real runner
  bool waiting = false;
  bool enabled_while_waiting = true;
  toolkit::ProgramResult waited;
  toolkit::ProgramResult missing;
  Run([&] {
    // The timer fires inside RunProgram's wait loop: the window must be disabled there, and a
    // close there must be ignored.
    QTimer::singleShot(0, [&] {  // runs in the wait's event loop
      waiting = runtime_.Waiting();
      enabled_while_waiting = Window()->isEnabled();
      if (waiting) Window()->close();  // ignored while the program runs
    });
    // The shell sleeps one second and exits 3, so the result must report a start and exit status
    // 3.
    waited = runtime_.RunProgram({"/bin/sh", {"-c", "sleep 1; exit 3"}});
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_TRUE(Window()->isEnabled());
    // Enabling the window after the wait leaves a button that was disabled before still disabled.
    EXPECT_FALSE(Enabled(kCreateGeomButton));  // still disabled as before
    // A program that cannot be found must report no start and a non-empty error.
    missing = runtime_.RunProgram({"kelvara-no-such-program", {"a b"}});
  });
  EXPECT_TRUE(waiting);
  EXPECT_FALSE(enabled_while_waiting);
  EXPECT_TRUE(waited.started);
  EXPECT_EQ(waited.exit_status, 3);
  EXPECT_FALSE(missing.started);
  EXPECT_FALSE(missing.error.empty());
}

TEST_F(Toolkit, PictureShowsTheTrussSchematic) {
  const bool built_in = UseBuiltinImages();
  Run([&] {
    // The picture at place 57 holds a pixmap exactly when built-in images are in use.
    auto* picture = qobject_cast<QLabel*>(toolkit::ControlAtPlace(dialog_, 57));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(!picture->pixmap().isNull(), built_in);
  });
}

}  // namespace
}  // namespace kelvara::testing
