#pragma once
// The expression language: conditions that choose cases and formulas that compute a value per
// case. A text is compiled once (tokens, syntax and nesting checks, steps) into a CompiledExpr,
// which is then evaluated once per case against the current record of each data set it names.
// Evaluation reads the records in place, allocates nothing and does not recurse. Passes over many
// cases evaluate a block of cases at a time with the same results (utilities/expression_block.h).
//
// Compiling never reads a global: the data sets, the use and the codes come in an ExprContext.
// Failures leave their message in the calling thread's diagnostics and, where the fault is a
// piece of the text, its place (offset and length) in the ExprOutcome.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/status.h"
#include "datasets/data_set.h"

namespace kolm {

// Result of a comparison, a logical step or a whole condition that has no value for a case.
constexpr double EXPR_MISSING = -998.0;
constexpr int TOKEN_CAPACITY = 100;    // tokens of one expression
constexpr int MAX_WORD_LETTERS = 15;   // letters of a word
constexpr int MAX_QUOTED_TEXT = 14;    // characters between quotes
constexpr int MAX_TOKEN_TEXT = 23;     // characters of a number or reference
constexpr int MAX_COMPARED_TEXT = 15;  // characters of a text that a comparison looks at
constexpr int MAX_NAMED_DATA_SETS = 9; // data sets one expression may name (letters A..I)

// Which command compiles: the selection names several data sets; the cross-tabulation,
// correlation and variable-settings conditions one; the new-variable formulas and their
// IF conditions name the data sets of the merge.
enum class ExprUse { Select, Crosstab, Correl, SetVar, MergeFormula, MergeCondition };

struct ExprCodes {
  double missing = -9999.0;  // missing-value code (QUANTITATIVE)
  double invalid = -998.0;   // invalid-value code (QUANTITATIVE)
  std::int32_t missing_int = -9999;
  std::int32_t invalid_int = -998;
};

// What a compilation may name and how. data_sets[0] is `A`, [1] is `B`, ...; they are only
// read while compiling (names, kinds, record layout, category codes, statistics for the
// TOTAL/MEAN/STDEV keywords).
struct ExprContext {
  ExprUse use = ExprUse::Crosstab;
  std::vector<const DataSet*> data_sets;
  bool ids_as_numbers = false;
  ExprCodes codes;
  std::string total_word = "TOTAL";  // the statistic keywords of the interface language
  std::string mean_word = "MEAN";
};

// The codes and keywords of the running program (settings and message table).
ExprContext program_expr_context(ExprUse use, std::vector<const DataSet*> data_sets, bool ids_as_numbers);

// Where an operand's value comes from.
enum class OperandSource : std::uint8_t { Constant, Variable, Step };

struct ExprOperand {
  OperandSource source = OperandSource::Constant;
  std::uint8_t data_set = 0;  // Variable: index in the context's list
  std::uint8_t kind = 0;      // Variable: its kind
  bool is_text = false;       // a text (quoted, or an ID read as text)
  std::int32_t offset = 0;    // Variable: byte offset of its value in a record
  std::int32_t width = 0;     // Variable of kind ID: bytes of its text field
  std::int32_t index = 0;     // Step: the step whose result this is
  double number = 0;          // Constant: its value
  std::array<char, MAX_COMPARED_TEXT + 1> text{};  // Constant text, NUL-terminated
};

enum class StepKind : std::uint8_t { UnaryMinus = 4, Function = 5, Arithmetic = 6, Comparison = 7, Logical = 8 };
enum class ExprOp : std::uint8_t {
  Negate, Ln, Log, Exp, Sqrt,               // unary minus and functions (right operand)
  Add, Subtract, Multiply, Divide, Power,   // arithmetic
  Less, LessEqual, Equal, NotEqual, GreaterEqual, Greater,  // comparisons
  And, Or, Xor, Not,                        // logical (NOT: right operand)
};

// One operator applied to its operands; steps run in order, children before their parents.
struct ExprStep {
  StepKind kind = StepKind::Arithmetic;
  ExprOp op = ExprOp::Add;
  ExprOperand left;   // unused by unary minus, functions and NOT
  ExprOperand right;
  std::int16_t parent = -1;  // the step that takes this result, -1 for the outermost
  std::uint8_t side = 0;     // 1 left, 2 right of the parent
};

struct CompiledExpr {
  std::vector<ExprStep> steps;
  int n_comparisons = 0;
  int n_logical = 0;
  bool ids_as_numbers = false;
  ExprCodes codes;
  int category = 0;  // the category an IF ... VAL line assigns (set by its caller)
  bool empty() const { return steps.empty(); }
};

// The result of compiling: status STATUS_OK, or the failure with its message in the diagnostics.
// offset/length locate the offending text (offset -1: the fault has no place, such as an unclosed
// parenthesis at the end).
struct ExprOutcome {
  Status status = STATUS_OK;
  int offset = -1;
  int length = 0;
  bool ok() const { return status == STATUS_OK; }
};

// Every check and the build, for a condition (which must hold a comparison: message 271) or a
// formula (which may not: message 468). On failure out is left empty.
ExprOutcome compile_expression(const ExprContext& context, const std::string& text, CompiledExpr& out);

// One case: records[k] is the current record of context data set k (only those the expression
// names are read). Returns 1, 0 or EXPR_MISSING; a case where any step has no value gives
// EXPR_MISSING.
double evaluate_condition(const CompiledExpr& expr, const unsigned char* const* records);
// The value of the last step, or the missing-value code as soon as a step has no value. A step
// has no value when an operand of a calculation (unary minus, function, arithmetic) is missing
// or invalid; comparisons ask about either code with `= MISSING`, `= INVALID`.
double evaluate_formula(const CompiledExpr& expr, const unsigned char* const* records);

// text with every variable written by its short name (AGE, B.AGE) written by its reference (A3,
// B7) and every other character kept: the form of the log and of the logged commands, which
// reads the same whatever the short names become. text itself when it does not tokenize.
std::string expression_reference_form(const ExprContext& context, const std::string& text);

// The text shown for an expression: every reference to a variable of the first count data sets
// becomes its long name in double quotes; other text is kept as written.
std::string expression_display_form(const std::string& text, const std::vector<const DataSet*>& data_sets,
                                    int count);

}  // namespace kolm
