// Commands 310 and 311 of the main window: loading and saving a project.

#include <vector>

#include "core/file_filters.h"
#include "core/file_line.h"
#include "core/errors.h"
#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/data_set.h"
#include "datasets/data_set_save.h"
#include "datasets/load_data_set.h"
#include "platform/paths.h"
#include "platform/ui_port.h"
#include "shell/data_set_closing.h"
#include "shell/menu_state.h"
#include "shell/output.h"
#include "shell/project_file.h"
#include "shell/recent_files.h"
#include "shell/text_editor.h"
#include "shell/ui/main_window.h"
#include "shell/ui/status_progress.h"

namespace kolm {
namespace {

// A name typed without an extension gets ".APF", so that the load chooser's filter shows it.
std::string with_project_extension(const std::string& path) {
  // Only the file name is tested, so a dot in a folder does not count: "v1.2/run" becomes
  // "v1.2/run.APF", while "run.txt" stays as typed.
  const std::string name = file_name_of(path);
  return name.empty() || name.find('.') != std::string::npos ? path : path + ".APF";
}

void update_menu() {
  if (MainWindow* window = main_window()) window->set_data_menu_state(data_sets().n_open_data_sets == 0);
}

void load_project_command() {
  FileChooserRequest request;
  request.title = message(310);
  request.initial_dir = shell().working_dir;
  request.filters = file_filters({"apf"});
  std::vector<std::string> paths;
  if (!ui().choose_file(request, paths) || paths.empty()) return;
  load_project(paths.front());
}

void save_project_command() {
  // With no data set open the command ends silently, before any chooser appears.
  if (data_sets().n_open_data_sets == 0) return;
  FileChooserRequest request;
  request.title = message(311);
  request.initial_dir = shell().working_dir;
  request.filters = file_filters({"apf"});
  request.mode = FileChooserMode::Save;
  request.default_extension = "APF";
  std::string path;
  // Refusing to overwrite leaves path empty and brings the chooser back; only cancelling it leaves
  // the command. The extension is added before the question, so the user is asked about the file
  // that will really be written.
  while (path.empty()) {
    std::vector<std::string> paths;
    if (!ui().choose_file(request, paths) || paths.empty()) return;
    const std::string chosen = with_project_extension(paths.front());
    if (confirm_overwrite(chosen)) path = chosen;
  }
  // Runs only once the path is settled, so cancelling the chooser saves nothing. If writing the
  // project file then fails, this step has already run, but no success line is logged and the
  // recent list stays unchanged.
  save_all_data_sets();
  if (write_project_file(path) != STATUS_OK) {
    report_error(STATUS_FAIL);
    return;
  }
  shell().line_buffer = format_message(message(335), path.c_str());
  log_line();
  remember_recent_file({true, path, ""});
  if (MainWindow* window = main_window()) window->rebuild_recent_menu();
}

}  // namespace

// Loads the project at path and handles three outcomes: loaded, not read, and any other result,
// which is treated as faulty content and explained in a message box. Both kinds of failure are
// undone at the end.
void load_project(const std::string& path) {
  ProjectLoad load;
  load.progress = status_progress();
  // Called with a data set that had data errors; the listing opens in the editor only when
  // offer_error_listing returns a path.
  load.data_errors = [](const DataSet& set) {
    const std::string listing = offer_error_listing(set);
    if (!listing.empty()) open_text_file(listing, 1, 0, 0);
  };
  ui().set_wait_cursor(true);
  const int result = load_project_file(path, load);
  // The cursor and the status bar are restored before any message box or editor opens below.
  ui().set_wait_cursor(false);
  end_status_progress();
  if (result == PROJECT_LOADED) {
    shell().line_buffer = format_message(message(333), path.c_str());
    log_line();
    remember_recent_file({true, path, ""});
  } else if (result == PROJECT_NOT_READ) {
    // load.reported means the user has already been told, so the error is not reported twice.
    if (!load.reported) report_error(STATUS_FAIL);
  } else {
    ui().beep();
    const std::string caption = format_message(message(120), message(829));
    // A faulty description shows its first faulty line and asks whether to open the file there.
    std::string text = diagnostics().text();
    if (!load.faulty_file.empty()) {
      const std::string line = quoted_file_line(load.faulty_file, load.faulty_line);
      // The quoted line is added only when it could be fetched; the question that follows is added
      // for a faulty description either way.
      if (!line.empty()) text += format_message(message(933), load.faulty_line, line.c_str());
      text += message(941);
    }
    if (ui().message_box(text, caption, BOX_YES_NO | BOX_ICON_WARNING) == ANSWER_YES) {
      // A faulty description opens at its first faulty line; other faults show the project.
      if (!load.faulty_file.empty()) open_text_file(load.faulty_file, load.faulty_line, 0, 0);
      else open_text_file(path, 1, 0, 0);
    }
  }
  // Comes after the box and the editor, which still use the fault's file and line held in load,
  // and before update_menu, so the menu reflects the number of data sets left open after the undo.
  if (result != PROJECT_LOADED) undo_project_load(load);
  update_menu();
  if (MainWindow* window = main_window()) window->rebuild_recent_menu();
}

void install_project_commands(MainWindow& window) {
  window.register_command(CMD_LOAD_PROJECT, load_project_command);
  window.register_command(CMD_SAVE_PROJECT, save_project_command);
}

}  // namespace kolm
