// The clustering set-up "NongerBox": the .PCS file (with its chooser and information box), runs,
// kept partitions, classes and the random start. Every check lives in build_clustering_request.

#include <string>

#include "analyses/ui/clustering_dialogs.h"
#include "core/file_filters.h"
#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "platform/paths.h"
#include "platform/ui_port.h"
#include "shell/recent_files.h"

namespace kolm {
namespace {

using namespace nonger_box;

void choose_pcs(Dialog& dialog) {
  FileChooserRequest request;
  request.title = message(631);
  // The folder of the file in the field, else the one a clustering last classified in.
  const std::string typed_folder = folder_of(dialog.text(PCS));
  request.initial_dir = !typed_folder.empty() && is_directory(typed_folder) ? typed_folder
                                                                            : output_chooser_folder(OutputKind::CLUSTERING);
  request.filters = file_filters({"PCS"});
  std::vector<std::string> paths;
  if (!ui().choose_file(request, paths) || paths.empty()) return;
  dialog.set_text(PCS, paths.front());
  const int end = static_cast<int>(paths.front().size());
  dialog.set_focus(PCS);
  dialog.set_selected_range(PCS, end, end);  // the caret at the end of the path
}

void show_information(Dialog& dialog) {
  const std::string path = dialog.text(PCS);
  if (path.empty()) {
    set_message(message(780));
    report_error(STATUS_FAIL);
    return;
  }
  PcsInformation info;
  if (read_pcs_information(path, info) != STATUS_OK) {
    report_error(STATUS_FAIL);
    return;
  }
  ui().message_box(info.text, info.caption, BOX_OK | BOX_ICON_INFO);
}

void init(Dialog& dialog, const ClusteringSetup& typed) {
  set_dialog_owner(&dialog);
  dialog.set_help_topic(HELP_TOPIC);
  dialog.set_title(message(34));
  dialog.set_text(PCS, typed.pcs_path);
  dialog.set_text(RUNS, typed.runs);
  dialog.set_text(KEPT, typed.kept);
  dialog.set_text(CLASSES, typed.classes);
  dialog.clear_items(RANDOM);
  dialog.add_item(RANDOM, message(697));
  dialog.add_item(RANDOM, message(698));
  dialog.set_selection(RANDOM, typed.random_start == 1 ? 1 : 0);
  dialog.set_focus(typed.pcs_path.empty() ? PCS : RUNS);
}

bool confirm(Dialog& dialog, ClusteringSetup& typed, ClusteringRequest& request) {
  ClusteringSetup setup;
  setup.pcs_path = dialog.text(PCS);
  setup.runs = dialog.text(RUNS);
  setup.kept = dialog.text(KEPT);
  setup.classes = dialog.text(CLASSES);
  setup.random_start = dialog.selection(RANDOM) == 1 ? 1 : 0;
  if (build_clustering_request(setup, shell().scratch_dir, request) != STATUS_OK) {
    report_error(STATUS_FAIL);  // every failing check at once; the dialog stays open
    return false;
  }
  typed = setup;  // offered again next time, whatever the run then meets
  dialog.end(DIALOG_OK);
  return true;
}

}  // namespace

int run_nonger_box(ClusteringSetup& typed, ClusteringRequest& request) {
  const int result = run_modal_dialog("NongerBox", [&](Dialog& dialog, const DialogEvent& event) {
    switch (event.kind) {
      case DialogEventKind::Init: init(dialog, typed); return true;
      case DialogEventKind::Close: dialog.end(CANCELLED); return true;
      case DialogEventKind::Command: break;
    }
    if (event.notify != Notify::Clicked) return false;
    switch (event.id) {
      case CHOOSE_PCS: choose_pcs(dialog); return true;
      case INFO: show_information(dialog); return true;
      case OK_BUTTON: confirm(dialog, typed, request); return true;
      case CANCEL_BUTTON: dialog.end(CANCELLED); return true;
      case HELP_BUTTON: ui().show_help(shell().help_path, HELP_TOPIC); return true;
      default: return false;
    }
  });
  set_dialog_owner(nullptr);
  return result == DIALOG_OK ? DIALOG_OK : CANCELLED;
}

}  // namespace kolm
