// Commands 5, 6, 319 and 320 of the main window: saving and closing data sets, one at a time
// through the dialog "SaveDataBox" or all of them through the short saving path.

#include "core/shell_state.h"
#include "datasets/data_set.h"
#include "datasets/ui/save_data_box.h"
#include "shell/data_set_closing.h"
#include "shell/menu_state.h"
#include "shell/shutdown.h"
#include "shell/ui/main_window.h"

namespace kolm {
namespace {

void update_menu() {
  if (MainWindow* window = main_window()) window->set_data_menu_state(data_sets().n_open_data_sets == 0);
}

void run_box(int command) {
  if (data_sets().n_open_data_sets == 0) return;
  shell().command_state = command_state_for(command);
  run_save_data_box();
  update_menu();
}

}  // namespace

void install_data_set_commands(MainWindow& window) {
  window.register_command(CMD_SAVE_DATA_SET, [] { run_box(CMD_SAVE_DATA_SET); });
  window.register_command(CMD_CLOSE_DATA_SET, [] { run_box(CMD_CLOSE_DATA_SET); });
  window.register_command(CMD_SAVE_ALL, [] {
    if (data_sets().n_open_data_sets == 0) return;
    save_all_data_sets();
    update_menu();
  });
  window.register_command(CMD_CLOSE_ALL, [] {
    if (data_sets().n_open_data_sets == 0) return;
    close_all_data_sets();
    update_menu();
  });
  // At shut-down a changed data set the user wants to keep is saved through the dialog.
  shutdown_state().save_changed_data_set = [](int slot) {
    shell().command_state = save_data_box::COMMAND_SAVE;
    run_save_data_box(slot);
  };
}

}  // namespace kolm
