// Compiling an expression from its text, the context of the running program, and the display
// form that shows references as variable names.

#include "utilities/expression.h"

#include <cctype>
#include <new>

#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "utilities/expression_tokens.h"

namespace kolm {

// Turns expression text into steps that can be evaluated, and rewrites such text for logs and
// display. The settings and message table are read here into an ExprContext, which compilation
// then takes as its source of codes, data sets and keywords. Compilation and the reference form
// both start from the tokenizer, so they resolve names by the same rules. The display form scans
// characters itself and needs only the data sets, so it also works on text that would not compile.
ExprContext program_expr_context(ExprUse use, std::vector<const DataSet*> data_sets, bool ids_as_numbers) {
  ExprContext context;
  context.use = use;
  context.data_sets = std::move(data_sets);
  context.ids_as_numbers = ids_as_numbers;
  const Settings& s = shell().settings;
  context.codes = ExprCodes{s.missing_value_code, s.invalid_value_code, s.missing_value_int, s.invalid_value_int};
  // Without a loaded table the context keeps its default keywords, TOTAL and MEAN.
  if (string_table_loaded()) {
    context.total_word = message(82);
    context.mean_word = message(83);
  }
  return context;
}

ExprOutcome compile_expression(const ExprContext& context, const std::string& text, CompiledExpr& out) {
  out = CompiledExpr{};
  try {
    TokenTable table;
    table.tokens.reserve(TOKEN_CAPACITY);
    ExprOutcome outcome = tokenize_expression(context, text, table);
    // Each stage relies on the one before it, so the first failure skips the rest and its status
    // and place are what the caller gets.
    if (outcome.ok()) outcome = check_expression_syntax(table);
    if (outcome.ok()) outcome = check_expression_nesting(table);
    if (outcome.ok()) outcome = build_expression_steps(context, table, out);
    const bool is_condition = context.use != ExprUse::MergeFormula;
    if (outcome.ok() && is_condition && table.n_comparisons == 0) {
      set_message(message(271));
      outcome = ExprOutcome{STATUS_FAIL, -1, 0};
    }
    // The build may already have added steps when a later check fails; clearing them keeps a
    // failed result empty.
    if (!outcome.ok()) out = CompiledExpr{};
    return outcome;
  } catch (const std::bad_alloc&) {
    out = CompiledExpr{};
    set_message(message(88));
    return ExprOutcome{STATUS_NO_MEMORY, -1, 0};
  }
}

std::string expression_reference_form(const ExprContext& context, const std::string& text) {
  try {
    Diagnostics own;  // a text that does not tokenize is kept as it is, without a message
    DiagnosticsScope scope(own);
    TokenTable table;
    if (!tokenize_expression(context, text, table).ok() || table.names.empty()) return text;
    std::string written;
    written.reserve(text.size());
    size_t at = 0;
    for (const NameSpan& name : table.names) {
      // Copies the untouched text between two names. This needs the spans in text order without
      // overlap, or the unsigned length would wrap. With spans at 0 (length 3) and 6 (length 5),
      // the second pass copies the three characters from 3.
      written.append(text, at, static_cast<size_t>(name.offset) - at);
      written += variable_reference(name.data_set, name.variable);
      at = static_cast<size_t>(name.offset + name.length);
    }
    written.append(text, at, std::string::npos);
    return written;
  } catch (const std::bad_alloc&) {
    return text;
  }
}

std::string expression_display_form(const std::string& text, const std::vector<const DataSet*>& data_sets,
                                    int count) {
  const auto is_letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  const int named = std::min(count, static_cast<int>(data_sets.size()));
  std::string shown;
  shown.reserve(text.size());
  char quote = 0;  // quoted texts are shown as written
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (quote != 0 || c == '"' || c == '\'') {
      if (quote == 0) quote = c;
      else if (c == '"' || c == '\'') quote = 0;
      shown += text[i++];
      continue;
    }
    const int set = std::toupper(static_cast<unsigned char>(c)) - 'A';
    // A letter right after another letter is inside a word, so the B of AB7 starts no reference.
    const bool starts_word = i == 0 || !is_letter(text[i - 1]);
    const bool reference = is_letter(c) && starts_word && set >= 0 && set < named && i + 1 < text.size() &&
                           (is_digit(text[i + 1]) || text[i + 1] == '?');
    if (!reference) {
      shown += text[i++];
      continue;
    }
    size_t end = i + 1;
    while (end < text.size() && is_digit(text[end])) ++end;
    const std::string digits = text.substr(i + 1, end - i - 1);
    const DataSet& data_set = *data_sets[static_cast<size_t>(set)];
    // Nine digits at most always fit a long, so stol cannot throw. Longer numbers and the empty
    // digits of `B?` become 0, which fails the range test and leaves the text as written. For B7,
    // set is 1 and number 7, giving vars[6] of the second data set.
    const long number = digits.empty() || digits.size() > 9 ? 0 : std::stol(digits);
    if (number >= 1 && number <= static_cast<long>(data_set.vars.size())) {
      shown += '"';
      shown += data_set.vars[static_cast<size_t>(number - 1)].long_name;
      shown += '"';
    } else {
      shown.append(text, i, end - i);
    }
    i = end;
  }
  return shown;
}

}  // namespace kolm
