// The set-up dialog of the factorial analyses: the data set, the roles of its variables (moved
// between the active, available and supplementary lists), weight and object names, the output
// folder and the statistics of selected variables. Validation and OK are in afatt_setup_ok.cpp.

#include <algorithm>
#include <string>

#include "analyses/ui/afatt_dlg_box.h"
#include "analyses/ui/afatt_setup.h"
#include "analyses/ui/variable_choices.h"
#include "datasets/ui/data_set_files.h"
#include "datasets/ui/data_set_lists.h"
#include "datasets/documentation.h"
#include "platform/paths.h"
#include "platform/ui_port.h"
#include "core/errors.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "shell/text_editor.h"

namespace kolm {
namespace afatt_setup {

// The slot is looked up again at each use and the result may be null, so callers test it before
// touching variables.
DataSet* data_set_in_use(const SetupState& state) { return data_set_at(state.slot); }

}  // namespace afatt_setup

namespace {

using namespace afatt_dlg_box;
using afatt_setup::SetupState;

// Principal components also take a categorial variable of exactly two classes; with three it is
// refused. Correspondences take no QUANTITATIVE variable.
bool eligible(const Variable& v, bool is_pca) {
  if (is_pca) return v.kind == QUANTITATIVE || (v.kind == CATEGORIAL && v.n_classes == 2);
  return v.kind == COUNT || v.kind == CATEGORIAL;
}

int role_of_list(int list) {
  if (list == ACTIVE_LIST) return ROLE_ACTIVE;
  if (list == SUPP_LIST) return ROLE_SUPPLEMENTARY;
  return ROLE_AVAILABLE;
}

// Line n of a role list stands for entry n of its vector, which holds indices into set.vars. The
// two must be refilled together, or a selected line would name the wrong variable.
std::vector<int>& index_of_list(SetupState& state, int list) {
  if (list == ACTIVE_LIST) return state.active;
  if (list == SUPP_LIST) return state.supplementary;
  return state.available;
}

// Refills one role list in data-set order and, for the active and supplementary lists, the count
// in its header.
void fill_role_list(Dialog& dialog, SetupState& state, int list) {
  // The list is rebuilt from the roles stored in the data set, so callers change Variable::role
  // first and refill afterwards. Without a data set both the list and its index are emptied, and
  // the header shows 0.
  DataSet* set = afatt_setup::data_set_in_use(state);
  std::vector<int>& index = index_of_list(state, list);
  if (set == nullptr) {
    dialog.clear_items(list);
    index.clear();
  } else {
    VariableListOptions options;
    options.role_mode = true;
    options.long_names = list == AVAILABLE_LIST;
    list_variables(dialog, list, *set, index, options);
  }
  if (list == ACTIVE_LIST) dialog.set_text(ACTIVE_HEADER, format_text("%d %s", static_cast<int>(index.size()), message(224)));
  if (list == SUPP_LIST) dialog.set_text(SUPP_HEADER, format_text("%d %s", static_cast<int>(index.size()), message(226)));
}

void fill_role_lists(Dialog& dialog, SetupState& state) {
  for (int list : {ACTIVE_LIST, AVAILABLE_LIST, SUPP_LIST}) fill_role_list(dialog, state, list);
}

void fill_label_and_weight_lists(Dialog& dialog, SetupState& state, DataSet& set) {
  VariableListOptions labels;
  labels.kind_mask = ID;
  labels.add_first = true;
  labels.long_names = true;
  list_variables(dialog, LABEL_VAR, set, state.labels, labels);
  dialog.set_selection(LABEL_VAR, 0);
  VariableListOptions weights;
  weights.kind_mask = QUANTITATIVE | COUNT;
  weights.add_second = true;
  list_variables(dialog, WEIGHT, set, state.weights, weights);
  dialog.set_selection(WEIGHT, 0);
}

// Declared ahead because choose_data_set calls it to restore a remembered weight.
void choose_weight(Dialog& dialog, SetupState& state);

// The roles last confirmed on this data set, set again on the variables still there and eligible;
// a correspondence table whose variables no longer are of one kind starts afresh.
void restore_roles(SetupState& state, DataSet& set, const VariableChoice& last) {
  // Variables are matched by long name, so one renamed since then is not found and stays
  // available.
  const auto named = [](const std::vector<std::string>& names, const Variable& v) {
    return std::find(names.begin(), names.end(), v.long_name) != names.end();
  };
  // The kinds are gathered in a first pass, before a role is written, so that leaving on a mixed
  // table changes nothing.
  bool counts = false;
  bool categories = false;
  for (const Variable& v : set.vars) {
    if (v.role == ROLE_AVAILABLE && (named(last.first, v) || named(last.second, v)))
      (v.kind == COUNT ? counts : categories) = true;
  }
  if (!state.is_pca && counts && categories) return;
  for (Variable& v : set.vars) {
    if (v.role != ROLE_AVAILABLE) continue;
    // A name remembered in both lists becomes active, since that test comes first.
    if (named(last.first, v)) v.role = ROLE_ACTIVE;
    else if (named(last.second, v)) v.role = ROLE_SUPPLEMENTARY;
  }
  // Roles set here bypass check_table_kind, so the table's mode has to be set as well; otherwise a
  // later move could mix the kinds.
  if (!state.is_pca && (counts || categories)) state.ca_mode = counts ? CA_MODE_COUNT : CA_MODE_CATEGORIAL;
}

void choose_data_set(Dialog& dialog, SetupState& state) {
  const int listed = dialog.selection(DATA_SETS);
  if (listed < 0) return;
  const int slot = slot_of_listed(listed);
  DataSet* set = data_set_at(slot);
  // Choosing the data set already in use must not run the reset below, which would discard the
  // roles given so far.
  if (set == nullptr || slot == state.slot) return;
  state.slot = slot;
  state.ca_mode = CA_MODE_UNDECIDED;
  // Roles live in the data set and outlast the dialog, so those left by an earlier use are
  // overwritten before the remembered ones are applied.
  for (Variable& v : set->vars) v.role = eligible(v, state.is_pca) ? ROLE_AVAILABLE : ROLE_NONE;
  const VariableChoice* last = remembered_variable_choice(afatt_setup::choice_name(state), *set);
  if (last != nullptr) restore_roles(state, *set, *last);
  fill_role_lists(dialog, state);
  // Cleared before choose_weight can run: the old index belongs to the previous data set, and
  // give_back_weight would apply it to this one.
  state.weight_var = -1;
  fill_label_and_weight_lists(dialog, state, *set);
  if (last != nullptr) {
    const int label = line_of_variable(*set, state.labels, last->label, 1);
    if (label > 0) dialog.set_selection(LABEL_VAR, label);
    const int weight = line_of_variable(*set, state.weights, last->weight, 1);
    if (weight > 0) {
      dialog.set_selection(WEIGHT, weight);
      // Called directly so that the restored weight also leaves its role list and reaches
      // state.weight_var. The role lists must be filled by then, as it refills the one it takes
      // the variable from.
      choose_weight(dialog, state);
    }
  }
  dialog.set_text(ACTIVE_OBJECTS, std::to_string(set->n_units));
  dialog.set_text(SUPP_OBJECTS, "0");
  // A table of counts carries its own totals: it takes no weight.
  if (!state.is_pca) dialog.enable(WEIGHT, state.ca_mode != CA_MODE_COUNT);
}

// Correspondences: the lines leaving the available list must keep the table one kind. False
// (reported) when they would mix counts and categories.
bool check_table_kind(SetupState& state, const DataSet& set, const std::vector<int>& moved) {
  // Expects at least one moved variable: with none, both flags stay false and the mode would
  // become CA_MODE_CATEGORIAL. move_lines returns earlier in that case.
  bool counts = false;
  bool categories = false;
  for (int i : moved) (set.vars[static_cast<size_t>(i)].kind == COUNT ? counts : categories) = true;
  // Refuses a mixed selection, and a selection of one kind when the table already has the other:
  // moving a CATEGORIAL variable in CA_MODE_COUNT gives message 580 and moves nothing.
  if ((counts && categories) || (categories && state.ca_mode == CA_MODE_COUNT) ||
      (counts && state.ca_mode == CA_MODE_CATEGORIAL)) {
    set_message(message(580));
    report_error(STATUS_FAIL);
    return false;
  }
  state.ca_mode = counts ? CA_MODE_COUNT : CA_MODE_CATEGORIAL;
  return true;
}

void move_lines(Dialog& dialog, SetupState& state, int from, int to) {
  DataSet* set = afatt_setup::data_set_in_use(state);
  if (set == nullptr) return;
  const std::vector<int>& index = index_of_list(state, from);
  std::vector<int> moved;
  for (int line : dialog.selected_items(from)) {
    if (line >= 0 && line < static_cast<int>(index.size())) moved.push_back(index[static_cast<size_t>(line)]);
  }
  if (moved.empty()) return;
  // Moves back to the available list need no check, since taking variables out cannot mix kinds.
  if (!state.is_pca && from == AVAILABLE_LIST && !check_table_kind(state, *set, moved)) return;
  for (int i : moved) set->vars[static_cast<size_t>(i)].role = role_of_list(to);
  fill_role_list(dialog, state, from);
  fill_role_list(dialog, state, to);
  if (state.is_pca) return;
  // An emptied table loses its kind, so the next move may bring in either one. The test relies on
  // the two refills above having updated the vectors.
  if (state.active.empty() && state.supplementary.empty()) state.ca_mode = CA_MODE_UNDECIDED;
  // A table of counts carries its own totals: it takes no weight.
  dialog.enable(WEIGHT, state.ca_mode != CA_MODE_COUNT);
}

// A QUANTITATIVE weight that is given up goes back to the available variables where it is eligible.
void give_back_weight(Dialog& dialog, SetupState& state, DataSet& set) {
  // Reads state.weight_var as the weight being given up, so it must run before that field is
  // changed.
  if (state.weight_var < 0) return;
  Variable& old = set.vars[static_cast<size_t>(state.weight_var)];
  if (old.kind != QUANTITATIVE) return;
  old.role = state.is_pca ? ROLE_AVAILABLE : ROLE_NONE;
  fill_role_list(dialog, state, AVAILABLE_LIST);
}

void choose_weight(Dialog& dialog, SetupState& state) {
  DataSet* set = afatt_setup::data_set_in_use(state);
  if (set == nullptr) return;
  const int line = dialog.selection(WEIGHT);
  // No selection and the extra first line both mean no weight.
  if (line <= 0) {
    give_back_weight(dialog, state, *set);
    state.weight_var = -1;
    return;
  }
  if (line - 1 >= static_cast<int>(state.weights.size())) return;
  const int chosen = state.weights[static_cast<size_t>(line - 1)];
  // Choosing the same weight again must stop here, or it would be given back and taken out once
  // more for nothing.
  if (chosen == state.weight_var) return;
  give_back_weight(dialog, state, *set);
  Variable& v = set->vars[static_cast<size_t>(chosen)];
  // The list is worked out from the role before that role is overwritten, since it is the one to
  // refill.
  const int list = v.role == ROLE_ACTIVE ? ACTIVE_LIST : v.role == ROLE_SUPPLEMENTARY ? SUPP_LIST : AVAILABLE_LIST;
  const bool listed = v.role != ROLE_NONE;
  // ROLE_NONE keeps the weight out of the three role lists, so it cannot be moved into the table
  // while it serves as weight.
  v.role = ROLE_NONE;
  state.weight_var = chosen;
  if (listed) fill_role_list(dialog, state, list);
}

// Only one of the three role lists holds selected lines at a time.
void keep_one_selection(Dialog& dialog, int clicked) {
  for (int list : {ACTIVE_LIST, AVAILABLE_LIST, SUPP_LIST}) {
    // Selection -1 clears a list. show_statistics depends on this, as it reports on the first list
    // that has selected lines and then returns.
    if (list != clicked) dialog.set_selection(list, -1);
  }
}

void show_statistics(Dialog& dialog, SetupState& state) {
  DataSet* set = afatt_setup::data_set_in_use(state);
  if (set == nullptr) return;
  for (int list : {ACTIVE_LIST, AVAILABLE_LIST, SUPP_LIST}) {
    const std::vector<int> lines = dialog.selected_items(list);
    if (lines.empty()) continue;
    // Marks from an earlier request are removed first, so that the flags match the present
    // selection.
    for (Variable& v : set->vars) v.needs_classes = false;
    const std::vector<int>& index = index_of_list(state, list);
    for (int line : lines) {
      if (line >= 0 && line < static_cast<int>(index.size())) set->vars[static_cast<size_t>(index[static_cast<size_t>(line)])].needs_classes = true;
    }
    const std::string cache = shell().scratch_dir + set->cache_name;
    const std::string report = cache + ".stat";
    // The report is opened when the result is 1; with another result nothing is shown here.
    if (distribution_report(*set, cache, report) == 1) open_text_file(report, 1, 0, 0);
    return;
  }
}

void choose_output_folder(Dialog& dialog) {
  std::string folder;
  // The chooser opens on the folder in the field (that of the last analysis, or the one typed).
  const std::string typed = resolve_in_folder(shell().working_dir, dialog.text(FOLDER));
  // A relative entry is resolved against the working folder. An empty field, or one that names no
  // folder, makes the chooser start in the working folder itself.
  const std::string start = !dialog.text(FOLDER).empty() && is_directory(typed) ? typed : shell().working_dir;
  if (!ui().choose_folder(message(576), start, folder) || folder.empty()) return;
  if (folder.size() > MAX_FOLDER || !is_directory(folder)) {
    // A folder that is not there is told as such, with the way to make it.
    const int text = folder.size() <= MAX_FOLDER && !file_exists(folder) ? 940 : 578;
    ui().message_box(format_message(message(text), folder.c_str()), message(260), BOX_OK | BOX_ICON_WARNING);
    return;
  }
  // Stored at once in the shared factorial state, not at OK, so Cancel does not undo the choice.
  factorial().output_dir = folder;
  dialog.set_text(FOLDER, folder);
  // An empty range at the end puts the caret after the last character, which keeps the tail of a
  // long path in view.
  const int end = static_cast<int>(folder.size());
  dialog.set_selected_range(FOLDER, end, end);
}

void init(Dialog& dialog, SetupState& state) {
  set_dialog_owner(&dialog);
  dialog.set_help_topic(HELP_TOPIC);
  dialog.set_title(std::string(message(state.is_pca ? 283 : 284)) + message(219));
  dialog.set_text(INSTRUCTIONS, format_text("%s\n%s", message(state.is_pca ? 517 : 530), message(531)));
  dialog.set_style(INSTRUCTIONS, STYLE_BLUE);
  for (int id : {MATRIX_LABEL, COVARIANCE, CORRELATION}) dialog.show(id, state.is_pca);
  dialog.set_checked(CORRELATION, true);
  dialog.set_text(FOLDER, factorial().output_dir);  // the folder of the last analysis, offered again
  // Done before a data set is chosen so that both headers have their counts even when the return
  // below is taken.
  fill_role_lists(dialog, state);
  list_data_sets(dialog, DATA_SETS);
  if (dialog.item_count(DATA_SETS) == 0) return;
  dialog.set_selection(DATA_SETS, 0);
  // Needs the selection made just above, since it reads the data set from the list.
  choose_data_set(dialog, state);
}

// True tells the dialog that the command was handled; an unknown id returns false.
bool clicked(Dialog& dialog, SetupState& state, int id) {
  switch (id) {
    case DATA_BUTTON:
    case DOC_BUTTON:
    case STATS_BUTTON: show_data_set_file(id, dialog, DATA_SETS, DATA_BUTTON, DOC_BUTTON, STATS_BUTTON); return true;
    case CHOOSE_FOLDER: choose_output_folder(dialog); return true;
    case ACTIVE_TO_AVAILABLE: move_lines(dialog, state, ACTIVE_LIST, AVAILABLE_LIST); return true;
    case AVAILABLE_TO_ACTIVE: move_lines(dialog, state, AVAILABLE_LIST, ACTIVE_LIST); return true;
    case AVAILABLE_TO_SUPP: move_lines(dialog, state, AVAILABLE_LIST, SUPP_LIST); return true;
    case SUPP_TO_AVAILABLE: move_lines(dialog, state, SUPP_LIST, AVAILABLE_LIST); return true;
    case STATISTICS: show_statistics(dialog, state); return true;
    case OK_BUTTON: afatt_setup::confirm(dialog, state); return true;
    case CANCEL_BUTTON: dialog.end(0); return true;
    case HELP_BUTTON: ui().show_help(shell().help_path, HELP_TOPIC); return true;
    default: return false;
  }
}

bool selection_changed(Dialog& dialog, SetupState& state, int id) {
  switch (id) {
    case DATA_SETS: choose_data_set(dialog, state); return true;
    case ACTIVE_LIST:
    case AVAILABLE_LIST:
    case SUPP_LIST: keep_one_selection(dialog, id); return true;
    case WEIGHT: choose_weight(dialog, state); return true;
    default: return false;
  }
}

// A double-clicked variable moves as the arrow button beside its list would move it.
bool double_clicked(Dialog& dialog, SetupState& state, int id) {
  // A double click on an available variable makes it active; the supplementary list is reached
  // through its button.
  switch (id) {
    case AVAILABLE_LIST: move_lines(dialog, state, AVAILABLE_LIST, ACTIVE_LIST); return true;
    case ACTIVE_LIST: move_lines(dialog, state, ACTIVE_LIST, AVAILABLE_LIST); return true;
    case SUPP_LIST: move_lines(dialog, state, SUPP_LIST, AVAILABLE_LIST); return true;
    default: return false;
  }
}

}  // namespace

int run_afatt_dlg_box() {
  SetupState state;
  state.is_pca = shell().command_state != COMMAND_CA;
  // The handler keeps a reference to the local state, which works because the modal call returns
  // after the dialog has closed.
  const int result = run_modal_dialog("AfattDlgBox", [&state](Dialog& dialog, const DialogEvent& event) {
    if (event.kind == DialogEventKind::Init) {
      init(dialog, state);
      return true;
    }
    if (event.kind != DialogEventKind::Command) return false;
    if (event.notify == Notify::Clicked) return clicked(dialog, state, event.id);
    if (event.notify == Notify::SelChange) return selection_changed(dialog, state, event.id);
    if (event.notify == Notify::DoubleClick) return double_clicked(dialog, state, event.id);
    return false;
  });
  // init made the dialog the owner; this must be undone before returning, as the dialog no longer
  // exists.
  set_dialog_owner(nullptr);
  // Results other than STATUS_OK are folded into 0, so callers have two outcomes to handle.
  return result == STATUS_OK ? STATUS_OK : 0;
}

}  // namespace kolm
