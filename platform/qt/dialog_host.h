#pragma once
// The Qt host of the package's dialogs: a QDialog built from a dialog resource, with every control
// reachable by its numeric id, and user actions turned into the procedure's events.

#include <QDialog>
#include <QPointer>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/dialog_resource.h"

class QButtonGroup;
class QScrollArea;

namespace kolm {

class QtDialog;

// The QDialog itself: turns Esc, the window's X and F1 into the host's events.
class HostWidget : public QDialog {
 public:
  HostWidget(QtDialog& owner, QWidget* parent);
  ~HostWidget() override;  // deleted with its parent window: the QtDialog forgets its controls
  void reject() override;  // Esc and the window's X both land here
  void detach() { owner_ = nullptr; }  // the QtDialog is gone; the widget awaits deletion

 protected:
  // A dialog comes up in front with the focus, also when another program's window was active.
  void showEvent(QShowEvent* event) override;

 private:
  QtDialog* owner_;
};

struct ControlEntry {
  ControlKind kind = ControlKind::Label;
  QWidget* widget = nullptr;
  QButtonGroup* radio_group = nullptr;  // radios: the group of consecutive radio lines
  std::string raw_text;                 // labels: the text as given, before '&' handling
};

class QtDialog : public Dialog, public std::enable_shared_from_this<QtDialog> {
 public:
  QtDialog(const DialogResource& resource, DialogProc proc, QWidget* parent);
  ~QtDialog() override;

  // Dialog
  std::string resource_name() const override { return name_; }
  void set_title(const std::string& text) override;
  std::string text(int id) const override;
  void set_text(int id, const std::string& text) override;
  void clear_items(int id) override;
  int add_item(int id, const std::string& text) override;
  void insert_item(int id, int position, const std::string& text) override;
  void remove_item(int id, int position) override;
  int item_count(int id) const override;
  std::string item_text(int id, int position) const override;
  int selection(int id) const override;
  void set_selection(int id, int position) override;
  std::vector<int> selected_items(int id) const override;
  void set_item_selected(int id, int position, bool selected) override;
  void set_horizontal_extent(int id, int pixels) override;
  bool checked(int id) const override;
  void set_checked(int id, bool on) override;
  void enable(int id, bool on) override;
  bool enabled(int id) const override;
  void show(int id, bool on) override;
  bool visible(int id) const override;
  void set_focus(int id) override;
  void set_selected_range(int id, int start, int end) override;
  void selected_range(int id, int& start, int& end) const override;
  void replace_selection(int id, const std::string& text) override;
  void set_tooltip(int id, const std::string& text) override;
  bool has_control(int id) const override;
  void set_style(int id, int style) override;
  void set_help_topic(int topic) override { help_topic_ = topic; }
  void end(int result) override;
  void track_pointer(int id) override;
  int pointer_line(int id) const override;

  // Host side.
  QDialog* window() const { return widget_; }
  QWidget* control_widget(int id) const;
  const ControlEntry* control(int id) const;
  int horizontal_extent(int id) const;
  bool ended() const { return ended_; }
  int result() const { return result_; }
  bool white() const { return white_; }

  // Delivers an event to the procedure; returns what it answered.
  bool deliver(const DialogEvent& event);
  // A user action on a control (ignored while the host itself changes controls).
  void user_command(int id, Notify notify);
  // Esc or the window's X: Close, then DIALOG_CANCEL unless the procedure handled it.
  void request_close();
  // F1: the help topic of the control that has the focus.
  void help_for_focus();
  // The pointer is over line of a tracked edit box: noted, and reported when it is another line.
  void pointer_at(int id, int line);
  // Runs the changes of fn without reporting them as user actions.
  void quietly(const std::function<void()>& fn);
  // The widget is being deleted by its parent window: the dialog is over and has no controls left.
  void widget_destroyed();

  int run_modal();
  void show_modeless();
  // The size the dialog's controls ask for, and the window made to fit the screen when they ask
  // for more than it has (the controls then scroll).
  QSize natural_size() const;
  void fit_to_screen();
  bool scrolls() const { return scroll_ != nullptr; }

 private:
  void set_tab_order(const DialogResource& resource);
  void build(const DialogResource& resource);
  ControlEntry* find(int id, const char* use);
  const ControlEntry* find(int id, const char* use) const;

  std::string name_;
  DialogProc proc_;
  QPointer<HostWidget> widget_;
  QWidget* page_ = nullptr;          // the controls' own surface, a child of widget_
  QScrollArea* scroll_ = nullptr;    // holds page_ when the dialog is too large for the screen
  std::map<int, ControlEntry> controls_;
  bool white_ = false;
  bool modal_ = false;
  bool ended_ = false;
  int result_ = DIALOG_CANCEL;
  int help_topic_ = 0;
  int quiet_ = 0;
  std::map<int, int> pointer_lines_;  // tracked edit boxes and the line under the pointer
};

// Room kept above a dialog for its title bar and frame when it is fitted to the screen, whose
// available part already leaves out the task bar.
constexpr int TITLE_BAR_ALLOWANCE = 40;

// Process-wide state of the dialog host (GUI thread only).
struct DialogHostState {
  std::function<std::string(int)> text_resolver;
  std::function<int(int)> topic_resolver;
  std::function<std::string()> help_path_provider;
  std::deque<DialogScript> scripts;
  std::vector<std::weak_ptr<QtDialog>> modeless;
  std::string last_error;
  int dispatch_depth = 0;  // > 0 while a procedure runs: widgets are then deleted later
};
DialogHostState& dialog_host_state();

// The window that owns a new dialog: the open modal dialog, else the active window, else the
// program's main window (when another program is active); null when none is shown.
QWidget* dialog_owner_window();

// The text of a resource text: a literal, message N through the resolver, or "".
std::string resolve_resource_text(const ResourceText& text);
// Reads and parses a resource by name (":/dialogs/<name>.dlg") or, when it holds '/', by path.
bool load_dialog_resource(const std::string& resource, DialogResource& dialog, std::string& error);
// Builds a dialog from resource text already in memory (the package's own built-in dialogs).
std::shared_ptr<QtDialog> make_dialog(const DialogResource& resource, const DialogProc& proc);
// Runs a built dialog modally, with the next test script if one is queued.
int run_built_modal(QtDialog& dialog);

}  // namespace kolm
