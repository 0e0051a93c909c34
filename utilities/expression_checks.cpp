// The checks of a token sequence before it is built: operands and operators alternate, and no
// operator is closed off by parentheses from its operands.

#include "core/shell_state.h"
#include "core/string_table.h"
#include "utilities/expression_tokens.h"

namespace kolm {
namespace {

bool is_binary(const ExprToken& t) {
  return t.kind == TOKEN_ARITHMETIC || t.kind == TOKEN_COMPARISON || (t.kind == TOKEN_LOGICAL && t.precedence == 0);
}
bool is_not(const ExprToken& t) { return t.kind == TOKEN_LOGICAL && t.precedence == 1; }
bool joins(const ExprToken& t) { return t.kind >= TOKEN_ARITHMETIC; }  // arithmetic, comparison, logical

const char* text_of(const std::vector<ExprToken>& t, long i) {
  return i >= 0 && i < static_cast<long>(t.size()) ? t[static_cast<size_t>(i)].text.c_str() : "";
}

// Whether token i may stand where it stands; first and last positions are judged here too.
bool token_fits(const std::vector<ExprToken>& t, size_t i) {
  const size_t n = t.size();
  const ExprToken& token = t[i];
  const ExprToken* before = i > 0 ? &t[i - 1] : nullptr;
  const ExprToken* after = i + 1 < n ? &t[i + 1] : nullptr;
  if (token.is_operand()) {
    if (before != nullptr && before->is_operand()) return false;
    return after == nullptr || joins(*after);
  }
  if (after == nullptr) return false;  // the last token must be an operand
  switch (token.kind) {
    case TOKEN_UNARY_MINUS:
      return !(after->is_operator() && after->depth == token.depth);
    case TOKEN_FUNCTION:
      return true;
    case TOKEN_LOGICAL:
      if (is_not(token)) return !joins(*after) && (before == nullptr || !before->is_operand());
      [[fallthrough]];
    default:  // arithmetic, comparison, AND, OR, XOR: between two operands
      return before != nullptr && before->is_operand() &&
             (after->is_operand() || after->kind == TOKEN_UNARY_MINUS);
  }
}

}  // namespace

ExprOutcome check_expression_syntax(const TokenTable& table) {
  const std::vector<ExprToken>& t = table.tokens;
  const size_t n = t.size();
  for (size_t i = 0; i < n; ++i) {
    if (token_fits(t, i)) continue;
    const long k = static_cast<long>(i);
    if (i == 0) {
      set_message(format_message(message(272), text_of(t, 0), text_of(t, 1)));
    } else if (i == n - 1) {
      // With only two tokens there is nothing before the first to name.
      const long from = n >= 3 ? k - 2 : 0;
      set_message(format_message(message(272), text_of(t, from), text_of(t, from + 1)));
    } else {
      set_message(format_message(message(273), text_of(t, k - 1), text_of(t, k), text_of(t, k + 1)));
    }
    return fail_at(t[i], -1);
  }
  return ExprOutcome{};
}

ExprOutcome check_expression_nesting(const TokenTable& table) {
  const std::vector<ExprToken>& t = table.tokens;
  for (size_t i = 0; i < t.size(); ++i) {
    if (!t[i].is_operator()) continue;
    const bool right_outside = i + 1 < t.size() && t[i + 1].depth < t[i].depth;
    // Only an operator between two operands needs its left one inside its parentheses.
    const bool left_outside = is_binary(t[i]) && i > 0 && t[i - 1].depth < t[i].depth;
    if (!right_outside && !left_outside) continue;
    const long k = static_cast<long>(i);
    set_message(format_message(message(273), text_of(t, k - 1), text_of(t, k), text_of(t, k + 1)));
    return fail_at(t[i], -1);
  }
  return ExprOutcome{};
}

}  // namespace kolm
