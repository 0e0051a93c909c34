#pragma once
// The condition options every verb that restricts its cases accepts: --condition TEXT (as a user
// types it; data set A is the one the verb loads) and --ids-as-numbers.

#include <string>
#include <vector>

#include "utilities/condition.h"
#include "verbs.h"

namespace kolm::batch {

struct ConditionArguments {
  std::string text;  // empty: no condition
  bool ids_as_numbers = false;
};

// Takes --condition TEXT and --ids-as-numbers out of arguments. False (reason on standard error)
// when --condition has no text after it.
bool take_condition_arguments(Arguments& arguments, ConditionArguments& condition);

// Compiles the condition for data_sets. On failure prints the message, the condition and a line
// of carets under the offending text on standard error and returns false.
bool compile_batch_condition(const ConditionArguments& condition, const std::vector<const DataSet*>& data_sets,
                             ExprUse use, CompiledCondition& compiled);

// Prints the message of a failed compilation and, when it has a place, marks it under text.
void print_condition_fault(const std::string& text, const ExprOutcome& outcome);

}  // namespace kolm::batch
