// Commands 18, 37 and 47 of the main window: cross-tabulations, correlations and variable
// settings, each through its dialog, which does its work while it is open.

#include "analyses/crosstab_list.h"
#include "analyses/ui/table_dialog_parts.h"
#include "analyses/ui/table_dialogs.h"
#include "core/shell_state.h"
#include "shell/menu_state.h"
#include "shell/output.h"
#include "shell/shutdown.h"
#include "shell/ui/main_window.h"
#include "utilities/ui/set_var_dlg_box.h"

namespace kolm {

void install_crosstab_commands(MainWindow& window) {
  window.register_command(CMD_CROSSTAB, [] {
    if (!require_data_set()) return;
    shell().command_state = command_state_for(CMD_CROSSTAB);
    run_cross_dlg_box();
  });
  window.register_command(CMD_CORREL, [] {
    if (!require_data_set()) return;
    shell().command_state = command_state_for(CMD_CORREL);
    run_correl_dlg_box();
  });
  window.register_command(CMD_DISTRIB, [] {
    if (!require_data_set()) return;
    shell().command_state = command_state_for(CMD_DISTRIB);
    run_set_var_dlg_box();
  });
  // Closing the program offers the tables that wait in the saved-table list.
  shutdown_state().before_shutdown_crosstab = [] {
    offer_tables_where_last([](const std::string& line) { print_line(line, 0, 1); });
    return true;
  };
}

}  // namespace kolm
