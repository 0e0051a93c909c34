// "MergeDlgBox": the data sets named, the browser of their variables, the list of the new data
// set's variables with its move, delete and change buttons, and OK, which makes the data set.
// The new-variable group lives in merge_new_variable_group.cpp.

#include "utilities/ui/merge_dlg_box.h"

#include <algorithm>

#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/cache_layout.h"
#include "datasets/documentation.h"
#include "datasets/ui/data_set_files.h"
#include "datasets/ui/data_set_lists.h"
#include "platform/ui_port.h"
#include "shell/text_editor.h"
#include "utilities/merge_replay.h"
#include "utilities/ui/merge_dlg_state.h"

namespace kolm {
namespace {

using namespace merge_dlg_box;

// Runs the modal dialog that assembles the variables of a new data set and makes it on OK.
// Choosing data sets fills the job's named list, choosing a named one lists its variables, and the
// variables copied from there become text lines in the new list. That text is what the later steps
// work from: merge_columns turns the lines into columns, and lines of definitions lead back to
// entries in the shared MergeJob. MergeDlgState ties the variable list to the data set it shows,
// so the two must change together. Clicks not handled here go on to the new-variable group.
constexpr int CHAR_PIXELS = 8;  // one character of the lists' fixed-pitch font

void show_category_panel(Dialog& dialog, bool on) {
  dialog.show(CATEGORIES_LABEL, on);
  dialog.show(CATEGORIES, on);
}

// Hides the category list without emptying it; show_categories clears it before the next use.
void clear_panel(Dialog& dialog) {
  show_category_panel(dialog, false);
  dialog.set_text(FACTS, "");
}

void init(Dialog& dialog, MergeDlgState& state) {
  release_merge_job(*state.job, false);  // a fresh job; a data set an earlier one made stays open
  list_data_sets(dialog, DATA_SETS);
  clear_panel(dialog);
  show_group(dialog, state, false);
  // Stays disabled until choose_data_sets has accepted at least one data set.
  dialog.enable(NEW_VARIABLE, false);
  dialog.set_style(FORMULA_EDIT, STYLE_MONO_LARGE);
  dialog.set_style(IF_VAL_EDIT, STYLE_MONO_LARGE);
  dialog.set_help_topic(HELP_TOPIC);
  dialog.set_focus(DATA_SETS);
}

// Every chosen data set must have the first chosen one's number of cases; one that has not is
// deselected, as is a tenth one.
void choose_data_sets(Dialog& dialog, MergeDlgState& state) {
  // The job's list is rebuilt from the selection at each change, and the letters follow the
  // position in it. With A, B and C named, deselecting A makes the former B the new A.
  std::vector<int>& named = state.job->named;
  named.clear();
  const DataSet* first = nullptr;
  for (int position : dialog.selected_items(DATA_SETS)) {
    const int slot = slot_of_listed(position);
    const DataSet* set = data_set_at(slot);
    if (set == nullptr) continue;
    if (first != nullptr && set->n_units != first->n_units) {
      set_message(std::string(message(306)) + "\n" +
                  format_text("Data Set <%s> : %5d records\n", first->name.c_str(), first->n_units) +
                  format_text("Data Set <%s> : %5d records\n", set->name.c_str(), set->n_units));
      report_error(STATUS_FAIL);
      dialog.set_item_selected(DATA_SETS, position, false);
      continue;
    }
    if (named.size() == static_cast<size_t>(MAX_NAMED_DATA_SETS)) {
      set_message(format_message(message(75), message(341)));
      report_error(STATUS_FAIL);
      dialog.set_item_selected(DATA_SETS, position, false);
      continue;
    }
    if (first == nullptr) first = set;
    named.push_back(slot);
  }
  dialog.clear_items(NAMED);
  for (size_t k = 0; k < named.size(); ++k) {
    dialog.add_item(NAMED, format_text("'%c'  %s", static_cast<char>('A' + k), data_set_at(named[k])->name.c_str()));
  }
  // A letter may now stand for another data set, so the list, its index table and shown are reset
  // together. Until a named data set is chosen again, chosen_variables returns nothing.
  dialog.clear_items(VARIABLES);
  state.shown = -1;
  state.variables.clear();
  clear_panel(dialog);
  dialog.enable(NEW_VARIABLE, !named.empty());
}

void choose_named(Dialog& dialog, MergeDlgState& state) {
  const int k = dialog.selection(NAMED);
  DataSet* set = k >= 0 && static_cast<size_t>(k) < state.job->named.size()
                     ? data_set_at(state.job->named[static_cast<size_t>(k)])
                     : nullptr;
  // Without a usable selection the variable list stays as it is, still matching state.shown.
  if (set == nullptr) return;
  state.shown = k;
  VariableListOptions options;
  options.number_char = static_cast<char>('A' + k);
  // Fills state.variables along with the list. Both belong to state.shown, set just before, and
  // chosen_variables needs all three to agree.
  list_variables(dialog, VARIABLES, *set, state.variables, options);
  clear_panel(dialog);
}

void show_categories(Dialog& dialog, const Variable& v) {
  dialog.clear_items(CATEGORIES);
  size_t widest = 0;
  for (size_t c = 0; c < v.category_codes.size(); ++c) {
    const std::string line = format_text(" %s  \"%s\"", v.category_codes[c].c_str(),
                                         c < v.category_labels.size() ? v.category_labels[c].c_str() : "");
    dialog.add_item(CATEGORIES, line);
    widest = std::max(widest, line.size());
  }
  // The extent is in pixels: a widest line of 30 characters gives 30 * 8 + 20 = 260.
  dialog.set_horizontal_extent(CATEGORIES, static_cast<int>(widest) * CHAR_PIXELS + 20);
  show_category_panel(dialog, true);
}

void choose_variables(Dialog& dialog, const MergeDlgState& state) {
  clear_panel(dialog);
  const std::vector<ChosenVariable> chosen = chosen_variables(dialog, state);
  // Details are shown for a single variable; with none or several chosen the panel stays cleared.
  if (chosen.size() != 1) return;
  const Variable& v = *chosen[0].variable;
  if (v.kind == CATEGORIAL) {
    show_categories(dialog, v);
  } else if (v.is_numeric()) {
    dialog.set_text(FACTS, format_message(message(248), v.long_name.c_str(), v.kind == QUANTITATIVE ? "QUANTITATIVE" : "COUNT",
                                          v.min, v.max, v.weight >= 0 ? "(w)" : "", v.mean));
  } else {
    dialog.set_text(FACTS, message(296));
  }
}

// The chosen variables' lines go to the end of the new list, as often as they are chosen.
void copy_chosen(Dialog& dialog, MergeDlgState& state) {
  // The positions are taken once, before the loop starts to deselect the lines it has copied.
  const std::vector<int> positions = dialog.selected_items(VARIABLES);
  if (positions.empty()) return;
  for (int position : positions) {
    append_new_line(dialog, state, dialog.item_text(VARIABLES, position));
    dialog.set_item_selected(VARIABLES, position, false);
  }
  clear_panel(dialog);
}

void distribution_report_of_choice(Dialog& dialog, const MergeDlgState& state) {
  const std::vector<ChosenVariable> chosen = chosen_variables(dialog, state);
  if (chosen.empty()) return;
  // The first entry can stand for all, since chosen_variables takes every variable from the one
  // data set shown.
  DataSet& set = *chosen[0].data_set;
  // Flags left by an earlier choice are cleared first, or those variables would still be marked
  // along with the ones chosen now.
  for (Variable& v : set.vars) v.needs_classes = false;
  for (const ChosenVariable& c : chosen) set.vars[static_cast<size_t>(c.index)].needs_classes = true;
  const std::string cache = cache_path(set);
  if (distribution_report(set, cache, cache + ".stat") == 1) open_text_file(cache + ".stat", 1, 0, 0);
}

// The chosen lines, which must follow one another, trade places with the line above (up) or
// below them.
void move_lines(Dialog& dialog, bool up) {
  const std::vector<int> chosen = dialog.selected_items(NEW_LIST);
  if (chosen.empty()) return;
  const int first = chosen.front();
  const int last = chosen.back();
  if (last - first + 1 != static_cast<int>(chosen.size())) {
    set_message(message(318));
    report_error(STATUS_FAIL);
    for (int position : chosen) dialog.set_item_selected(NEW_LIST, position, false);
    return;
  }
  // A block already at the edge has no neighbour to trade places with.
  if (up ? first == 0 : last == dialog.item_count(NEW_LIST) - 1) return;
  const int taken = up ? first - 1 : last + 1;
  const std::string line = dialog.item_text(NEW_LIST, taken);
  dialog.remove_item(NEW_LIST, taken);
  dialog.insert_item(NEW_LIST, up ? last : first, line);
  const int shift = up ? -1 : 1;
  // The selection is set afresh for the whole list, so that the moved block is chosen at its new
  // place and the button can be pressed again.
  for (int position = 0; position < dialog.item_count(NEW_LIST); ++position) {
    dialog.set_item_selected(NEW_LIST, position, position >= first + shift && position <= last + shift);
  }
}

// Deleting a line of a new variable frees its definition at once.
void delete_lines(Dialog& dialog, MergeDlgState& state) {
  std::vector<int> chosen = dialog.selected_items(NEW_LIST);
  std::sort(chosen.rbegin(), chosen.rend());
  for (int position : chosen) {
    // Must come before the removal, because the definition is found through the text of the line.
    release_line_definition(*state.job, dialog.item_text(NEW_LIST, position));
    dialog.remove_item(NEW_LIST, position);
  }
  if (dialog.item_count(NEW_LIST) == 0) dialog.enable(DATA_SETS, true);
}

std::vector<std::string> new_lines(const Dialog& dialog) {
  std::vector<std::string> lines;
  for (int i = 0; i < dialog.item_count(NEW_LIST); ++i) lines.push_back(dialog.item_text(NEW_LIST, i));
  return lines;
}

// OK: a failure keeps the dialog open with its definitions, so that the fault can be mended and
// OK pressed again; the data set is made only when everything holds.
void press_ok(Dialog& dialog, MergeDlgState& state) {
  MergeJob& job = *state.job;
  diagnostics().clear();
  std::vector<const DataSet*> named;
  if (!named_data_sets_sound(job.named, named)) {
    report_error(STATUS_FAIL);
    return;
  }
  MergeRequest request;
  request.named = job.named;
  request.name = dialog.text(NAME).substr(0, MAX_TYPED);
  // The columns are built from the lines in list order; after a failure below, failed_column is
  // compared directly with line positions.
  if (!merge_columns(job, new_lines(dialog), request.columns)) {
    report_error(STATUS_FAIL);
    return;
  }
  request.formulas = job.formulas;
  request.if_vals = job.if_vals;
  request.recodes = job.recodes;
  request.progress = state.progress;
  const MergeResult result = run_merge(request);
  if (result.status != STATUS_OK) {
    // Lack of memory keeps its own status; other failures are reported as STATUS_FAIL.
    report_error(result.status == STATUS_NO_MEMORY ? STATUS_NO_MEMORY : STATUS_FAIL);
    // A negative failed_column means that no line is to be pointed out; the focus then goes to the
    // name if that was left empty.
    if (result.failed_column >= 0) {
      // The line whose definition would not compile is shown chosen.
      for (int i = 0; i < dialog.item_count(NEW_LIST); ++i)
        dialog.set_item_selected(NEW_LIST, i, i == result.failed_column);
      dialog.set_focus(NEW_LIST);
    } else if (request.name.empty()) {
      dialog.set_focus(NAME);
    }
    return;
  }
  // The job's result and counts and the caller's outcome are written only after success, so a
  // failed attempt leaves outcome->slot at -1 and adds nothing to line_counts.
  job.result = result.slot;
  for (const MergeColumn& column : request.columns) ++job.line_counts[static_cast<int>(column.source)];
  state.outcome->slot = result.slot;
  state.outcome->script = merge_batch_script(request);
  dialog.end(DIALOG_OK);
}

bool clicked(Dialog& dialog, MergeDlgState& state, int id) {
  switch (id) {
    case SHOW_DATA:
    case SHOW_DOC:
    case SHOW_STATS: show_data_set_file(id, dialog, DATA_SETS, SHOW_DATA, SHOW_DOC, SHOW_STATS); return true;
    case COPY: copy_chosen(dialog, state); return true;
    case DISTRIBUTIONS: distribution_report_of_choice(dialog, state); return true;
    case MOVE_UP: move_lines(dialog, true); return true;
    case MOVE_DOWN: move_lines(dialog, false); return true;
    case DELETE_LINES: delete_lines(dialog, state); return true;
    case CHANGE: change_lines(dialog, state); return true;
    case OK_BUTTON: press_ok(dialog, state); return true;
    case CANCEL_BUTTON: dialog.end(DIALOG_CANCEL); return true;
    case HELP_BUTTON: ui().show_help(shell().help_path, HELP_TOPIC); return true;
    default: return group_clicked(dialog, state, id);
  }
}

bool command(Dialog& dialog, const DialogEvent& event, MergeDlgState& state) {
  const int id = event.id;
  switch (event.notify) {
    case Notify::Clicked: return clicked(dialog, state, id);
    case Notify::SelChange:
      // Selection changes in the new list and the category list count as handled, though nothing
      // is done for them.
      if (id == DATA_SETS) choose_data_sets(dialog, state);
      else if (id == NAMED) choose_named(dialog, state);
      else if (id == VARIABLES) choose_variables(dialog, state);
      else return id == NEW_LIST || id == CATEGORIES;
      return true;
    case Notify::DoubleClick:
      if (id != VARIABLES) return false;
      copy_chosen(dialog, state);  // as the arrow button would
      return true;
    case Notify::SetFocus:
    case Notify::Changed:
      if (id != FORMULA_EDIT && id != IF_VAL_EDIT) return false;
      dialog.enable(DATA_SETS, false);  // a definition is being written: the named data sets stay
      return true;
    default: return false;
  }
}

}  // namespace

// Translates list positions into indexes in vars through state.variables. It returns an empty
// vector when no named data set is shown or its slot holds none. The pointers in the result lead
// into the data set itself, so use them before its variables are changed.
std::vector<ChosenVariable> chosen_variables(const Dialog& dialog, const MergeDlgState& state) {
  std::vector<ChosenVariable> chosen;
  if (state.shown < 0 || static_cast<size_t>(state.shown) >= state.job->named.size()) return chosen;
  DataSet* set = data_set_at(state.job->named[static_cast<size_t>(state.shown)]);
  if (set == nullptr) return chosen;
  for (int position : dialog.selected_items(VARIABLES)) {
    if (position < 0 || static_cast<size_t>(position) >= state.variables.size()) continue;
    const int index = state.variables[static_cast<size_t>(position)];
    chosen.push_back(ChosenVariable{set, state.shown, index, position, &set->vars[static_cast<size_t>(index)]});
  }
  return chosen;
}

void append_new_line(Dialog& dialog, MergeDlgState& state, const std::string& line) {
  dialog.add_item(NEW_LIST, line);
  // The width only grows: deleting the longest line does not narrow the scrolling range.
  state.widest_line = std::max(state.widest_line, static_cast<int>(line.size()));
  dialog.set_horizontal_extent(NEW_LIST, state.widest_line * CHAR_PIXELS + 20);
  dialog.enable(DATA_SETS, false);  // the named data sets are frozen while the list has lines
}

void replace_new_line(Dialog& dialog, MergeDlgState& state, char kind, int definition, const std::string& line) {
  // The line is looked up by the kind and entry in its text, not by position, since it may have
  // been moved since it was made. Removing and inserting at the same index keeps the order of the
  // new variables. Without a match nothing happens.
  for (int i = 0; i < dialog.item_count(NEW_LIST); ++i) {
    char k = 0;
    int entry = -1;
    if (!line_definition(dialog.item_text(NEW_LIST, i), k, entry) || k != kind || entry != definition) continue;
    dialog.remove_item(NEW_LIST, i);
    dialog.insert_item(NEW_LIST, i, line);
    state.widest_line = std::max(state.widest_line, static_cast<int>(line.size()));
    dialog.set_horizontal_extent(NEW_LIST, state.widest_line * CHAR_PIXELS + 20);
    return;
  }
}

int run_merge_dlg_box(MergeOutcome& outcome, Progress* progress) {
  // Resetting first means that after Cancel the caller finds slot -1 and an empty script, not the
  // values of an earlier run.
  outcome = MergeOutcome{};
  MergeDlgState state;
  state.job = &merge_job();
  state.outcome = &outcome;
  state.progress = progress;
  // The handler holds state by reference, which works because the dialog is modal and ends before
  // this function returns.
  return run_modal_dialog("MergeDlgBox", [&state](Dialog& dialog, const DialogEvent& event) {
    if (event.kind == DialogEventKind::Init) {
      init(dialog, state);
      return true;
    }
    if (event.kind != DialogEventKind::Command) return false;
    return command(dialog, event, state);
  });
}

}  // namespace kolm
