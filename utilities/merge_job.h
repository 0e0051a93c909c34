#pragma once
// The merge: a new data set built case by case from up to nine open data sets with the same
// number of cases. Each of its variables is a copy of a variable of one of them, a formula
// variable, an IF ... VAL variable or a recoded variable. Case i of the new data set is made from
// case i of every named data set, read together from their column caches in one streaming pass.
// The new data set gets its own cache, statistics, classes and header and joins the open data
// sets; a merge that fails leaves no data set and no file behind.

#include <string>
#include <vector>

#include "core/progress.h"
#include "utilities/new_variable.h"
#include "utilities/recode.h"

namespace kolm {

enum class ColumnSource { Copy, Formula, IfVal, Recode };

// One variable of the new data set, in order.
struct MergeColumn {
  ColumnSource source = ColumnSource::Copy;
  int data_set = 0;    // Copy: position in the named data sets (A = 0)
  int variable = 0;    // Copy: 0-based variable of that data set
  int definition = 0;  // Formula, IfVal, Recode: index in the request's list of that kind
};

struct MergeRequest {
  std::vector<int> named;  // slots of the named data sets: A, B, ...
  std::string name;        // of the new data set
  std::vector<MergeColumn> columns;
  std::vector<FormulaDefinition> formulas;
  std::vector<IfValDefinition> if_vals;
  std::vector<RecodeDefinition> recodes;
  Progress* progress = nullptr;  // not owned
};

struct MergeResult {
  Status status = STATUS_FAIL;  // STATUS_OK: a data set was made
  int slot = -1;                // the new data set's slot
  int failed_column = -1;       // the column whose definition failed to compile, else -1
  int failed_line = -1;         // IF ... VAL: the line (in the definition's lines) whose condition failed
  ExprOutcome place;            // where in that definition's text (in that line's condition)
};

// Checks the request as the dialog's OK does (messages 78, 75, 74, 258, 393, 77, 278, 279), makes
// the new data set and assembles its cases. On failure the messages are in the diagnostics and
// nothing was added.
MergeResult run_merge(const MergeRequest& request);

// The header of a merged data set: where it came from and what its variables are.
std::string merge_header_text(const std::vector<const DataSet*>& named, int n_vars, const int counts[4]);

// A reference such as "A3" or "b12" to a variable of the named data sets: its data set (0-based)
// and variable (0-based). False when it names no variable of them.
bool parse_variable_reference(const std::string& text, const std::vector<const DataSet*>& named, int& data_set,
                              int& variable);

}  // namespace kolm
