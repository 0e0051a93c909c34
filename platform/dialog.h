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
  PointerMoved,  // the mouse pointer passed to another line of an edit box that tracks it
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
  // Edits: positions count characters of the text (not its UTF-8 bytes).
  virtual void set_selected_range(int id, int start, int end) = 0;  // end -1 = to the end
  // The selected range of an edit; start == end is the caret with nothing selected. A host that
  // keeps no caret has it after the text's last character.
  virtual void selected_range(int id, int& start, int& end) const {
    (void)id;
    start = end = -1;
  }
  // Replaces the selection of an edit (or inserts at its caret) with text, as typing it would,
  // and leaves the caret after it. A host that keeps no caret appends the text.
  virtual void replace_selection(int id, const std::string& text) { set_text(id, this->text(id) + text); }
  // The tip shown when the pointer rests on a control; also the place to say why a disabled
  // control cannot be used. An empty text removes it.
  virtual void set_tooltip(int id, const std::string& text) {
    (void)id;
    (void)text;
  }
  virtual bool has_control(int id) const = 0;

  // Appearance of a control's text: one of the package's colour styles (shell/styles.h).
  virtual void set_style(int id, int style) = 0;
  virtual void set_help_topic(int topic) = 0;  // the topic F1 opens for the dialog's controls

  // Ends a modal dialog with a result, or closes a modeless one.
  virtual void end(int result) = 0;

  // Edit boxes: after track_pointer, a PointerMoved event comes each time the mouse pointer passes
  // to another line, and pointer_line gives that line (from 0; -1 before the pointer came).
  virtual void track_pointer(int id) { (void)id; }
  virtual int pointer_line(int id) const {
    (void)id;
    return -1;
  }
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

// ---- Additions: control kinds, colour styles, hooks, resource checks and test access.

// The control kinds of a dialog resource (docs/resources.md).
enum class ControlKind {
  Label, Edit, EditBox, Button, DefaultButton, Check, Radio, Group, List, MultiList, Combo,
  ComboEdit, Picture,
};

struct ControlInfo {
  int id = 0;
  ControlKind kind = ControlKind::Label;
};

// Colour styles for Dialog::set_style. STYLE_PLAIN takes the dialog's own background (white for a
// dialog declared white, light grey otherwise); STYLE_PLAIN_WHITE always white.
enum ControlStyle : int {
  STYLE_PLAIN = 1,       // black, dialog font
  STYLE_PLAIN_WHITE,     // black on white, dialog font
  STYLE_MONO_LARGE,      // black on white, "Courier New" 16x8 medium
  STYLE_MONO,            // black on white, "Courier New" 14 light
  STYLE_MONO_SMALL,      // black on white, "Courier New" 13 extra-light
  STYLE_LABEL,           // black on light grey, "MS Sans Serif" 14 semi-bold
  STYLE_LABEL_RED,       // red on light grey, "MS Sans Serif" 14 semi-bold
  STYLE_BLUE,            // dark blue (0,0,128) on light grey, dialog font
  STYLE_BANNER,          // yellow on red, "Comic Sans MS" 20 semi-bold (the about box's title)
};

// Texts written "@N" in a resource are taken from this resolver (the programs install the message
// table's lookup). Without one, "@N" is shown as it stands.
void set_dialog_text_resolver(std::function<std::string(int)> resolver);
// F1 on a control: the topic for a control id (0: none); when it gives none the dialog's own topic
// (Dialog::set_help_topic) is used. The help page comes from the path provider and is shown
// through ui().show_help.
void set_control_topic_resolver(std::function<int(int id)> resolver);
void set_help_path_provider(std::function<std::string()> provider);

// The controls a resource declares, in resource order (empty when it cannot be read; see
// dialog_error). Tests check with it that the ids a procedure uses exist with the expected kind.
std::vector<ControlInfo> dialog_resource_controls(const std::string& resource);
// Why the last dialog could not be built (a missing or malformed resource); empty when it was.
// Such a dialog is not shown: run_modal_dialog returns DIALOG_CANCEL, open_modeless_dialog null.
std::string dialog_error();

// Tests: the most recently opened modeless dialog of a resource that is still open, or null.
std::shared_ptr<Dialog> find_modeless_dialog(const std::string& resource);
// Tests: the user double-clicks a list item (DoubleClick, after the selection's SelChange).
void double_click_item(Dialog& dialog, int id, int position);
// Tests: the user moves the mouse pointer onto a line (from 0) of an edit box that tracks it.
void point_at_line(Dialog& dialog, int id, int line);
// Tests: forget queued scripts and installed hooks.
void reset_dialog_host();

// A script that returns while its dialog is still open closes it as Esc would (Close, then
// DIALOG_CANCEL unless the procedure handles it), so a test never hangs on a forgotten dialog.

}  // namespace kolm
