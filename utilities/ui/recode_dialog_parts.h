#pragma once
// What the recoding dialogs share: the definition entry a new recode takes, the merge-list line of
// a definition, and the two runs the recoding goes through (classes, then groups).

#include <string>
#include <vector>

#include "platform/dialog.h"
#include "utilities/ui/recode_dialogs.h"

namespace kolm {

// The source of a target, or null when its data set or variable is not there.
Variable* recode_source(const std::vector<int>& named_slots, const RecodeTarget& target, DataSet** set = nullptr);

// Stores definition in the list (in place of the target's definition, else in the first free
// entry, else appended) and records its line: "R%d \"%s\"" for classes, "R%d %s" for groups.
void store_recode_definition(const RecodeTarget& target, RecodeDefinition definition,
                             std::vector<RecodeDefinition>& definitions, std::vector<RecodeLineChange>& lines);

// Selects line (from 1) of the edit box holding text and gives it the focus, so the user sees
// which line was refused.
void select_edit_line(Dialog& dialog, int id, const std::string& text, int line);

// The class dialog over the QUANTITATIVE and COUNT targets, in order.
void run_recode_q_box(const std::vector<int>& named_slots, const std::vector<RecodeTarget>& targets,
                      std::vector<RecodeDefinition>& definitions, std::vector<RecodeLineChange>& lines);
// The grouping dialog over the CATEGORIAL targets, in order.
void run_recode_c_box(const std::vector<int>& named_slots, const std::vector<RecodeTarget>& targets,
                      std::vector<RecodeDefinition>& definitions, std::vector<RecodeLineChange>& lines);

// The names of the classes: default names when fresh_names, else the definition's own. True when
// the user accepted them (stored in definition), false when cancelled.
bool run_category_names_box(const Variable& source, RecodeDefinition& definition, bool fresh_names);

// The names of the groups, with the source categories of the group on the line pointed at.
enum class GroupNamesAnswer { Ok, Back };
GroupNamesAnswer run_category_names_c_box(const Variable& source, RecodeDefinition& definition, bool fresh_names);

}  // namespace kolm
