#pragma once
// The variables last chosen in an analysis dialog for a data set, offered again when the dialog
// opens on that data set later in the run. They are kept by name, so a variable deleted or
// renamed meanwhile simply drops out, and a data set loaded again from the same files finds them.

#include <string>
#include <vector>

#include "datasets/data_set.h"
#include "platform/dialog.h"

namespace kolm {

struct VariableChoice {
  std::vector<std::string> first;   // the active variables, the row, the variables correlated
  std::vector<std::string> second;  // the supplementary variables, the column
  std::string weight;               // "" for none
  std::string label;                // the factorial analyses' label variable, "" for none
};

// Keeps choice for the dialog (its resource name, or a name that tells its variants apart) on set.
void remember_variable_choice(const std::string& dialog, const DataSet& set, const VariableChoice& choice);
// The choice kept for the dialog on set, or nullptr when there is none.
const VariableChoice* remembered_variable_choice(const std::string& dialog, const DataSet& set);

// Forgets every choice (a new session on the same process, as the tests start).
void forget_variable_choices();

// The long names of the variables at the indexes vars.
std::vector<std::string> variable_names(const DataSet& set, const std::vector<int>& vars);
// The name of the variable at index v, "" for -1.
std::string variable_name(const DataSet& set, int v);
// The line of list whose variable (index in vars, by line + offset in lines) is named name, or -1.
int line_of_variable(const DataSet& set, const std::vector<int>& lines, const std::string& name, int offset = 0);

}  // namespace kolm
