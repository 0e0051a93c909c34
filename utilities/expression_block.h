#pragma once
// Evaluating a compiled expression over a block of cases at once. The variables the expression
// reads are gathered into columns, then each step runs over the whole block in a tight loop that
// the compiler can vectorise; which stored values were the missing or invalid code travels in a
// state column beside each variable. A case without a value keeps none up the tree: arithmetic
// gives the missing code for a missing operand, and comparisons and logical steps pass
// EXPR_MISSING up from theirs. Every case gets exactly the result evaluate_condition /
// evaluate_formula give it alone.
// The evaluator lays out its columns once when it is made; evaluating a block allocates nothing.
//
//   BlockEvaluator evaluator(expr);          // after compile_expression
//   RecordBlock block;                       // per data set: first record and record size
//   evaluator.holds(block, selected);        // 1 where the condition holds, for block.n cases

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "utilities/expression.h"

namespace kolm {

// Cases of one block; 1024 is a power of two, so the progress checks every PROGRESS_STEP cases
// fall on block ends.
constexpr int EXPR_BLOCK_CASES = 1024;

// The records of one block of cases: case i of data set k starts at base[k] + i * stride[k]
// (the data sets the expression names, in the order of its context).
struct RecordBlock {
  std::array<const unsigned char*, MAX_NAMED_DATA_SETS> base{};
  std::array<std::size_t, MAX_NAMED_DATA_SETS> stride{};
  int n = 0;  // cases, at most EXPR_BLOCK_CASES
};

class BlockEvaluator {
 public:
  // Lays out the columns for expr. Throws std::bad_alloc when memory runs out.
  explicit BlockEvaluator(const CompiledExpr& expr);

  // out[i], i < block.n: what evaluate_condition gives case i (1, 0 or EXPR_MISSING).
  void conditions(const RecordBlock& block, double* out);
  // out[i] = 1 where the condition holds for case i (evaluate_condition gives 1), else 0.
  void holds(const RecordBlock& block, unsigned char* out);
  // out[i]: what evaluate_formula gives case i.
  void formulas(const RecordBlock& block, double* out);

 private:
  // Where an operand's values lie: offsets of lane arrays in arena_.
  struct Lanes {
    std::size_t numbers = 0;
    std::size_t states = 0;  // 0 a plain value, 1 the missing code, 2 the invalid code (not for
                             // QUANTITATIVE variables, whose value tells)
    int texts = -1;          // an ID read as text: its column in texts_
    bool variable = false;
    bool from_number = false;  // a QUANTITATIVE variable: its state follows from its value
    bool arithmetic = false; // the result of a numeric step: the missing code there means no value
    bool text = false;       // a text: a quoted constant or an ID read as text
    std::array<char, MAX_COMPARED_TEXT + 1> constant{};  // a text constant, NUL-terminated
  };
  struct Step {
    StepKind kind = StepKind::Arithmetic;
    ExprOp op = ExprOp::Add;
    Lanes left, right;
    std::size_t result = 0;
  };
  // A variable read from the records, once however often the expression names it.
  struct Column {
    int data_set = 0;
    int kind = 0;
    std::size_t offset = 0;
    std::size_t width = 0;  // ID: bytes of its text field
    std::size_t numbers = 0;
    std::size_t states = 0;
    int texts = -1;
    bool compared = false;  // read by comparisons (states needed); else by arithmetic (codes have no value)
  };

  // Lanes that hold one value for every case: (offset in arena_, value).
  using Constants = std::vector<std::pair<std::size_t, double>>;
  Lanes lanes_of(const ExprOperand& operand, bool compared, std::size_t step, const std::vector<std::size_t>& results,
                 Constants& constants, std::size_t& next);
  // Case i has no value: the last result is the missing code (numbers) or EXPR_MISSING.
  bool none(const double* last, int i) const { return last[i] == (last_numeric_ ? codes_.missing : EXPR_MISSING); }
  void gather(const RecordBlock& block);
  void run(const RecordBlock& block);
  void compare(const Step& step, int n);
  void compare_numbers(const Step& step, double* r, const double* x, const double* y);
  double* at(std::size_t offset) { return arena_.data() + offset; }

  ExprCodes codes_;
  bool ids_as_numbers_ = false;
  bool empty_ = true;
  std::vector<Column> columns_;
  std::vector<Step> steps_;
  std::vector<double> arena_;  // every lane array, EXPR_BLOCK_CASES doubles each
  std::vector<const char*> texts_;    // ID texts, EXPR_BLOCK_CASES per column
  std::vector<std::size_t> text_sizes_;
  std::size_t last_ = 0;       // the last step's results
  bool last_numeric_ = false;  // the last step is unary minus, a function or arithmetic
};

}  // namespace kolm
