// Command 15 of the main window: the clustering, from its set-up through the run on a worker
// thread (progress window, class choice) to the outcome lines. While it runs, neither a second
// clustering nor a factorial analysis can start: the menu greys them, and the analysis claim
// refuses them should a command still arrive.

#include <memory>
#include <string>

#include "analyses/analysis_guard.h"
#include "analyses/factorial_params.h"
#include "analyses/ui/clustering_dialogs.h"
#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/data_set.h"
#include "platform/program_state.h"
#include "platform/qt/menu_resource.h"
#include "shell/menu_state.h"
#include "shell/output.h"
#include "shell/recent_files.h"
#include "shell/ui/main_window.h"

namespace kolm {

ClusteringUiState& clustering_ui() {
  return program_state().part<ClusteringUiState>([](void*) { reset_clustering_ui(); });
}

void reset_clustering_ui() {
  ClusteringUiState& state = clustering_ui();
  if (state.session) state.session->abort();
  state = ClusteringUiState{};
}

namespace {

// The analysis commands while a clustering runs (running) and after it.
void set_analysis_menu(bool running) {
  MainWindow* window = main_window();
  if (window == nullptr) return;
  const bool data = data_sets().n_open_data_sets > 0;
  window->menu().set_enabled(CMD_NONGER, !running);
  for (int id : {CMD_ACOMP, CMD_ACORR}) window->menu().set_enabled(id, !running && data);
}

void clustering_ended(const ClusteringRequest& request, const ClusteringResult& result) {
  if (MainWindow* window = main_window()) window->command(CMD_CLOSE_PROGRESS, NOTIFY_CLOSE_PROGRESS);
  set_analysis_menu(false);
  clustering_ui().session.reset();
  if (!result.cancelled && result.status != STATUS_OK && !result.message.empty()) {
    set_message(result.message);
    report_error(result.status);
  }
  print_line("", 0, 1);
  if (result.cancelled) {
    // The user's own stop is neither a success nor a failure.
    const std::string line = std::string(" NONGER") + message(1009);
    append_to_log(line + "\n");
    print_line(line, 0, 1);
    return;
  }
  print_outcome("NONGER", result.status == STATUS_OK);
  if (result.status != STATUS_OK) return;
  print_line("", 0, 1);  // the outcome leaves the pen on its line; the summary starts a new one
  append_to_log(clustering_log_text(result));
  append_to_log(clustering_batch_command(request, result.written) + "\n");
  for (const std::string& line : clustering_pane_lines(result)) print_line(line, 0, 1);
}

void run_clustering_command() {
  shell().command_state = command_state_for(CMD_NONGER);
  ClusteringUiState& state = clustering_ui();
  if (state.session || !claim_analysis(AnalysisKind::CLUSTERING)) {
    if (state.session) set_message(message(865));
    report_error(STATUS_FAIL);
    return;
  }
  // The field keeps the last set-up's file until a new factorial analysis offers its own.
  const std::string& factorial_pcs = factorial().last_pcs_path;
  if (factorial_pcs != state.factorial_pcs_seen) {
    state.typed.pcs_path = factorial_pcs;
    state.factorial_pcs_seen = factorial_pcs;
  }
  ClusteringRequest request;
  if (run_nonger_box(state.typed, request) != DIALOG_OK) {
    release_analysis(AnalysisKind::CLUSTERING);
    return;
  }
  remember_output_folder_of(request.pcs_path, OutputKind::CLUSTERING);
  state.session = std::make_shared<ClusteringSession>(
      request, [request](const ClusteringResult& result) { clustering_ended(request, result); });
  set_analysis_menu(true);
  state.session->start();
  if (MainWindow* window = main_window()) window->set_progress_dialog(state.session->progress_dialog());
}

}  // namespace

void install_clustering_commands(MainWindow& window) { window.register_command(CMD_NONGER, run_clustering_command); }

}  // namespace kolm
