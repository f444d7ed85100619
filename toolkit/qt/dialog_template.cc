// SPDX-License-Identifier: MIT
// A dialog template turned into Qt widgets.
#include "toolkit/qt/qt_internal.h"

#include "toolkit/label_layout.h"

#include <algorithm>

namespace kelvara::toolkit {
using namespace qt;

namespace {

// A list box that, when the user tabs into it with nothing selected, selects
// its first entry, so that the first arrow key moves on from entry 1.
class ListBox : public QListWidget {
 public:
  using QListWidget::QListWidget;

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QListWidget::focusInEvent(event);
    const bool tabbed = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    // Row 0 is selected only on Tab or Backtab, in a non-empty list with nothing selected; focus
    // given by the mouse leaves the selection alone.
    if (tabbed && count() > 0 && selectedItems().isEmpty()) setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
  }
};

}  // namespace

void Dialog::WindowDeleter::operator()(Window* window) const { delete window; }

void Dialog::Initialise(const DialogTemplate& t) {
  // Any earlier window and its callbacks are dropped first. SetCallback stores nothing without a
  // window, so callbacks must be set after this call.
  Release();
  window_.reset(new Window());
  Window& w = *window_;
  template_id_ = t.id;
  // The controls are now in place order, and every later loop walks them in that order, so
  // boxes[i] and by_place[i] belong to w.controls[i].
  w.TakeControls(t.controls);

  w.dialog = std::make_unique<MainWindow>(*this);
  MainWindow* d = w.dialog.get();
  d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                    Qt::WindowCloseButtonHint);
  d->setWindowTitle(FromBytes(t.caption, false));
  d->setWindowModality(Qt::ApplicationModal);
  // The template's own id receives kInitialise once, on the first show, which showEvent guards
  // with shown_.
  d->initialise_ = [this] { Run(template_id_, kInitialise); };
  d->may_close_ = [this](int id) { return MayClose(id); };

  w.font = ChooseFont(t.font_family, t.font_points);
  d->setFont(w.font);
  w.units = UnitsOf(w.font);
  const QFontMetrics fm(w.font);
  // Dialog units become pixels as a quarter of the base width and an eighth of the base height:
  // with units.x 7, 100 units give MulDiv(100, 7, 4) = 175 pixels.
  auto px_x = [&](int dlu) { return MulDiv(dlu, w.units.x, 4); };
  auto px_y = [&](int dlu) { return MulDiv(dlu, w.units.y, 8); };
  d->setFixedSize(px_x(t.width), px_y(t.height));

  // The About text, on F1 and in the context menu.
  auto* about = new QAction(QStringLiteral("About Kelvara"), d);
  about->setShortcut(QKeySequence(Qt::Key_F1));
  QObject::connect(about, &QAction::triggered, d, [this] { ShowAbout(); });
  d->addAction(about);
  // Because the action belongs to the window, F1 triggers it and a right click lists it.
  d->setContextMenuPolicy(Qt::ActionsContextMenu);

  std::vector<PixelBox> boxes;  // by place
  for (const ControlTemplate& c : w.controls) {
    const QRect rect(px_x(c.x), px_y(c.y), px_x(c.width), px_y(c.height));
    const QString caption = FromBytes(c.caption != nullptr ? c.caption : "", false);
    QWidget* widget = nullptr;
    switch (c.kind) {
      case ControlKind::kEdit: {
        auto* edit = new QLineEdit(d);
        const int id = c.id;
        // textEdited reports only the user's typing, so setting the text from code runs no
        // callback.
        QObject::connect(edit, &QLineEdit::textEdited, d, [this, id] { Run(id, kChanged); });
        widget = edit;
        break;
      }
      case ControlKind::kLabel: {
        auto* label = new QLabel(caption, d);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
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
        button->setAutoDefault(true);
        if (c.kind == ControlKind::kDefaultPushButton) button->setDefault(true);
        // Image buttons get no visible text, but their caption still serves as the accessible
        // name, with newlines turned into spaces.
        if ((c.styles & (kIconImage | kBitmapImage)) == 0) button->setText(caption);
        button->setAccessibleName(QString(caption).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        const int id = c.id;
        QObject::connect(button, &QPushButton::clicked, d, [this, id] {
          // A button with a callback runs it; a button without one ends the modal run with its own
          // id as the result, subject to the close check.
          if (HasCallback(id)) {
            Run(id, kClicked);
          } else {
            window_->dialog->Close(id);
          }
        });
        widget = button;
        break;
      }
      case ControlKind::kListBox: {
        auto* list = new ListBox(d);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setUniformItemSizes(true);
        const int id = c.id;
        QObject::connect(list, &QListWidget::itemSelectionChanged, d, [this, id] { Run(id, kSelected); });
        widget = list;
        break;
      }
      case ControlKind::kPicture: {
        auto* picture = new QLabel(d);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The bitmap is loaded from Qt resources by caption and scaled into the rectangle with its
        // aspect ratio kept; if it is missing, the label stays empty.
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
    // Boxes and handles are appended for every control, with or without an id, which keeps the
    // index match that WidenLabels relies on.
    boxes.push_back({rect.left(), rect.top(), rect.width(), rect.height()});
    w.by_place.push_back(widget);
    // Controls with id -1 are left out of by_id, and a repeated id takes the later control's
    // entries.
    if (c.id != -1) {
      Window::Control& control = w.by_id[c.id];
      // The pointer refers into w.controls, which keeps its elements until the window is released.
      control.t = &c;
      control.widget = widget;
      control.caption = caption;
      control.path = (c.styles & kPathText) != 0;
    }
  }

  // Labels whose captions need more room than the template gives them grow
  // into the free space beside them, keeping up to 4 dialog units from the
  // control on their right.
  const std::vector<PixelBox> template_boxes = boxes;
  // WidenLabels measures only labels, so every by_place[i] it asks about is a QLabel, and the cast
  // holds.
  WidenLabels(w.controls, boxes, {d->width(), fm.lineSpacing(), px_x(4)}, [&](std::size_t i, int width) {
    const QSize box = TextBox(fm, static_cast<QLabel*>(w.by_place[i])->text(), width);
    return TextExtent{box.width(), box.height()};
  });
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    // Only boxes that WidenLabels changed are set again on their widgets.
    if (boxes[i] == template_boxes[i]) continue;
    w.by_place[i]->setGeometry(boxes[i].left, boxes[i].top, boxes[i].width, boxes[i].height);
  }

  // Group boxes lie under the controls they frame.
  for (std::size_t i = 0; i < w.controls.size(); ++i) {
    if (w.controls[i].kind == ControlKind::kGroupBox) w.by_place[i]->lower();
  }
}
}  // namespace kelvara::toolkit
