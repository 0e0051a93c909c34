// Command 20 of the main window: new variables and data sets.

#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/data_set.h"
#include "shell/menu_state.h"
#include "shell/output.h"
#include "shell/ui/main_window.h"
#include "shell/ui/status_progress.h"
#include "utilities/merge_definitions.h"
#include "utilities/merge_replay.h"
#include "utilities/ui/merge_dlg_box.h"

namespace kolm {
namespace {

// The script goes into the log between two comment lines, so the block from the first to the
// last can be saved as the file the command names and replayed as it stands.
std::string logged_replay(const std::string& name, const std::string& script) {
  const std::string file = name + ".merge";
  return merge_batch_command(file) + "\n# " + file + ":\n" + script + "# (end of " + file + ")\n";
}

void run_merge_command() {
  if (!require_data_set()) return;
  shell().command_state = command_state_for(CMD_MERGE);
  MergeOutcome outcome;
  const int result = run_merge_dlg_box(outcome, status_progress());
  end_status_progress();
  const DataSet* made = result == DIALOG_OK ? data_set_at(outcome.slot) : nullptr;
  if (made == nullptr) {
    print_outcome("MERGE", false);
  } else {
    shell().line_buffer = std::string(message(384)) + format_message(message(397), made->n_vars, made->name.c_str());
    log_line();  // the daily log and the pane
    if (!outcome.script.empty()) append_to_log(logged_replay(made->name, outcome.script));
  }
  release_merge_job(merge_job(), false);
  if (MainWindow* window = main_window()) window->set_data_menu_state(data_sets().n_open_data_sets == 0);
}

}  // namespace

void install_merge_commands(MainWindow& window) { window.register_command(CMD_MERGE, run_merge_command); }

}  // namespace kolm
