// The commands the shell serves itself: loading a data set, working folder, text files, the log,
// settings, the plane viewer and help.

#include "datasets/data_set.h"
#include "datasets/ui/load_data_box.h"
#include "platform/paths.h"
#include "platform/qt/menu_resource.h"
#include "platform/ui_port.h"
#include "shell/configuration.h"
#include "core/file_filters.h"
#include "core/errors.h"
#include "shell/menu_state.h"
#include "shell/output.h"
#include "shell/recent_files.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "shell/text_editor.h"
#include "shell/ui/main_window.h"

namespace kolm {

void command_load_data_set() { load_data_set_from(LoadBoxEntries{}); }

// Takes a slot, lets the dialog fill it, then either counts it as open or frees it.
// n_open_data_sets rises only after DIALOG_OK, so a cancelled dialog leaves the count as it was.
void load_data_set_from(const LoadBoxEntries& entries) {
  DataSetsState& state = data_sets();
  if (!new_data_set_slot()) {
    set_message(message(88));
    report_error(STATUS_FAIL);
    return;
  }
  // Copied before the dialog runs, so the lookup and the free below act on this slot even if
  // current_data_set changes meanwhile.
  const int slot = state.current_data_set;
  if (run_load_data_box(entries) == DIALOG_OK) {
    ++state.n_open_data_sets;
    const DataSet& set = *data_set_at(slot);
    shell().line_buffer = format_message(message(398), set.name.c_str(), static_cast<int>(set.n_units));
    log_line();
    // The leading false marks a data set, which is remembered by its data and parameter paths; a
    // project is remembered with true and an empty second path.
    remember_recent_file({false, set.data_path, set.param_path});
  } else {
    // Whatever the dialog left on the slot (paths, a half-built cache) goes with it.
    free_data_set(slot);
  }
  // Success and cancel both come through here. The argument is true while no data set is open, so
  // the first successful load switches it to false.
  if (MainWindow* window = main_window()) {
    window->set_data_menu_state(state.n_open_data_sets == 0);
    window->rebuild_recent_menu();
  }
}

void command_working_dir() {
  std::string folder;
  // An accepted chooser that returns an empty folder counts as a cancel, so the working folder is
  // not overwritten with an empty path.
  if (ui().choose_folder(message(480), shell().working_dir, folder) && !folder.empty()) set_working_dir(folder);
}

void command_edit_text_file() {
  FileChooserRequest request;
  request.title = message(479);
  request.initial_dir = current_dir();
  request.filters = file_filters({"txt", "out", "log", "par", "dat", "csv", "apf"});
  std::vector<std::string> paths;
  if (ui().choose_file(request, paths) && !paths.empty()) open_text_file(paths[0], 1, EDITOR_NO_WAIT, 0);
}

void command_new_text_file() { open_text_file("", 1, EDITOR_NO_WAIT, 0); }

void command_view_log() {
  if (!log_is_open()) {
    ui().beep();
    return;
  }
  // The editor gets the file closed and complete; the log goes on where it stopped.
  close_log();
  open_text_file(log_path(), 1, EDITOR_NO_WAIT, 1);
  // Reached only when the log was open on entry, so viewing never starts a log that the user had
  // not opened.
  open_log(false);
}

void command_settings() {
  const std::string path = shell().program_dir + SETTINGS_FILE_NAME;
  const unsigned style = BOX_ICON_WARNING | BOX_FOREGROUND;
  FileAttributes attributes;
  // Both checks come before the dialog, so the user learns that the settings file cannot be
  // changed before editing anything.
  if (!file_attributes(path, attributes)) {
    ui().message_box(format_text("Could not get attributes for file %s.\nCannot reconfigure.", path.c_str()),
                     "KOLMEN warning!", style);
    return;
  }
  if (attributes.read_only) {
    ui().message_box(format_text("File %s is read-only.\nYou can view its contents, but not change it.\n"
                                 "Reconfigure not permitted.",
                                 path.c_str()),
                     "KOLMEN warning!", style);
    return;
  }
  settings_dialog();
  // The dialog may have loaded the other language's menu, with every item enabled.
  if (MainWindow* window = main_window()) {
    // With data sets open the enabled items are already right, so only the empty case needs a
    // call; CMD_MISSVAL is disabled in either case.
    if (data_sets().n_open_data_sets == 0) window->set_data_menu_state(true);
    window->menu().set_enabled(CMD_MISSVAL, false);
  }
}

void command_display_planes() {
  ShellState& sh = shell();
  // Set before the chooser opens, so it stays in place even when the user cancels.
  sh.command_state = command_state_for(CMD_VENTRIK);
  FileChooserRequest request;
  request.title = message(45);
  request.initial_dir = sh.working_dir;
  request.filters = file_filters({"vnt"});
  std::vector<std::string> paths;
  if (!ui().choose_file(request, paths) || paths.empty()) return;

  // The name is appended without a separator, so program_dir must already end with one.
  const std::string viewer = program_file_name(sh.program_dir + "ventrik.exe");
  std::string viewer_path;
  if (!short_path(viewer, viewer_path)) {
    ui().message_box(format_message(message(841), viewer.c_str()), "Error", BOX_OK);
    return;
  }
  std::string plane_path;
  // Unlike the viewer, whose missing short path ends the command, the plane file falls back to the
  // path as chosen.
  if (!short_path(paths[0], plane_path)) plane_path = paths[0];
  ProgramLaunch launch;
  launch.argv = {viewer_path, plane_path, std::to_string(sh.settings.language)};
  launch.title = message(45);
  print_outcome("VENTRIK", ui().start_program(launch));
}

void command_help() { ui().show_help(shell().help_path, 0); }

}  // namespace kolm
