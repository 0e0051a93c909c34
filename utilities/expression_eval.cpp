// Evaluating compiled steps for one case. A flat loop over the steps with their results on the
// stack: no allocation, no recursion, no parsing except the whole-number reading of ID texts when
// IDs are compared as numbers. Passes over many cases use the block evaluator
// (expression_block.h), which applies the same value rules (expression_values.h).

#include "utilities/expression.h"
#include "utilities/expression_values.h"

namespace kolm {
namespace {

using namespace expr_values;

// An operand's value for this case.
inline Value load(const CompiledExpr& expr, const ExprOperand& operand, const double* results,
                  const unsigned char* const* records) {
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
    case OperandSource::Variable: break;
  }
  return load_variable(expr, operand, records[operand.data_set] + operand.offset);
}

// Runs the steps; returns the last result, or no value (the missing code for numbers,
// EXPR_MISSING for comparisons and logical steps) from the first step that has none.
double run_steps(const CompiledExpr& expr, const unsigned char* const* records, bool& has_value) {
  double results[TOKEN_CAPACITY];
  double last = 0;
  has_value = true;
  const size_t n = std::min<size_t>(expr.steps.size(), TOKEN_CAPACITY);
  for (size_t s = 0; s < n; ++s) {
    const ExprStep& step = expr.steps[s];
    const Value right = load(expr, step.right, results, records);
    const Value left = is_binary(step) ? load(expr, step.left, results, records) : Value{};
    if (step.kind == StepKind::Comparison || step.kind == StepKind::Logical) {
      last = step.kind == StepKind::Comparison ? compare(expr.codes, step.op, left, right)
                                               : logical(step.op, left.number, right.number);
      if (last == EXPR_MISSING) { has_value = false; return last; }
    } else if (left.state == State::Invalid || right.state == State::Invalid) {
      // An unreadable value has no number to compute with: the step has no value.
      has_value = false;
      return expr.codes.missing;
    } else {
      last = numeric(expr.codes.missing, step.kind, step.op, left.number, right.number);
      if (last == expr.codes.missing) { has_value = false; return last; }
    }
    results[s] = last;
  }
  return last;
}

}  // namespace

double evaluate_condition(const CompiledExpr& expr, const unsigned char* const* records) {
  bool has_value = true;
  const double result = run_steps(expr, records, has_value);
  if (!has_value) return EXPR_MISSING;
  return expr.steps.empty() ? 0.0 : (result != 0 ? 1.0 : 0.0);
}

double evaluate_formula(const CompiledExpr& expr, const unsigned char* const* records) {
  bool has_value = true;
  const double result = run_steps(expr, records, has_value);
  return has_value ? result : expr.codes.missing;
}

}  // namespace kolm
