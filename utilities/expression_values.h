#pragma once
// The value rules of expression evaluation, shared by the case-by-case evaluator
// (expression_eval.cpp) and the block evaluator (expression_block_eval.cpp) so that both apply
// the very same tests to missing and invalid values, texts and IDs. Internal to those two files.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "utilities/expression.h"
#include "utilities/record_fields.h"

namespace kolm::expr_values {

enum class State : unsigned char { Plain, Missing, Invalid };

struct Value {
  double number = 0;
  const char* text = nullptr;  // texts: at most MAX_COMPARED_TEXT characters are looked at
  size_t text_size = 0;
  State state = State::Plain;
  bool variable = false;
};

inline size_t bounded_length(const char* text, size_t limit) {
  const void* end = std::memchr(text, '\0', limit);
  return end == nullptr ? limit : static_cast<size_t>(static_cast<const char*>(end) - text);
}

// An ID's text, or its whole number when IDs are compared as numbers; kept out of load() so that
// the numeric path stays small enough to be inlined.
[[gnu::noinline]] inline Value load_id(bool ids_as_numbers, std::int32_t width, const unsigned char* at) {
  Value v;
  v.variable = true;
  const char* text = reinterpret_cast<const char*>(at);
  const size_t size = bounded_length(text, std::min<size_t>(static_cast<size_t>(width), MAX_COMPARED_TEXT));
  if (!ids_as_numbers) {
    v.text = text;
    v.text_size = size;
    return v;
  }
  char digits[MAX_COMPARED_TEXT + 1];
  std::memcpy(digits, text, size);
  digits[size] = '\0';
  v.number = static_cast<double>(std::atol(digits));
  return v;
}

// A stored value of a variable: COUNT and CATEGORIAL codes become the real codes so that every
// later test needs only one pair of them; the state says which code the stored value was.
inline Value load_variable(const CompiledExpr& expr, const ExprOperand& operand, const unsigned char* at) {
  if (operand.kind == ID) return load_id(expr.ids_as_numbers, operand.width, at);
  Value v;
  v.variable = true;
  const ExprCodes& c = expr.codes;
  if (operand.kind == QUANTITATIVE) {
    v.number = record_double(at);
    v.state = v.number == c.missing ? State::Missing : v.number == c.invalid ? State::Invalid : State::Plain;
    return v;
  }
  const std::int32_t n = record_int32(at);
  v.state = n == c.missing_int ? State::Missing : n == c.invalid_int ? State::Invalid : State::Plain;
  v.number = v.state == State::Missing ? c.missing : v.state == State::Invalid ? c.invalid : n;
  return v;
}

inline int compare_texts(const Value& a, const Value& b) {
  const size_t n = std::min(a.text_size, b.text_size);
  for (size_t i = 0; i < n; ++i) {
    const int x = std::tolower(static_cast<unsigned char>(a.text[i]));
    const int y = std::tolower(static_cast<unsigned char>(b.text[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.text_size == b.text_size ? 0 : a.text_size < b.text_size ? -1 : 1;
}

inline double verdict(ExprOp op, int order) {
  switch (op) {
    case ExprOp::Less: return order < 0;
    case ExprOp::LessEqual: return order <= 0;
    case ExprOp::Equal: return order == 0;
    case ExprOp::NotEqual: return order != 0;
    case ExprOp::GreaterEqual: return order >= 0;
    default: return order > 0;
  }
}

// A variable holding the missing or invalid code has no value for a comparison, except that
// `= MISSING`, `<> MISSING`, `= INVALID` and `<> INVALID` ask exactly about those codes.
inline double compare(const ExprCodes& codes, ExprOp op, const Value& left, const Value& right) {
  if (left.state == State::Plain && right.state == State::Plain) {
    if (left.text != nullptr || right.text != nullptr) {
      if (left.text == nullptr || right.text == nullptr) return EXPR_MISSING;
      return verdict(op, compare_texts(left, right));
    }
    return verdict(op, left.number < right.number ? -1 : left.number > right.number ? 1 : 0);
  }
  if (op != ExprOp::Equal && op != ExprOp::NotEqual) return EXPR_MISSING;
  const bool swapped = left.state == State::Plain;  // the variable with a code on the left
  const Value& a = swapped ? right : left;
  const Value& b = swapped ? left : right;
  if (b.variable || b.text != nullptr) return EXPR_MISSING;
  const double own = a.state == State::Missing ? codes.missing : codes.invalid;
  const double other = a.state == State::Missing ? codes.invalid : codes.missing;
  const bool equal = op == ExprOp::Equal;
  if (b.number == own) return equal ? 1 : 0;
  if (b.number == other) return equal ? 0 : 1;
  return EXPR_MISSING;
}

// Unary minus, functions and arithmetic: the missing code when an operand is missing, a function
// has no value for its argument, a division is by zero or the result overflows. (An invalid
// operand has no value either; the evaluators settle that before, from its state.)
inline double numeric(double missing, StepKind kind, ExprOp op, double x, double y) {
  const double m = missing;
  if (y == m || (kind == StepKind::Arithmetic && x == m)) return m;
  double r = 0;
  switch (op) {
    case ExprOp::Negate: r = -y; break;
    case ExprOp::Ln: if (y <= 0) return m; r = std::log(y); break;
    case ExprOp::Log: if (y <= 0) return m; r = std::log10(y); break;
    case ExprOp::Exp: r = std::exp(y); break;
    case ExprOp::Sqrt: if (y < 0) return m; r = std::sqrt(y); break;
    case ExprOp::Add: r = x + y; break;
    case ExprOp::Subtract: r = x - y; break;
    case ExprOp::Multiply: r = x * y; break;
    case ExprOp::Divide: if (y == 0) return m; r = x / y; break;
    default: if (x <= 0) return m; r = std::pow(x, y); break;
  }
  return std::isfinite(r) ? r : m;  // an overflow has no value either
}

inline double logical(ExprOp op, double x, double y) {
  const bool a = x != 0;
  const bool b = y != 0;
  switch (op) {
    case ExprOp::And: return a && b;
    case ExprOp::Or: return a || b;
    case ExprOp::Xor: return a != b;
    default: return !b;
  }
}

inline bool is_binary(const ExprStep& step) {
  return step.kind == StepKind::Arithmetic || step.kind == StepKind::Comparison ||
         (step.kind == StepKind::Logical && step.op != ExprOp::Not);
}

}  // namespace kolm::expr_values
