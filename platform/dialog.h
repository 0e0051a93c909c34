#pragma once
// Dialogs built from the resources in resources/dialogs/*.dlg (format: docs/resources.md).
// A dialog procedure sees its controls only through numeric ids, as the resource names them, and
// receives the events below. Qt-free: the host that implements it lives in platform/qt/.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kolm {

enum class DialogEventKind { Init, Command, Close };

// What happened to a control in a Command event.
enum class Notify {
  Clicked,       // button, check box, radio button; also menu-like activation
  Changed,       // edit text changed by the user
  SelChange,     // list or combo selection changed
  DoubleClick,   // list item double-clicked
  SetFocus,
  KillFocus,
};

struct DialogEvent {
  DialogEventKind kind = DialogEventKind::Init;
  int id = 0;                  // the control, for Command
  Notify notify = Notify::Clicked;
};

// Dialog result codes used by the package's dialogs.
enum DialogResult : int { DIALOG_CANCEL = 0, DIALOG_OK = 1 };

class Dialog {
 public:
  virtual ~Dialog() = default;

  virtual std::string resource_name() const = 0;
  virtual void set_title(const std::string& text) = 0;

  // Any control with a text: labels, edits, buttons, check boxes, group boxes.
  virtual std::string text(int id) const = 0;
  virtual void set_text(int id, const std::string& text) = 0;

  // Lists and combo boxes (single or multiple selection).
  virtual void clear_items(int id) = 0;
  virtual int add_item(int id, const std::string& text) = 0;  // returns the new item's position
  virtual void insert_item(int id, int position, const std::string& text) = 0;
  virtual void remove_item(int id, int position) = 0;
  virtual int item_count(int id) const = 0;
  virtual std::string item_text(int id, int position) const = 0;
  virtual int selection(int id) const = 0;  // -1: none; for multiple lists, the focused/first one
  virtual void set_selection(int id, int position) = 0;  // -1 clears
  virtual std::vector<int> selected_items(int id) const = 0;  // multiple-selection lists
  virtual void set_item_selected(int id, int position, bool selected) = 0;
  virtual void set_horizontal_extent(int id, int pixels) = 0;

  // Check boxes and radio buttons.
  virtual bool checked(int id) const = 0;
  virtual void set_checked(int id, bool on) = 0;

  virtual void enable(int id, bool on) = 0;
  virtual bool enabled(int id) const = 0;
  virtual void show(int id, bool on) = 0;
  virtual bool visible(int id) const = 0;
  virtual void set_focus(int id) = 0;
  virtual void set_selected_range(int id, int start, int end) = 0;  // edits; end -1 = to the end
  virtual bool has_control(int id) const = 0;

  // Appearance of a control's text: one of the package's colour styles (shell/styles.h).
  virtual void set_style(int id, int style) = 0;
  virtual void set_help_topic(int topic) = 0;  // the topic F1 opens for the dialog's controls

  // Ends a modal dialog with a result, or closes a modeless one.
  virtual void end(int result) = 0;
};

// Returns true when the event was handled.
using DialogProc = std::function<bool(Dialog&, const DialogEvent&)>;

// Runs a modal dialog built from its resource; returns the value given to Dialog::end
// (DIALOG_CANCEL when the user closed it).
int run_modal_dialog(const std::string& resource, const DialogProc& proc);

// Creates a modeless dialog; it lives until Dialog::end or until the returned handle is destroyed.
std::shared_ptr<Dialog> open_modeless_dialog(const std::string& resource, const DialogProc& proc);

// Tests: a script run on the next modal dialog once it is open (after Init). The script drives
// it through the same interface, for example by setting texts and calling click().
using DialogScript = std::function<void(Dialog&)>;
void push_dialog_script(DialogScript script);
void clear_dialog_scripts();
// Simulates the user acting on a control: the change is made and the procedure gets its event.
void click(Dialog& dialog, int id);
void choose_item(Dialog& dialog, int id, int position);       // single selection, SelChange
void type_text(Dialog& dialog, int id, const std::string& text);  // Changed

}  // namespace kolm
