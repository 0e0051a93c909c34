// "NewVarLDlgBox": the name of an IF ... VAL variable (and its lines, which may still be
// mended), then the names of its categories. Changes are made on a copy of the definition and
// stored only when the categories are named, so a cancelled step leaves the definition as it was.

#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "platform/ui_port.h"
#include "utilities/ui/new_variable_dialogs.h"

namespace kolm {
namespace {

using namespace new_var_l_dlg_box;

// State of one pass through the dialog. Both modes walk the same list of definitions; edit only
// changes the name first shown, the flag for the category box and is_new.
struct IfValRun {
  MergeJob* job = nullptr;
  bool edit = false;
  std::vector<int> definitions;  // create: the one new definition
  size_t step = 0;
  const LineSink* sink = nullptr;
};

// Gives a reference into the job's own list, so assigning to it in define is what stores a
// definition. It needs step to be below definitions.size().
IfValDefinition& shown(IfValRun& run) { return run.job->if_vals[static_cast<size_t>(run.definitions[run.step])]; }

void fill(Dialog& dialog, IfValRun& run) {
  const IfValDefinition& d = shown(run);
  dialog.set_text(LINES, d.text);
  dialog.set_text(NAME, run.edit ? "\"" + d.name + "\"" : "");
  dialog.set_focus(NAME);
}

void init(Dialog& dialog, IfValRun& run) {
  dialog.set_style(LINES, STYLE_MONO_LARGE);
  dialog.set_help_topic(HELP_TOPIC);
  fill(dialog, run);
}

void fail(int message_number) {
  set_message(message(message_number));
  report_error(STATUS_FAIL);
}

// Works through the lines, the name and the category names in that order. A failure at any of them
// returns with step unchanged, so the dialog stays open on the same definition.
void define(Dialog& dialog, IfValRun& run) {
  IfValDefinition working = shown(run);
  const std::string text = dialog.text(LINES);
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    fail(261);
    dialog.set_focus(LINES);
    return;
  }
  // Lines left as they were are not parsed again, so changing only the name keeps the categories
  // the definition already has.
  if (text != working.text) {
    diagnostics().clear();
    const ExprContext context = program_expr_context(ExprUse::MergeCondition, named_data_sets(run.job->named), false);
    // Parses into the copy, so whatever a failed parse leaves there is dropped on return.
    const ExprOutcome outcome = parse_if_val_lines(context, text, working);
    if (!outcome.ok()) {
      report_error(outcome.status);
      select_fault(dialog, LINES, text, outcome);
      return;
    }
  }
  working.name = clean_variable_name(dialog.text(NAME));
  if (working.name.find_first_not_of(" \t") == std::string::npos) {
    fail(489);
    dialog.set_focus(NAME);
    return;
  }
  // The box works on the copy too. Any answer but DIALOG_OK leads back to this dialog, where the
  // lines and the name can still be changed.
  if (run_categ_names_l_box(working, run.edit) != DIALOG_OK) return;
  DefinedLine line;
  line.kind = 'L';
  line.definition = run.definitions[run.step];
  line.is_new = !run.edit;
  // Built before the move below, after which working.name can no longer be relied on.
  line.line = definition_line('L', line.definition, working.name);
  // Stored before the sink is called, so a sink that looks up line.definition in the job finds the
  // new content.
  shown(run) = std::move(working);
  (*run.sink)(line);
  if (++run.step >= run.definitions.size()) {
    dialog.end(DIALOG_OK);
    return;
  }
  fill(dialog, run);
}

int run_dialog(IfValRun& run) {
  // Reached when in_use has rejected everything given; the run then counts as completed and no box
  // opens.
  if (run.definitions.empty()) return DIALOG_OK;
  return run_modal_dialog("NewVarLDlgBox", [&run](Dialog& dialog, const DialogEvent& event) {
    if (event.kind == DialogEventKind::Init) {
      init(dialog, run);
      return true;
    }
    if (event.kind != DialogEventKind::Command || event.notify != Notify::Clicked) return false;
    switch (event.id) {
      case DEFINE: define(dialog, run); return true;
      case SHOW_NAMES: show_with_names(*run.job, dialog.text(LINES)); return true;
      // Definitions finished in earlier steps stay stored; only the one now shown is left as it
      // was.
      case CANCEL_BUTTON: dialog.end(DIALOG_CANCEL); return true;
      case HELP_BUTTON: ui().show_help(shell().help_path, HELP_TOPIC); return true;
      default: return false;
    }
  });
}

// An entry counts as used when it has text. The range is tested first, so a negative or too large
// index gives false instead of reaching the list.
bool in_use(const MergeJob& job, int d) {
  return d >= 0 && static_cast<size_t>(d) < job.if_vals.size() && !job.if_vals[static_cast<size_t>(d)].text.empty();
}

}  // namespace

int run_new_var_l_create(MergeJob& job, int definition, const LineSink& sink) {
  IfValRun run;
  run.job = &job;
  if (in_use(job, definition)) run.definitions.push_back(definition);
  run.sink = &sink;
  return run_dialog(run);
}

int run_new_var_l_edit(MergeJob& job, const std::vector<int>& definitions, const LineSink& sink) {
  IfValRun run;
  run.job = &job;
  run.edit = true;
  for (int d : definitions) {
    // Keeps the order given, and an index given twice is shown twice, the second time with the
    // result of the first.
    if (in_use(job, d)) run.definitions.push_back(d);
  }
  run.sink = &sink;
  return run_dialog(run);
}

}  // namespace kolm
