/*
 * Shows the lines that commands write and searches them. New text enters through finish_line or
 * set_open_line, and both pass it to apply on the view's own thread. The last block of the
 * document is the open line: apply replaces its whole text, and finishing a line adds an empty
 * block that becomes the next open line. The view registers itself as the pane surface while it
 * lives. Searches started from the find bar or by find_again end in PaneWidget::find, which asks
 * the view to search and marks the bar with the result.
 */
#include "shell/ui/output_pane.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/string_table.h"
#include "core/shell_state.h"
#include "platform/qt/fonts.h"
#include "platform/ui_port.h"

namespace kolm {

namespace {

constexpr int REPAINT_INTERVAL_MS = 50;  // a long command shows its lines this often

QString text_of(int n) { return QString::fromUtf8(message(n)); }

}  // namespace

// The block limit is one above PANE_LINE_LIMIT because the open line takes a block of its own
// besides the finished ones.
PaneView::PaneView(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName("pane");
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setUndoRedoEnabled(false);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setFont(package_font("Times New Roman", 18, 400));
  // The oldest lines go first once the pane holds the limit, so a long session keeps its memory.
  setMaximumBlockCount(static_cast<int>(PANE_LINE_LIMIT) + 1);
  set_pane_surface(this);
}

// Withdraws the surface before the view is gone, so that no later line is sent to it. Calls still
// queued for the view are dropped by Qt when the object is destroyed.
PaneView::~PaneView() { set_pane_surface(nullptr); }

// One step short of the end still counts as the bottom: with a maximum of 120, values 119 and 120
// follow new lines and 118 does not. A pane without overflow has maximum 0 and always follows.
bool PaneView::at_bottom() const {
  const QScrollBar* bar = verticalScrollBar();
  return bar->value() >= bar->maximum() - 1;
}

void PaneView::apply(const QString& text, bool finish) {
  // Must be read before the insertion, which can raise the scroll bar's maximum and make a view at
  // the bottom look scrolled up.
  const bool follow = at_bottom();
  // A cursor of its own: the user's selection stays where it is while lines arrive.
  QTextCursor cursor(document()->lastBlock());
  // Selects the whole open line, so insertText replaces it. Callers therefore pass the full line
  // each time: "10 / 50" followed by "20 / 50" leaves only the second.
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.insertText(text);
  if (finish) cursor.insertBlock();
  if (follow) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  // The GUI thread may be busy with a long command: its lines are shown as they come, but not
  // at every line.
  static QElapsedTimer since_repaint;
  // The first call finds the timer invalid and paints at once. For lines at 0, 20, 40 and 60 ms,
  // those at 0 and 60 repaint immediately; the others only request an update, which is painted
  // when the event loop next runs.
  if (!since_repaint.isValid() || since_repaint.elapsed() >= REPAINT_INTERVAL_MS) {
    viewport()->repaint();
    since_repaint.restart();
  } else {
    viewport()->update();
  }
}

void PaneView::finish_line(const std::string& text) {
  const QString line = QString::fromStdString(text);
  if (QThread::currentThread() == thread()) {
    apply(line, true);
    return;
  }
  // The lambda holds its own copy of the text, so the calling thread can go on at once and discard
  // its string.
  QMetaObject::invokeMethod(this, [this, line] { apply(line, true); }, Qt::QueuedConnection);
}

void PaneView::set_open_line(const std::string& text) {
  const QString line = QString::fromStdString(text);
  if (QThread::currentThread() == thread()) {
    apply(line, false);
    return;
  }
  QMetaObject::invokeMethod(this, [this, line] { apply(line, false); }, Qt::QueuedConnection);
}

bool PaneView::find_text(const QString& text, bool backward) {
  if (text.isEmpty()) return false;
  const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
  if (find(text, flags)) return true;
  // Once round: from the other end.
  QTextCursor restart(document());
  restart.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
  // Kept so that a failed search gives the user back the selection and position it started from.
  const QTextCursor before = textCursor();
  setTextCursor(restart);
  if (find(text, flags)) return true;
  setTextCursor(before);
  return false;
}

void PaneView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu(event->pos());
  auto* pane = dynamic_cast<PaneWidget*>(parentWidget());
  if (pane != nullptr && pane->find_action() != nullptr) {
    menu->addSeparator();
    menu->addAction(pane->find_action());
  }
  menu->exec(event->globalPos());
  // The standard menu belongs to the caller and must be deleted here. The Find action is only
  // shown in it, not owned by it, and survives.
  delete menu;
}

PaneWidget::PaneWidget(QWidget* parent) : QWidget(parent) {
  setObjectName("paneArea");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  view_ = new PaneView(this);
  layout->addWidget(view_, 1);

  find_bar_ = new QWidget(this);
  find_bar_->setObjectName("findBar");
  auto* bar = new QHBoxLayout(find_bar_);
  bar->setContentsMargins(4, 2, 4, 2);
  find_edit_ = new QLineEdit(find_bar_);
  find_edit_->setObjectName("findText");
  find_edit_->setClearButtonEnabled(true);
  previous_ = new QToolButton(find_bar_);
  previous_->setArrowType(Qt::UpArrow);
  next_ = new QToolButton(find_bar_);
  next_->setArrowType(Qt::DownArrow);
  close_ = new QToolButton(find_bar_);
  close_->setText(QStringLiteral("\u2715"));
  bar->addWidget(find_edit_, 1);
  bar->addWidget(previous_);
  bar->addWidget(next_);
  bar->addWidget(close_);
  layout->addWidget(find_bar_);
  find_bar_->hide();

  // Typing only clears the not-found mark; the search itself waits for Return or a button.
  connect(find_edit_, &QLineEdit::textEdited, this, [this] { show_found(true); });
  connect(find_edit_, &QLineEdit::returnPressed, this, [this] {
    find((QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0);
  });
  connect(previous_, &QToolButton::clicked, this, [this] { find(true); });
  connect(next_, &QToolButton::clicked, this, [this] { find(false); });
  connect(close_, &QToolButton::clicked, this, [this] { close_find(); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), find_bar_);
  // Limits Escape to the time the focus is inside the find bar, so the key keeps its meaning
  // elsewhere in the window.
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, [this] { close_find(); });
  show_texts();
}

void PaneWidget::show_texts() {
  find_edit_->setPlaceholderText(text_of(1090));
  previous_->setToolTip(QStringLiteral("Shift+F3"));
  next_->setToolTip(QStringLiteral("F3"));
}

void PaneWidget::show_found(bool found) {
  const QString text = find_edit_->text();
  find_edit_->setProperty("notFound", !found);
  // A find box turns red while its text is nowhere in the pane, as find bars do.
  find_edit_->setStyleSheet(found ? QString() : QStringLiteral("QLineEdit { background: #ffc8c8; }"));
  find_edit_->setToolTip(found ? QString() : QString::fromStdString(format_message(message(1091), text.toStdString().c_str())));
}

void PaneWidget::open_find() {
  const QString selected = view_->textCursor().selectedText();
  // Qt separates the lines of a selection with the paragraph separator, so a selection over
  // several lines is ignored and the previous search text stays.
  if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator)) find_edit_->setText(selected);
  find_bar_->show();
  find_edit_->setFocus();
  find_edit_->selectAll();
}

void PaneWidget::find_again(bool backward) {
  if (find_edit_->text().isEmpty()) {
    open_find();
    return;
  }
  find(backward);
}

// The search text is kept, so find_again still works while the bar is hidden.
void PaneWidget::close_find() {
  find_bar_->hide();
  view_->setFocus();
}

bool PaneWidget::find(bool backward) {
  const QString text = find_edit_->text();
  // An empty text is no failed search: it neither beeps nor marks the bar.
  if (text.isEmpty()) return false;
  const bool found = view_->find_text(text, backward);
  show_found(found);
  if (!found) ui().beep();
  return found;
}

}  // namespace kolm
