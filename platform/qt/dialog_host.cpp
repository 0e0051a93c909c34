// The Dialog interface of a QtDialog: controls read and changed by id.

#include "platform/qt/dialog_host.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>

#include "platform/qt/control_widgets.h"
#include "platform/qt/control_styles.h"

namespace kolm {

namespace {

// A box filled by the program grows to show its whole text, up to two thirds of the screen's available
// area; past that it scrolls. Its window grows with it and never shrinks.
void fit_edit_box(QPlainTextEdit& box) {
  const QFontMetrics metrics(box.font());
  int width = 0;
  int lines = 0;
  // An empty text still splits into one empty line, so a cleared box keeps the height of one line.
  for (const QString& line : box.toPlainText().split(QLatin1Char('\n'))) {
    width = std::max(width, metrics.horizontalAdvance(line));
    ++lines;
  }
  // The fixed limit serves only when the box has no screen. An available area of 1500 by 900 gives
  // a limit of 1000 by 600.
  QSize limit(640, 480);
  if (const QScreen* screen = box.screen()) limit = screen->availableGeometry().size() * 2 / 3;
  const int frame = 2 * box.frameWidth() + 2 * static_cast<int>(box.document()->documentMargin()) + 24;
  // A minimum size rather than a resize, because the layout respects it and it also raises the
  // window's minimumSizeHint, which the step below reads.
  box.setMinimumSize(std::min(width + frame, limit.width()),
                     std::min(lines * metrics.lineSpacing() + frame, limit.height()));
  QWidget* window = box.window();
  // Only as much as the box needs: growing to the window's preferred size would widen the dialog
  // whenever the program merely clears a box.
  if (window != nullptr && window != &box) window->resize(window->size().expandedTo(window->minimumSizeHint()));
}

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& q) { return q.toStdString(); }

bool is_list(ControlKind k) { return k == ControlKind::List || k == ControlKind::MultiList; }
bool is_combo(ControlKind k) { return k == ControlKind::Combo || k == ControlKind::ComboEdit; }

// The position where a sorted list keeps a new text: after the texts that do not sort after it.
template <typename CountFn, typename TextFn>
int sorted_position(const QString& text, CountFn count, TextFn item) {
  // Relies on the items being in order already, since it stops at the first one that sorts later.
  // With "Alpha" and "beta" in the list, "ALPHA" compares equal to the first and gets position 1,
  // after it.
  int n = count();
  int pos = 0;
  while (pos < n && QString::compare(item(pos), text, Qt::CaseInsensitive) <= 0) ++pos;
  return pos;
}
}  // namespace

QtDialog::~QtDialog() {
  // Null when the widget went first, for example with its parent; widget_destroyed has then
  // already emptied the rest.
  if (widget_.isNull()) return;
  // Comes before the deletion because HostWidget calls its owner back from its destructor and from
  // reject as long as it has one.
  widget_->detach();
  // The handlers connected in make_widget hold a reference to this dialog, and after deleteLater
  // the widgets outlive it. They are disconnected before hide, which can itself move the focus and
  // set off signals.
  for (auto& [id, entry] : controls_) QObject::disconnect(entry.widget, nullptr, nullptr, nullptr);
  widget_->hide();
  // A procedure may drop its dialog from inside one of the dialog's own signals.
  if (dialog_host_state().dispatch_depth > 0) {
    // The widget that sent the signal is still on the call stack, so its deletion waits for the
    // event loop.
    widget_->deleteLater();
  } else {
    delete widget_.data();
  }
}

// The lookup for calls that expect the control to exist: a miss is reported on stderr with the
// name of the caller's operation, and the caller then falls back to a neutral result. control()
// and has_control() are the silent ways to ask.
ControlEntry* QtDialog::find(int id, const char* use) {
  auto it = controls_.find(id);
  if (it != controls_.end()) return &it->second;
  std::fprintf(stderr, "dialog %s: no control %d (%s)\n", name_.c_str(), id, use);
  return nullptr;
}

// The lookup changes nothing in the dialog; the cast only lets both versions share one body.
const ControlEntry* QtDialog::find(int id, const char* use) const {
  return const_cast<QtDialog*>(this)->find(id, use);
}

const ControlEntry* QtDialog::control(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : &it->second;
}

QWidget* QtDialog::control_widget(int id) const {
  const ControlEntry* e = control(id);
  return e != nullptr ? e->widget : nullptr;
}

bool QtDialog::has_control(int id) const { return controls_.count(id) != 0; }

// A counter rather than a flag, so that calls can nest: build inside quietly, or one setter within
// another, takes it from 1 to 2 and back to 1, and the outer call stays quiet to its end.
void QtDialog::quietly(const std::function<void()>& fn) {
  ++quiet_;
  fn();
  --quiet_;
}

void QtDialog::widget_destroyed() {
  // The controls go with the widget; the pointer is let go now, not when the widget's base is gone,
  // so that nothing in between deletes it a second time.
  controls_.clear();
  // From here on a lookup by id finds nothing, and set_title and the destructor see a null widget
  // and do no more.
  widget_.clear();
  page_ = nullptr;
  scroll_ = nullptr;
  ended_ = true;
}

void QtDialog::set_title(const std::string& text) {
  if (!widget_.isNull()) widget_->setWindowTitle(q(text));
}

std::string QtDialog::text(int id) const {
  const ControlEntry* e = find(id, "text");
  if (e == nullptr) return std::string();
  QWidget* w = e->widget;
  switch (e->kind) {
    // The text as it was given, with its '&' marks and carriage returns; the QLabel holds only the
    // converted form, from which the original cannot be recovered.
    case ControlKind::Label: return e->raw_text;
    case ControlKind::Edit: return s(static_cast<QLineEdit*>(w)->text());
    case ControlKind::EditBox: return s(static_cast<QPlainTextEdit*>(w)->toPlainText());
    case ControlKind::Group: return s(static_cast<QGroupBox*>(w)->title());
    case ControlKind::Combo:
    case ControlKind::ComboEdit: return s(static_cast<QComboBox*>(w)->currentText());
    case ControlKind::List:
    case ControlKind::MultiList: {
      // Reads the current item, which Qt tracks apart from the selection; set_selection therefore
      // keeps the two together.
      QListWidgetItem* item = static_cast<QListWidget*>(w)->currentItem();
      return item != nullptr ? s(item->text()) : std::string();
    }
    case ControlKind::Picture: return std::string();
    // The kinds left over are the push buttons, check boxes and radio buttons, which make_widget
    // creates as QAbstractButton subclasses. A new kind with another widget class needs its own
    // case here and in set_text, or this cast is wrong.
    default: return s(static_cast<QAbstractButton*>(w)->text());
  }
}

void QtDialog::set_text(int id, const std::string& text) {
  ControlEntry* e = find(id, "set_text");
  if (e == nullptr) return;
  QWidget* w = e->widget;
  // Matters above all for an edit box: its textChanged signal fires for changes by the program
  // too, unlike the textEdited signal used for line edits.
  quietly([&] {
    switch (e->kind) {
      case ControlKind::Label:
        e->raw_text = text;
        static_cast<QLabel*>(w)->setText(label_display_text(text));
        break;
      case ControlKind::Edit: static_cast<QLineEdit*>(w)->setText(q(text)); break;
      case ControlKind::EditBox: {
        auto* box = static_cast<QPlainTextEdit*>(w);
        box->setPlainText(with_line_breaks(text));
        fit_edit_box(*box);
        break;
      }
      case ControlKind::Group: static_cast<QGroupBox*>(w)->setTitle(q(text)); break;
      case ControlKind::ComboEdit: static_cast<QComboBox*>(w)->setEditText(q(text)); break;
      case ControlKind::Combo: {
        auto* combo = static_cast<QComboBox*>(w);
        // findText gives -1 when no item matches, so an unknown text leaves the combo box without
        // a selection.
        combo->setCurrentIndex(combo->findText(q(text)));
        break;
      }
      case ControlKind::List:
      case ControlKind::MultiList:
      case ControlKind::Picture: break;
      default: static_cast<QAbstractButton*>(w)->setText(q(text)); break;
    }
  });
}

void QtDialog::clear_items(int id) {
  ControlEntry* e = find(id, "clear_items");
  if (e == nullptr) return;
  quietly([&] {
    if (is_list(e->kind)) static_cast<QListWidget*>(e->widget)->clear();
    if (is_combo(e->kind)) static_cast<QComboBox*>(e->widget)->clear();
  });
}

// Returns the position the text ended up at, or -1 when the control is missing or holds no items.
int QtDialog::add_item(int id, const std::string& text) {
  ControlEntry* e = find(id, "add_item");
  if (e == nullptr || (!is_list(e->kind) && !is_combo(e->kind))) return -1;
  int pos = item_count(id);
  // build sets this property for controls declared sorted. With "Age" and "Sex" present, "Mean"
  // passes the first, stops at the second and goes in at 1; an unsorted control gets it at the
  // end.
  if (e->widget->property("kolmSorted").toBool()) {
    pos = sorted_position(q(text), [&] { return item_count(id); },
                          [&](int i) { return q(item_text(id, i)); });
  }
  insert_item(id, pos, text);
  return pos;
}

// Puts the text exactly where it is told, even in a sorted control; keeping the order is up to
// add_item. A position outside 0 to the item count means the end.
void QtDialog::insert_item(int id, int position, const std::string& text) {
  ControlEntry* e = find(id, "insert_item");
  if (e == nullptr) return;
  // Counted before the insertion: it bounds the position, and 0 tells that the combo box was
  // empty, in which case Qt makes the first inserted item current by itself.
  const int n = item_count(id);
  if (position < 0 || position > n) position = n;
  quietly([&] {
    if (is_list(e->kind)) static_cast<QListWidget*>(e->widget)->insertItem(position, q(text));
    if (is_combo(e->kind)) {
      auto* combo = static_cast<QComboBox*>(e->widget);
      combo->insertItem(position, q(text));
      // A drop-down list keeps no selection until one is made.
      if (n == 0 && e->kind == ControlKind::Combo) combo->setCurrentIndex(-1);
    }
  });
}

void QtDialog::remove_item(int id, int position) {
  ControlEntry* e = find(id, "remove_item");
  if (e == nullptr || position < 0 || position >= item_count(id)) return;
  quietly([&] {
    // takeItem hands the item over to the caller, so it has to be deleted here.
    if (is_list(e->kind)) delete static_cast<QListWidget*>(e->widget)->takeItem(position);
    if (is_combo(e->kind)) static_cast<QComboBox*>(e->widget)->removeItem(position);
  });
}

// A missing control or one without items counts 0, so the range checks in remove_item and
// item_text turn down every position for it.
int QtDialog::item_count(int id) const {
  const ControlEntry* e = find(id, "item_count");
  if (e == nullptr) return 0;
  if (is_list(e->kind)) return static_cast<QListWidget*>(e->widget)->count();
  if (is_combo(e->kind)) return static_cast<QComboBox*>(e->widget)->count();
  return 0;
}

std::string QtDialog::item_text(int id, int position) const {
  const ControlEntry* e = find(id, "item_text");
  if (e == nullptr || position < 0 || position >= item_count(id)) return std::string();
  if (is_list(e->kind)) return s(static_cast<QListWidget*>(e->widget)->item(position)->text());
  // Only a combo box can get here: for kinds other than lists and combo boxes the count is 0 and
  // the range check has already returned.
  return s(static_cast<QComboBox*>(e->widget)->itemText(position));
}

int QtDialog::selection(int id) const {
  const ControlEntry* e = find(id, "selection");
  if (e == nullptr) return -1;
  if (is_combo(e->kind)) return static_cast<QComboBox*>(e->widget)->currentIndex();
  if (!is_list(e->kind)) return -1;
  auto* list = static_cast<QListWidget*>(e->widget);
  // With several rows selectable this is the row that has the focus, selected or not;
  // selected_items tells which rows are chosen.
  if (e->kind == ControlKind::MultiList) return list->currentRow();
  // A single-selection list can have a current row with nothing selected, so the selection itself
  // is asked and -1 means none.
  const QList<QListWidgetItem*> chosen = list->selectedItems();
  return chosen.isEmpty() ? -1 : list->row(chosen.first());
}

void QtDialog::set_selection(int id, int position) {
  ControlEntry* e = find(id, "set_selection");
  if (e == nullptr) return;
  // A position out of range removes the selection instead of being ignored.
  if (position < 0 || position >= item_count(id)) position = -1;
  quietly([&] {
    if (is_combo(e->kind)) static_cast<QComboBox*>(e->widget)->setCurrentIndex(position);
    if (!is_list(e->kind)) return;
    auto* list = static_cast<QListWidget*>(e->widget);
    // Clearing the selection leaves the current row in place, so that is set as well; otherwise
    // text() would still return the old row's text.
    list->clearSelection();
    if (position < 0) {
      list->setCurrentRow(-1);
    } else {
      list->setCurrentRow(position, QItemSelectionModel::ClearAndSelect);
    }
  });
}

// Row numbers in ascending order, whatever order the user selected them in; empty for a missing
// control or one that is not a list.
std::vector<int> QtDialog::selected_items(int id) const {
  std::vector<int> rows;
  const ControlEntry* e = find(id, "selected_items");
  if (e == nullptr || !is_list(e->kind)) return rows;
  auto* list = static_cast<QListWidget*>(e->widget);
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->isSelected()) rows.push_back(i);
  }
  return rows;
}

// Changes only the selected state and does not move the current row, which text() reads and
// selection() reports for a multiple-selection list.
void QtDialog::set_item_selected(int id, int position, bool selected) {
  ControlEntry* e = find(id, "set_item_selected");
  if (e == nullptr || !is_list(e->kind)) return;
  auto* list = static_cast<QListWidget*>(e->widget);
  quietly([&] {
    if (position < 0) {  // all items, as the classic list box message does with -1
      // Selecting all is ignored for a single-selection list, while deselecting all works for both
      // kinds.
      if (selected && e->kind == ControlKind::MultiList) list->selectAll();
      if (!selected) list->clearSelection();
      return;
    }
    if (position >= list->count()) return;
    // The old row is dropped first, so that a single-selection list never ends up with two.
    if (selected && e->kind == ControlKind::List) list->clearSelection();
    list->item(position)->setSelected(selected);
  });
}

void QtDialog::set_horizontal_extent(int id, int pixels) {
  ControlEntry* e = find(id, "set_horizontal_extent");
  // The cast holds because make_widget creates both list kinds as ExtentList.
  if (e != nullptr && is_list(e->kind)) static_cast<ExtentList*>(e->widget)->set_extent(pixels);
}

// Looks the control up silently, so asking about a missing one returns 0 without a message.
int QtDialog::horizontal_extent(int id) const {
  const ControlEntry* e = control(id);
  return e != nullptr && is_list(e->kind) ? static_cast<ExtentList*>(e->widget)->extent() : 0;
}

bool QtDialog::checked(int id) const {
  const ControlEntry* e = find(id, "checked");
  if (e == nullptr || (e->kind != ControlKind::Check && e->kind != ControlKind::Radio)) return false;
  return static_cast<QAbstractButton*>(e->widget)->isChecked();
}

void QtDialog::set_checked(int id, bool on) {
  ControlEntry* e = find(id, "set_checked");
  if (e == nullptr || (e->kind != ControlKind::Check && e->kind != ControlKind::Radio)) return;
  quietly([&] {
    auto* button = static_cast<QAbstractButton*>(e->widget);
    // An exclusive group refuses to uncheck its checked radio; the package may clear one.
    const bool exclusive = e->radio_group != nullptr && e->radio_group->exclusive();
    // Only clearing needs this; when a radio is switched on, the group unchecks the others by
    // itself.
    if (exclusive && !on) e->radio_group->setExclusive(false);
    button->setChecked(on);
    // Put back at once, so that the next radio chosen again unchecks the rest.
    if (exclusive && !on) e->radio_group->setExclusive(true);
  });
}

void QtDialog::enable(int id, bool on) {
  if (ControlEntry* e = find(id, "enable")) e->widget->setEnabled(on);
}

bool QtDialog::enabled(int id) const {
  const ControlEntry* e = find(id, "enabled");
  // Also false when the control itself was left enabled but a widget above it, such as the whole
  // dialog, is disabled.
  return e != nullptr && e->widget->isEnabled();
}

void QtDialog::show(int id, bool on) {
  if (ControlEntry* e = find(id, "show")) e->widget->setVisible(on);
}

bool QtDialog::visible(int id) const {
  const ControlEntry* e = find(id, "visible");
  // isHidden tells whether the control itself was hidden. isVisible would be false for every
  // control until the dialog is on screen, and a procedure may ask before that.
  return e != nullptr && !e->widget->isHidden();
}

void QtDialog::set_focus(int id) {
  if (ControlEntry* e = find(id, "set_focus")) e->widget->setFocus(Qt::OtherFocusReason);
}

namespace {

// The line editor behind a control, so that the range functions treat an edit field and an
// editable combo box alike; null for the other kinds, among them the multi-line box, which callers
// handle through a text cursor.
QLineEdit* line_edit_of(const ControlEntry& e) {
  if (e.kind == ControlKind::Edit) return static_cast<QLineEdit*>(e.widget);
  if (e.kind == ControlKind::ComboEdit) return static_cast<QComboBox*>(e.widget)->lineEdit();
  return nullptr;
}

}  // namespace

// Positions count QString's UTF-16 units, not the bytes of a std::string: an "é" takes two bytes
// in UTF-8 but one position. Nothing happens for controls that hold no editable text.
void QtDialog::set_selected_range(int id, int start, int end) {
  ControlEntry* e = find(id, "set_selected_range");
  if (e == nullptr) return;
  if (QLineEdit* line = line_edit_of(*e)) {
    const int length = static_cast<int>(line->text().size());
    start = qBound(0, start, length);
    // A negative end means the end of the text, so 0 and -1 select everything. An end before the
    // start gives an empty range: with length 10, start 4 and end 2, end becomes 4.
    end = end < 0 ? length : qBound(start, end, length);
    line->setSelection(start, end - start);
    return;
  }
  if (e->kind == ControlKind::EditBox) {
    auto* box = static_cast<QPlainTextEdit*>(e->widget);
    QTextCursor cursor = box->textCursor();
    const int length = static_cast<int>(box->toPlainText().size());
    start = qBound(0, start, length);
    end = end < 0 ? length : qBound(start, end, length);
    cursor.setPosition(start);
    // The first setPosition moved cursor and anchor together; keeping the anchor now stretches the
    // selection from start to end.
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // textCursor returned a copy, so the box shows the new selection only once it is handed back.
    box->setTextCursor(cursor);
  }
}

void QtDialog::selected_range(int id, int& start, int& end) const {
  // Set before the lookup, so that the caller gets 0 and 0 for a missing control or one without
  // editable text.
  start = end = 0;
  const ControlEntry* e = find(id, "selected_range");
  if (e == nullptr) return;
  if (QLineEdit* line = line_edit_of(*e)) {
    // Without a selection QLineEdit gives -1 as its start, so the cursor position is returned for
    // both ends, as a text cursor does for the multi-line box.
    start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    end = line->hasSelectedText() ? line->selectionEnd() : start;
    return;
  }
  if (e->kind == ControlKind::EditBox) {
    const QTextCursor cursor = static_cast<const QPlainTextEdit*>(e->widget)->textCursor();
    start = cursor.selectionStart();
    end = cursor.selectionEnd();
  }
}

void QtDialog::replace_selection(int id, const std::string& text) {
  ControlEntry* e = find(id, "replace_selection");
  if (e == nullptr) return;
  const QString inserted = QString::fromStdString(text);
  // Through the widget, so that the user can undo it like typing; the procedure, which asked for
  // it, hears no change event.
  quietly([&] {
    if (QLineEdit* line = line_edit_of(*e)) {
      line->insert(inserted);
    } else if (e->kind == ControlKind::EditBox) {
      auto* box = static_cast<QPlainTextEdit*>(e->widget);
      QTextCursor cursor = box->textCursor();
      // Replaces what the cursor has selected, or inserts at its position when nothing is, just as
      // QLineEdit's insert does.
      cursor.insertText(inserted);
      box->setTextCursor(cursor);
    }
  });
}

void QtDialog::set_tooltip(int id, const std::string& text) {
  if (ControlEntry* e = find(id, "set_tooltip")) {
    // The kolmLabel property read below is set by link_button_captions only for a button without a
    // caption that has a label beside it; for other controls it is empty and yields a null
    // pointer.
    e->widget->setToolTip(QString::fromStdString(text));
    // A label beside a check box says the same.
    if (auto* buddy = e->widget->property("kolmLabel").value<QWidget*>()) buddy->setToolTip(e->widget->toolTip());
  }
}

void QtDialog::set_style(int id, int style) {
  // A control that really has the id 0 goes first. has_control is asked rather than find, because
  // its absence is normal here and should not be reported.
  if (id == 0 && !has_control(0)) {  // 0: the dialog's own background
    apply_dialog_style(*widget_, style, white_);
    return;
  }
  if (ControlEntry* e = find(id, "set_style")) apply_control_style(*e->widget, style, white_);
}

}  // namespace kolm
