/*
 * Splits the condition options from a verb's other arguments and later compiles the text for the
 * loaded data sets. A failed compilation goes to the fault printer, which reads its message from
 * the shared diagnostics, so nothing may clear them in between.
 */
#include "condition_option.h"

#include <algorithm>
#include <cstdio>

#include "console_ui.h"
#include "core/diagnostics.h"

namespace kolm::batch {

bool take_condition_arguments(Arguments& arguments, ConditionArguments& condition) {
  Arguments rest;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--ids-as-numbers") {
      condition.ids_as_numbers = true;
    } else if (arguments[i] == "--condition") {
      if (i + 1 >= arguments.size()) {
        std::fputs("kolmbatch: --condition needs the condition text\n", stderr);
        return false;
      }
      // The next argument is taken whatever it looks like, even with leading dashes. A repeated
      // --condition replaces the earlier text.
      condition.text = arguments[++i];
    } else {
      rest.push_back(arguments[i]);
    }
  }
  // Reached only on success, so a refused list is left as it was.
  arguments.swap(rest);
  return true;
}

void print_condition_fault(const std::string& text, const ExprOutcome& outcome) {
  std::fprintf(stderr, "%s\n", console_text(diagnostics().text()).c_str());
  if (outcome.offset < 0 || static_cast<size_t>(outcome.offset) > text.size()) return;
  // The mark stands under the offending part as the escaped text shows it.
  const size_t offset = static_cast<size_t>(outcome.offset);
  const size_t length = static_cast<size_t>(std::max(outcome.length, 1));
  // Escaping widens the text: with an escape character at offset 1 and the fault at offset 2, the
  // prefix shows as five characters, so five spaces are needed.
  const size_t shown_offset = console_text(text.substr(0, offset)).size();
  const size_t shown_length = std::max<size_t>(console_text(text.substr(offset, length)).size(), 1);
  std::fprintf(stderr, "  %s\n  %s%s\n", console_text(text).c_str(), std::string(shown_offset, ' ').c_str(),
               std::string(shown_length, '^').c_str());
}

bool compile_batch_condition(const ConditionArguments& condition, const std::vector<const DataSet*>& data_sets,
                             ExprUse use, CompiledCondition& compiled) {
  ConditionOptions options;
  options.use = use;
  options.ids_as_numbers = condition.ids_as_numbers;
  const ExprOutcome outcome = compile_condition(condition.text, data_sets, options, compiled);
  if (outcome.ok()) return true;
  print_condition_fault(condition.text, outcome);
  return false;
}

}  // namespace kolm::batch
