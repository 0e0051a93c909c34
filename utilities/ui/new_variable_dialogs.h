#pragma once
// The definition dialogs the new-variables dialog runs: "NewVarCDlgBox" (a formula variable,
// one per wildcard target), "NewVarLDlgBox" (an IF ... VAL variable) with "CategNamesLBox" (the
// names of its categories). They create definitions in the merge job or change existing ones, and
// hand each line for the list of new variables back as soon as it is defined.

#include <functional>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "utilities/merge_definitions.h"

namespace kolm::new_var_c_dlg_box {
enum : int {
  FORMULA_LABEL = 560,
  FORMULA = 561,
  NAME_LABEL = 564,
  NAME = 565,
  KIND_LABEL = 566,
  KIND = 567,
  DEFINE = 568,
  HELP_BUTTON = 570,
  SHOW_NAMES = 571,
  DECIMALS_LABEL = 572,
  DECIMALS = 573,
  CANCEL_BUTTON = 574,
};
constexpr int HELP_TOPIC = 2016;
}  // namespace kolm::new_var_c_dlg_box

namespace kolm::new_var_l_dlg_box {
enum : int {
  LINES_LABEL = 375,
  LINES = 376,
  NAME_LABEL = 377,
  NAME = 378,
  DEFINE = 380,
  HELP_BUTTON = 381,
  SHOW_NAMES = 382,
  CANCEL_BUTTON = 383,
};
constexpr int HELP_TOPIC = 2023;
}  // namespace kolm::new_var_l_dlg_box

namespace kolm::categ_names_l_box {
enum : int {
  HEADING = 385,
  CODE_LABEL = 386,
  NAME_LABEL = 387,
  NAMES = 388,
  OK_BUTTON = 390,
  CANCEL_BUTTON = 391,
};
}  // namespace kolm::categ_names_l_box

namespace kolm {

// A variable chosen in the merge dialog that a wildcard formula is made for.
struct FormulaTarget {
  int data_set = 0;        // position among the named data sets (A = 0)
  int variable = 0;        // 0-based
  int list_position = -1;  // its line in the merge dialog's variable list
  std::string name;        // the short name its line shows
};

// A line for the merge dialog's list of new variables.
struct DefinedLine {
  char kind = 'N';          // 'N' formula, 'L' IF ... VAL
  int definition = 0;       // entry in the job's list of that kind
  std::string line;         // "N3 \"name\""
  bool is_new = true;       // appended; otherwise it replaces the line naming the same definition
  int list_position = -1;   // formula targets: the variable's line in the merge dialog's list
};
using LineSink = std::function<void(const DefinedLine&)>;

// The line of a definition: "N%d \"%s\"" or "L%d \"%s\"".
std::string definition_line(char kind, int definition, const std::string& name);

// Create mode: one formula variable per target (one without a wildcard when there is none),
// with `?` replaced by the target's variable number. Edit mode: the given formula definitions
// one after the other. Each definition's line goes to sink at once. DIALOG_OK when the last one
// was defined, DIALOG_CANCEL when the user stopped before.
int run_new_var_c_create(MergeJob& job, const std::string& formula, const std::vector<FormulaTarget>& targets,
                         const LineSink& sink);
int run_new_var_c_edit(MergeJob& job, const std::vector<int>& definitions, const LineSink& sink);

// Create mode: names the IF ... VAL definition `definition` (already read from the merge
// dialog's lines) and its categories. Edit mode: the given definitions one after the other.
int run_new_var_l_create(MergeJob& job, int definition, const LineSink& sink);
int run_new_var_l_edit(MergeJob& job, const std::vector<int>& definitions, const LineSink& sink);

// The names of the categories of definition: DIALOG_OK when they were taken.
int run_categ_names_l_box(IfValDefinition& definition, bool edit);

// The edit counts characters where the engine's places count bytes of the UTF-8 text.
int characters_before(const std::string& text, int bytes);
// Shows text (a formula or IF ... VAL lines) with the variables' names in place of their
// references, for the job's named data sets.
void show_with_names(const MergeJob& job, const std::string& text);

// Selects the place of a fault in text, the text of the edit, and gives the edit the focus; a
// fault without a place selects nothing.
void select_fault(Dialog& dialog, int edit, const std::string& text, const ExprOutcome& place);

}  // namespace kolm
