#pragma once
// What the two halves of the new-variables dialog share: its state between events and the
// helpers that keep the list of new variables (merge_dlg_box.cpp holds the lists and OK,
// merge_new_variable_group.cpp the new-variable group and the change button).

#include <string>
#include <vector>

#include "core/progress.h"
#include "platform/dialog.h"
#include "utilities/merge_definitions.h"
#include "utilities/ui/merge_dlg_box.h"

namespace kolm {

// The new-variable group: closed, open with its kinds, or showing the edit of a formula or of
// IF ... VAL lines.
enum class GroupMode { None, Choose, Formula, IfVal };

struct MergeDlgState {
  MergeJob* job = nullptr;
  MergeOutcome* outcome = nullptr;
  Progress* progress = nullptr;  // not owned
  int shown = -1;                // the named data set (A = 0) whose variables the list shows
  std::vector<int> variables;    // index in vars of each line of that list
  int widest_line = 0;           // of the list of new variables, in characters
  GroupMode mode = GroupMode::None;
};

struct ChosenVariable {
  DataSet* data_set = nullptr;
  int named_position = 0;  // A = 0
  int index = 0;           // in vars
  int list_position = 0;   // line of the variable list
  const Variable* variable = nullptr;
};

// The variables chosen in the variable list, in list order.
std::vector<ChosenVariable> chosen_variables(const Dialog& dialog, const MergeDlgState& state);

// Appends a line to the list of new variables (which freezes the named data sets), or replaces
// the line that names the definition (kind, entry).
void append_new_line(Dialog& dialog, MergeDlgState& state, const std::string& line);
void replace_new_line(Dialog& dialog, MergeDlgState& state, char kind, int definition, const std::string& line);

// The new-variable group.
void show_group(Dialog& dialog, MergeDlgState& state, bool on);
bool group_clicked(Dialog& dialog, MergeDlgState& state, int id);
// The change button: the definitions of the chosen lines in their dialogs, in edit mode.
void change_lines(Dialog& dialog, MergeDlgState& state);

}  // namespace kolm
