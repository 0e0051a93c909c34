#pragma once
// The merge job the new-variables dialog works on: the named data sets, the definitions of the
// new variables made so far and the data set the job made. It lives while the dialog runs and
// until the main window releases it. The dialog's list of new variables names the definitions by
// lines "N3 ...", "L1 ...", "R2 ..." (letter, 1-based entry); a copied variable's line starts
// with its reference ("A3 ..."). An entry of a definition list is free while it has no text, so
// deleting a line frees its entry for the next definition without renumbering the others.

#include <string>
#include <vector>

#include "utilities/merge_job.h"

namespace kolm {

constexpr int DEFINITION_LIST_STEP = 20;  // the definition lists grow by this many entries

struct MergeJob {
  std::vector<int> named;                 // slots of the named data sets: A, B, ...
  std::vector<FormulaDefinition> formulas;  // free while the formula is empty
  std::vector<IfValDefinition> if_vals;     // free while the text is empty
  std::vector<RecodeDefinition> recodes;    // free while the name is empty
  int result = -1;                          // the slot of the data set made, or -1
  int line_counts[4] = {0, 0, 0, 0};        // copied, formula, IF ... VAL, recoded variables made
  // The kind and decimals last chosen for a formula variable, offered for the next one; they
  // outlive the job, as a user's habit does.
  int last_kind = QUANTITATIVE;
  int last_decimals = 2;
};

MergeJob& merge_job();

// Frees what the job holds: with drop_new the data set it made (and its cache) goes too, else
// that data set stays open as an ordinary one. Every definition is freed and the lists emptied.
// Safe at any point, also twice.
void release_merge_job(MergeJob& job, bool drop_new);

// The first free entry of a list (the list grows by DEFINITION_LIST_STEP when none is free);
// the entry is cleared and its index returned.
int take_formula_entry(MergeJob& job);
int take_if_val_entry(MergeJob& job);
int take_recode_entry(MergeJob& job);

// What a line of the list of new variables names: 'N', 'L' or 'R' and the 0-based entry of its
// definition, or 'C' for a copy. False for a line naming no definition (a number missing, 0 or
// too large).
bool line_definition(const std::string& line, char& kind, int& entry);

// Deletes the definition a line names (a copy line names none): its entry becomes free.
void release_line_definition(MergeJob& job, const std::string& line);

// The lines of the list of new variables, as the request's columns. False with message 74 in
// the diagnostics when a line names no variable of the named data sets or a free definition.
bool merge_columns(const MergeJob& job, const std::vector<std::string>& lines, std::vector<MergeColumn>& columns);

// The named data sets of the job as the merge checks them before anything is defined: at least
// one (message 78), at most nine (75), all open and with the first one's number of cases (258).
// False with the message in the diagnostics.
bool named_data_sets_sound(const std::vector<int>& slots, std::vector<const DataSet*>& named);

// The checks of a typed formula or condition that need no variable to be resolved to its place
// (tokens, their order, their nesting), so that a formula still holding the `?` wildcard can be
// checked before its targets are known.
ExprOutcome check_expression_text(const ExprContext& context, const std::string& text);

// The data sets named by the job's slots (nulls for closed ones are skipped).
std::vector<const DataSet*> named_data_sets(const std::vector<int>& slots);

}  // namespace kolm
