// Building a QtDialog's widgets from its resource and wiring user actions to the procedure.

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

#include "platform/qt/control_widgets.h"
#include "platform/qt/dialog_host.h"
#include "platform/qt/fonts.h"

namespace kolm {

namespace {

constexpr int ROW_HEIGHT = 24;   // pixels per grid row
constexpr int COLUMN_WIDTH = 12; // minimum pixels per grid column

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

}  // namespace

HostWidget::HostWidget(QtDialog& owner, QWidget* parent) : QDialog(parent), owner_(&owner) {
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  help->setContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(help, &QShortcut::activated, this, [this] {
    if (owner_ != nullptr) owner_->help_for_focus();
  });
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

  auto* grid = new QGridLayout(widget_);
  for (int c = 0; c < resource.columns; ++c) {
    grid->setColumnStretch(c, 1);
    grid->setColumnMinimumWidth(c, COLUMN_WIDTH);
  }
  for (int r = 0; r < resource.rows; ++r) grid->setRowMinimumHeight(r, ROW_HEIGHT);

  QButtonGroup* radios = nullptr;  // the group the previous line opened, while lines stay radios
  std::vector<QWidget*> groups;
  quietly([&] {
    for (const ControlDecl& decl : resource.controls) {
      const std::string text = resolve_resource_text(decl.text);
      const QString shown = decl.kind == ControlKind::Label ? label_display_text(text) : QString::fromStdString(text);
      QWidget* w = make_widget(*this, decl, shown, widget_);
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
        if (radios == nullptr) radios = new QButtonGroup(widget_);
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
  set_tab_order(resource);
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
