// OK of the set-up dialog: every field is checked and all failures are shown in one box; a valid
// set-up lays out the analysis columns, has the short-names library confirm their names and ends
// the dialog.

#include <cstdlib>
#include <string>
#include <vector>

#include "analyses/ui/afatt_dlg_box.h"
#include "analyses/ui/afatt_setup.h"
#include "analyses/ui/variable_choices.h"
#include "datasets/input_guard.h"
#include "platform/paths.h"
#include "core/errors.h"
#include "core/fields.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "platform/ui_port.h"

namespace kolm::afatt_setup {
namespace {

using namespace afatt_dlg_box;

// Each failing check leaves its text on a line of its own.
void add_line(const std::string& text) {
  append_message(text);
  if (text.empty() || text.back() != '\n') append_message("\n");
}

// The variable a combo line names (the first line means none), or -1.
int variable_of_line(const std::vector<int>& index, int line) {
  if (line <= 0 || line - 1 >= static_cast<int>(index.size())) return -1;
  return index[static_cast<size_t>(line - 1)];
}

enum class Entry { Empty, Bad, Number };

// A whole number typed in an edit; the field itself keeps what the user typed.
Entry read_count(const std::string& typed, long long& value) {
  std::string text = typed;
  if (text.empty()) return Entry::Empty;
  const Status status = check_number(text, false, 0, 0);
  if (status == 0) return Entry::Empty;
  if (status != STATUS_OK) return Entry::Bad;
  value = std::strtoll(text.c_str(), nullptr, 10);
  return Entry::Number;
}

// The output folder, a name typed without a folder being one of the working folder. A folder that
// does not exist yet is offered to be created; the process's current folder is left alone.
bool check_folder(std::string& folder) {
  if (folder.empty()) {
    add_line(message(579));
    return false;
  }
  folder = resolve_in_folder(shell().working_dir, folder);
  if (folder.size() <= MAX_FOLDER && !file_exists(folder) &&
      ui().message_box(format_message(message(895), folder.c_str()), message(30),
                       BOX_YES_NO | BOX_ICON_QUESTION) == ANSWER_YES) {
    create_folder(folder);
  }
  if (folder.size() > MAX_FOLDER || !is_directory(folder)) {
    add_line(format_message(message(578), folder.c_str()));
    return false;
  }
  return true;
}

bool check_objects(Dialog& dialog, const DataSet& set, FactorialRequest& request) {
  bool ok = true;
  long long active = 0;
  switch (read_count(dialog.text(ACTIVE_OBJECTS), active)) {
    case Entry::Empty:
      add_line(message(620));
      ok = false;
      break;
    case Entry::Bad:
      active = 0;
      break;
    case Entry::Number:
      break;
  }
  if (ok) {
    const std::string fault = active_objects_fault(active, set.n_units);
    if (!fault.empty()) add_line(fault);
    ok = fault.empty();
  }
  if (ok) request.n_active_objects = static_cast<std::int32_t>(active);
  long long supplementary = 0;
  const Entry entry = read_count(dialog.text(SUPP_OBJECTS), supplementary);
  const std::string fault = supplementary_objects_fault(request.n_active_objects, entry == Entry::Bad ? -1 : supplementary, set.n_units);
  if (!fault.empty()) {
    add_line(fault);
    return false;
  }
  request.n_supp_objects = static_cast<std::int32_t>(supplementary);
  return ok;
}

// The result files the run would write; none may be an input of the data set, and an earlier
// result set is replaced only when the user says so (No is the default answer).
bool results_may_be_written(const FactorialRequest& request, const DataSet& set) {
  std::vector<std::string> results;
  for (const char* extension : {".PCS", ".tmp", ".vnt"})
    results.push_back(join_path(request.output_dir, set.name + extension));
  for (const std::string& path : results) {
    if (!output_over_input(path, {&set.data_path, &set.param_path})) continue;
    report_error(STATUS_FAIL);
    return false;
  }
  for (const std::string& path : results) {
    if (!file_exists(path)) continue;
    const int answer = ui().message_box(format_message(message(321), path.c_str()), "",
                                        BOX_YES_NO | BOX_ICON_WARNING | BOX_DEFAULT_SECOND);
    return answer == ANSWER_YES;
  }
  return true;
}

}  // namespace

bool gather_request(Dialog& dialog, const SetupState& state, FactorialRequest& request) {
  bool ok = true;
  request.is_pca = state.is_pca;
  const DataSet* set = nullptr;
  if (dialog.selection(DATA_SETS) < 0 || (set = data_set_in_use(state)) == nullptr) {
    add_line(message(184));
    ok = false;
  } else {
    request.data_set_slot = state.slot;
  }
  if (dialog.item_count(ACTIVE_LIST) == 0) {
    add_line(message(532));
    ok = false;
  }
  request.covariance = state.is_pca && dialog.checked(COVARIANCE);
  request.weight_var = -1;
  if (dialog.enabled(WEIGHT)) {
    const int line = dialog.selection(WEIGHT);
    if (line < 0) {
      add_line(message(533));
      ok = false;
    } else {
      request.weight_var = variable_of_line(state.weights, line);
    }
  }
  request.output_dir = dialog.text(FOLDER);
  ok = check_folder(request.output_dir) && ok;
  request.label_var = variable_of_line(state.labels, dialog.selection(LABEL_VAR));
  if (set == nullptr) return false;
  ok = check_objects(dialog, *set, request) && ok;
  request.roles.clear();
  for (const Variable& v : set->vars) {
    request.roles.push_back(v.role == ROLE_ACTIVE || v.role == ROLE_SUPPLEMENTARY ? v.role : ROLE_NONE);
  }
  return ok;
}

void confirm(Dialog& dialog, const SetupState& state) {
  set_message("");
  FactorialRequest request;
  if (!gather_request(dialog, state, request)) {
    report_error(STATUS_FAIL);
    return;
  }
  DataSet& set = *data_set_in_use(state);
  if (!results_may_be_written(request, set)) return;
  // The layout settles every variable's role; while the dialog stays open its lists rule.
  std::vector<int> roles;
  for (const Variable& v : set.vars) roles.push_back(v.role);
  const auto restore_roles = [&] {
    for (size_t i = 0; i < roles.size() && i < set.vars.size(); ++i) set.vars[i].role = roles[i];
  };
  const Status layout = set_factorial_layout(request);
  if (layout != STATUS_OK) {
    restore_roles();
    report_error(layout);
    return;
  }
  // Going back from the library, or a library that cannot be used (reported), keeps the dialog.
  if (call_short_names_library() != STATUS_OK) {
    restore_roles();
    return;
  }
  copy_back_column_names();
  // The roles as the user set them (before the layout), offered again on this data set.
  VariableChoice choice;
  for (size_t i = 0; i < request.roles.size() && i < set.vars.size(); ++i) {
    if (request.roles[i] == ROLE_ACTIVE) choice.first.push_back(set.vars[i].long_name);
    if (request.roles[i] == ROLE_SUPPLEMENTARY) choice.second.push_back(set.vars[i].long_name);
  }
  choice.weight = variable_name(set, request.weight_var);
  choice.label = variable_name(set, request.label_var);
  remember_variable_choice(choice_name(state), set, choice);
  dialog.end(STATUS_OK);
}

}  // namespace kolm::afatt_setup
