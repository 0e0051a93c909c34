// Evaluating compiled steps for one case. A flat loop over the steps with their results on the
// stack: no allocation, no recursion, no parsing except the whole-number reading of ID texts when
// IDs are compared as numbers.

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/byte_io.h"
#include "utilities/expression.h"

namespace kolm {
namespace {

enum class State { Plain, Missing, Invalid };

struct Value {
  double number = 0;
  const char* text = nullptr;  // texts: at most MAX_COMPARED_TEXT characters are looked at
  size_t text_size = 0;
  State state = State::Plain;
  bool variable = false;
};

size_t bounded_length(const char* text, size_t limit) {
  const void* end = std::memchr(text, '\0', limit);
  return end == nullptr ? limit : static_cast<size_t>(static_cast<const char*>(end) - text);
}

// An ID's text, or its whole number when IDs are compared as numbers; kept out of load() so that
// the numeric path stays small enough to be inlined.
[[gnu::noinline]] Value load_id(const CompiledExpr& expr, const ExprOperand& operand, const unsigned char* at) {
  Value v;
  v.variable = true;
  const char* text = reinterpret_cast<const char*>(at);
  const size_t size = bounded_length(text, std::min<size_t>(static_cast<size_t>(operand.width), MAX_COMPARED_TEXT));
  if (!expr.ids_as_numbers) {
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

// An operand's value for this case; COUNT and CATEGORIAL codes become the real codes so that
// every later test needs only one pair of them.
inline Value load(const CompiledExpr& expr, const ExprOperand& operand, const double* results,
                  const unsigned char* const* records, const double* aux) {
  Value v;
  switch (operand.source) {
    case OperandSource::Constant:
      v.number = operand.number;
      if (operand.is_text) {
        v.text = operand.text.data();
        v.text_size = bounded_length(v.text, MAX_COMPARED_TEXT);
      }
      return v;
    case OperandSource::Step:
      v.number = results[operand.index];
      return v;
    case OperandSource::Auxiliary:
      v.number = aux == nullptr ? 0.0 : aux[operand.index];
      return v;
    case OperandSource::Variable: break;
  }
  const unsigned char* at = records[operand.data_set] + operand.offset;
  if (operand.kind == ID) return load_id(expr, operand, at);
  v.variable = true;
  const ExprCodes& c = expr.codes;
  if (operand.kind == QUANTITATIVE) {
    v.number = get_le_double(at);
    v.state = v.number == c.missing ? State::Missing : v.number == c.invalid ? State::Invalid : State::Plain;
    return v;
  }
  const std::int32_t n = static_cast<std::int32_t>(get_le32(at));
  v.state = n == c.missing_int ? State::Missing : n == c.invalid_int ? State::Invalid : State::Plain;
  v.number = v.state == State::Missing ? c.missing : v.state == State::Invalid ? c.invalid : n;
  return v;
}

int compare_texts(const Value& a, const Value& b) {
  const size_t n = std::min(a.text_size, b.text_size);
  for (size_t i = 0; i < n; ++i) {
    const int x = std::tolower(static_cast<unsigned char>(a.text[i]));
    const int y = std::tolower(static_cast<unsigned char>(b.text[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.text_size == b.text_size ? 0 : a.text_size < b.text_size ? -1 : 1;
}

double verdict(ExprOp op, int order) {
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
inline double compare(const CompiledExpr& expr, ExprOp op, const Value& left, const Value& right) {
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
  const double own = a.state == State::Missing ? expr.codes.missing : expr.codes.invalid;
  const double other = a.state == State::Missing ? expr.codes.invalid : expr.codes.missing;
  const bool equal = op == ExprOp::Equal;
  if (b.number == own) return equal ? 1 : 0;
  if (b.number == other) return equal ? 0 : 1;
  return EXPR_MISSING;
}

double numeric(const CompiledExpr& expr, const ExprStep& step, double x, double y) {
  const double m = expr.codes.missing;
  if (y == m || (step.kind == StepKind::Arithmetic && x == m)) return m;
  double r = 0;
  switch (step.op) {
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

double logical(ExprOp op, double x, double y) {
  const bool a = x != 0;
  const bool b = y != 0;
  switch (op) {
    case ExprOp::And: return a && b;
    case ExprOp::Or: return a || b;
    case ExprOp::Xor: return a != b;
    default: return !b;
  }
}

// Runs the steps; returns the last result, or no value (the missing code for numbers,
// EXPR_MISSING for comparisons and logical steps) from the first step that has none.
double run_steps(const CompiledExpr& expr, const unsigned char* const* records, const double* aux, bool& has_value) {
  double results[TOKEN_CAPACITY];
  double last = 0;
  has_value = true;
  const size_t n = std::min<size_t>(expr.steps.size(), TOKEN_CAPACITY);
  for (size_t s = 0; s < n; ++s) {
    const ExprStep& step = expr.steps[s];
    const Value right = load(expr, step.right, results, records, aux);
    const bool binary = step.kind == StepKind::Arithmetic || step.kind == StepKind::Comparison ||
                        (step.kind == StepKind::Logical && step.op != ExprOp::Not);
    const Value left = binary ? load(expr, step.left, results, records, aux) : Value{};
    if (step.kind == StepKind::Comparison || step.kind == StepKind::Logical) {
      last = step.kind == StepKind::Comparison ? compare(expr, step.op, left, right)
                                               : logical(step.op, left.number, right.number);
      if (last == EXPR_MISSING) { has_value = false; return last; }
    } else {
      last = numeric(expr, step, left.number, right.number);
      if (last == expr.codes.missing) { has_value = false; return last; }
    }
    results[s] = last;
  }
  return last;
}

}  // namespace

double evaluate_condition(const CompiledExpr& expr, const unsigned char* const* records, const double* aux) {
  bool has_value = true;
  const double result = run_steps(expr, records, aux, has_value);
  if (!has_value) return EXPR_MISSING;
  return expr.steps.empty() ? 0.0 : (result != 0 ? 1.0 : 0.0);
}

double evaluate_formula(const CompiledExpr& expr, const unsigned char* const* records, const double* aux) {
  bool has_value = true;
  const double result = run_steps(expr, records, aux, has_value);
  return has_value ? result : expr.codes.missing;
}

}  // namespace kolm
