/*
 * Runs the settings dialog and puts an accepted choice into force. settings_dialog copies the
 * current settings, then opens the dialog, whose procedure fills the controls on Init and hands
 * the user's entries to accept_settings_choice on OK. After OK the settings file is written; if
 * that fails, the copy is put back and nothing else changes. Otherwise menu, message table, log,
 * window title and default classes follow, in that order, because the later steps use the texts
 * loaded before them.
 */
#include "shell/ui/config_box.h"

#include "datasets/default_classes.h"
#include "platform/dialog.h"
#include "platform/paths.h"
#include "platform/ui_port.h"
#include "shell/configuration.h"
#include "core/errors.h"
#include "shell/menu_state.h"
#include "shell/output.h"
#include "core/shell_state.h"
#include "shell/startup.h"
#include "core/string_table.h"
#include "shell/scratch_folder.h"
#include "shell/ui/main_window.h"

namespace kolm {
namespace {

using namespace config_box;

void init_config_box(Dialog& dialog) {
  const ShellState& sh = shell();
  set_dialog_owner(&dialog);
  dialog.set_title(message(110));
  for (int id : {LANGUAGE_LABEL, EDITOR_LABEL, MISSING_LABEL, CLASSES_LABEL, HELP_KIND_LABEL}) {
    dialog.set_style(id, STYLE_LABEL);
  }
  for (int id : {CLASSES_NOTE, THRESHOLD_LABEL}) dialog.set_style(id, STYLE_PLAIN);
  dialog.clear_items(LANGUAGE_LIST);
  dialog.add_item(LANGUAGE_LIST, "ENGLISH");
  dialog.add_item(LANGUAGE_LIST, "ITALIANO");
  dialog.set_selection(LANGUAGE_LIST, sh.settings.language);
  dialog.clear_items(HELP_KIND_LIST);
  dialog.add_item(HELP_KIND_LIST, "WINHELP");
  dialog.add_item(HELP_KIND_LIST, "HTML HELP");
  dialog.set_selection(HELP_KIND_LIST, sh.settings.help_kind);
  const std::string editor = program_file_name(sh.program_dir + "DIDOVIDA.EXE");
  dialog.set_text(EDITOR_PATH, editor);
  const int end = static_cast<int>(editor.size());
  // An empty range at the end of the text selects nothing and puts the caret behind the last
  // character.
  dialog.set_selected_range(EDITOR_PATH, end, end);
  dialog.set_text(MISSING_CODE, sh.settings.missing_text);
  dialog.set_text(N_CLASSES, std::to_string(sh.settings.default_n_classes));
  dialog.clear_items(THRESHOLD_LIST);
  dialog.add_item(THRESHOLD_LIST, message(197));
  dialog.add_item(THRESHOLD_LIST, message(198));
  // The stored threshold type counts from 1, the list from 0: type 1 selects the first entry, type
  // 2 the second.
  dialog.set_selection(THRESHOLD_LIST, sh.settings.default_threshold_type - 1);
  dialog.set_help_topic(HELP_TOPIC);
}

// Reads the controls into a SettingsChoice. The list answers are narrowed to known values first,
// so a list without a selection yields English, HTML Help and threshold index 0.
void confirm_config_box(Dialog& dialog) {
  SettingsChoice choice;
  choice.language = dialog.selection(LANGUAGE_LIST) == LANGUAGE_ITALIAN ? LANGUAGE_ITALIAN : LANGUAGE_ENGLISH;
  choice.help_kind = dialog.selection(HELP_KIND_LIST) == HELP_WINHELP ? HELP_WINHELP : HELP_HTMLHELP;
  // At most 159 characters of the missing code are kept; a longer entry is cut without a message.
  choice.missing_text = dialog.text(MISSING_CODE).substr(0, 159);
  choice.n_classes_text = dialog.text(N_CLASSES);
  choice.threshold_index = dialog.selection(THRESHOLD_LIST) == 1 ? 1 : 0;
  if (!accept_settings_choice(choice)) {
    report_error(STATUS_FAIL);  // the dialog stays open for a correction
    return;
  }
  dialog.end(DIALOG_OK);
}

bool config_box_proc(Dialog& dialog, const DialogEvent& event) {
  if (event.kind == DialogEventKind::Init) {
    init_config_box(dialog);
    return true;
  }
  // Only clicks get past this point; other notifications are reported as not handled.
  if (event.kind != DialogEventKind::Command || event.notify != Notify::Clicked) return false;
  switch (event.id) {
    case OK_BUTTON: confirm_config_box(dialog); return true;
    case CANCEL_BUTTON: dialog.end(DIALOG_CANCEL); return true;
    case HELP_BUTTON: ui().show_help(shell().help_path, HELP_TOPIC); return true;
    default: return false;
  }
}

// Loads the message table again (after a change of language, or when none is loaded); a program
// without its texts cannot go on.
bool reload_string_table(MainWindow* window) {
  free_string_table();
  shell().reconfigure_needed = false;
  if (load_string_table() == STATUS_OK) return true;
  if (window != nullptr) window->close();
  return false;
}

}  // namespace

int settings_dialog() {
  ShellState& sh = shell();
  if (sh.scratch_dir.empty()) open_scratch_folders();
  const Settings before = sh.settings;
  // These two flags lie outside Settings, so the copy above does not cover them and they need
  // their own.
  const bool language_changed_before = sh.language_changed;
  const bool help_kind_changed_before = sh.help_kind_changed;
  const int result = run_modal_dialog("ConfigBox", config_box_proc);
  set_dialog_owner(nullptr);
  if (result != DIALOG_OK) return 0;
  if (!save_settings_file()) {
    // What is in force stays what the file says, and matches the menu and texts on show.
    sh.settings = before;
    sh.language_changed = language_changed_before;
    sh.help_kind_changed = help_kind_changed_before;
    return 0;
  }
  const int language_before = before.language;
  MainWindow* window = main_window();
  const bool language_changed = sh.settings.language != language_before;
  if (language_changed && window != nullptr) window->load_menu(sh.settings.language);
  // The table is also loaded when the language stayed the same but no texts are in memory.
  if (language_changed || !string_table_loaded()) {
    // On failure the main window has been told to close; 0 is returned although the new settings
    // are already in the file.
    if (!reload_string_table(window)) return 0;
  }
  if (language_changed) {
    // Read after the reload, so the log line is in the new language.
    sh.line_buffer = message(50);
    log_line();
  }
  if (window != nullptr) window->command(CMD_SET_TITLE);
  apply_default_classes();
  return 1;
}

}  // namespace kolm
