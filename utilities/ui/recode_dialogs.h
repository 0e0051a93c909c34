#pragma once
// The recoding dialogs a merge runs for chosen variables of its named data sets: "RecodeQBox"
// (classes of a QUANTITATIVE or COUNT variable) with "CategoryNamesBox", and "RecodeCBox" (groups
// of the categories of a CATEGORIAL variable) with "CategoryNames_C_Box". They create recode
// definitions or change existing ones; the merge dialog puts the returned lines into its list of
// new variables.

#include <string>
#include <vector>

#include "utilities/recode.h"

namespace kolm {

// One variable to recode.
struct RecodeTarget {
  int data_set = 0;     // position among the merge's named data sets (A = 0)
  int variable = 0;     // 0-based variable of that data set
  int definition = -1;  // the definition to change (index in the list), -1 for a new one
};

// A line for the merge's list of new variables: "R%d \"%s\"" (classes) or "R%d %s" (groups),
// the definition's number from 1 and the new variable's name. A new definition's line is
// appended; a changed one replaces the line of the same definition.
struct RecodeLineChange {
  int definition = 0;  // index in the list
  std::string line;
  bool is_new = true;
};

// An entry of the definition list is free while it has no name; a new definition takes the first
// free entry, or is appended.
inline bool recode_definition_free(const RecodeDefinition& definition) { return definition.name.empty(); }

// Runs the class dialog for each QUANTITATIVE or COUNT target, then the grouping dialog for each
// CATEGORIAL one, each group in the order given. named_slots are the open data sets' slots of the
// named data sets in order (A, B, ...). The sources' class settings are as before when this
// returns. Returns the lines of the definitions made or changed, in the order they were defined.
std::vector<RecodeLineChange> run_recode_dialogs(const std::vector<int>& named_slots,
                                                 const std::vector<RecodeTarget>& targets,
                                                 std::vector<RecodeDefinition>& definitions);

}  // namespace kolm
