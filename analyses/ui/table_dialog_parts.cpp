/*
 * Carries the steps that table dialogs share: filling the weight and reference lists, switching
 * between all cases and a condition, turning that condition into a case mask, and showing
 * distributions. CasesControls supplies the control ids, so one set of functions serves dialogs
 * with different ids. The index vectors filled by list_weights_and_references translate a selected
 * line back to a variable, so they must stay in step with the lists on screen. The two collecting
 * functions at the end start in the folder kept for tables and store the folder of the file
 * chosen.
 */
#include "analyses/ui/table_dialog_parts.h"

#include <algorithm>

#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/documentation.h"
#include "datasets/ui/data_set_lists.h"
#include "analyses/crosstab_list.h"
#include "shell/recent_files.h"
#include "shell/text_editor.h"

namespace kolm::table_dialog {
namespace {

void enable_condition(Dialog& dialog, const CasesControls& c, bool on) {
  for (int id : {c.all_vars, c.all_vars_stat, c.ids_as_numbers, c.condition}) dialog.enable(id, on);
}

}  // namespace

void list_weights_and_references(Dialog& dialog, int weight_list, const CasesControls& c, DataSet& set,
                                 ListedVariables& listed) {
  VariableListOptions weights;
  weights.kind_mask = QUANTITATIVE | COUNT;
  weights.add_second = true;
  list_variables(dialog, weight_list, set, listed.weights, weights);
  dialog.set_selection(weight_list, 0);
  VariableListOptions all;
  all.number_char = 'A';
  all.long_names = true;
  list_variables(dialog, c.all_vars, set, listed.all_vars, all);
}

int chosen_weight(const Dialog& dialog, int weight_list, const ListedVariables& listed) {
  const int line = dialog.selection(weight_list);
  return line > 0 && line <= static_cast<int>(listed.weights.size()) ? listed.weights[static_cast<size_t>(line - 1)]
                                                                     : -1;
}

// Appends the first word of the selected line to the condition. For "  A12 Income" the word starts
// at 2 and the next space is at 5, so "A12" is taken; without a later space, substr runs to the
// end of the line.
void insert_reference(Dialog& dialog, const CasesControls& c) {
  const int line = dialog.selection(c.all_vars);
  if (line < 0 || !dialog.enabled(c.condition)) return;
  const std::string item = dialog.item_text(c.all_vars, line);
  const size_t start = item.find_first_not_of(' ');
  if (start == std::string::npos) return;
  const std::string reference = item.substr(start, item.find(' ', start) - start);
  std::string condition = dialog.text(c.condition);
  if (!condition.empty() && condition.back() != ' ') condition += ' ';
  condition += reference;
  dialog.set_text(c.condition, condition);
  dialog.set_focus(c.condition);
  // The field counts characters, the text holds UTF-8 bytes.
  const int end = static_cast<int>(
      std::count_if(condition.begin(), condition.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
  dialog.set_selected_range(c.condition, end, end);
}

// The condition's text is only disabled here, not erased; open_condition empties it when the user
// turns to a condition again.
void reset_cases(Dialog& dialog, const CasesControls& c) {
  dialog.set_checked(c.all_cases, true);
  dialog.set_checked(c.condition_cases, false);
  dialog.set_checked(c.ids_as_numbers, false);
  enable_condition(dialog, c, false);
}

void open_condition(Dialog& dialog, const CasesControls& c) {
  enable_condition(dialog, c, true);
  dialog.set_text(c.condition, "");
  dialog.set_focus(c.condition);
}

// True with an empty mask means that all cases count, and condition is then left untouched. On
// false the error has been reported already and the mask must not be used.
bool selected_cases(Dialog& dialog, const CasesControls& c, ExprUse use, const DataSet& set,
                    CompiledCondition& condition, std::vector<unsigned char>& mask) {
  mask.clear();
  if (!dialog.checked(c.condition_cases)) return true;
  const std::string text = dialog.text(c.condition);
  if (text.find_first_not_of(" \t") == std::string::npos) {
    set_message(message(261));
    report_error(STATUS_FAIL);
    dialog.set_focus(c.condition);
    return false;
  }
  // Clears any earlier message, so that an old text is not reported with a failure of this
  // condition.
  set_message("");
  ConditionOptions options;
  options.use = use;
  options.ids_as_numbers = dialog.checked(c.ids_as_numbers);
  const ExprOutcome outcome = compile_condition(text, {&set}, options, condition);
  if (!outcome.ok()) {
    report_error(STATUS_FAIL);
    dialog.set_focus(c.condition);
    // A negative offset means the error has no position to mark, so only the focus moves.
    if (outcome.offset >= 0) dialog.set_selected_range(c.condition, outcome.offset, outcome.offset + outcome.length);
    return false;
  }
  if (evaluate_condition_mask(condition, {&set}, mask) != STATUS_OK) {
    report_error(STATUS_FAIL);
    return false;
  }
  return true;
}

// The variables are indices into set.vars and must be in range, since they are not checked here.
// The needs_classes flags are cleared for the whole set first, so only the requested variables
// keep them, and they stay that way afterwards.
void show_distributions(DataSet& set, const std::vector<int>& variables, int command_state) {
  if (variables.empty()) return;
  for (Variable& v : set.vars) v.needs_classes = false;
  for (int v : variables) set.vars[static_cast<size_t>(v)].needs_classes = true;
  DataSetsState& state = data_sets();
  // The condition switch and the command state are shared with the rest of the program: both are
  // changed just for the report and put back before the editor opens, even when no report was
  // written.
  const bool was_active = state.condition_active;
  const int was_state = shell().command_state;
  state.condition_active = false;
  shell().command_state = command_state;
  const std::string cache = shell().scratch_dir + set.cache_name;
  const std::string report = cache + ".stat";
  const bool written = distribution_report(set, cache, report) == 1;
  state.condition_active = was_active;
  shell().command_state = was_state;
  if (written) open_text_file(report, 1, EDITOR_NO_WAIT, 0);
}

int selected_variable(const Dialog& dialog, int list, const std::vector<int>& index) {
  const int line = dialog.selection(list);
  return line >= 0 && line < static_cast<int>(index.size()) ? index[static_cast<size_t>(line)] : -1;
}

}  // namespace kolm::table_dialog

namespace kolm {

void collect_tables_where_last(const std::function<void(const std::string&)>& tell) {
  std::string chosen;
  if (choose_and_collect_tables(tell, output_chooser_folder(OutputKind::TABLES), &chosen))
    remember_output_folder_of(chosen, OutputKind::TABLES);
}

// Unlike the function above, this one goes by whether a path was filled in, not by a returned
// result; an empty path leaves the remembered folder as it was.
void offer_tables_where_last(const std::function<void(const std::string&)>& tell) {
  std::string chosen;
  offer_to_collect_tables(tell, output_chooser_folder(OutputKind::TABLES), &chosen);
  if (!chosen.empty()) remember_output_folder_of(chosen, OutputKind::TABLES);
}

}  // namespace kolm
