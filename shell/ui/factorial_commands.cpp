// Commands 13 and 14 of the main window: the factorial analyses, from the set-up dialog through
// the run to the result dialog.

#include <string>

#include "analyses/analysis_guard.h"
#include "analyses/batch_command.h"
#include "analyses/factorial_engine.h"
#include "analyses/factorial_params.h"
#include "analyses/ui/afatt_dlg_box.h"
#include "shell/menu_state.h"
#include "shell/output.h"
#include "shell/recent_files.h"
#include "platform/paths.h"
#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "shell/ui/main_window.h"
#include "shell/ui/status_progress.h"

namespace kolm {
namespace {

void run_factorial_command(int command) {
  if (!require_data_set()) return;
  shell().command_state = command_state_for(command);
  if (running_analysis() != AnalysisKind::NONE) {  // a clustering runs: refused before the set-up
    set_message(message(865));
    report_error(STATUS_FAIL);
    return;
  }
  const bool is_pca = command == CMD_ACOMP;
  // The first analysis of a run offers the folder the last run wrote to, when it is still there.
  if (factorial().output_dir.empty() && is_directory(remembered_output_folder())) {
    factorial().output_dir = remembered_output_folder();
  }
  if (run_afatt_dlg_box() != STATUS_OK) return;
  // The replay command is taken before the run, which replaces the object counts by those used.
  const std::string replay = factorial_batch_command(factorial(), *factorial().params.data_set);
  DialogFactorCountPort port;
  const Status status = run_factorial(factorial(), run_environment(), port, status_progress());
  end_status_progress();
  print_line("", 0, 1);
  print_outcome(is_pca ? "ACOMP" : "ACORR", status == STATUS_OK);
  if (status != STATUS_OK) return;
  const FactorialState& state = factorial();
  remember_output_folder(state.output_dir);
  append_to_log(format_text("%s\n%s <%s>\n", message(623), message(624), state.output_dir.c_str()));
  append_to_log(replay + factors_option(state.params) + "\n");
  print_line(message(623), 0, 1);
  print_line(format_text("%s <%s>.", message(624), state.output_dir.c_str()), 0, 1);
  open_afatt_result_dlg_box(is_pca, state.last_report_path, state.last_plane_path);
}

}  // namespace

void install_factorial_commands(MainWindow& window) {
  window.register_command(CMD_ACOMP, [] { run_factorial_command(CMD_ACOMP); });
  window.register_command(CMD_ACORR, [] { run_factorial_command(CMD_ACORR); });
}

}  // namespace kolm
