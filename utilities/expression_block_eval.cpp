// Evaluating compiled steps over a block of cases. Each step is one loop over the block's lanes;
// the plain operators (arithmetic, comparisons of numbers, logical operators) are written without
// branches over a fixed number of lanes, so that the compiler vectorises them. Functions, powers,
// texts and IDs read as numbers go lane by lane through the same rules as the case-by-case
// evaluator (expression_values.h).

#include <cfloat>
#include <cmath>
#include <limits>

#include "utilities/expression_block.h"
#include "utilities/expression_values.h"

namespace kolm {
namespace {

using namespace expr_values;

constexpr int LANES = EXPR_BLOCK_CASES;
constexpr double PLAIN = 0.0;
constexpr double MISSING_CODE = 1.0;
constexpr double INVALID_CODE = 2.0;

bool is_numeric(StepKind kind) { return kind != StepKind::Comparison && kind != StepKind::Logical; }

// std::isfinite written as a comparison, which vectorises.
inline bool finite(double r) { return std::fabs(r) <= DBL_MAX; }

template <class F>
inline void each(double* __restrict r, const double* __restrict x, const double* __restrict y, F f) {
  for (int i = 0; i < LANES; ++i) r[i] = f(x[i], y[i]);
}

// A logical step: its verdict, or no value when an operand (a comparison or logical step) has none.
inline double logic(double a, double b, bool verdict) {
  return a == EXPR_MISSING || b == EXPR_MISSING ? EXPR_MISSING : verdict ? 1.0 : 0.0;
}

// A comparison of two plain numbers, as the order -1/0/1 of the case-by-case rules decides it
// (a NaN compares as equal there, and here).
template <ExprOp OP>
inline bool ordered(double x, double y) {
  if constexpr (OP == ExprOp::Less) return x < y;
  if constexpr (OP == ExprOp::LessEqual) return !(x > y);
  if constexpr (OP == ExprOp::Equal) return !(x < y) && !(x > y);
  if constexpr (OP == ExprOp::NotEqual) return x < y || x > y;
  if constexpr (OP == ExprOp::GreaterEqual) return !(x < y);
  return x > y;
}

// Neither side is a variable: no side carries a code.
template <ExprOp OP>
void compare_plain(double* __restrict r, const double* __restrict x, const double* __restrict y) {
  for (int i = 0; i < LANES; ++i) r[i] = ordered<OP>(x[i], y[i]) ? 1.0 : 0.0;
}

// A QUANTITATIVE variable's state follows from its value (the missing code first).
inline bool coded(double v, double missing, double invalid) { return v == missing || v == invalid; }

// Both sides are variables: a code on either side leaves the comparison without a value.
template <ExprOp OP>
void compare_variables(double* __restrict r, const double* __restrict x, const double* __restrict y,
                       const double* __restrict left_state, const double* __restrict right_state,
                       bool left_from_number, bool right_from_number, double missing, double invalid) {
  for (int i = 0; i < LANES; ++i) {
    const double plain = ordered<OP>(x[i], y[i]) ? 1.0 : 0.0;
    const bool left = left_from_number ? coded(x[i], missing, invalid) : left_state[i] != PLAIN;
    const bool right = right_from_number ? coded(y[i], missing, invalid) : right_state[i] != PLAIN;
    r[i] = left || right ? EXPR_MISSING : plain;
  }
}

// One side is a variable (its state in state), the other a number: a code only answers `=` and
// `<>` against the missing or invalid code.
template <ExprOp OP, bool LEFT_VARIABLE, bool FROM_NUMBER>
void compare_variable(double* __restrict r, const double* __restrict x, const double* __restrict y,
                      const double* __restrict state, double missing, double invalid) {
  for (int i = 0; i < LANES; ++i) {
    const double plain = ordered<OP>(x[i], y[i]) ? 1.0 : 0.0;
    const double value = LEFT_VARIABLE ? x[i] : y[i];
    const bool is_plain = FROM_NUMBER ? !coded(value, missing, invalid) : state[i] == PLAIN;
    double with_code = EXPR_MISSING;
    if constexpr (OP == ExprOp::Equal || OP == ExprOp::NotEqual) {
      const double other_side = LEFT_VARIABLE ? y[i] : x[i];
      const bool is_missing = FROM_NUMBER ? value == missing : state[i] == MISSING_CODE;
      const double own = is_missing ? missing : invalid;
      const double other = is_missing ? invalid : missing;
      const double hit = OP == ExprOp::Equal ? 1.0 : 0.0;
      with_code = other_side == own ? hit : other_side == other ? 1.0 - hit : EXPR_MISSING;
    }
    r[i] = is_plain ? plain : with_code;
  }
}

// Sides: whether each is a variable, and whether its state follows from its value.
struct Sides {
  bool left_variable, right_variable, left_from_number, right_from_number;
};

template <ExprOp OP>
void compare_kernel(double* r, const double* x, const double* y, const double* left_state,
                    const double* right_state, const Sides& sides, const ExprCodes& codes) {
  const double m = codes.missing;
  const double v = codes.invalid;
  if (sides.left_variable && sides.right_variable) {
    compare_variables<OP>(r, x, y, left_state, right_state, sides.left_from_number, sides.right_from_number, m, v);
  } else if (sides.left_variable && sides.left_from_number) {
    compare_variable<OP, true, true>(r, x, y, left_state, m, v);
  } else if (sides.left_variable) {
    compare_variable<OP, true, false>(r, x, y, left_state, m, v);
  } else if (sides.right_variable && sides.right_from_number) {
    compare_variable<OP, false, true>(r, x, y, right_state, m, v);
  } else if (sides.right_variable) {
    compare_variable<OP, false, false>(r, x, y, right_state, m, v);
  } else {
    compare_plain<OP>(r, x, y);
  }
}

}  // namespace

BlockEvaluator::BlockEvaluator(const CompiledExpr& expr)
    : codes_(expr.codes), ids_as_numbers_(expr.ids_as_numbers) {
  constexpr std::size_t B = EXPR_BLOCK_CASES;
  const std::size_t n = std::min<std::size_t>(expr.steps.size(), TOKEN_CAPACITY);
  empty_ = n == 0;
  std::size_t next = 0;
  const std::size_t zeros = next;  // the lanes of an operand that has none (and the states of non-variables)
  next += B;
  // A step's result is read by one later step; its lanes serve again once that step has run.
  std::vector<std::size_t> last_use(n, n);
  for (std::size_t s = 0; s < n; ++s) {
    for (const ExprOperand* o : {&expr.steps[s].left, &expr.steps[s].right}) {
      if (o->source == OperandSource::Step && o->index >= 0 && static_cast<std::size_t>(o->index) < s) {
        last_use[static_cast<std::size_t>(o->index)] = s;
      }
    }
  }
  std::vector<std::size_t> results(n, zeros);
  std::vector<std::size_t> spare;
  Constants constants;
  steps_.reserve(n);
  for (std::size_t s = 0; s < n; ++s) {
    const ExprStep& e = expr.steps[s];
    Step step;
    step.kind = e.kind;
    step.op = e.op;
    const bool compared = e.kind == StepKind::Comparison;
    step.right = lanes_of(e.right, compared, s, results, constants, next);
    step.left.numbers = step.left.states = zeros;
    if (is_binary(e)) step.left = lanes_of(e.left, compared, s, results, constants, next);
    if (spare.empty()) {
      step.result = next;
      next += B;
    } else {
      step.result = spare.back();
      spare.pop_back();
    }
    results[s] = step.result;
    for (const ExprOperand* o : {&e.left, &e.right}) {
      if (o->source != OperandSource::Step || o->index < 0 || static_cast<std::size_t>(o->index) >= s) continue;
      const auto t = static_cast<std::size_t>(o->index);
      if (last_use[t] == s) {
        spare.push_back(results[t]);
        last_use[t] = n;  // a step that reads it on both sides frees it once
      }
    }
    steps_.push_back(step);
  }
  last_ = empty_ ? zeros : results[n - 1];
  last_numeric_ = !empty_ && is_numeric(steps_.back().kind);
  arena_.assign(next, 0.0);
  for (const auto& [offset, value] : constants) std::fill(at(offset), at(offset) + B, value);
  static const char nothing[1] = "";
  texts_.assign(text_sizes_.size(), nothing);
}

BlockEvaluator::Lanes BlockEvaluator::lanes_of(const ExprOperand& operand, bool compared, std::size_t step,
                                               const std::vector<std::size_t>& results, Constants& constants,
                                               std::size_t& next) {
  constexpr std::size_t B = EXPR_BLOCK_CASES;
  Lanes lanes;
  lanes.numbers = lanes.states = 0;  // the zero lanes
  switch (operand.source) {
    case OperandSource::Constant:
      lanes.numbers = next;
      next += B;
      constants.emplace_back(lanes.numbers, operand.number);
      lanes.text = operand.is_text;
      lanes.constant = operand.text;
      lanes.constant[MAX_COMPARED_TEXT] = '\0';
      return lanes;
    case OperandSource::Step:
      if (operand.index >= 0 && static_cast<std::size_t>(operand.index) < step) {
        lanes.numbers = results[static_cast<std::size_t>(operand.index)];
        lanes.arithmetic = is_numeric(steps_[static_cast<std::size_t>(operand.index)].kind);
      }
      return lanes;
    case OperandSource::Variable: break;
  }
  const bool text = operand.kind == ID && !ids_as_numbers_;
  const auto offset = static_cast<std::size_t>(operand.offset);
  Column* column = nullptr;
  for (Column& c : columns_) {
    if (c.data_set == operand.data_set && c.kind == operand.kind && c.offset == offset &&
        c.width == static_cast<std::size_t>(operand.width) && c.compared == compared) {
      column = &c;
    }
  }
  if (column == nullptr) {
    Column c;
    c.data_set = operand.data_set;
    c.kind = operand.kind;
    c.offset = offset;
    c.width = static_cast<std::size_t>(operand.width);
    c.compared = compared;
    c.numbers = next;
    c.states = next + B;
    next += 2 * B;
    if (text) {
      c.texts = static_cast<int>(text_sizes_.size() / B);
      text_sizes_.resize(text_sizes_.size() + B, 0);
    }
    columns_.push_back(c);
    column = &columns_.back();
  }
  lanes.numbers = column->numbers;
  lanes.states = column->states;
  lanes.texts = column->texts;
  lanes.variable = true;
  lanes.from_number = operand.kind == QUANTITATIVE;
  lanes.text = text;
  return lanes;
}

void BlockEvaluator::gather(const RecordBlock& block) {
  const ExprCodes& c = codes_;
  const int n = block.n;
  for (const Column& column : columns_) {
    const unsigned char* p = block.base[static_cast<std::size_t>(column.data_set)] + column.offset;
    const std::size_t stride = block.stride[static_cast<std::size_t>(column.data_set)];
    double* __restrict numbers = at(column.numbers);
    double* __restrict states = at(column.states);
    // The states without branches: each code adds its own number. Arithmetic reads an invalid
    // value as one without a value, the missing code.
    if (column.kind == QUANTITATIVE && column.compared) {  // its states follow from its values
      for (int i = 0; i < n; ++i, p += stride) numbers[i] = record_double(p);
    } else if (column.kind == QUANTITATIVE) {
      for (int i = 0; i < n; ++i, p += stride) {
        const double v = record_double(p);
        numbers[i] = v == c.invalid ? c.missing : v;
      }
    } else if (column.kind != ID && !column.compared) {
      for (int i = 0; i < n; ++i, p += stride) {
        const std::int32_t k = record_int32(p);
        numbers[i] = k == c.missing_int || k == c.invalid_int ? c.missing : k;
      }
    } else if (column.kind != ID) {
      for (int i = 0; i < n; ++i, p += stride) {
        const std::int32_t k = record_int32(p);
        const bool missing = k == c.missing_int;
        const bool invalid = !missing && k == c.invalid_int;
        numbers[i] = missing ? c.missing : invalid ? c.invalid : k;
        states[i] = static_cast<double>(missing) * MISSING_CODE + static_cast<double>(invalid) * INVALID_CODE;
      }
    } else if (column.texts >= 0) {
      const auto first = static_cast<std::size_t>(column.texts) * EXPR_BLOCK_CASES;
      const std::size_t limit = std::min<std::size_t>(column.width, MAX_COMPARED_TEXT);
      for (int i = 0; i < n; ++i, p += stride) {
        const char* text = reinterpret_cast<const char*>(p);
        texts_[first + static_cast<std::size_t>(i)] = text;
        text_sizes_[first + static_cast<std::size_t>(i)] = bounded_length(text, limit);
      }
    } else {
      for (int i = 0; i < n; ++i, p += stride) {
        numbers[i] = load_id(true, static_cast<std::int32_t>(column.width), p).number;
      }
    }
  }
}

void BlockEvaluator::compare(const Step& step, int n) {
  double* r = at(step.result);
  const double* x = at(step.left.numbers);
  const double* y = at(step.right.numbers);
  if (step.left.text || step.right.text) {
    // Texts and IDs: lane by lane, through the case-by-case rules.
    const auto value = [&](const Lanes& lanes, int i) {
      Value v;
      v.number = at(lanes.numbers)[i];
      v.state = static_cast<State>(static_cast<int>(at(lanes.states)[i]));
      if (lanes.from_number) {
        v.state = v.number == codes_.missing ? State::Missing : v.number == codes_.invalid ? State::Invalid : State::Plain;
      }
      v.variable = lanes.variable;
      if (lanes.texts >= 0) {
        const std::size_t k = static_cast<std::size_t>(lanes.texts) * EXPR_BLOCK_CASES + static_cast<std::size_t>(i);
        v.text = texts_[k];
        v.text_size = text_sizes_[k];
      } else if (lanes.text) {
        v.text = lanes.constant.data();
        v.text_size = bounded_length(v.text, MAX_COMPARED_TEXT);
      }
      return v;
    };
    for (int i = 0; i < n; ++i) r[i] = expr_values::compare(codes_, step.op, value(step.left, i), value(step.right, i));
  } else {
    compare_numbers(step, r, x, y);
  }
  // An operand computed by arithmetic that had no value leaves the comparison without one.
  const double m = codes_.missing;
  for (const Lanes* side : {&step.left, &step.right}) {
    if (!side->arithmetic) continue;
    const double* v = at(side->numbers);
    for (int i = 0; i < LANES; ++i) r[i] = v[i] == m ? EXPR_MISSING : r[i];
  }
}

void BlockEvaluator::compare_numbers(const Step& step, double* r, const double* x, const double* y) {
  const double* ls = at(step.left.states);
  const double* rs = at(step.right.states);
  const Sides sides{step.left.variable, step.right.variable, step.left.from_number, step.right.from_number};
  switch (step.op) {
    case ExprOp::Less: compare_kernel<ExprOp::Less>(r, x, y, ls, rs, sides, codes_); break;
    case ExprOp::LessEqual: compare_kernel<ExprOp::LessEqual>(r, x, y, ls, rs, sides, codes_); break;
    case ExprOp::Equal: compare_kernel<ExprOp::Equal>(r, x, y, ls, rs, sides, codes_); break;
    case ExprOp::NotEqual: compare_kernel<ExprOp::NotEqual>(r, x, y, ls, rs, sides, codes_); break;
    case ExprOp::GreaterEqual: compare_kernel<ExprOp::GreaterEqual>(r, x, y, ls, rs, sides, codes_); break;
    default: compare_kernel<ExprOp::Greater>(r, x, y, ls, rs, sides, codes_); break;
  }
}

void BlockEvaluator::run(const RecordBlock& block) {
  gather(block);
  const double m = codes_.missing;
  for (const Step& step : steps_) {
    double* r = at(step.result);
    const double* x = at(step.left.numbers);
    const double* y = at(step.right.numbers);
    if (step.kind == StepKind::Comparison) {
      compare(step, block.n);
      continue;
    }
    if (step.kind == StepKind::Logical) {
      switch (step.op) {
        case ExprOp::And: each(r, x, y, [](double a, double b) { return logic(a, b, a != 0 && b != 0); }); break;
        case ExprOp::Or: each(r, x, y, [](double a, double b) { return logic(a, b, a != 0 || b != 0); }); break;
        case ExprOp::Xor: each(r, x, y, [](double a, double b) { return logic(a, b, (a != 0) != (b != 0)); }); break;
        default: each(r, x, y, [](double, double b) { return logic(0, b, b == 0); }); break;
      }
      continue;
    }
    // Unary minus, functions and arithmetic: the missing code when an operand is missing or
    // invalid (gathered as missing) or the result is not a finite number.
    switch (step.op) {
      case ExprOp::Negate:
        each(r, x, y, [m](double, double b) { const double v = -b; return b == m || !finite(v) ? m : v; });
        break;
      case ExprOp::Add:
        each(r, x, y, [m](double a, double b) { const double v = a + b; return a == m || b == m || !finite(v) ? m : v; });
        break;
      case ExprOp::Subtract:
        each(r, x, y, [m](double a, double b) { const double v = a - b; return a == m || b == m || !finite(v) ? m : v; });
        break;
      case ExprOp::Multiply:
        each(r, x, y, [m](double a, double b) { const double v = a * b; return a == m || b == m || !finite(v) ? m : v; });
        break;
      case ExprOp::Divide:
        each(r, x, y, [m](double a, double b) {
          const double v = a / b;
          return a == m || b == m || b == 0 || !finite(v) ? m : v;
        });
        break;
      default:  // functions and powers, lane by lane
        for (int i = 0; i < block.n; ++i) r[i] = numeric(m, step.kind, step.op, x[i], y[i]);
        break;
    }
  }
}

void BlockEvaluator::conditions(const RecordBlock& block, double* out) {
  run(block);
  const double* last = at(last_);
  for (int i = 0; i < block.n; ++i) out[i] = none(last, i) ? EXPR_MISSING : empty_ ? 0.0 : last[i] != 0 ? 1.0 : 0.0;
}

void BlockEvaluator::holds(const RecordBlock& block, unsigned char* out) {
  run(block);
  const double* last = at(last_);
  if (empty_) {
    std::fill(out, out + block.n, 0);
    return;
  }
  for (int i = 0; i < block.n; ++i) out[i] = !none(last, i) && last[i] != 0 ? 1 : 0;
}

void BlockEvaluator::formulas(const RecordBlock& block, double* out) {
  run(block);
  const double* last = at(last_);
  const double m = codes_.missing;
  for (int i = 0; i < block.n; ++i) out[i] = none(last, i) ? m : last[i];
}

}  // namespace kolm
