// Building the steps of a checked token table. Inside the deepest parentheses first, the operator
// that binds hardest (the leftmost of equals) takes its neighbours as operands; a neighbour that an
// earlier step took stands for that step's whole result. The operands' kinds are checked here, so
// that evaluation never meets a text where it needs a number.

#include <cstdlib>
#include <cstring>

#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "utilities/expression_tokens.h"

namespace kolm {
namespace {

constexpr int NOT_A_NUMBER_MESSAGE = 875;    // "%s cannot be used in a calculation"
constexpr int NOT_A_CONDITION_MESSAGE = 877; // logical operators join comparisons only
constexpr int NAME_OR_CODE_MESSAGE = 1017;   // a bare word that is a short name and a category code

// What an operand is, for the checks of its operator.
enum class Nature { Number, Word, Text, Code, Quantity, Category, Id, Logical };

class Builder {
 public:
  Builder(const ExprContext& context, TokenTable& table, CompiledExpr& out)
      : context_(context), t_(table.tokens), out_(out) {}
  ExprOutcome run(int max_depth);

 private:
  bool ready(size_t i) const;
  long choose(int depth) const;
  ExprOutcome build(size_t i);
  ExprOutcome numeric_operand(size_t j, ExprOperand& operand, const ExprToken& op);
  ExprOutcome logical_operand(size_t j, ExprOperand& operand, const ExprToken& op);
  ExprOutcome comparison(size_t i, ExprStep& step);
  Nature nature(size_t j) const;
  int root_of(int step) const;
  void take(size_t j, ExprOperand& operand, int side);
  const Variable& variable(const ExprToken& token) const {
    return context_.data_sets[static_cast<size_t>(token.data_set)]->vars[static_cast<size_t>(token.variable)];
  }
  // A failure at operand j; an operand that stands for an earlier step's result is shown by the
  // operator being built, at op.
  ExprOutcome fail(size_t j, const std::string& text, size_t op) {
    set_message(text);
    return fail_at(t_[t_[j].consumed_by >= 0 ? op : j]);
  }
  ExprOutcome fail(size_t j, const std::string& text) { return fail(j, text, j); }

  const ExprContext& context_;
  std::vector<ExprToken>& t_;
  CompiledExpr& out_;
};

bool free_operator(const ExprToken& t) { return t.is_operator() && t.consumed_by < 0; }

bool is_prefix(const ExprToken& t) {
  return t.kind == TOKEN_UNARY_MINUS || t.kind == TOKEN_FUNCTION || (t.kind == TOKEN_LOGICAL && t.precedence == 1);
}

// An operator is built once its neighbours are operands or results of built steps.
bool Builder::ready(size_t i) const {
  if (i + 1 >= t_.size() || free_operator(t_[i + 1])) return false;
  return is_prefix(t_[i]) || (i > 0 && !free_operator(t_[i - 1]));
}

long Builder::choose(int depth) const {
  long best = -1;
  for (size_t i = 0; i < t_.size(); ++i) {
    if (!free_operator(t_[i]) || t_[i].depth != depth || !ready(i)) continue;
    if (best < 0 || t_[i].precedence > t_[static_cast<size_t>(best)].precedence) best = static_cast<long>(i);
  }
  return best;
}

int Builder::root_of(int step) const {
  while (out_.steps[static_cast<size_t>(step)].parent >= 0) step = out_.steps[static_cast<size_t>(step)].parent;
  return step;
}

Nature Builder::nature(size_t j) const {
  const ExprToken& t = t_[j];
  if (t.consumed_by >= 0) {
    const StepKind k = out_.steps[static_cast<size_t>(root_of(t.consumed_by))].kind;
    return k == StepKind::Comparison || k == StepKind::Logical ? Nature::Logical : Nature::Number;
  }
  switch (t.kind) {
    case TOKEN_TEXT: return Nature::Text;
    case TOKEN_CONSTANT: return t.is_word ? Nature::Word : t.is_code ? Nature::Code : Nature::Number;
    case TOKEN_VARIABLE:
      if (t.wildcard) return Nature::Quantity;
      if (t.var_kind == CATEGORIAL) return Nature::Category;
      if (t.var_kind == ID) return Nature::Id;
      return Nature::Quantity;
    default: return Nature::Number;  // not reached: operators are built before they are taken
  }
}

// Fills operand from token j (a plain token, or the result of the step that took it) and marks
// the token as taken by the step being built.
void Builder::take(size_t j, ExprOperand& operand, int side) {
  ExprToken& t = t_[j];
  const int this_step = static_cast<int>(out_.steps.size());
  if (t.consumed_by >= 0) {
    const int root = root_of(t.consumed_by);
    ExprStep& child = out_.steps[static_cast<size_t>(root)];
    child.parent = static_cast<std::int16_t>(this_step);
    child.side = static_cast<std::uint8_t>(side);
    operand.source = OperandSource::Step;
    operand.index = root;
    return;
  }
  t.consumed_by = this_step;
  if (t.kind == TOKEN_VARIABLE && !t.wildcard) {
    const DataSet& set = *context_.data_sets[static_cast<size_t>(t.data_set)];
    operand.source = OperandSource::Variable;
    operand.data_set = static_cast<std::uint8_t>(t.data_set);
    operand.kind = static_cast<std::uint8_t>(t.var_kind);
    operand.offset = set.value_offsets[static_cast<size_t>(t.variable)];
    operand.width = set.vars[static_cast<size_t>(t.variable)].width + 1;
  } else {
    operand.source = OperandSource::Constant;
    operand.number = t.kind == TOKEN_VARIABLE ? 0.0 : t.number;  // a wildcard not yet replaced is 0
    std::strncpy(operand.text.data(), t.text.c_str(), MAX_COMPARED_TEXT);
    operand.is_text = t.kind == TOKEN_TEXT;
  }
}

ExprOutcome Builder::numeric_operand(size_t j, ExprOperand& operand, const ExprToken& op) {
  const Nature n = nature(j);
  const size_t at = static_cast<size_t>(&op - t_.data());
  if (n == Nature::Logical) return fail(j, format_message(message(NOT_A_CONDITION_MESSAGE), op.text.c_str()), at);
  if (n != Nature::Number && n != Nature::Code && n != Nature::Quantity) {
    return fail(j, format_message(message(NOT_A_NUMBER_MESSAGE), t_[j].text.c_str()));
  }
  take(j, operand, j > at ? 2 : 1);
  return ExprOutcome{};
}

ExprOutcome Builder::logical_operand(size_t j, ExprOperand& operand, const ExprToken& op) {
  const size_t at = static_cast<size_t>(&op - t_.data());
  if (nature(j) != Nature::Logical) return fail(j, format_message(message(NOT_A_CONDITION_MESSAGE), op.text.c_str()), at);
  take(j, operand, j > at ? 2 : 1);
  return ExprOutcome{};
}

ExprOp comparison_op(const std::string& text) {
  if (text == "=") return ExprOp::Equal;
  if (text == "<>") return ExprOp::NotEqual;
  if (text == "<") return ExprOp::Less;
  if (text == "<=") return ExprOp::LessEqual;
  if (text == ">=") return ExprOp::GreaterEqual;
  return ExprOp::Greater;  // ">" and ">>"
}

// The operands of a comparison: texts face texts, codes face their categorial variable, IDs face
// texts (or, compared as numbers, numbers).
ExprOutcome Builder::comparison(size_t i, ExprStep& step) {
  const size_t sides[2] = {i - 1, i + 1};
  const Nature nat[2] = {nature(sides[0]), nature(sides[1])};
  // A bare short name facing a categorial variable one of whose codes it also is reads two ways.
  for (int s = 0; s < 2; ++s) {
    const ExprToken& t = t_[sides[s]];
    if (!t.by_name || t.consumed_by >= 0 || nat[1 - s] != Nature::Category) continue;
    const Variable& facing = variable(t_[sides[1 - s]]);
    for (const std::string& code : facing.category_codes) {
      if (!same_text_nocase(code, t.text)) continue;
      const std::string ref = variable_reference(t.data_set, t.variable);
      return fail(sides[s], format_message(message(NAME_OR_CODE_MESSAGE), t.text.c_str(), ref.c_str(),
                                           variable(t).long_name.c_str(), t.text.c_str(), facing.long_name.c_str()));
    }
  }
  for (int s = 0; s < 2; ++s) {
    const size_t j = sides[s];
    const size_t other = sides[1 - s];
    const Nature o = nat[1 - s];
    switch (nat[s]) {
      case Nature::Logical:
        return fail(j, format_message(message(NOT_A_CONDITION_MESSAGE), t_[i].text.c_str()), i);
      case Nature::Text:
        // (facing a categorial variable, a quoted text is one of its codes)
        if (o != Nature::Number && o != Nature::Word && o != Nature::Code && o != Nature::Text && o != Nature::Id &&
            o != Nature::Category) {
          return fail(j, format_message(message(520), t_[other].text.c_str()), i);
        }
        break;
      case Nature::Id:
        if (o == Nature::Number || o == Nature::Word || o == Nature::Code || o == Nature::Category ||
            (!context_.ids_as_numbers && o == Nature::Quantity)) {
          return fail(o == Nature::Category || o == Nature::Quantity ? j : other,
                      format_message(message(519), variable(t_[j]).long_name.c_str()));
        }
        break;
      case Nature::Word:
        if (o != Nature::Category && o != Nature::Text) {
          return fail(j, format_message(message(264), t_[j].text.c_str()));
        }
        break;
      default: break;
    }
  }
  ExprOperand* operands[2] = {&step.left, &step.right};
  for (int s = 0; s < 2; ++s) {
    const size_t j = sides[s];
    const ExprToken token = t_[j];  // its state before take() marks it
    take(j, *operands[s], s + 1);
    ExprOperand& operand = *operands[s];
    if (operand.source != OperandSource::Constant) continue;
    const Nature o = nat[1 - s];
    if (o == Nature::Category && !token.is_code) {
      const Variable& v = variable(t_[sides[1 - s]]);
      int found = -1;
      for (size_t c = 0; c < v.category_codes.size() && found < 0; ++c) {
        if (same_text_nocase(v.category_codes[c], token.text)) found = static_cast<int>(c);
      }
      if (found < 0) return fail(j, format_message(message(457), token.text.c_str(), v.long_name.c_str()));
      operand.number = found;
      operand.is_text = false;  // a quoted code is a category number like a bare one
    } else if (o == Nature::Text || o == Nature::Id || token.kind == TOKEN_TEXT) {
      operand.is_text = !context_.ids_as_numbers;
      if (context_.ids_as_numbers) operand.number = static_cast<double>(std::atol(token.text.c_str()));
    }
  }
  return ExprOutcome{};
}

ExprOutcome Builder::build(size_t i) {
  const ExprToken& op = t_[i];
  ExprStep step;
  step.kind = static_cast<StepKind>(op.kind);
  ExprOutcome outcome;
  switch (op.kind) {
    case TOKEN_UNARY_MINUS:
    case TOKEN_FUNCTION: {
      const std::string& f = op.text;
      const bool ln = f.size() == 2 && (f[0] == 'L' || f[0] == 'l');
      step.op = op.kind == TOKEN_UNARY_MINUS ? ExprOp::Negate
                : ln                         ? ExprOp::Ln
                : f.size() == 4              ? ExprOp::Sqrt
                : (f[0] == 'E' || f[0] == 'e') ? ExprOp::Exp
                                               : ExprOp::Log;
      outcome = numeric_operand(i + 1, step.right, op);
      break;
    }
    case TOKEN_ARITHMETIC:
      step.op = op.text == "+" ? ExprOp::Add : op.text == "-" ? ExprOp::Subtract : op.text == "*" ? ExprOp::Multiply
                : op.text == "/" ? ExprOp::Divide : ExprOp::Power;
      outcome = numeric_operand(i - 1, step.left, op);
      if (outcome.ok()) outcome = numeric_operand(i + 1, step.right, op);
      break;
    case TOKEN_COMPARISON:
      step.op = comparison_op(op.text);
      outcome = comparison(i, step);
      break;
    default: {
      char w = static_cast<char>(op.text[0] & ~0x20);
      step.op = w == 'A' ? ExprOp::And : w == 'O' ? ExprOp::Or : w == 'X' ? ExprOp::Xor : ExprOp::Not;
      if (step.op != ExprOp::Not) outcome = logical_operand(i - 1, step.left, op);
      if (outcome.ok()) outcome = logical_operand(i + 1, step.right, op);
    }
  }
  if (!outcome.ok()) return outcome;
  t_[i].consumed_by = static_cast<int>(out_.steps.size());
  out_.steps.push_back(step);
  return ExprOutcome{};
}

ExprOutcome Builder::run(int max_depth) {
  size_t operators = 0;
  for (ExprToken& t : t_) {
    t.consumed_by = -1;
    if (t.is_operator()) ++operators;
  }
  out_.steps.reserve(operators);
  for (int d = max_depth; d >= 0; --d) {
    for (long i; (i = choose(d)) >= 0;) {
      const ExprOutcome outcome = build(static_cast<size_t>(i));
      if (!outcome.ok()) return outcome;
    }
  }
  // The checks let through only sequences that build into one tree over every token; anything
  // else is refused here rather than evaluated in part.
  for (size_t i = 0; i < t_.size(); ++i) {
    const bool left_over = t_[i].consumed_by < 0 ||
                           (t_[i].is_operator() && out_.steps[static_cast<size_t>(t_[i].consumed_by)].parent < 0 &&
                            t_[i].consumed_by + 1 != static_cast<int>(out_.steps.size()));
    if (!left_over) continue;
    const auto text = [&](size_t k) { return k < t_.size() ? t_[k].text.c_str() : ""; };
    return fail(i, format_message(message(273), i > 0 ? text(i - 1) : "", text(i), text(i + 1)));
  }
  return ExprOutcome{};
}

}  // namespace

ExprOutcome build_expression_steps(const ExprContext& context, TokenTable& table, CompiledExpr& out) {
  out = CompiledExpr{};
  out.ids_as_numbers = context.ids_as_numbers;
  out.codes = context.codes;
  out.n_comparisons = table.n_comparisons;
  out.n_logical = table.n_logical;
  Builder builder(context, table, out);
  const ExprOutcome outcome = builder.run(table.max_depth);
  if (!outcome.ok()) out.steps.clear();
  return outcome;
}

}  // namespace kolm
