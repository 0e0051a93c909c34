// The new-variable group of "MergeDlgBox": choosing the kind of a new variable, writing its
// formula or IF ... VAL lines, handing over to the definition and recoding dialogs; and the
// change button, which runs those dialogs again on the chosen lines' definitions.

#include <algorithm>

#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "platform/ui_port.h"
#include "utilities/ui/merge_dlg_state.h"
#include "utilities/ui/new_variable_dialogs.h"
#include "utilities/ui/recode_dialogs.h"

namespace kolm {
namespace {

using namespace merge_dlg_box;

// Takes the user through defining formula, IF ... VAL and recoded variables, and through changing
// them later. The mode in MergeDlgState says where the group stands: the next-step button opens an
// edit or starts recoding while a kind is being chosen, and defines what the edit holds once one
// is open. A definition is kept as an entry in the shared MergeJob, and a line carrying its kind
// and entry number goes to the list of new variables. change_lines reads both back from that text,
// so the lines are the only link from the list to the definitions.
void show_edits(Dialog& dialog, GroupMode mode) {
  dialog.show(EDIT_LABEL, mode == GroupMode::Formula || mode == GroupMode::IfVal);
  dialog.show(FORMULA_EDIT, mode == GroupMode::Formula);
  dialog.show(IF_VAL_EDIT, mode == GroupMode::IfVal);
  dialog.show(HINT, false);
}

void close_group(Dialog& dialog, MergeDlgState& state) {
  show_group(dialog, state, false);
  // Only lines in the list of new variables hold the named data sets; an edit left unused does not.
  if (dialog.item_count(NEW_LIST) == 0) dialog.enable(DATA_SETS, true);
}

void fail(int message_number) {
  set_message(message(message_number));
  report_error(STATUS_FAIL);
}

// Checks the named data sets just before they are used. A failure has been reported by the time
// this returns false, so callers simply return and the group stays open.
bool named_sound(const MergeDlgState& state) {
  diagnostics().clear();
  std::vector<const DataSet*> named;
  if (named_data_sets_sound(state.job->named, named)) return true;
  report_error(STATUS_FAIL);
  return false;
}

void open_edit(Dialog& dialog, MergeDlgState& state, GroupMode mode) {
  state.mode = mode;
  show_edits(dialog, mode);
  const int edit = mode == GroupMode::Formula ? FORMULA_EDIT : IF_VAL_EDIT;
  dialog.set_text(EDIT_LABEL, message(mode == GroupMode::Formula ? 353 : 484));
  dialog.set_text(edit, "");
  dialog.set_focus(edit);
  // close_group enables the list again if the edit leads to no line.
  dialog.enable(DATA_SETS, false);
}

// Hands each line the definition dialogs make to the list of new variables.
LineSink list_sink(Dialog& dialog, MergeDlgState& state) {
  // The sink refers to dialog and state, so it must not be kept beyond the handling of the present
  // event.
  return [&dialog, &state](const DefinedLine& defined) {
    if (!defined.is_new) {
      replace_new_line(dialog, state, defined.kind, defined.definition, defined.line);
      return;
    }
    append_new_line(dialog, state, defined.line);
    // A negative list_position means that the definition came from no line of the variable list,
    // so there is nothing to deselect.
    if (defined.list_position >= 0) dialog.set_item_selected(VARIABLES, defined.list_position, false);
  };
}

void define_formula(Dialog& dialog, MergeDlgState& state) {
  if (!named_sound(state)) return;
  // The text is cut before it is checked, so that the formula checked is the one handed on.
  const std::string formula = dialog.text(FORMULA_EDIT).substr(0, MAX_TYPED);
  if (formula.find_first_not_of(" \t\r\n") == std::string::npos) {
    fail(261);
    dialog.set_focus(FORMULA_EDIT);
    return;
  }
  diagnostics().clear();
  const ExprContext context =
      program_expr_context(ExprUse::MergeFormula, named_data_sets(state.job->named), false);
  // The formula is checked as typed, before any targets are gathered, so that the place in the
  // outcome fits the text in the edit.
  const ExprOutcome outcome = check_expression_text(context, formula);
  if (!outcome.ok()) {
    report_error(outcome.status);
    select_fault(dialog, FORMULA_EDIT, formula, outcome);
    return;
  }
  // The chosen variables are the wildcard's targets; a formula without one makes one variable.
  std::vector<FormulaTarget> targets;
  if (has_wildcard(formula)) {
    for (const ChosenVariable& c : chosen_variables(dialog, state)) {
      targets.push_back(FormulaTarget{c.named_position, c.index, c.list_position, c.variable->short_name});
    }
    // An empty target list handed on would stand for a formula without a wildcard, so a wildcard
    // with no variable chosen is refused here.
    if (targets.empty()) {
      fail(351);
      return;
    }
  }
  // Room is reserved before the dialog runs, so that a failure here is reported before any line
  // exists. The minimum of 1 covers a formula without a wildcard: it has no targets but makes one
  // variable.
  try {
    state.job->formulas.reserve(state.job->formulas.size() + std::max<size_t>(targets.size(), 1));
  } catch (const std::bad_alloc&) {
    fail(88);
    return;
  }
  // The group closes however the dialog was answered; what was defined has already reached the
  // list through the sink.
  run_new_var_c_create(*state.job, formula, targets, list_sink(dialog, state));
  close_group(dialog, state);
}

void define_if_val(Dialog& dialog, MergeDlgState& state) {
  if (!named_sound(state)) return;
  const std::string text = dialog.text(IF_VAL_EDIT);
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    fail(261);
    dialog.set_focus(IF_VAL_EDIT);
    return;
  }
  MergeJob& job = *state.job;
  diagnostics().clear();
  // The lines are parsed straight into an entry of the job, so the entry has to be settled first.
  // It is passed on by number, the same number by which a line in the list finds it.
  const int entry = take_if_val_entry(job);
  const ExprContext context = program_expr_context(ExprUse::MergeCondition, named_data_sets(job.named), false);
  const ExprOutcome outcome = parse_if_val_lines(context, text, job.if_vals[static_cast<size_t>(entry)]);
  if (!outcome.ok()) {
    report_error(outcome.status);
    select_fault(dialog, IF_VAL_EDIT, text, outcome);
    return;  // the entry has no text: it stays free
  }
  if (run_new_var_l_create(job, entry, list_sink(dialog, state)) != DIALOG_OK) {
    job.if_vals[static_cast<size_t>(entry)] = IfValDefinition{};  // no line names it
  }
  close_group(dialog, state);
}

void add_recode_lines(Dialog& dialog, MergeDlgState& state, const std::vector<RecodeLineChange>& changes) {
  for (const RecodeLineChange& change : changes) {
    if (change.is_new) {
      append_new_line(dialog, state, change.line);
    } else {
      replace_new_line(dialog, state, 'R', change.definition, change.line);
    }
  }
}

void recode_chosen(Dialog& dialog, MergeDlgState& state) {
  if (!named_sound(state)) return;
  std::vector<ChosenVariable> chosen = chosen_variables(dialog, state);
  if (chosen.empty()) {
    ui().message_box(message(351), message(260), BOX_OK | BOX_ICON_WARNING);
    return;
  }
  const auto is_id = [](const ChosenVariable& c) { return c.variable->kind == ID; };
  // ID variables are not recoded: they are deselected and reported, and the rest go on. With five
  // chosen, two of them ID, three are recoded.
  if (std::any_of(chosen.begin(), chosen.end(), is_id)) {
    for (const ChosenVariable& c : chosen) {
      if (is_id(c)) dialog.set_item_selected(VARIABLES, c.list_position, false);
    }
    chosen.erase(std::remove_if(chosen.begin(), chosen.end(), is_id), chosen.end());
    fail(362);
  }
  // Needed a second time, because the choice may have held nothing but ID variables.
  if (chosen.empty()) return;
  // Puts numeric variables before categorial ones and keeps the list order within each part.
  // Chosen as categorial a, numeric b, categorial c, numeric d, they come out as b, d, a, c.
  std::stable_partition(chosen.begin(), chosen.end(), [](const ChosenVariable& c) { return c.variable->is_numeric(); });
  std::vector<RecodeTarget> targets;
  // The -1 marks a target that has no definition yet; change_lines passes the entry number there
  // instead.
  for (const ChosenVariable& c : chosen) targets.push_back(RecodeTarget{c.named_position, c.index, -1});
  try {
    state.job->recodes.reserve(state.job->recodes.size() + targets.size());
  } catch (const std::bad_alloc&) {
    fail(88);
    return;
  }
  add_recode_lines(dialog, state, run_recode_dialogs(state.job->named, targets, state.job->recodes));
  // The choice has been dealt with, so it is cleared together with the facts and categories that
  // described it.
  for (int position : dialog.selected_items(VARIABLES)) dialog.set_item_selected(VARIABLES, position, false);
  dialog.set_text(FACTS, "");
  dialog.show(CATEGORIES_LABEL, false);
  dialog.show(CATEGORIES, false);
  close_group(dialog, state);
}

void next_step(Dialog& dialog, MergeDlgState& state) {
  switch (state.mode) {
    case GroupMode::Choose:
      if (dialog.checked(FORMULA_RADIO)) open_edit(dialog, state, GroupMode::Formula);
      else if (dialog.checked(IF_VAL_RADIO)) open_edit(dialog, state, GroupMode::IfVal);
      else if (dialog.checked(RECODE_RADIO)) recode_chosen(dialog, state);
      return;
    case GroupMode::Formula: define_formula(dialog, state); return;
    case GroupMode::IfVal: define_if_val(dialog, state); return;
    case GroupMode::None: return;
  }
}

// The source of a recode definition is QUANTITATIVE or COUNT (classes) or CATEGORIAL (groups).
bool recode_of_numeric(const MergeJob& job, const RecodeDefinition& d) {
  const std::vector<const DataSet*> named = named_data_sets(job.named);
  // If the data set or variable cannot be found, the definition's own groups flag decides: groups
  // come from a categorial source, so a definition without them counts as numeric.
  if (d.data_set < 0 || static_cast<size_t>(d.data_set) >= named.size()) return !d.groups;
  const DataSet& set = *named[static_cast<size_t>(d.data_set)];
  if (d.variable < 0 || d.variable >= set.n_vars) return !d.groups;
  return set.vars[static_cast<size_t>(d.variable)].is_numeric();
}

// Another kind chosen while an edit is open goes back to choosing, so that OK takes the new kind
// rather than defining what the open edit holds.
void choose_other_kind(Dialog& dialog, MergeDlgState& state, int radio) {
  const bool same = (state.mode == GroupMode::Formula && radio == FORMULA_RADIO) ||
                    (state.mode == GroupMode::IfVal && radio == IF_VAL_RADIO);
  // Clicking the radio button of the edit already open changes nothing, so the text typed there
  // survives.
  if (state.mode == GroupMode::None || state.mode == GroupMode::Choose || same) return;
  // The data set list, disabled when the edit was opened, stays so until the group is closed. Text
  // in the abandoned edit is lost once that edit is opened again, as open_edit empties it.
  state.mode = GroupMode::Choose;
  show_edits(dialog, GroupMode::None);
}

}  // namespace

void show_group(Dialog& dialog, MergeDlgState& state, bool on) {
  for (int id : {GROUP_LABEL, FORMULA_RADIO, IF_VAL_RADIO, RECODE_RADIO, NEXT_STEP, GROUP_CANCEL, GROUP_HELP})
    dialog.show(id, on);
  state.mode = on ? GroupMode::Choose : GroupMode::None;
  show_edits(dialog, GroupMode::None);
  // An earlier choice of kind is kept when the group opens again; formula is preset only when no
  // button is checked.
  if (on && !dialog.checked(FORMULA_RADIO) && !dialog.checked(IF_VAL_RADIO) && !dialog.checked(RECODE_RADIO))
    dialog.set_checked(FORMULA_RADIO, true);
}

bool group_clicked(Dialog& dialog, MergeDlgState& state, int id) {
  switch (id) {
    case NEW_VARIABLE: show_group(dialog, state, true); return true;
    case NEXT_STEP: next_step(dialog, state); return true;
    case GROUP_CANCEL: close_group(dialog, state); return true;
    case GROUP_HELP: {
      const bool writing = state.mode == GroupMode::Formula || state.mode == GroupMode::IfVal;
      ui().show_help(shell().help_path, writing ? DEFINITION_TOPIC : GROUP_TOPIC);
      return true;
    }
    case FORMULA_RADIO:
    case IF_VAL_RADIO:
    case RECODE_RADIO: choose_other_kind(dialog, state, id); return true;
    default: return false;
  }
}

void change_lines(Dialog& dialog, MergeDlgState& state) {
  MergeJob& job = *state.job;
  std::vector<int> formulas, if_vals;
  std::vector<RecodeTarget> recodes;
  for (int position : dialog.selected_items(NEW_LIST)) {
    char kind = 0;
    int entry = -1;
    // Lines without a definition and lines of kind 'C' have nothing to change, so they are
    // deselected and passed over.
    if (!line_definition(dialog.item_text(NEW_LIST, position), kind, entry) || kind == 'C') {
      dialog.set_item_selected(NEW_LIST, position, false);
      continue;
    }
    if (kind == 'N') formulas.push_back(entry);
    if (kind == 'L') if_vals.push_back(entry);
    if (kind == 'R' && entry >= 0 && static_cast<size_t>(entry) < job.recodes.size()) {
      const RecodeDefinition& d = job.recodes[static_cast<size_t>(entry)];
      // The target repeats the source kept in the definition and adds the entry number, which ties
      // it to the existing definition.
      recodes.push_back(RecodeTarget{d.data_set, d.variable, entry});
    }
  }
  // The dialogs run kind by kind, not in list order: with a recode, a formula and an IF ... VAL
  // line chosen, the formula comes first, then IF ... VAL, then the recode.
  const LineSink sink = list_sink(dialog, state);
  if (!formulas.empty()) run_new_var_c_edit(job, formulas, sink);
  if (!if_vals.empty()) run_new_var_l_edit(job, if_vals, sink);
  if (recodes.empty()) return;
  // Classes of QUANTITATIVE and COUNT variables first, then groups of categories.
  std::stable_partition(recodes.begin(), recodes.end(), [&job](const RecodeTarget& t) {
    return recode_of_numeric(job, job.recodes[static_cast<size_t>(t.definition)]);
  });
  add_recode_lines(dialog, state, run_recode_dialogs(job.named, recodes, job.recodes));
}

}  // namespace kolm
