// The variable settings dialog: the settings of the chosen variables (classes, threshold type,
// free thresholds, weight) are applied with Apply; the reports use the settings applied, and are
// refused once while changes wait to be applied.

#include "utilities/ui/set_var_dlg_box.h"

#include <string>
#include <vector>

#include "analyses/ui/table_dialog_parts.h"
#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/cache_layout.h"
#include "datasets/ui/data_set_lists.h"
#include "datasets/ui/data_set_picker.h"
#include "platform/dialog.h"
#include "platform/ui_port.h"
#include "shell/text_editor.h"
#include "utilities/variable_settings.h"

namespace kolm {
namespace {

using namespace set_var_dlg_box;

// Given to report_error for messages that only warn: variables of mixed kinds, or a report asked
// for while changes wait.
constexpr int WARNING_STATUS = 3;

// Shared by the handlers for the life of the dialog. A list line has meaning only through its
// index vector, so each vector must be refilled together with its list.
struct SetVarState {
  int slot = -1;
  std::vector<int> lines, weights, refs;  // index in vars of each list line
  // Raised by edits in command; lowered when a data set is chosen, after a successful apply and
  // when report gives its warning. A failed apply lowers weight_changed too.
  bool type_changed = false, weight_changed = false, classes_changed = false;
  // Set by the refusal in report, so that the next request goes through; a successful apply or a
  // report that gets past the warning lowers it again.
  bool warned = false;
};

DataSet* chosen_set(const SetVarState& s) { return data_set_at(s.slot); }

constexpr table_dialog::CasesControls CASES{ALL_CASES, CONDITION_CASES, REFS, REF_STAT, IDS_AS_NUMBERS, CONDITION};

void enable_condition(Dialog& d, bool on) {
  for (int id : {REFS_LABEL, REFS, REF_STAT, CONDITION_LABEL, CONDITION, BOUNDS_LABEL, OWN_BOUNDS, SELECTED_BOUNDS,
                 IDS_LABEL, IDS_AS_NUMBERS})
    d.enable(id, on);
}

std::vector<int> chosen_variables(const Dialog& d, const SetVarState& s) {
  std::vector<int> vars;
  for (int line : d.selected_items(VARIABLES)) {
    const int k = line - HEADING_LINES;
    if (k >= 0 && k < static_cast<int>(s.lines.size())) vars.push_back(s.lines[static_cast<size_t>(k)]);
  }
  return vars;
}

// The data set must be open; callers have checked it. keep_chosen holds indices in vars, not list
// lines, so a choice can be restored after the list and s.lines are rebuilt.
void fill_variables(Dialog& d, SetVarState& s, const std::vector<int>& keep_chosen) {
  DataSet* set = chosen_set(s);
  VariableListOptions options;
  options.statistics_mode = true;
  list_variables(d, VARIABLES, *set, s.lines, options);
  for (size_t k = 0; k < s.lines.size(); ++k)
    for (int v : keep_chosen)
      if (s.lines[k] == v) d.set_item_selected(VARIABLES, static_cast<int>(k) + HEADING_LINES, true);
}

void choose_data_set(Dialog& d, SetVarState& s) {
  const int slot = slot_of_listed(d.selection(DATA_SETS));
  DataSet* set = data_set_at(slot);
  // Without a data set the state keeps its previous slot and lists.
  if (set == nullptr) return;
  s.slot = slot;
  fill_variables(d, s, {});
  VariableListOptions weights;
  weights.kind_mask = QUANTITATIVE | COUNT;
  weights.add_second = true;
  weights.long_names = true;
  list_variables(d, WEIGHT, *set, s.weights, weights);
  d.set_selection(WEIGHT, 0);
  VariableListOptions refs;
  refs.number_char = 'A';
  refs.long_names = true;
  list_variables(d, REFS, *set, s.refs, refs);
  d.set_checked(ALL_CASES, true);
  d.set_checked(CONDITION_CASES, false);
  d.set_checked(OWN_BOUNDS, true);
  d.set_checked(SELECTED_BOUNDS, false);
  enable_condition(d, false);
  d.clear_items(TYPE_LIST);
  d.set_text(KIND, "");
  s.type_changed = s.weight_changed = s.classes_changed = false;
}

const char* kind_word(int kind) {
  switch (kind) {
    case QUANTITATIVE: return "QUANTITATIVE";
    case COUNT: return "COUNT";
    case CATEGORIAL: return "CATEGORIAL";
    default: return "ID";
  }
}

// Fills the settings controls from one variable. The type list must already hold its three
// entries, because the threshold type is used directly as the line.
void show_one_variable(Dialog& d, const SetVarState& s, const Variable& v, const DataSet& set) {
  d.set_text(CLASSES, std::to_string(v.n_classes));
  d.set_text(KIND, kind_word(v.kind));
  const bool numeric = v.is_numeric();
  d.enable(CLASSES, numeric);
  d.enable(TYPE_LIST, numeric);
  if (numeric) {
    d.set_selection(TYPE_LIST, v.threshold_type);
    d.set_text(THRESHOLDS, thresholds_text(v));
  }
  d.enable(THRESHOLDS, numeric && v.threshold_type == THRESHOLD_EXPLICIT);
  int line = 0;
  if (v.kind != COUNT && v.weight >= 0) {
    for (size_t k = 0; k < s.weights.size(); ++k)
      if (s.weights[k] == v.weight) line = static_cast<int>(k) + 1;
  }
  (void)set;
  d.set_selection(WEIGHT, line);
  d.enable(WEIGHT, v.kind != COUNT);
}

void choose_variables(Dialog& d, SetVarState& s) {
  DataSet* set = chosen_set(s);
  if (set == nullptr) return;
  d.show(CLASSES_CHANGED, false);
  for (int line = 0; line < HEADING_LINES; ++line) d.set_item_selected(VARIABLES, line, false);
  const std::vector<int> vars = chosen_variables(d, s);
  d.clear_items(TYPE_LIST);
  if (vars.size() == 1) d.add_item(TYPE_LIST, message(196));
  if (!vars.empty()) {
    d.add_item(TYPE_LIST, message(197));
    d.add_item(TYPE_LIST, message(198));
  }
  d.enable(TYPE_LIST, !vars.empty());
  d.enable(THRESHOLDS, !vars.empty());
  d.enable(WEIGHT, !vars.empty());
  if (vars.empty()) return;
  if (vars.size() == 1) {
    show_one_variable(d, s, set->vars[static_cast<size_t>(vars[0])], *set);
    return;
  }
  int kinds = 0;
  // Each kind is a bit, so the union tells which kinds are chosen. A union that equals no single
  // one of the three, such as QUANTITATIVE with COUNT, gets the warning below and the text
  // "QUANTITATIVE + COUNT".
  for (int v : vars) kinds |= set->vars[static_cast<size_t>(v)].kind;
  std::string words;
  for (int kind : {QUANTITATIVE, COUNT, CATEGORIAL}) {
    if ((kinds & kind) == 0) continue;
    words += (words.empty() ? "" : " + ") + std::string(kind_word(kind));
  }
  d.set_text(KIND, words);
  if (kinds != QUANTITATIVE && kinds != COUNT && kinds != CATEGORIAL) {
    set_message(message(404));
    report_error(WARNING_STATUS);
    return;
  }
  d.enable(THRESHOLDS, false);
  // No common type is shown for several variables; if none is picked, apply passes -1 and the
  // change is refused with message 127.
  d.set_selection(TYPE_LIST, -1);
  // A disabled TYPE_LIST makes apply send type_enabled as false, so only the weight is applied to
  // categorial variables.
  if (kinds == CATEGORIAL)
    for (int id : {TYPE_LIST, THRESHOLDS, CLASSES}) d.enable(id, false);
}

void apply(Dialog& d, SetVarState& s) {
  DataSet* set = chosen_set(s);
  if (set == nullptr) return;
  const std::vector<int> vars = chosen_variables(d, s);
  SettingsChange change;
  change.vars = vars;
  change.weight_changed = s.weight_changed;
  const int weight_line = d.selection(WEIGHT);
  change.weight_var = weight_line > 0 ? s.weights[static_cast<size_t>(weight_line - 1)] : -1;
  change.type_enabled = d.enabled(TYPE_LIST);
  const int type = d.selection(TYPE_LIST);
  change.threshold_type = type < 0 ? -1 : (vars.size() > 1 ? type + 1 : type);
  change.classes_text = d.text(CLASSES);
  change.thresholds_text = d.text(THRESHOLDS);
  set_message("");
  const Status status = apply_variable_settings(*set, change);
  // apply_variable_settings stores the weight before it checks classes and thresholds, so a
  // failure there does not leave the weight waiting.
  s.weight_changed = false;
  if (status != STATUS_OK) {
    if (!diagnostics().empty()) report_error(STATUS_FAIL);
    if (diagnostics().text() == message(128)) d.set_text(CLASSES, "");
    return;
  }
  s.type_changed = s.classes_changed = s.warned = false;
  fill_variables(d, s, vars);
  if (vars.size() == 1 && change.type_enabled) {
    const Variable& v = set->vars[static_cast<size_t>(vars[0])];
    d.set_text(THRESHOLDS, thresholds_text(v));
    // The stored count can differ from the typed text, for example when CLASSES was left empty
    // with free thresholds; the stored count is then shown and CLASSES_CHANGED appears.
    const bool changed = d.text(CLASSES) != std::to_string(v.n_classes);
    if (changed) d.set_text(CLASSES, std::to_string(v.n_classes));
    d.show(CLASSES_CHANGED, changed);
  }
}

void report(Dialog& d, SetVarState& s, bool all) {
  DataSet* set = chosen_set(s);
  if (set == nullptr) return;
  // The first request with changes waiting is refused and clears the flags; asking again writes
  // the report with the settings already applied.
  if ((s.type_changed || s.weight_changed || s.classes_changed) && !s.warned) {
    set_message(std::string(message(509)) + message(510));
    report_error(WARNING_STATUS);
    s.type_changed = s.weight_changed = s.classes_changed = false;
    s.warned = true;
    return;
  }
  s.warned = false;
  DistributionRequest request;
  request.all = all;
  request.vars = chosen_variables(d, s);
  if (!all && request.vars.empty()) return;
  CompiledCondition condition;
  std::vector<unsigned char> unused;
  if (d.checked(CONDITION_CASES)) {
    // The passes of the report evaluate the condition record by record; no mask is needed.
    if (!table_dialog::selected_cases(d, CASES, ExprUse::SetVar, *set, condition, unused)) return;
    // The request keeps only a pointer, so condition must live until write_distributions returns.
    request.condition = &condition;
    request.second_set = d.checked(SELECTED_BOUNDS);
  }
  request.report_path = cache_path(*set) + ".stat";
  set_message("");
  // An empty diagnostics text after a failure means that the passes have already reported it, so
  // nothing is added.
  if (write_distributions(*set, request) == STATUS_OK) {
    open_text_file(request.report_path, 1, EDITOR_NO_WAIT, 0);
  } else if (!diagnostics().empty()) {
    report_error(STATUS_FAIL);
  }
}

bool command(Dialog& d, SetVarState& s, const DialogEvent& e) {
  if (serve_picker_button(d, e.id, DATA_SETS)) return true;
  switch (e.id) {
    case DATA_SETS:
      if (e.notify == Notify::SelChange) choose_data_set(d, s);
      return true;
    case VARIABLES:
      if (e.notify == Notify::SelChange) choose_variables(d, s);
      return true;
    case TYPE_LIST:
      if (e.notify != Notify::SelChange) return true;
      d.enable(THRESHOLDS, d.item_count(TYPE_LIST) == 3 && d.selection(TYPE_LIST) == 0);
      s.type_changed = true;
      return true;
    case CLASSES:
      if (e.notify == Notify::Changed) s.classes_changed = true;
      return true;
    case WEIGHT:
      if (e.notify == Notify::SelChange) s.weight_changed = true;
      return true;
    case APPLY: apply(d, s); return true;
    case REPORT_CHOSEN: report(d, s, false); return true;
    case REPORT_ALL: report(d, s, true); return true;
    case ALL_CASES: enable_condition(d, false); return true;
    case CONDITION_CASES:
      enable_condition(d, true);
      d.set_focus(CONDITION);
      return true;
    case REFS:
      if (e.notify == Notify::DoubleClick) table_dialog::insert_reference(d, CASES);
      return true;
    case REF_STAT: {
      DataSet* set = chosen_set(s);
      const int v = table_dialog::selected_variable(d, REFS, s.refs);
      if (set != nullptr && v >= 0) table_dialog::show_distributions(*set, {v}, shell().command_state);
      return true;
    }
    case CLOSE: d.end(DIALOG_OK); return true;
    case HELP_BUTTON: ui().show_help(shell().help_path, HELP_TOPIC); return true;
    default: return false;
  }
}

// The line of the data set in slot in the list of open data sets; the first line for none.
int listed_position(int slot) {
  for (int k = 0; slot_of_listed(k) >= 0; ++k) {
    if (slot_of_listed(k) == slot) return k;
  }
  return 0;
}

}  // namespace

void run_set_var_dlg_box(int slot) {
  SetVarState state;
  // The dialog is modal, so the callback can hold state by reference: it is not needed after this
  // function has returned.
  run_modal_dialog("SetVarDlgBox", [&state, slot](Dialog& d, const DialogEvent& e) {
    switch (e.kind) {
      case DialogEventKind::Init:
        set_dialog_owner(&d);
        d.set_help_topic(HELP_TOPIC);
        list_data_sets(d, DATA_SETS);
        d.set_selection(DATA_SETS, listed_position(slot));
        choose_data_set(d, state);
        d.set_focus(DATA_SETS);
        return true;
      case DialogEventKind::Command: return command(d, state, e);
      case DialogEventKind::Close: return false;
    }
    return false;
  });
  // Shared state outlives the dialog: no condition may stay active, and the owner pointer must not
  // outlast the Dialog it points to.
  data_sets().condition_active = false;
  set_dialog_owner(nullptr);
}

}  // namespace kolm
