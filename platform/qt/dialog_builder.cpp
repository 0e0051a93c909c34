// Building a QtDialog's widgets from its resource and wiring user actions to the procedure.

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "platform/qt/control_widgets.h"
#include "platform/qt/dialog_host.h"
#include "platform/qt/fonts.h"

namespace kolm {

namespace {

constexpr int ROW_HEIGHT = 24;   // pixels per grid row
constexpr int COLUMN_WIDTH = 12; // minimum pixels per grid column
constexpr int ROW_SPACING = 3;   // pixels between rows: the tallest dialogs must fit a 768-pixel screen
constexpr int GRID_MARGIN = 9;

QWidget* make_widget(QtDialog& dialog, const ControlDecl& decl, const QString& text, QWidget* parent) {
  const int id = decl.id;
  switch (decl.kind) {
    case ControlKind::Label: {
      auto* label = new QLabel(text, parent);
      label->setWordWrap(true);
      return label;
    }
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(text, parent);
      QObject::connect(edit, &QLineEdit::textEdited, [&dialog, id] { dialog.user_command(id, Notify::Changed); });
      return edit;
    }
    case ControlKind::EditBox: {
      auto* box = new QPlainTextEdit(text, parent);
      QObject::connect(box, &QPlainTextEdit::textChanged, [&dialog, id] { dialog.user_command(id, Notify::Changed); });
      return box;
    }
    case ControlKind::Button:
    case ControlKind::DefaultButton: {
      auto* button = new QPushButton(text, parent);
      button->setDefault(decl.kind == ControlKind::DefaultButton);
      QObject::connect(button, &QPushButton::clicked, [&dialog, id] { dialog.user_command(id, Notify::Clicked); });
      return button;
    }
    case ControlKind::Check:
    case ControlKind::Radio: {
      QAbstractButton* button = decl.kind == ControlKind::Check
                                    ? static_cast<QAbstractButton*>(new QCheckBox(text, parent))
                                    : static_cast<QAbstractButton*>(new QRadioButton(text, parent));
      QObject::connect(button, &QAbstractButton::clicked, [&dialog, id] { dialog.user_command(id, Notify::Clicked); });
      return button;
    }
    case ControlKind::Group: {
      auto* group = new QGroupBox(text, parent);
      // It lies under the controls it frames and must not take their clicks.
      group->setAttribute(Qt::WA_TransparentForMouseEvents);
      return group;
    }
    case ControlKind::List:
    case ControlKind::MultiList: {
      auto* list = new ExtentList(parent);
      list->setSelectionMode(decl.kind == ControlKind::List ? QAbstractItemView::SingleSelection
                                                            : QAbstractItemView::ExtendedSelection);
      list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      QObject::connect(list, &QListWidget::itemSelectionChanged,
                       [&dialog, id] { dialog.user_command(id, Notify::SelChange); });
      QObject::connect(list, &QListWidget::itemDoubleClicked,
                       [&dialog, id] { dialog.user_command(id, Notify::DoubleClick); });
      return list;
    }
    case ControlKind::Combo:
    case ControlKind::ComboEdit: {
      auto* combo = new QComboBox(parent);
      combo->setEditable(decl.kind == ControlKind::ComboEdit);
      if (combo->isEditable()) {
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setEditText(text);
        QObject::connect(combo->lineEdit(), &QLineEdit::textEdited,
                         [&dialog, id] { dialog.user_command(id, Notify::Changed); });
      }
      QObject::connect(combo, &QComboBox::activated, [&dialog, id] { dialog.user_command(id, Notify::SelChange); });
      return combo;
    }
    case ControlKind::Picture: {
      auto* frame = new QFrame(parent);
      frame->setMinimumSize(COLUMN_WIDTH, ROW_HEIGHT);
      return frame;
    }
  }
  return nullptr;
}

// A label that stands for a captionless check box or radio button: a click on it clicks the
// button, as a click on the button's own caption would.
class LabelClick : public QObject {
 public:
  LabelClick(QLabel* label, QAbstractButton* button) : QObject(label), button_(button) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease && button_ != nullptr && button_->isEnabled() &&
        button_->isVisible()) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) {
        button_->setFocus(Qt::MouseFocusReason);
        button_->click();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<QAbstractButton> button_;
};

// The label on the same row just left (or else just right) of a captionless button.
const ControlDecl* caption_label(const DialogResource& resource, const ControlDecl& button) {
  const ControlDecl* right = nullptr;
  for (const ControlDecl& d : resource.controls) {
    if (d.kind != ControlKind::Label || d.row != button.row) continue;
    if (d.column + d.column_span == button.column) return &d;
    if (d.column == button.column + button.column_span) right = &d;
  }
  return right;
}

void link_button_captions(const DialogResource& resource,
                          const std::vector<std::pair<const ControlDecl*, QWidget*>>& placed) {
  for (const auto& [decl, widget] : placed) {
    if (decl->kind != ControlKind::Check && decl->kind != ControlKind::Radio) continue;
    auto* button = static_cast<QAbstractButton*>(widget);
    if (!button->text().isEmpty()) continue;
    const ControlDecl* label_decl = caption_label(resource, *decl);
    if (label_decl == nullptr) continue;
    QLabel* label = nullptr;
    for (const auto& [d, w] : placed) {
      if (d == label_decl) label = static_cast<QLabel*>(w);
    }
    if (label == nullptr) continue;
    label->installEventFilter(new LabelClick(label, button));
    label->setBuddy(button);
    label->setCursor(Qt::PointingHandCursor);
    button->setProperty("kolmLabel", QVariant::fromValue<QWidget*>(label));
    // Screen readers name the button after its label.
    button->setAccessibleName(label->text());
  }
}

}  // namespace

HostWidget::HostWidget(QtDialog& owner, QWidget* parent) : QDialog(parent), owner_(&owner) {
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  help->setContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(help, &QShortcut::activated, this, [this] {
    if (owner_ != nullptr) owner_->help_for_focus();
  });
}

void HostWidget::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  raise();
  activateWindow();
}

HostWidget::~HostWidget() {
  if (owner_ != nullptr) owner_->widget_destroyed();
}

void HostWidget::reject() {
  if (owner_ != nullptr) {
    owner_->request_close();
  } else {
    QDialog::reject();
  }
}

QtDialog::QtDialog(const DialogResource& resource, DialogProc proc, QWidget* parent)
    : name_(resource.name), proc_(std::move(proc)), widget_(new HostWidget(*this, parent)), white_(resource.white) {
  build(resource);
}

void QtDialog::build(const DialogResource& resource) {
  widget_->setObjectName(QString::fromStdString(resource.name));
  widget_->setWindowTitle(QString::fromStdString(resolve_resource_text(resource.title)));
  QPalette palette = widget_->palette();
  palette.setColor(QPalette::Window, resource.white ? QColor(255, 255, 255) : QColor(192, 192, 192));
  // The toolkit's disabled grey is nearly the grey ground itself; a darker one still reads (3.4 to 1)
  // and stays apart from the black of enabled texts.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text}) {
    palette.setColor(QPalette::Disabled, role, QColor(96, 96, 96));
  }
  widget_->setPalette(palette);
  widget_->setAutoFillBackground(true);

  // The controls lie on a page of their own, so that a dialog too tall for the screen can show the
  // page in a scroll area (fit_to_screen).
  auto* outer = new QVBoxLayout(widget_);
  outer->setContentsMargins(0, 0, 0, 0);
  page_ = new QWidget(widget_);
  page_->setObjectName("page");
  outer->addWidget(page_);
  auto* grid = new QGridLayout(page_);
  grid->setContentsMargins(GRID_MARGIN, GRID_MARGIN, GRID_MARGIN, GRID_MARGIN);
  grid->setVerticalSpacing(ROW_SPACING);
  for (int c = 0; c < resource.columns; ++c) {
    grid->setColumnStretch(c, 1);
    grid->setColumnMinimumWidth(c, COLUMN_WIDTH);
  }
  for (int r = 0; r < resource.rows; ++r) grid->setRowMinimumHeight(r, ROW_HEIGHT);

  QButtonGroup* radios = nullptr;  // the group the previous line opened, while lines stay radios
  std::vector<QWidget*> groups;
  std::vector<std::pair<const ControlDecl*, QWidget*>> placed;
  quietly([&] {
    for (const ControlDecl& decl : resource.controls) {
      const std::string text = resolve_resource_text(decl.text);
      const QString shown = decl.kind == ControlKind::Label ? label_display_text(text) : QString::fromStdString(text);
      QWidget* w = make_widget(*this, decl, shown, page_);
      placed.emplace_back(&decl, w);
      w->setProperty("kolmId", decl.id);
      grid->addWidget(w, decl.row, decl.column, decl.row_span, decl.column_span);
      if (decl.kind == ControlKind::Group) groups.push_back(w);
      if (decl.disabled) w->setEnabled(false);
      if (decl.hidden) {
        // A panel the program shows later keeps its room from the start, so showing or hiding it
        // never moves the controls around it or resizes the window.
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
        w->hide();
      }
      if (decl.readonly) {
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(true);
        if (auto* b = qobject_cast<QPlainTextEdit*>(w)) b->setReadOnly(true);
      }
      if (decl.mono) w->setFont(package_font("Courier New", 14, 300));
      if (decl.centre) {
        if (auto* l = qobject_cast<QLabel*>(w)) l->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
      }

      ControlEntry entry{decl.kind, w, nullptr, text};
      if (decl.kind == ControlKind::Radio) {
        if (radios == nullptr) radios = new QButtonGroup(page_);
        radios->addButton(static_cast<QAbstractButton*>(w));
        entry.radio_group = radios;
      } else {
        radios = nullptr;
      }
      if (decl.sorted) w->setProperty("kolmSorted", true);
      if (decl.id >= 0) controls_[decl.id] = entry;
    }
  });
  for (QWidget* g : groups) g->lower();
  link_button_captions(resource, placed);
  set_tab_order(resource);
}

QSize QtDialog::natural_size() const { return page_ != nullptr ? page_->sizeHint() : QSize(); }

void QtDialog::fit_to_screen() {
  if (widget_.isNull() || page_ == nullptr || scroll_ != nullptr) return;
  QWidget* owner = widget_->parentWidget();
  QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect room = screen->availableGeometry();
  const QSize natural = natural_size();
  const int height_room = room.height() - TITLE_BAR_ALLOWANCE;
  if (natural.height() <= height_room && natural.width() <= room.width()) return;
  // Too large for this screen: the page scrolls inside a window that fits it, so that every
  // control, the buttons at the bottom above all, can still be reached.
  scroll_ = new QScrollArea(widget_);
  scroll_->setObjectName("pageScroll");
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->viewport()->setAutoFillBackground(false);
  widget_->layout()->removeWidget(page_);
  scroll_->setWidget(page_);
  widget_->layout()->addWidget(scroll_);
  const int bar = scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  widget_->resize(std::min(natural.width() + bar, room.width()), std::min(natural.height() + bar, height_room));
}

void QtDialog::set_tab_order(const DialogResource& resource) {
  // Tab goes through the controls as they are laid out, row by row and left to right, whatever
  // order the resource lists them in; the first of them has the focus when the dialog opens.
  std::vector<const ControlDecl*> placed;
  for (const ControlDecl& decl : resource.controls) {
    if (decl.id >= 0 && decl.kind != ControlKind::Label && decl.kind != ControlKind::Group &&
        decl.kind != ControlKind::Picture) {
      placed.push_back(&decl);
    }
  }
  std::stable_sort(placed.begin(), placed.end(), [](const ControlDecl* a, const ControlDecl* b) {
    return a->row != b->row ? a->row < b->row : a->column < b->column;
  });
  QWidget* previous = nullptr;
  for (const ControlDecl* decl : placed) {
    QWidget* w = controls_.at(decl->id).widget;
    if (previous != nullptr) QWidget::setTabOrder(previous, w);
    previous = w;
  }
}

}  // namespace kolm
