// "NewVarCDlgBox": a formula variable's formula, name, kind and decimals, once per wildcard
// target (create mode) or once per definition to change (edit mode).

#include <algorithm>

#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "platform/ui_port.h"
#include "utilities/ui/new_variable_dialogs.h"

namespace kolm {
namespace {

using namespace new_var_c_dlg_box;

// A name box with room for a name, when there is no target to take one from.
constexpr const char* BLANK_NAME = "\"          \" ";

// State of one pass through the dialog, shared by reference with init, fill and define. edit
// decides which list counts: definitions in edit mode, targets in create mode; the other stays
// empty.
struct FormulaRun {
  MergeJob* job = nullptr;
  bool edit = false;
  std::string formula;                 // create: as typed in the merge dialog
  std::vector<FormulaTarget> targets;  // create
  std::vector<int> definitions;        // edit
  size_t step = 0;                     // the target or definition shown
  const LineSink* sink = nullptr;
  // Create mode without targets still counts one step, for the formula without a wildcard. Edit
  // mode has no such minimum, so an empty list gives 0 and run_dialog returns before opening the
  // box.
  size_t steps() const { return edit ? definitions.size() : std::max<size_t>(targets.size(), 1); }
};

void show_choice(Dialog& dialog, int kind, int decimals) {
  dialog.set_selection(KIND, kind == COUNT ? 1 : 0);
  dialog.set_selection(DECIMALS, std::clamp(decimals, 0, MAX_FORMULA_DECIMALS));
}

// Loads the controls for run.step, which must be below steps(): both lists are indexed here
// without a check.
void fill(Dialog& dialog, const FormulaRun& run) {
  const MergeJob& job = *run.job;
  if (run.edit) {
    const FormulaDefinition& d = job.formulas[static_cast<size_t>(run.definitions[run.step])];
    dialog.set_text(NAME, "\"" + d.name + "\"");
    dialog.set_text(FORMULA, d.formula);
    show_choice(dialog, d.kind, d.decimals);
  } else if (run.targets.empty()) {
    dialog.set_text(NAME, BLANK_NAME);
    dialog.set_text(FORMULA, run.formula);
    show_choice(dialog, job.last_kind, job.last_decimals);
  } else {
    const FormulaTarget& target = run.targets[run.step];
    dialog.set_text(NAME, "\"" + target.name + "\"");
    // The stored variable is 0-based while the number put into the formula counts from 1, so
    // variable 4 replaces the wildcard with 5.
    dialog.set_text(FORMULA, expand_wildcard(run.formula, target.variable + 1));
    // define saves the kind and decimals of each definition in the job, so the choice made for one
    // target is proposed for the next.
    show_choice(dialog, job.last_kind, job.last_decimals);
  }
  dialog.set_focus(NAME);
}

void init(Dialog& dialog, const FormulaRun& run) {
  dialog.clear_items(KIND);
  dialog.add_item(KIND, "QUANTITATIVE");
  dialog.add_item(KIND, "COUNT");
  dialog.clear_items(DECIMALS);
  // Item d lands at index d, so the list's selection is itself the number of decimals and needs no
  // conversion in show_choice or define.
  for (int d = 0; d <= MAX_FORMULA_DECIMALS; ++d) dialog.add_item(DECIMALS, format_text("%1d", d));
  dialog.set_text(DECIMALS_LABEL, format_message(message(400), '#'));
  dialog.set_style(FORMULA, STYLE_MONO_LARGE);
  dialog.set_help_topic(HELP_TOPIC);
  // Comes last because fill selects items in the two lists, which must already hold them.
  fill(dialog, run);
}

void fail(int message_number) {
  set_message(message(message_number));
  report_error(STATUS_FAIL);
}

// Checks the formula, then the name, and only then writes the definition, hands its line to the
// sink and moves on. Each rejected input returns before that, so the dialog stays on the same step
// with the typed text.
void define(Dialog& dialog, FormulaRun& run) {
  MergeJob& job = *run.job;
  const std::string formula = dialog.text(FORMULA);
  if (formula.find_first_not_of(" \t\r\n") == std::string::npos) {
    fail(261);
    dialog.set_focus(FORMULA);
    return;
  }
  diagnostics().clear();
  CompiledExpr compiled;
  const ExprContext context = program_expr_context(ExprUse::MergeFormula, named_data_sets(job.named), false);
  // The compiled result serves only as a check; what the job keeps is the text of the formula.
  const ExprOutcome outcome = compile_expression(context, formula, compiled);
  if (!outcome.ok()) {
    report_error(outcome.status);
    select_fault(dialog, FORMULA, formula, outcome);
    return;
  }
  const std::string name = clean_variable_name(dialog.text(NAME));
  if (name.find_first_not_of(" \t") == std::string::npos) {
    fail(489);
    dialog.set_focus(NAME);
    return;
  }
  const int kind = dialog.selection(KIND) == 1 ? COUNT : QUANTITATIVE;
  // The clamp turns a negative selection into 0 decimals, just as a kind selection other than 1
  // counts as QUANTITATIVE.
  const int decimals = std::clamp(dialog.selection(DECIMALS), 0, MAX_FORMULA_DECIMALS);
  DefinedLine line;
  line.kind = 'N';
  if (run.edit) {
    line.definition = run.definitions[run.step];
    line.is_new = false;
  } else {
    // Taken only after both checks have passed, so rejected input uses up no entry.
    line.definition = take_formula_entry(job);
    if (!run.targets.empty()) line.list_position = run.targets[run.step].list_position;
  }
  job.formulas[static_cast<size_t>(line.definition)] = FormulaDefinition{formula, name, kind, decimals};
  job.last_kind = kind;
  job.last_decimals = decimals;
  // The shown number is one above the index: entry 2 gives a line starting with N3.
  line.line = definition_line('N', line.definition, name);
  (*run.sink)(line);
  // With three targets, the third definition raises step from 2 to 3 and ends the dialog; before
  // that, the next target is loaded into the same box.
  if (++run.step >= run.steps()) {
    dialog.end(DIALOG_OK);
    return;
  }
  fill(dialog, run);
}

int run_dialog(FormulaRun& run) {
  if (run.steps() == 0) return DIALOG_OK;
  return run_modal_dialog("NewVarCDlgBox", [&run](Dialog& dialog, const DialogEvent& event) {
    if (event.kind == DialogEventKind::Init) {
      init(dialog, run);
      return true;
    }
    if (event.kind != DialogEventKind::Command || event.notify != Notify::Clicked) return false;
    switch (event.id) {
      case DEFINE: define(dialog, run); return true;
      case SHOW_NAMES: show_with_names(*run.job, dialog.text(FORMULA)); return true;
      // Ends the whole run, not just this step; definitions already stored and lines already given
      // to the sink remain.
      case CANCEL_BUTTON: dialog.end(DIALOG_CANCEL); return true;
      case HELP_BUTTON: ui().show_help(shell().help_path, HELP_TOPIC); return true;
      default: return false;
    }
  });
}

}  // namespace

int run_new_var_c_create(MergeJob& job, const std::string& formula, const std::vector<FormulaTarget>& targets,
                         const LineSink& sink) {
  FormulaRun run;
  run.job = &job;
  run.formula = formula;
  run.targets = targets;
  // Only the address is kept, which is enough because the dialog is modal and run does not outlive
  // this call.
  run.sink = &sink;
  return run_dialog(run);
}

int run_new_var_c_edit(MergeJob& job, const std::vector<int>& definitions, const LineSink& sink) {
  FormulaRun run;
  run.job = &job;
  run.edit = true;
  for (int d : definitions) {
    // Drops indexes out of range and entries without a formula, so that fill and define can index
    // job.formulas directly.
    if (d >= 0 && static_cast<size_t>(d) < job.formulas.size() && !job.formulas[static_cast<size_t>(d)].formula.empty())
      run.definitions.push_back(d);
  }
  run.sink = &sink;
  return run_dialog(run);
}

}  // namespace kolm
