#pragma once
// The inner stages of compiling an expression: the token table, the checks of the token sequence
// and the build of the steps. compile_expression (expression.h) runs them in order; they are
// public for the tests and the fuzz target.

#include <string>
#include <vector>

#include "utilities/expression.h"

namespace kolm {

enum TokenKind : int {
  TOKEN_VARIABLE = 1,
  TOKEN_CONSTANT = 2,  // a number or a bare word
  TOKEN_TEXT = 3,      // a quoted text
  TOKEN_UNARY_MINUS = 4,
  TOKEN_FUNCTION = 5,
  TOKEN_ARITHMETIC = 6,
  TOKEN_COMPARISON = 7,
  TOKEN_LOGICAL = 8,
};

struct ExprToken {
  std::string text;  // as written, or the text that replaced a keyword
  int kind = 0;
  int depth = 0;
  int precedence = -1;
  int offset = 0;  // place in the source text, for the messages that select it
  int length = 0;
  // Variable references.
  int data_set = 0;
  int variable = 0;  // 0-based
  int var_kind = 0;
  bool wildcard = false;
  bool by_name = false;  // written as a bare short name (AGE), which a category code may also be
  // Constants: the value, exact for MISSING, INVALID and the statistic keywords.
  double number = 0;
  bool is_word = false;  // a bare word rather than a number
  bool is_code = false;  // MISSING or INVALID
  int consumed_by = -1;  // the step that took this token
  bool is_operand() const { return kind >= TOKEN_VARIABLE && kind <= TOKEN_TEXT; }
  bool is_operator() const { return kind >= TOKEN_UNARY_MINUS; }
};

// A variable written by its short name (AGE, B.AGE): the span of the source text and the
// variable it stands for, so that the text can be written back in the reference form (A3).
struct NameSpan {
  int offset = 0;
  int length = 0;
  int data_set = 0;
  int variable = 0;  // 0-based
};

struct TokenTable {
  std::vector<ExprToken> tokens;
  std::vector<NameSpan> names;
  int max_depth = 0;
  int n_comparisons = 0;
  int n_logical = 0;
};

// Reads text into table. On failure: the status, the message in the diagnostics, the place.
ExprOutcome tokenize_expression(const ExprContext& context, const std::string& text, TokenTable& table);
// The order of operands and operators; message 272 or 273 and the offending token's place.
ExprOutcome check_expression_syntax(const TokenTable& table);
// Operators against parentheses: an operator may not be closed off from its operands (273).
ExprOutcome check_expression_nesting(const TokenTable& table);
// Makes the steps from a checked table.
ExprOutcome build_expression_steps(const ExprContext& context, TokenTable& table, CompiledExpr& out);

// "A3": the reference of variable (0-based) of data set (0 for A).
std::string variable_reference(int data_set, int variable);

// The variable of data set whose short name is word (letter case ignored), or -1.
int find_short_name(const DataSet& data_set, const std::string& word);

// A failure at a token.
ExprOutcome fail_at(const ExprToken& token, Status status = STATUS_FAIL);

}  // namespace kolm
