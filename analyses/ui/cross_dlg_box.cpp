// The cross-tabulation dialog: the data set, the row and column variables, the weight, the cases
// (all or those that satisfy a condition); each Compute makes one table, remembered in the list of
// saved tables.

#include <string>
#include <vector>

#include "analyses/crosstab.h"
#include "analyses/crosstab_list.h"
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

using namespace cross_dlg_box;

constexpr table_dialog::CasesControls CASES{ALL_CASES, CONDITION_CASES, ALL_VARS, ALL_VARS_STAT, IDS_AS_NUMBERS,
                                            CONDITION};
constexpr const char* CHOICE_NAME = "CrossDlgBox";
constexpr int WARNING_STATUS = 3;  // a warning box: the table stands, one test is left out

// One index serves both the row and the column list, so a given line names the same variable in
// either. It is valid only for the set in slot.
struct CrossState {
  int slot = -1;
  std::vector<int> categorial;  // index in vars of each line of the row and column lists
  table_dialog::ListedVariables listed;
};

DataSet* chosen_set(const CrossState& state) { return data_set_at(state.slot); }

void tell_pane(const std::string& line) { print_line(line, 0, 1); }

void choose_variable(Dialog& dialog, const CrossState& state);

// Rebuilds everything that depends on the data set, then proposes the last table again. An
// unusable selection returns before the state changes, so slot and lists stay in step.
void choose_data_set(Dialog& dialog, CrossState& state) {
  const int slot = slot_of_listed(dialog.selection(DATA_SETS));
  DataSet* set = data_set_at(slot);
  if (set == nullptr) return;
  state.slot = slot;
  VariableListOptions categorial;
  categorial.kind_mask = CATEGORIAL;
  // Both calls fill the same index, the second replacing what the first wrote. Their options must
  // stay identical, or row lines would be looked up in the column list's index.
  list_variables(dialog, ROW_LIST, *set, state.categorial, categorial);
  list_variables(dialog, COL_LIST, *set, state.categorial, categorial);
  table_dialog::list_weights_and_references(dialog, WEIGHT_LIST, CASES, *set, state.listed);
  const bool any = !state.categorial.empty();
  dialog.set_text(VARIABLES_LABEL, message(any ? 413 : 521));
  for (int id : {ROW_LIST, ROW_STAT, COL_LIST, COL_STAT, WEIGHT_LIST}) dialog.enable(id, any);
  // Disabled before the remembered table is restored, since choose_variable enables it again once
  // both variables are selected.
  dialog.enable(MAKE, false);
  table_dialog::reset_cases(dialog, CASES);
  // The table last made from this data set is proposed again, with its weight.
  if (const VariableChoice* last = remembered_variable_choice(CHOICE_NAME, *set)) {
    const int row = last->first.empty() ? -1 : line_of_variable(*set, state.categorial, last->first.front());
    const int col = last->second.empty() ? -1 : line_of_variable(*set, state.categorial, last->second.front());
    // A table needs both variables, so if either name is no longer listed nothing is proposed and
    // the button stays disabled.
    if (row < 0 || col < 0) return;
    dialog.set_selection(ROW_LIST, row);
    dialog.set_selection(COL_LIST, col);
    // This must come before the remembered weight is selected, because choose_variable sets the
    // weight line itself and would overwrite it.
    choose_variable(dialog, state);
    const int weight = line_of_variable(*set, state.listed.weights, last->weight, 1);
    if (weight > 0) dialog.set_selection(WEIGHT_LIST, weight);
  }
}

// Both variables chosen: the table can be made; their common weight, if any, is proposed.
void choose_variable(Dialog& dialog, const CrossState& state) {
  const DataSet* set = chosen_set(state);
  const int row = table_dialog::selected_variable(dialog, ROW_LIST, state.categorial);
  const int col = table_dialog::selected_variable(dialog, COL_LIST, state.categorial);
  // Called on a change in either list, so until the other one has a selection too there is nothing
  // to do.
  if (set == nullptr || row < 0 || col < 0) return;
  dialog.enable(MAKE, true);
  const int weight = set->vars[static_cast<size_t>(row)].weight;
  int line = 0;
  if (weight >= 0 && weight == set->vars[static_cast<size_t>(col)].weight) {
    for (size_t k = 0; k < state.listed.weights.size(); ++k)
      if (state.listed.weights[k] == weight) line = static_cast<int>(k) + 1;
  }
  // Set on every call, so changing the row or column variable replaces a weight picked by hand.
  dialog.set_selection(WEIGHT_LIST, line);
}

// Shows nothing when the test was carried out. Otherwise the message text is replaced, not
// extended, so two warnings in a row each show their own reason.
void warn_untested(const ChiSquare& test) {
  if (test.tested) return;
  set_message(message(test.no_weight ? 1000 : 458));
  report_error(WARNING_STATUS);
}

// Checks the choices, selects the cases, runs the table, then records it. Each failure returns
// before anything is remembered or logged, and the dialog stays open for another table.
void make_table(Dialog& dialog, CrossState& state) {
  DataSet* set = chosen_set(state);
  set_message("");
  if (set == nullptr) append_message(message(74));
  CrosstabRequest request;
  request.data_set = set;
  request.row_var = table_dialog::selected_variable(dialog, ROW_LIST, state.categorial);
  request.col_var = table_dialog::selected_variable(dialog, COL_LIST, state.categorial);
  request.weight_var = table_dialog::chosen_weight(dialog, WEIGHT_LIST, state.listed);
  // Asked only when there is a data set, so a missing set gives message 74 alone.
  if (set != nullptr && (request.row_var < 0 || request.col_var < 0)) append_message(message(431));
  // The collected text is itself the verdict: the message was emptied on entry, so anything in it
  // now comes from the checks above. Past this point set is not null and both variable indexes are
  // at least 0, which the code below relies on.
  if (!diagnostics().empty()) {
    report_error(STATUS_FAIL);
    return;
  }
  // Both locals must outlive the run and the log line, as request.selected points at the mask.
  CompiledCondition condition;
  std::vector<unsigned char> mask;
  if (!table_dialog::selected_cases(dialog, CASES, ExprUse::Crosstab, *set, condition, mask)) {
    dialog.set_focus(CONDITION);
    return;
  }
  if (dialog.checked(CONDITION_CASES)) {
    request.selected = &mask;
    request.condition_text = condition.text;
    request.condition_display = condition.display;
  }
  ui().set_wait_cursor(true);
  CrosstabResult result;
  const Status status = run_crosstab(request, result, nullptr);
  ui().set_wait_cursor(false);
  if (status != STATUS_OK) {
    report_error(STATUS_FAIL);
    return;
  }
  const Variable& row = set->vars[static_cast<size_t>(request.row_var)];
  const Variable& col = set->vars[static_cast<size_t>(request.col_var)];
  // The last field records whether the table was weighted.
  remember_table({set->name, row.long_name, col.long_name, result.report_path, request.weight_var >= 0});
  remember_variable_choice(CHOICE_NAME, *set, {{row.long_name}, {col.long_name}, variable_name(*set, request.weight_var), ""});
  append_to_log(crosstab_batch_command(request, dialog.checked(IDS_AS_NUMBERS), result.report_path) + "\n");
  // There is now at least one saved table to show.
  dialog.enable(SAVED_TABLES, true);
  warn_untested(result.count_test);
  // The second test matters only for a weighted table, so such a table can bring up two warnings
  // before its report opens.
  if (result.table.weighted()) warn_untested(result.weight_test);
  open_text_file(result.report_path, 1, EDITOR_NO_WAIT, 0);
}

// The list id also decides the index: ALL_VARS has its own, while the row and column lists share
// categorial. Without a selected line nothing is shown.
void show_variable(const Dialog& dialog, const CrossState& state, int list) {
  DataSet* set = chosen_set(state);
  const int v = table_dialog::selected_variable(dialog, list, list == ALL_VARS ? state.listed.all_vars : state.categorial);
  if (set != nullptr && v >= 0) table_dialog::show_distributions(*set, {v}, shell().command_state);
}

// The leave button and the window's close box: the tables made so far are offered for collecting.
void leave(Dialog& dialog) {
  offer_tables_where_last(tell_pane);
  dialog.end(DIALOG_OK);
}

bool command(Dialog& dialog, CrossState& state, const DialogEvent& event) {
  if (serve_picker_button(dialog, event.id, DATA_SETS)) return true;
  switch (event.id) {
    case DATA_SETS:
      if (event.notify == Notify::SelChange) choose_data_set(dialog, state);
      return true;
    case ROW_LIST:
    case COL_LIST:
      if (event.notify == Notify::SelChange) choose_variable(dialog, state);
      return true;
    case ROW_STAT: show_variable(dialog, state, ROW_LIST); return true;
    case COL_STAT: show_variable(dialog, state, COL_LIST); return true;
    case ALL_VARS:
      if (event.notify == Notify::DoubleClick) table_dialog::insert_reference(dialog, CASES);
      return true;
    case ALL_VARS_STAT: show_variable(dialog, state, ALL_VARS); return true;
    case ALL_CASES: table_dialog::reset_cases(dialog, CASES); return true;
    case CONDITION_CASES: table_dialog::open_condition(dialog, CASES); return true;
    case MAKE: make_table(dialog, state); return true;
    case SAVED_TABLES:
      run_cross_list_box();
      // The list box may have changed what is waiting, so the button's state is asked for again.
      dialog.enable(SAVED_TABLES, crosstab_tables_waiting());
      return true;
    case LEAVE: leave(dialog); return true;
    case HELP_BUTTON: ui().show_help(shell().help_path, HELP_TOPIC); return true;
    default: return false;
  }
}

}  // namespace

void run_cross_dlg_box() {
  CrossState state;
  run_modal_dialog("CrossDlgBox", [&state](Dialog& dialog, const DialogEvent& event) {
    switch (event.kind) {
      case DialogEventKind::Init:
        set_dialog_owner(&dialog);
        dialog.set_help_topic(HELP_TOPIC);
        dialog.set_text(WEIGHT_LABEL, format_message(message(478), message(497)));
        list_data_sets(dialog, DATA_SETS);
        dialog.set_selection(DATA_SETS, 0);
        choose_data_set(dialog, state);
        // The saved tables are not part of CrossState, so some may be waiting from an earlier
        // opening of the dialog.
        dialog.enable(SAVED_TABLES, crosstab_tables_waiting());
        return true;
      case DialogEventKind::Command: return command(dialog, state, event);
      // Returns true because leave has already ended the dialog; the close box thus makes the same
      // offer as the leave button.
      case DialogEventKind::Close: leave(dialog); return true;
    }
    return false;
  });
  // Cleared on every way out, since the dialog it pointed to has ended.
  set_dialog_owner(nullptr);
}

}  // namespace kolm
