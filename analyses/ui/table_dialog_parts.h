#pragma once
// What the cross-tabulation and correlation dialogs share: the weight list and the list of all
// variables, the cases group (all cases or a condition), the compilation of the condition with the
// offending text selected, and the "Stat" buttons beside variable lists.

#include <functional>
#include <string>
#include <vector>

#include "datasets/data_set.h"
#include "platform/dialog.h"
#include "utilities/condition.h"

namespace kolm::table_dialog {

struct CasesControls {
  int all_cases, condition_cases, all_vars, all_vars_stat, ids_as_numbers, condition;
};

// Index in vars of each line of the lists a chosen data set fills.
struct ListedVariables {
  std::vector<int> weights;   // line k + 1 of the weight list (line 0 is "none")
  std::vector<int> all_vars;  // the list for writing the condition
};

// Fills the weight list ("none", then the QUANTITATIVE and COUNT variables, "none" selected) and
// the list of all variables, each line opening with the reference a condition uses.
void list_weights_and_references(Dialog& dialog, int weight_list, const CasesControls& c, DataSet& set,
                                 ListedVariables& listed);
// The weight chosen in the weight list (index in vars), or -1 for none.
int chosen_weight(const Dialog& dialog, int weight_list, const ListedVariables& listed);

// A double-clicked line of the list of all variables: its reference goes at the end of the
// condition, which takes the focus.
void insert_reference(Dialog& dialog, const CasesControls& c);

// All cases checked, the condition controls off (a data set was chosen).
void reset_cases(Dialog& dialog, const CasesControls& c);
// The condition radio button: the condition controls on, the text emptied and focused.
void open_condition(Dialog& dialog, const CasesControls& c);

// The selected cases when the condition button is checked. False when the run must stop (the
// message was shown; a faulty condition has its offending part selected in the edit field);
// otherwise mask is empty for all cases or holds one byte per unit.
bool selected_cases(Dialog& dialog, const CasesControls& c, ExprUse use, const DataSet& set,
                    CompiledCondition& condition, std::vector<unsigned char>& mask);

// The distribution report of the given variables (indices in vars) with the condition switched off,
// opened in the editor.
void show_distributions(DataSet& set, const std::vector<int>& variables, int command_state);

// The listed variable index of the selected line of a list, or -1.
int selected_variable(const Dialog& dialog, int list, const std::vector<int>& index);

}  // namespace kolm::table_dialog

namespace kolm {

// The saved tables collected into a file chosen in the folder the last collection went to (kept
// across runs), which the choice then replaces: at once, or after the leave question.
void collect_tables_where_last(const std::function<void(const std::string&)>& tell);
void offer_tables_where_last(const std::function<void(const std::string&)>& tell);

}  // namespace kolm
