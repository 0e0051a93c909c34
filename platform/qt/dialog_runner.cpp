// Running QtDialogs: events to the procedure, modal and modeless life, test scripts and the
// hooks the programs install (texts, help topics).

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>

#include "platform/qt/dialog_host.h"
#include "platform/program_state.h"
#include "platform/ui_port.h"

namespace kolm {

// One object serves everything below: the installed hooks, the queued scripts, the list of
// modeless dialogs and the dispatch counter.
DialogHostState& dialog_host_state() { return program_state().part<DialogHostState>(); }

// Drops hooks, scripts, modeless entries and the last error in one assignment. Not to be called
// from a dialog procedure: it also sets dispatch_depth to 0, and the deliver() still running would
// then count it down to -1.
void reset_dialog_host() { dialog_host_state() = DialogHostState(); }
void set_dialog_text_resolver(std::function<std::string(int)> r) { dialog_host_state().text_resolver = std::move(r); }
void set_control_topic_resolver(std::function<int(int)> r) { dialog_host_state().topic_resolver = std::move(r); }
void set_help_path_provider(std::function<std::string()> p) { dialog_host_state().help_path_provider = std::move(p); }
// Scripts are used first in, first out, one for each modal dialog that gets past its Init.
void push_dialog_script(DialogScript script) { dialog_host_state().scripts.push_back(std::move(script)); }
void clear_dialog_scripts() { dialog_host_state().scripts.clear(); }
std::string dialog_error() { return dialog_host_state().last_error; }

// Without a resolver the message number itself becomes the text, so message 945 shows as "@945".
std::string resolve_resource_text(const ResourceText& text) {
  switch (text.source) {
    case ResourceText::Source::Literal: return text.literal;
    case ResourceText::Source::Message: {
      const auto& resolver = dialog_host_state().text_resolver;
      if (resolver) return resolver(text.message);
      std::string reference = "@";
      reference += std::to_string(text.message);
      return reference;
    }
    default: return std::string();
  }
}

bool load_dialog_resource(const std::string& resource, DialogResource& dialog, std::string& error) {
  // A '/' anywhere makes the name a path: "about" opens ":/dialogs/about.dlg", while
  // "forms/about.dlg" is opened as it stands.
  const bool is_path = resource.find('/') != std::string::npos;
  const QString file_name = QString::fromStdString(is_path ? resource : ":/dialogs/" + resource + ".dlg");
  QFile file(file_name);
  if (!file.open(QIODevice::ReadOnly)) {
    error = "dialog resource " + file_name.toStdString() + " cannot be read";
    return false;
  }
  const QByteArray bytes = file.readAll();
  // The view points into bytes, which outlives the call; its explicit size means no terminating
  // zero is needed.
  return parse_dialog_resource(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                               file_name.toStdString(), dialog, error);
}

// An empty result can mean a failed load or a dialog without controls. A failure sets last_error,
// but success leaves an older error in place.
std::vector<ControlInfo> dialog_resource_controls(const std::string& resource) {
  std::vector<ControlInfo> controls;
  DialogResource dialog;
  std::string error;
  if (!load_dialog_resource(resource, dialog, error)) {
    dialog_host_state().last_error = error;
    return controls;
  }
  for (const ControlDecl& c : dialog.controls) controls.push_back({c.id, c.kind});
  return controls;
}

QWidget* dialog_owner_window() {
  // A dialog that has just closed can still be the active window until the event loop runs, and
  // it is deleted later; a dialog made its child would go with it, so only a shown window owns.
  QWidget* owner = QApplication::activeModalWidget();
  if (owner == nullptr || !owner->isVisible()) owner = QApplication::activeWindow();
  while (owner != nullptr && !owner->isVisible()) owner = owner->parentWidget();
  if (owner != nullptr) return owner;
  // While another program's window (the editor showing a report) is active, the program has no
  // active window: the dialog still belongs to the main window, so that it stays above it
  // instead of opening beneath it or dropping behind it at the next click.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    // Comparing the class name avoids needing the QMainWindow header here; the first visible match
    // is taken.
    if (top->isVisible() && top->inherits("QMainWindow")) return top;
  }
  return nullptr;
}

// The dialog has to be held by a shared_ptr, because deliver() and request_close() protect it
// through weak_from_this(). The owner window is chosen now, at construction, not when the dialog
// is shown.
std::shared_ptr<QtDialog> make_dialog(const DialogResource& resource, const DialogProc& proc) {
  return std::make_shared<QtDialog>(resource, proc, dialog_owner_window());
}

// ---- events

bool QtDialog::deliver(const DialogEvent& event) {
  DialogHostState& state = dialog_host_state();
  // Counts nesting: a procedure that opens a second dialog raises the depth from 1 to 2 while that
  // one's procedure runs.
  ++state.dispatch_depth;
  // Keeps a modeless dialog alive while its own procedure runs, even if the procedure drops it.
  std::shared_ptr<QtDialog> keep = weak_from_this().lock();
  // A dialog without a procedure answers "not handled", so request_close() still ends it.
  bool handled = proc_ ? proc_(*this, event) : false;
  // Released before the depth goes down: if this was the last reference, the destructor runs while
  // dispatch_depth is above 0. From here on only locals may be used, since the dialog may be gone.
  keep.reset();
  --state.dispatch_depth;
  return handled;
}

void QtDialog::user_command(int id, Notify notify) {
  // quiet_ is above 0 while quietly() runs, so changes made by the host do not come back to the
  // procedure as commands.
  if (quiet_ > 0 || ended_) return;
  deliver(DialogEvent{DialogEventKind::Command, id, notify});
}

void QtDialog::request_close() {
  if (ended_) return;
  // deliver() gives up its own reference before it returns, and end() still needs the object.
  std::shared_ptr<QtDialog> keep = weak_from_this().lock();
  // A procedure that answers true keeps the dialog open unless it called end() itself. If it
  // called end() and answered false, the second end() does nothing and the first result stands.
  if (!deliver(DialogEvent{DialogEventKind::Close, 0, Notify::Clicked})) end(DIALOG_CANCEL);
}

void QtDialog::help_for_focus() {
  // The focus may be on an inner widget, such as the line edit of an editable combo box, so the
  // search climbs to the nearest parent carrying a control id.
  QWidget* focus = QApplication::focusWidget();
  while (focus != nullptr && focus != widget_ && !focus->property("kolmId").isValid()) focus = focus->parentWidget();
  if (focus == nullptr || focus == widget_) return;  // F1 on the dialog itself does nothing
  const DialogHostState& state = dialog_host_state();
  int topic = state.topic_resolver ? state.topic_resolver(focus->property("kolmId").toInt()) : 0;
  // A topic of 0 or less counts as none, and the dialog's own topic takes over.
  if (topic <= 0) topic = help_topic_;
  if (topic <= 0) return;
  ui().show_help(state.help_path_provider ? state.help_path_provider() : std::string(), topic);
}

void QtDialog::end(int result) {
  // The first call wins. ended_ is set before the widget is touched, so events raised by the
  // closing itself are dropped by user_command() and request_close().
  if (ended_) return;
  ended_ = true;
  result_ = result;
  if (widget_.isNull()) return;
  if (modal_) {
    // Leaves the exec() loop in run_modal(). A modeless dialog has no such loop and is merely
    // hidden; the object lives on until its last owner lets go.
    widget_->done(result);
  } else {
    widget_->hide();
  }
}

// ---- modal and modeless

namespace {
bool nobody_can_answer() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

// Asks the procedure first, as Esc would, then forces the end if it kept the dialog open;
// otherwise exec() would go on waiting.
void close_if_open(QtDialog& dialog, const char* why) {
  if (dialog.ended()) return;
  std::fprintf(stderr, "dialog %s: %s; closed as with Esc\n", dialog.resource_name().c_str(), why);
  dialog.request_close();
  if (!dialog.ended()) dialog.end(DIALOG_CANCEL);
}
}  // namespace

int QtDialog::run_modal() {
  // Set before Init, because end() may be called from there and picks done() or hide() by this
  // flag.
  modal_ = true;
  widget_->setModal(true);
  deliver(DialogEvent{DialogEventKind::Init, 0, Notify::Clicked});
  // Init may have ended the dialog already; exec() would show it again and wait for another
  // answer. A queued script stays for the next dialog.
  if (ended_) return result_;
  DialogHostState& state = dialog_host_state();
  if (!state.scripts.empty()) {
    // Taken off the queue before it runs, so that a nested dialog gets the next one: with A and B
    // queued, this dialog runs A, and a modal dialog opened by A runs B. A modal dialog opened
    // during Init has already taken its script by now.
    DialogScript script = std::move(state.scripts.front());
    state.scripts.pop_front();
    // The zero timer waits for the event loop, so the script acts while exec() is running. With
    // widget_ as context, the call is dropped if the widget is deleted first.
    QTimer::singleShot(0, widget_, [this, script] {
      script(*this);
      close_if_open(*this, "the test script left it open");
    });
  } else if (nobody_can_answer()) {
    // Without a screen and without a script, nobody could ever answer the dialog.
    QTimer::singleShot(0, widget_, [this] { close_if_open(*this, "no script to answer it"); });
  }
  // Done after Init, so that the fit can take in what the procedure has set.
  fit_to_screen();
  widget_->exec();
  // exec() also returns when the window is hidden without end(); that counts as a cancel.
  if (!ended_) end(DIALOG_CANCEL);
  return result_;
}

int run_built_modal(QtDialog& dialog) { return dialog.run_modal(); }

void QtDialog::show_modeless() {
  modal_ = false;
  deliver(DialogEvent{DialogEventKind::Init, 0, Notify::Clicked});
  if (ended_) return;
  fit_to_screen();
  widget_->show();
}

// An unreadable resource returns the same value as a cancel by the user; last_error and stderr
// hold the difference.
int run_modal_dialog(const std::string& resource, const DialogProc& proc) {
  DialogResource parsed;
  std::string error;
  if (!load_dialog_resource(resource, parsed, error)) {
    dialog_host_state().last_error = error;
    std::fprintf(stderr, "%s\n", error.c_str());
    return DIALOG_CANCEL;
  }
  dialog_host_state().last_error.clear();
  std::shared_ptr<QtDialog> dialog = make_dialog(parsed, proc);
  return dialog->run_modal();
}

// The caller owns the dialog, as the list keeps only weak references. Null means the resource
// failed to load; a dialog that ended during Init is still returned, already ended.
std::shared_ptr<Dialog> open_modeless_dialog(const std::string& resource, const DialogProc& proc) {
  DialogResource parsed;
  std::string error;
  DialogHostState& state = dialog_host_state();
  if (!load_dialog_resource(resource, parsed, error)) {
    state.last_error = error;
    std::fprintf(stderr, "%s\n", error.c_str());
    return nullptr;
  }
  state.last_error.clear();
  std::shared_ptr<QtDialog> dialog = make_dialog(parsed, proc);
  std::erase_if(state.modeless, [](const std::weak_ptr<QtDialog>& w) { return w.expired(); });
  // Listed before Init runs, so the procedure can already find its own dialog by name.
  state.modeless.push_back(dialog);
  dialog->show_modeless();
  return dialog;
}

std::shared_ptr<Dialog> find_modeless_dialog(const std::string& resource) {
  const auto& open = dialog_host_state().modeless;
  // Searches from the newest: of two open dialogs with the same name the later is found, and the
  // earlier once that one has ended.
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    std::shared_ptr<QtDialog> d = it->lock();
    if (d && !d->ended() && d->resource_name() == resource) return d;
  }
  return nullptr;
}

// ---- acting like the user (tests)

namespace {
QtDialog* host_of(Dialog& dialog) {
  auto* host = dynamic_cast<QtDialog*>(&dialog);
  if (host == nullptr) std::fprintf(stderr, "not a dialog of the Qt host\n");
  return host;
}

// A user can act only on a control that is there, enabled and not hidden.
const ControlEntry* usable(QtDialog& host, int id, const char* action) {
  const ControlEntry* e = host.control(id);
  // isHidden() rather than isVisible(): the latter is also false while the dialog itself is not
  // yet shown, which would refuse every control.
  const char* problem = e == nullptr ? "no such control" : !e->widget->isEnabled() ? "disabled"
                        : e->widget->isHidden() ? "hidden" : nullptr;
  if (problem == nullptr) return e;
  std::fprintf(stderr, "dialog %s: %s on control %d refused: %s\n", host.resource_name().c_str(), action, id, problem);
  return nullptr;
}
}  // namespace

void click(Dialog& dialog, int id) {
  QtDialog* host = host_of(dialog);
  const ControlEntry* e = host != nullptr ? usable(*host, id, "click") : nullptr;
  if (e == nullptr) return;
  if (auto* button = qobject_cast<QAbstractButton*>(e->widget)) button->click();  // emits clicked
}

void choose_item(Dialog& dialog, int id, int position) {
  QtDialog* host = host_of(dialog);
  const ControlEntry* e = host != nullptr ? usable(*host, id, "choose_item") : nullptr;
  if (e == nullptr || position < 0 || position >= dialog.item_count(id)) return;
  if (auto* list = qobject_cast<QListWidget*>(e->widget)) {
    // A single list moves its selection; a multiple one toggles the item, as a Ctrl+click does.
    if (e->kind == ControlKind::List) {
      list->setCurrentRow(position, QItemSelectionModel::ClearAndSelect);
    } else {
      list->setCurrentRow(position, QItemSelectionModel::Toggle);
    }
  } else if (auto* combo = qobject_cast<QComboBox*>(e->widget)) {
    // The index changes quietly because activated, which Qt emits only for a choice by the user,
    // is emitted by hand next and should be the one report.
    host->quietly([&] { combo->setCurrentIndex(position); });
    emit combo->activated(position);
  }
}

void double_click_item(Dialog& dialog, int id, int position) {
  QtDialog* host = host_of(dialog);
  const ControlEntry* e = host != nullptr ? usable(*host, id, "double_click_item") : nullptr;
  auto* list = e != nullptr ? qobject_cast<QListWidget*>(e->widget) : nullptr;
  if (list == nullptr || position < 0 || position >= list->count()) return;
  // With items 0 and 2 selected in a multiple list, a double click on 2 keeps both, while one on 1
  // leaves only 1 selected.
  if (e->kind == ControlKind::List || !list->item(position)->isSelected()) {
    list->setCurrentRow(position, QItemSelectionModel::ClearAndSelect);
  }
  emit list->itemDoubleClicked(list->item(position));
}

void type_text(Dialog& dialog, int id, const std::string& text) {
  QtDialog* host = host_of(dialog);
  const ControlEntry* e = host != nullptr ? usable(*host, id, "type_text") : nullptr;
  if (e == nullptr) return;
  const QString t = QString::fromStdString(text);
  QLineEdit* line = qobject_cast<QLineEdit*>(e->widget);
  // lineEdit() is null for a combo box that is not editable, and nothing is typed then.
  if (auto* combo = qobject_cast<QComboBox*>(e->widget)) line = combo->lineEdit();
  if (line != nullptr) {
    if (line->isReadOnly()) return;
    // setText() does not emit textEdited, which Qt keeps for typing by the user, so it is emitted
    // by hand.
    host->quietly([&] { line->setText(t); });
    emit line->textEdited(t);
  } else if (auto* box = qobject_cast<QPlainTextEdit*>(e->widget)) {
    if (box->isReadOnly()) return;
    host->quietly([&] {
      box->setPlainText(t);
      box->moveCursor(QTextCursor::End);  // the caret stays after what was typed
    });
    // QPlainTextEdit has no signal for user edits alone, so the change is reported directly. This
    // must come after quietly() has returned, or user_command() would drop it.
    host->user_command(id, Notify::Changed);
  }
}

}  // namespace kolm
