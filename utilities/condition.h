#pragma once
// Conditions over open data sets: compile the text a user typed once, then learn for every unit
// whether it satisfies it. A unit for which the condition has no value (a missing or invalid
// operand, a division by zero, ...) does not satisfy it.
//
//   CompiledCondition condition;
//   const ExprOutcome outcome = compile_condition(text, {&data_set}, ConditionOptions{}, condition);
//   if (!outcome.ok()) { /* message in diagnostics(); select text[offset, offset + length) */ }
//   std::vector<unsigned char> selected;
//   if (evaluate_condition_mask(condition, {&data_set}, selected) != STATUS_OK) { /* reported */ }
//
// For the per-case API (formulas, IF conditions) see utilities/expression.h.

#include <string>
#include <vector>

#include "core/progress.h"
#include "utilities/expression.h"

namespace kolm {

struct ConditionOptions {
  ExprUse use = ExprUse::Crosstab;  // Select for a condition over several data sets
  bool ids_as_numbers = false;      // compare ID values as whole numbers instead of texts
};

struct CompiledCondition {
  CompiledExpr expr;
  std::string text;     // the condition as typed, short names written as references (A3)
  std::string display;  // the same with variable names, for reports
  std::vector<int> record_sizes;  // of the data sets it was compiled for, in order
  bool empty() const { return expr.empty(); }
};

// Compiles text for data_sets (data set `A` = data_sets[0]; at most 9), with the program's
// missing and invalid codes and keywords. On failure: the status (STATUS_FAIL, -1 or 88), the
// message in the calling thread's diagnostics, the offending text's place in the outcome, and
// out left empty.
ExprOutcome compile_condition(const std::string& text, const std::vector<const DataSet*>& data_sets,
                              const ConditionOptions& options, CompiledCondition& out);

// Reads unit i of every data set together, a block of units at a time (all must have the same
// n_units and be the sets the condition was compiled for, in the same order) and sets selected[i] to 1 when unit i satisfies
// the condition, else 0; selected gets data_sets[0]->n_units bytes. STATUS_OK, or STATUS_FAIL with
// the message in the diagnostics (a cache that cannot be read, a stop asked by progress).
Status evaluate_condition_mask(const CompiledCondition& condition, const std::vector<const DataSet*>& data_sets,
                               std::vector<unsigned char>& selected, Progress* progress = nullptr);

// Number of units whose byte in mask is 1.
std::int64_t count_selected(const std::vector<unsigned char>& mask);

}  // namespace kolm
