// The correlation dialog: the data set, two or more numeric variables, the weight and the cases
// (all or those that satisfy a condition); Compute writes the report and opens it.

#include <string>
#include <vector>

#include "analyses/correlation.h"
#include "analyses/table_batch_commands.h"
#include "analyses/ui/table_dialog_parts.h"
#include "analyses/ui/table_dialogs.h"
#include "analyses/ui/variable_choices.h"
#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/ui/data_set_lists.h"
#include "datasets/ui/data_set_picker.h"
#include "platform/ui_port.h"
#include "shell/output.h"
#include "shell/text_editor.h"

namespace kolm {
namespace {

using namespace correl_dlg_box;

// These control ids are bundled so that the shared table_dialog helpers can work on this dialog's
// own case controls.
constexpr table_dialog::CasesControls CASES{ALL_CASES, CONDITION_CASES, ALL_VARS, ALL_VARS_STAT, IDS_AS_NUMBERS,
                                            CONDITION};
constexpr int STATS_COMMAND_STATE = 22;  // the distribution report run from this dialog
constexpr const char* CHOICE_NAME = "CorrelDlgBox";

// Lives for one run of the modal dialog. The slot and the index lists are refilled together by
// choose_data_set, because an index in vars means something only for the set it was taken from.
struct CorrelState {
  int slot = -1;
  std::vector<int> numeric;  // index in vars of each line of the variables list
  table_dialog::ListedVariables listed;
};

DataSet* chosen_set(const CorrelState& state) { return data_set_at(state.slot); }

// When the selected line gives no data set, the function returns before touching the state, so the
// previous slot still matches the lists on screen.
void choose_data_set(Dialog& dialog, CorrelState& state) {
  const int slot = slot_of_listed(dialog.selection(DATA_SETS));
  DataSet* set = data_set_at(slot);
  if (set == nullptr) return;
  state.slot = slot;
  VariableListOptions numeric;
  numeric.kind_mask = QUANTITATIVE | COUNT;
  numeric.long_names = true;
  list_variables(dialog, VARIABLES, *set, state.numeric, numeric);
  table_dialog::list_weights_and_references(dialog, WEIGHT_LIST, CASES, *set, state.listed);
  const bool any = !state.numeric.empty();
  dialog.set_text(VARIABLES_LABEL, message(any ? 491 : 523));
  // A set without quantitative or count variables leaves nothing to correlate, so these controls
  // are disabled and the label carries message 523 instead of 491.
  for (int id : {VARIABLES, VARIABLES_STATS, WEIGHT_LIST}) dialog.enable(id, any);
  table_dialog::reset_cases(dialog, CASES);
  // The variables last correlated in this data set are chosen again.
  if (const VariableChoice* last = remembered_variable_choice(CHOICE_NAME, *set)) {
    // Variables are remembered by name, so a name that is no longer listed is skipped and the
    // others are still selected.
    for (const std::string& name : last->first) {
      const int line = line_of_variable(*set, state.numeric, name);
      if (line >= 0) dialog.set_item_selected(VARIABLES, line, true);
    }
    const int weight = line_of_variable(*set, state.listed.weights, last->weight, 1);
    if (weight > 0) dialog.set_selection(WEIGHT_LIST, weight);
  }
}

std::vector<int> chosen_variables(const Dialog& dialog, const CorrelState& state) {
  std::vector<int> vars;
  for (int line : dialog.selected_items(VARIABLES))
    if (line >= 0 && line < static_cast<int>(state.numeric.size())) vars.push_back(state.numeric[static_cast<size_t>(line)]);
  return vars;
}

// A failure at any step returns with the dialog still open. The choice is remembered and the
// command logged only once the run has succeeded.
void compute(Dialog& dialog, const CorrelState& state) {
  DataSet* set = chosen_set(state);
  CorrelationRequest request;
  request.data_set = set;
  request.vars = chosen_variables(dialog, state);
  request.weight_var = table_dialog::chosen_weight(dialog, WEIGHT_LIST, state.listed);
  set_message("");
  if (!correlation_request_fault_free(request)) {
    report_error(STATUS_FAIL);
    return;
  }
  // request.selected will point at this mask, so both locals must stay alive until the last use of
  // request, which is the log line below.
  CompiledCondition condition;
  std::vector<unsigned char> mask;
  if (!table_dialog::selected_cases(dialog, CASES, ExprUse::Correl, *set, condition, mask)) return;
  // With all cases in use, the request keeps its default selection and condition texts.
  if (dialog.checked(CONDITION_CASES)) {
    request.selected = &mask;
    request.condition_text = condition.text;
    request.condition_display = condition.display;
  }
  ui().set_wait_cursor(true);
  CorrelationResult result;
  const Status status = run_correlations(request, result, nullptr);
  // The cursor is restored before the status is looked at, so an error box does not come up under
  // the wait cursor.
  ui().set_wait_cursor(false);
  if (status != STATUS_OK) {
    report_error(STATUS_FAIL);
    return;
  }
  // Only the first list is used here: it holds the correlated variables, which choose_data_set
  // selects again.
  remember_variable_choice(CHOICE_NAME, *set, {variable_names(*set, request.vars), {}, variable_name(*set, request.weight_var), ""});
  append_to_log(correlation_batch_command(request, dialog.checked(IDS_AS_NUMBERS), result.report_path) + "\n");
  open_text_file(result.report_path, 1, EDITOR_NO_WAIT, 0);
}

bool command(Dialog& dialog, CorrelState& state, const DialogEvent& event) {
  // The picker button is served ahead of the switch, and an event it takes goes no further.
  if (serve_picker_button(dialog, event.id, DATA_SETS)) return true;
  DataSet* set = chosen_set(state);
  switch (event.id) {
    case DATA_SETS:
      if (event.notify == Notify::SelChange) choose_data_set(dialog, state);
      return true;
    case VARIABLES_STATS:
      if (set != nullptr) table_dialog::show_distributions(*set, chosen_variables(dialog, state), STATS_COMMAND_STATE);
      return true;
    case ALL_VARS:
      if (event.notify == Notify::DoubleClick) table_dialog::insert_reference(dialog, CASES);
      return true;
    case ALL_VARS_STAT: {
      const int v = table_dialog::selected_variable(dialog, ALL_VARS, state.listed.all_vars);
      if (set != nullptr && v >= 0) table_dialog::show_distributions(*set, {v}, STATS_COMMAND_STATE);
      return true;
    }
    case ALL_CASES: table_dialog::reset_cases(dialog, CASES); return true;
    case CONDITION_CASES: table_dialog::open_condition(dialog, CASES); return true;
    case COMPUTE: compute(dialog, state); return true;
    case LEAVE: dialog.end(DIALOG_OK); return true;
    case HELP_BUTTON: ui().show_help(shell().help_path, HELP_TOPIC); return true;
    default: return false;
  }
}

}  // namespace

void run_correl_dlg_box() {
  CorrelState state;
  // The handler captures state by reference, which holds because the modal call returns only after
  // the dialog has ended.
  run_modal_dialog("CorrelDlgBox", [&state](Dialog& dialog, const DialogEvent& event) {
    switch (event.kind) {
      case DialogEventKind::Init:
        set_dialog_owner(&dialog);
        dialog.set_help_topic(HELP_TOPIC);
        dialog.set_text(WEIGHT_LABEL, format_message(message(478), message(496)));
        list_data_sets(dialog, DATA_SETS);
        dialog.set_selection(DATA_SETS, 0);
        // Called directly so that the lists are filled before the user changes any selection.
        choose_data_set(dialog, state);
        return true;
      case DialogEventKind::Command: return command(dialog, state, event);
      case DialogEventKind::Close: return false;
    }
    return false;
  });
  // The owner set at Init is this dialog, which is gone by now, so the pointer must not be kept.
  set_dialog_owner(nullptr);
}

}  // namespace kolm
