/*
 * Runs the editor window: it loads a file into a text widget, optionally shows the same data as a
 * table, and writes it back. Opening clears all state of the previous document, reads the file,
 * then feeds the text in blocks, either at once or from a zero-interval timer, until
 * finish_loading() unlocks editing. While loading, the widget is read-only and saving is refused,
 * because the document holds only part of the file. The original bytes are kept beside the
 * document and written back as they are unless the text was modified. Edits only mark the table as
 * stale; it is rebuilt when its tab is next shown.
 */
#include "tools/didovida/editor_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTimer>

#include "tools/didovida/data_table_model.h"
#include "tools/didovida/table_copy.h"
#include "tools/didovida/legend.h"
#include "tools/didovida/editor_texts.h"

namespace didovida {

namespace {
// Characters fed to the editor per turn of the event loop while a large file loads.
constexpr qsizetype LOAD_BLOCK = qsizetype(1) << 20;
}  // namespace

// A prompts object passed in stays the caller's and must outlive the window; only the default one
// is owned here. The text widget has to exist before build_menus(), which connects actions
// directly to it.
EditorWindow::EditorWindow(EditorPrompts* prompts, QWidget* parent) : QMainWindow(parent) {
  if (!prompts) own_prompts_ = std::make_unique<DialogPrompts>(this);
  prompts_ = prompts ? prompts : own_prompts_.get();

  text_ = new QPlainTextEdit(this);
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  tabs_ = new QTabWidget(this);
  tabs_->setTabBarAutoHide(true);
  tabs_->addTab(text_, say("Text"));
  setCentralWidget(tabs_);
  position_ = new QLabel(this);
  statusBar()->addPermanentWidget(position_);

  feeder_ = new QTimer(this);
  // An interval of 0 fires once per pass of the event loop, so painting and input get their turn
  // between two blocks.
  feeder_->setInterval(0);
  connect(feeder_, &QTimer::timeout, this, &EditorWindow::insert_next_block);
  connect(text_, &QPlainTextEdit::cursorPositionChanged, this, &EditorWindow::update_status);
  connect(text_->document(), &QTextDocument::modificationChanged, this, &QWidget::setWindowModified);
  // Text fed in by loading is not an edit, so it leaves the table, which was filled from the same
  // file, marked as current.
  connect(text_, &QPlainTextEdit::textChanged, this, [this] {
    if (!is_loading()) model_stale_ = true;
  });
  connect(tabs_, &QTabWidget::currentChanged, this, [this] { refresh_table_if_stale(); });

  build_menus();
  resize(900, 650);
  update_title();
  update_status();
}

EditorWindow::~EditorWindow() = default;

void EditorWindow::build_menus() {
  QMenu* file = menuBar()->addMenu(say("&File"));
  file->addAction(say("&New"), QKeySequence::New, this, [this] {
    // Empty arguments make open() stop right after the reset, which leaves an untitled, empty
    // document.
    if (maybe_save()) open(EditorArgs{});
  });
  file->addAction(say("&Open..."), QKeySequence::Open, this, &EditorWindow::ask_open);
  file->addAction(say("&Save"), QKeySequence::Save, this, &EditorWindow::save);
  file->addAction(say("Save &As..."), QKeySequence::SaveAs, this, &EditorWindow::save_as);
  file->addSeparator();
  // Exit goes through close(), so closeEvent() still asks about unsaved changes.
  file->addAction(say("E&xit"), QKeySequence::Quit, this, &QWidget::close);

  QMenu* edit = menuBar()->addMenu(say("&Edit"));
  edit->addAction(say("&Undo"), QKeySequence::Undo, text_, &QPlainTextEdit::undo);
  edit->addAction(say("&Redo"), QKeySequence::Redo, text_, &QPlainTextEdit::redo);
  edit->addSeparator();
  edit->addAction(say("Cu&t"), QKeySequence::Cut, text_, &QPlainTextEdit::cut);
  edit->addAction(say("&Copy"), QKeySequence::Copy, this, &EditorWindow::copy);
  edit->addAction(say("&Paste"), QKeySequence::Paste, text_, &QPlainTextEdit::paste);
  edit->addSeparator();
  edit->addAction(say("&Find..."), QKeySequence::Find, this, &EditorWindow::ask_find);
  edit->addAction(say("Find &Next"), QKeySequence::FindNext, this, [this] {
    if (last_find_.isEmpty()) ask_find();
    else if (!find_text(last_find_)) statusBar()->showMessage(say("Not found"), 3000);
  });
  edit->addAction(say("&Go to Line..."), QKeySequence(Qt::CTRL | Qt::Key_G), this,
                  &EditorWindow::ask_go_to_line);
}

// The feeder stops first, so no block of the old file can land in the new document. The table goes
// before the model it displays.
void EditorWindow::reset_document() {
  feeder_->stop();
  pending_.clear();
  pending_pos_ = 0;
  if (table_) {
    tabs_->removeTab(tabs_->indexOf(table_));
    delete table_;
    table_ = nullptr;
  }
  model_.reset();
  format_ = TextFormat{};
  raw_.clear();
  cut_lines_ = false;
  pending_ends_.clear();
  ends_given_ = 0;
  text_->setReadOnly(false);
  // Switching undo off discards the history, so Undo cannot bring back text of the previous
  // document.
  text_->document()->setUndoRedoEnabled(false);
  text_->clear();
  // Clearing the widget emits textChanged, which may have set the flag just before.
  model_stale_ = false;
  text_->document()->setUndoRedoEnabled(true);
  text_->document()->setModified(false);
}

// The path is stored before reading, so it survives a failed read and a later Save goes to that
// name. A true result means the file was read, not that it is fully shown: a large one is still
// being fed when this returns.
bool EditorWindow::open(const EditorArgs& args) {
  reset_document();
  path_ = QString::fromStdString(args.path);
  update_title();
  if (path_.isEmpty()) return true;

  LoadedText loaded;
  QString error;
  if (!read_text_file(path_, loaded, error)) {
    if (!QFileInfo::exists(path_)) {
      prompts_->warn(say("Cannot open file <%1>: it does not exist.\n"
                                    "An empty document is shown; saving it creates the file.").arg(path_));
    } else {
      prompts_->warn(say("Cannot open file <%1>: %2.").arg(path_, error));
    }
    return false;
  }
  format_ = loaded.format;
  raw_ = loaded.raw;
  // The table is built from the file's bytes before any text is fed, so cut lines in the text view
  // do not shorten its cells.
  if (args.kind == FileKind::DataView) setup_data_view(args, loaded.raw);

  // Laying out a line takes time in proportion to its length, all at once: a line of many
  // megabytes would freeze the window while it is laid out. Such files are shown cut, unchanged.
  cut_lines_ = loaded.longest_line > LONG_LINE;
  if (cut_lines_) {
    prompts_->warn(say("The file <%1> holds lines longer than %2 characters.\n"
                       "They are shown cut, and the file is open read-only; "
                       "Save As writes an unchanged copy.")
                       .arg(path_)
                       .arg(LONG_LINE));
    pending_ = cut_long_lines(loaded.text, LONG_LINE);
  } else {
    pending_ = std::move(loaded.text);
  }
  pending_ends_ = std::move(loaded.ends);
  ends_given_ = 0;
  update_title();
  pending_pos_ = 0;
  pending_line_ = args.line;
  // Read-only keeps typing from landing between two blocks, and with undo off the feeding is not
  // recorded as something to undo.
  text_->setReadOnly(true);
  text_->document()->setUndoRedoEnabled(false);
  // A text of up to 1,048,576 characters is inserted right here, so loaded() is emitted before
  // open() returns; a listener must be connected beforehand.
  if (pending_.size() <= LOAD_BLOCK) {
    insert_next_block();
  } else {
    feeder_->start();
  }
  return true;
}

// Appends the next piece of the pending text and records the line ends of the lines it completes.
// With 2,500,000 characters pending and the first line break from 1,048,576 on at 1,048,600, the
// piece ends at 1,048,601, just after the break, and the status shows 41%.
void EditorWindow::insert_next_block() {
  qsizetype end = std::min(pending_.size(), pending_pos_ + LOAD_BLOCK);
  if (end < pending_.size()) {
    // End each block at a line end so no line is split across two insertions.
    const qsizetype line_end = pending_.indexOf(QLatin1Char('\n'), end);
    end = line_end < 0 ? pending_.size() : line_end + 1;
  }
  // A cursor of its own does the inserting, so the person's cursor is not the one being moved to
  // the end.
  QTextCursor cursor(text_->document());
  cursor.movePosition(QTextCursor::End);
  const QString piece = pending_.mid(pending_pos_, end - pending_pos_);
  cursor.insertText(piece);
  pending_pos_ = end;
  // Line k of the file is block k: each block that now has a break after it takes its line end.
  const size_t lines = ends_given_ + static_cast<size_t>(piece.count(u'\n'));
  // For a whole text "a\nb\nc" the count is 2: blocks 0 and 1 get their line ends, and the block
  // of "c" keeps the state -1 because no break follows it.
  QTextBlock block = text_->document()->findBlockByNumber(static_cast<int>(ends_given_));
  for (; ends_given_ < lines && ends_given_ < pending_ends_.size() && block.isValid(); ++ends_given_) {
    block.setUserState(static_cast<int>(pending_ends_[ends_given_]));
    block = block.next();
  }
  if (pending_pos_ >= pending_.size()) {
    finish_loading();
  } else {
    statusBar()->showMessage(say("Loading... %1%").arg(pending_pos_ * 100 / pending_.size()));
  }
}

// Pending text is cleared early, because is_loading() reads it. The signal comes last, so
// listeners find the document editable, unmodified and at the requested line.
void EditorWindow::finish_loading() {
  feeder_->stop();
  pending_.clear();
  pending_pos_ = 0;
  pending_ends_ = {};
  text_->document()->setUndoRedoEnabled(true);
  text_->document()->setModified(false);
  // A document with cut lines stays read-only: its text is not the whole content, and an edit
  // would make saving encode the cut text instead of the kept bytes.
  text_->setReadOnly(cut_lines_);
  model_stale_ = false;
  statusBar()->clearMessage();
  go_to_line(pending_line_);
  emit loaded();
}

// Both tests are needed: a small file is inserted without the timer, and then only the pending
// text tells that loading is under way.
bool EditorWindow::is_loading() const { return feeder_->isActive() || !pending_.isEmpty(); }

void EditorWindow::setup_data_view(const EditorArgs& args, const QByteArray& raw) {
  const std::string legend_path = legend_path_for(args.path);
  Legend legend;
  std::string error;
  if (!read_legend(legend_path, legend, error)) {
    prompts_->warn(say("The legend <%1> cannot be used (%2).\nThe data are shown as text.")
                       .arg(QString::fromStdString(legend_path), QString::fromStdString(error)));
    // Without a usable legend there is neither model nor table tab, and open() carries on with the
    // plain text.
    return;
  }
  model_ = std::make_unique<DataTableModel>(std::move(legend), args.delimiter);
  model_->set_text(raw.toStdString());
  table_ = new QTableView(this);
  table_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  table_->setModel(model_.get());
  // Sized from the headings and the first rows only, so a large view opens at once.
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  table_->resizeColumnsToContents();
  tabs_->addTab(table_, say("Table"));
  tabs_->setCurrentWidget(table_);
}

void EditorWindow::copy() {
  if (table_ != nullptr && tabs_->currentWidget() == table_) {
    // The chosen cells with their column names, ready to paste into a spreadsheet.
    const QString text = selected_cells_text(*table_->model(), table_->selectionModel()->selectedIndexes());
    // With nothing selected the clipboard keeps what it had.
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
    return;
  }
  text_->copy();
}

void EditorWindow::refresh_table_if_stale() {
  // Rebuilding takes the whole text, so it waits until the table tab is in front instead of
  // running at each keystroke.
  if (!model_ || !model_stale_ || is_loading() || tabs_->currentWidget() != table_) return;
  model_->set_text(document_text().toStdString());
  model_stale_ = false;
}

// "a\nb\n" makes three blocks but counts as 2 lines; an empty document still counts as 1. A
// block's length includes its separator, so an empty one has length 1.
int EditorWindow::line_count() const {
  const QTextDocument* doc = text_->document();
  int n = doc->blockCount();
  // A final line end leaves an empty last block that is not a line of the file.
  if (n > 1 && doc->lastBlock().length() <= 1) --n;
  return n;
}

void EditorWindow::go_to_line(int line) {
  const int lines = line_count();
  int target = line > 0 ? std::min(line, lines) : lines + line + 1;
  target = std::clamp(target, 1, std::max(1, lines));
  QTextCursor cursor(text_->document()->findBlockByNumber(target - 1));
  text_->setTextCursor(cursor);
  // Without wrapping the scroll bar counts lines: put the target line at the top as far as it goes.
  text_->verticalScrollBar()->setValue(target - 1);
  update_status();
}

bool EditorWindow::find_text(const QString& text, bool backward) {
  if (text.isEmpty()) return false;
  // Remembered even when the search fails, so Find Next and the Find dialog start from the latest
  // text.
  last_find_ = text;
  const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
  if (text_->find(text, flags)) return true;
  // The second search starts at the far end of the document. If that fails as well, the old cursor
  // is put back, so a failed search does not move the person.
  const QTextCursor kept = text_->textCursor();
  QTextCursor wrap(text_->document());
  wrap.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
  text_->setTextCursor(wrap);
  if (text_->find(text, flags)) return true;
  text_->setTextCursor(kept);
  return false;
}

int EditorWindow::cursor_line() const { return text_->textCursor().blockNumber() + 1; }
int EditorWindow::cursor_column() const { return text_->textCursor().positionInBlock() + 1; }
int EditorWindow::first_visible_line() const { return text_->verticalScrollBar()->value() + 1; }

QString EditorWindow::status_text() const { return position_->text(); }

void EditorWindow::update_status() {
  position_->setText(say("Line %1, Col %2").arg(cursor_line()).arg(cursor_column()));
}

void EditorWindow::update_title() {
  QString name = path_.isEmpty() ? say("Untitled") : QFileInfo(path_).fileName();
  if (cut_lines_) name += say(" (read-only)");
  // Qt replaces the [*] marker with an asterisk while the window is flagged as modified;
  // setWindowModified() relies on it being in the title.
  setWindowTitle(QStringLiteral("%1[*] - didovida").arg(name));
  setWindowModified(text_->document()->isModified());
}

QString EditorWindow::document_text() const {
  // The raw text keeps non-breaking spaces that toPlainText() would turn into blanks.
  QString text = text_->document()->toRawText();
  // Raw text separates blocks with U+2029, which the table model would not recognise as a line
  // end.
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return text;
}

// The result holds one line end per "\n", so one fewer than there are blocks: the last block has
// no break after it and is left out.
QString EditorWindow::text_and_line_ends(std::vector<LineEnd>& ends) const {
  ends.clear();
  QString text;
  for (QTextBlock block = text_->document()->begin(); block.isValid(); block = block.next()) {
    text += block.text();
    if (!block.next().isValid()) break;
    text += u'\n';
    // A block made by an edit has no state (-1): its line end is the file's usual one.
    const int state = block.userState();
    const bool known = state >= static_cast<int>(LineEnd::LF) && state <= static_cast<int>(LineEnd::FrameEnd);
    ends.push_back(known ? static_cast<LineEnd>(state) : LineEnd::None);
  }
  return text;
}

// An unmodified document is written from its kept bytes, which is how a file shown with cut lines
// is still copied whole. Only a modified one is encoded again from its blocks and their line ends.
bool EditorWindow::write_to(const QString& path) {
  QSaveFile file(path);
  TextFormat format = format_;
  QByteArray bytes = raw_;
  if (text_->document()->isModified()) {
    std::vector<LineEnd> ends;
    const QString text = text_and_line_ends(ends);
    bytes = encode_text(text, ends, format);
  }
  // QSaveFile writes to a temporary file and replaces the target at commit(), so a failed write
  // leaves the existing file as it was. Format, bytes and path are taken over only after that,
  // which keeps the window's state matching the last good file.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    prompts_->warn(say("Cannot write file <%1>: %2.").arg(path, file.errorString()));
    return false;
  }
  format_ = format;
  raw_ = bytes;
  path_ = path;
  text_->document()->setModified(false);
  update_title();
  return true;
}

bool EditorWindow::save() {
  if (is_loading()) return false;
  return path_.isEmpty() ? save_as() : write_to(path_);
}

bool EditorWindow::save_as() {
  if (is_loading()) return false;
  const QString chosen = prompts_->ask_save_path(path_);
  return !chosen.isEmpty() && write_to(chosen);
}

bool EditorWindow::maybe_save() {
  // During loading the text is read-only, so there are no edits to ask about.
  if (is_loading() || !text_->document()->isModified()) return true;
  const QString name = path_.isEmpty() ? say("Untitled") : QFileInfo(path_).fileName();
  switch (prompts_->ask_unsaved(name)) {
    // The result of save() is passed on: if writing fails or the person cancels Save As, the
    // action that would drop the document is called off too.
    case UnsavedAnswer::Save: return save();
    case UnsavedAnswer::Discard: return true;
    case UnsavedAnswer::Cancel: return false;
  }
  return false;
}

void EditorWindow::closeEvent(QCloseEvent* event) {
  if (maybe_save()) {
    // A file still loading stops being fed once the window is closed.
    feeder_->stop();
    event->accept();
  } else {
    event->ignore();
  }
}

void EditorWindow::ask_find() {
  bool ok = false;
  const QString text = QInputDialog::getText(this, say("Find"), say("Find:"),
                                             QLineEdit::Normal, last_find_, &ok);
  if (ok && !text.isEmpty() && !find_text(text)) statusBar()->showMessage(say("Not found"), 3000);
}

void EditorWindow::ask_go_to_line() {
  bool ok = false;
  // The dialog accepts 1 up to the line count, so the negative form that counts from the end is
  // not available here.
  const int line = QInputDialog::getInt(this, say("Go to Line"), say("Line:"),
                                        cursor_line(), 1, std::max(1, line_count()), 1, &ok);
  if (ok) go_to_line(line);
}

void EditorWindow::ask_open() {
  if (!maybe_save()) return;
  const QString chosen = prompts_->ask_open_path(QFileInfo(path_).absolutePath());
  if (!chosen.isEmpty()) open_path(chosen);
}

}  // namespace didovida
