// Command 23 of the main window: selecting cases into a new data set.

#include "datasets/data_set.h"
#include "shell/menu_state.h"
#include "shell/output.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "shell/ui/main_window.h"
#include "utilities/ui/select1_dlg_box.h"

namespace kolm {
namespace {

void run_selection_command() {
  if (!require_data_set()) return;
  shell().command_state = command_state_for(CMD_SELECT);
  SelectionOutcome outcome;
  if (run_select1_dlg_box(outcome) != DIALOG_OK) {
    print_outcome("SELECT", false);
    return;
  }
  const DataSet& made = *data_set_at(outcome.slot);
  const std::string line = std::string(message(384)) + format_message(message(390), made.n_units, made.name.c_str());
  shell().line_buffer = line;
  log_line();  // the daily log and the pane
  if (!outcome.replay.empty()) append_to_log(outcome.replay + "\n");
  if (MainWindow* window = main_window()) window->set_data_menu_state(data_sets().n_open_data_sets == 0);
}

}  // namespace

void install_selection_commands(MainWindow& window) { window.register_command(CMD_SELECT, run_selection_command); }

}  // namespace kolm
