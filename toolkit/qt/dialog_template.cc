// SPDX-License-Identifier: MIT
// A dialog template turned into Qt widgets.
#include "toolkit/qt/qt_internal.h"

#include <algorithm>

namespace kelvara::platform {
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
    if (tabbed && count() > 0 && selectedItems().isEmpty()) setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
  }
};

}  // namespace

Dialog::Dialog(Runtime& runtime) : runtime_(runtime) {}

Dialog::~Dialog() { Release(); }

void Dialog::Release() { window_.reset(); }

void Dialog::Initialise(const DialogTemplate& t) {
  Release();
  window_ = std::make_unique<Window>();
  Window& w = *window_;
  template_id_ = t.id;
  w.controls.assign(t.controls.begin(), t.controls.end());
  std::stable_sort(w.controls.begin(), w.controls.end(),
                   [](const ControlTemplate& a, const ControlTemplate& b) { return a.place < b.place; });

  w.dialog = std::make_unique<MainWindow>(*this);
  MainWindow* d = w.dialog.get();
  d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                    Qt::WindowCloseButtonHint);
  d->setWindowTitle(FromBytes(t.caption, false));
  d->setWindowModality(Qt::ApplicationModal);
  d->initialise_ = [this] { Run(template_id_, kInitialise); };
  d->may_close_ = [this](int id) { return !close_check_ || close_check_(*this, id); };

  w.font = ChooseFont(t.font_family, t.font_points);
  d->setFont(w.font);
  w.units = UnitsOf(w.font);
  const QFontMetrics fm(w.font);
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
    const QString caption = QString::fromLatin1(c.caption != nullptr ? c.caption : "");
    QWidget* widget = nullptr;
    switch (c.kind) {
      case ControlKind::kEdit: {
        auto* edit = new QLineEdit(d);
        const int id = c.id;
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
        if ((c.styles & (kIconImage | kBitmapImage)) == 0) button->setText(caption);
        button->setAccessibleName(QString(caption).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        const int id = c.id;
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
  // and downward for lines that wrap. A label keeps its distance from the
  // control it names: the template's gap, up to 4 dialog units.
  const int client_width = d->width();
  for (std::size_t i = 0; i < w.controls.size(); ++i) {
    const ControlTemplate& c = w.controls[i];
    if (c.kind != ControlKind::kLabel) continue;
    QRect rect = rects[i];
    const QString text = static_cast<QLabel*>(w.by_place[i])->text();
    const int parts = static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
    const int lines = std::max(parts, (rect.height() + fm.lineSpacing() / 2) / fm.lineSpacing());
    const int tallest = std::max(rect.height(), lines * fm.lineSpacing());
    int width = rect.width();
    QSize box = TextBox(fm, text, width);
    while ((box.width() > width || box.height() > tallest) && width < rect.width() + 200) {
      box = TextBox(fm, text, ++width);
    }
    const int height = std::max(rect.height(), box.height());
    const int extra = width - rect.width();
    if (extra == 0 && height == rect.height()) continue;
    int right_room = client_width - rect.right() - 1;
    int left_room = rect.left();
    for (std::size_t j = 0; j < w.controls.size(); ++j) {
      const ControlTemplate& o = w.controls[j];
      if (j == i || o.kind == ControlKind::kGroupBox || (o.styles & kHidden) != 0) continue;
      const QRect& r = rects[j];
      if (r.bottom() < rect.top() || r.top() > rect.top() + height - 1) continue;
      if (r.left() > rect.right()) {
        const int gap = r.left() - rect.right() - 1;
        right_room = std::min(right_room, gap - std::min(gap, px_x(4)));
      }
      if (r.right() < rect.left()) left_room = std::min(left_room, rect.left() - r.right() - 2);
    }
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
    if (w.controls[i].kind == ControlKind::kGroupBox) w.by_place[i]->lower();
  }
}
}  // namespace kelvara::platform
