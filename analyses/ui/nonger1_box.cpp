// The class-choice dialog "Nonger1Box" of a clustering, shown on the GUI thread while the run
// waits on its worker thread: the tree display, a number of classes to apply (the run writes its
// outputs and asks again), the plane viewer and the report, Finish and Cancel.

#include <cstdlib>

#include "analyses/ui/clustering_dialogs.h"
#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/fields.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "platform/named_instance.h"
#include "platform/paths.h"
#include "platform/ui_port.h"
#include "shell/output.h"
#include "shell/text_editor.h"

namespace kolm {

using namespace nonger1_box;

namespace {
constexpr int CANCELLED = 5;  // the dialog's result for Cancel; Finish and closing give DIALOG_OK
constexpr const char* TREE_DISPLAY_INSTANCE = "Graphic_is_running";

void start_plane_viewer(const std::string& plane_path) {
  const ShellState& sh = shell();
  std::string viewer, plane;
  if (!short_path(program_file_name(sh.program_dir + "ventrik.exe"), viewer)) return;  // silently
  if (!short_path(plane_path, plane)) plane = plane_path;
  ProgramLaunch launch;
  launch.argv = {viewer, plane, std::to_string(sh.settings.language)};
  launch.title = message(45);
  ui().start_program(launch);
}
}  // namespace

std::string class_choice_text(const ClassChoiceState& state) {
  if (state.single_group) return message(867);
  std::string text = format_message(message(760), state.runs);
  text += state.kept == 1 ? std::string(message(762)) : format_message(message(761), state.kept);
  for (int n = 690; n <= 696; ++n) text += message(n);
  return text;
}

std::string class_written_text(int n) {
  std::string text = format_message(message(748), n);
  for (int m = 749; m <= 753; ++m) text += message(m);
  return text;
}

std::vector<std::string> tree_display_arguments(const std::string& scratch_dir) {
  return {program_file_name(shell().program_dir + "graphic.exe"), cluster_tree_path(scratch_dir),
          std::to_string(shell().settings.language)};
}

void start_tree_display(const std::string& scratch_dir) {
  // The user's running display turns to the tree of the run that asks; none running: start one.
  send_instance_request(TREE_DISPLAY_INSTANCE, cluster_tree_path(scratch_dir));
  if (instance_running(TREE_DISPLAY_INSTANCE)) return;
  ProgramLaunch launch;
  launch.argv = tree_display_arguments(scratch_dir);
  launch.title = message(45);
  ui().start_program(launch);
}

void ClusteringSession::set_wait(bool on) {
  if (on == wait_cursor_) return;
  wait_cursor_ = on;
  ui().set_wait_cursor(on);
}

void ClusteringSession::present_choice(const ClassChoiceState& state) {
  if (aborted_) return;  // the program is closing: the run has its answer already
  state_ = state;
  worker_busy_ = false;
  if (choice_over_) return;  // the dialog has ended: its last answer waits for the run already
  if (choice_dialog_ != nullptr) {
    Dialog& dialog = *choice_dialog_;
    dialog.enable(APPLY, true);
    set_wait(false);
    if (state_.last_status == STATUS_OK) {
      dialog.set_text(TEXT, class_written_text(state_.last_classes));
      for (int id : {VIEWER, REPORT, FINISH, ADD_CLASSES}) dialog.show(id, true);
      dialog.show(CANCEL_BUTTON, false);
      dialog.set_text(CLASSES, "");
    } else {
      set_message(state_.last_message);
      report_error(state_.last_status);
    }
    dialog.set_focus(CLASSES);
    return;
  }
  std::shared_ptr<ClusteringSession> keep = shared_from_this();
  const int result = run_modal_dialog(
      "Nonger1Box", [this](Dialog& dialog, const DialogEvent& event) { return choice_event(dialog, event); });
  choice_dialog_ = nullptr;
  choice_over_ = true;
  set_dialog_owner(nullptr);
  set_wait(false);
  ClassChoiceAnswer last;
  last.kind = result == CANCELLED ? ClassChoiceAnswer::CANCEL : ClassChoiceAnswer::FINISH;
  answer(last);
}

bool ClusteringSession::choice_event(Dialog& dialog, const DialogEvent& event) {
  switch (event.kind) {
    case DialogEventKind::Init:
      choice_dialog_ = &dialog;
      set_dialog_owner(&dialog);
      dialog.set_title(message(800));
      dialog.set_text(TEXT, class_choice_text(state_));
      if (state_.single_group) {
        // Nothing to choose: the user can only leave, and the run ends without outputs.
        dialog.show(TREE, false);
        dialog.show(FINISH, true);
      }
      return true;
    case DialogEventKind::Close:
      dialog.end(DIALOG_OK);  // closing is not a cancel
      return true;
    case DialogEventKind::Command: break;
  }
  if (event.notify != Notify::Clicked) return false;
  switch (event.id) {
    case TREE:
      start_tree_display(request_.scratch_dir);
      for (int id : {CLASSES_LABEL, CLASSES, APPLY}) dialog.show(id, true);
      dialog.set_focus(CLASSES);
      return true;
    case APPLY: apply_choice(dialog); return true;
    case VIEWER: start_plane_viewer(state_.plane_path); return true;
    case REPORT: open_text_file(state_.report_path, state_.report_line, EDITOR_NO_WAIT, 1); return true;
    case ADD_CLASSES: add_classes(); return true;
    case FINISH: dialog.end(DIALOG_OK); return true;
    case CANCEL_BUTTON: dialog.end(CANCELLED); return true;
    default: return false;
  }
}

// The classes of the last choice become a CATEGORIAL variable of the data set they came from (on
// the GUI thread, which owns the open data sets; the run waits for its next answer meanwhile).
void ClusteringSession::add_classes() {
  if (worker_busy_ || !state_.membership) return;
  std::string set_name, variable_name;
  set_message("");
  ui().set_wait_cursor(true);
  const Status status = add_classes_to_analysed_data_set(request_.pcs_path, *state_.membership, set_name, variable_name);
  ui().set_wait_cursor(false);
  if (status != STATUS_OK) {
    report_error(status);
    return;
  }
  const std::string line = format_message(message(1013), set_name.c_str(), variable_name.c_str());
  append_to_log(line + "\n");
  print_line(line, 0, 1);
}

void ClusteringSession::apply_choice(Dialog& dialog) {
  if (worker_busy_) return;
  std::string text = dialog.text(CLASSES);
  if (text.find_first_not_of(" \t") == std::string::npos) return;
  if (check_number(text, false, 2, state_.largest) != STATUS_OK) {
    set_message(format_message(message(937), std::atoi(text.c_str()), state_.largest));
    report_error(STATUS_FAIL);
    return;
  }
  worker_busy_ = true;
  dialog.enable(APPLY, false);
  set_wait(true);
  ClassChoiceAnswer choice;
  choice.kind = ClassChoiceAnswer::CHOOSE;
  choice.classes = {std::atoi(text.c_str())};
  answer(choice);
}

}  // namespace kolm
