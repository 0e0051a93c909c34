// Random well-formed conditions, written out as a user would type them (fewest parentheses), are
// evaluated by the compiled steps and by a small tree evaluator written here from the rules of the
// language: left-associative operators by precedence, a unary minus binding hardest, no value
// through every operator. The block evaluator must then give every case of many random records
// exactly, bit for bit, what the case-by-case evaluation gives it.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "core/diagnostics.h"
#include "expression_fixture.h"
#include "utilities/expression_block.h"

namespace kolm {
namespace {

using test::Case;
using test::ExpressionTest;

constexpr double MISS = -9999;
constexpr double INV = -998;

struct Node {
  enum Kind { Var, Num, Neg, Func, Bin, Cmp, Logic, Not } kind;
  std::string op;  // operator, function name, or variable reference
  double number = 0;
  std::unique_ptr<Node> a, b;
};

int precedence(const Node& n) {
  switch (n.kind) {
    case Node::Bin: return n.op == "^" ? 4 : (n.op == "*" || n.op == "/") ? 3 : 2;
    case Node::Cmp: return 1;
    case Node::Logic: return 0;
    default: return 9;  // leaves, unary minus and functions print without parentheses around them
  }
}

std::string number_text(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", x);
  return text;
}

// Appends the parts (GCC's -O3 misreads chains of + on temporaries as overlapping copies).
std::string joined(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) out.append(part);
  return out;
}

// Parentheses only where the precedence (or the left association) needs them.
std::string print(const Node& n) {
  const auto side = [&](const Node& child, bool right) {
    const bool wrap = precedence(child) < precedence(n) || (right && precedence(child) == precedence(n));
    return wrap ? joined({"(", print(child), ")"}) : print(child);
  };
  switch (n.kind) {
    case Node::Var: return n.op;
    case Node::Num: return number_text(n.number);
    case Node::Neg: return n.a->kind == Node::Var ? joined({"-", print(*n.a)}) : joined({"-(", print(*n.a), ")"});
    case Node::Func: return joined({"-(", n.op, "(", print(*n.a), "))"});  // a function may not follow an operator
    case Node::Not: return joined({"NOT (", print(*n.a), ")"});
    default: return joined({side(*n.a, false), " ", n.op, " ", side(*n.b, true)});
  }
}

struct Env {
  double a1, a2, a5, b1;
};

// The value, or nullopt-like "none" through the flag; variables that hold a code are remembered
// so that a comparison with them has no value.
double value(const Node& n, const Env& e, bool& none, bool& coded) {
  coded = false;
  switch (n.kind) {
    case Node::Var: {
      const double x = n.op == "A1" ? e.a1 : n.op == "A2" ? e.a2 : n.op == "A5" ? e.a5 : e.b1;
      if (x == MISS) none = true;
      coded = x == MISS || x == INV;
      return x;
    }
    case Node::Num: return n.number;
    case Node::Neg: {
      bool c;
      const double x = value(*n.a, e, none, c);
      if (c) none = true;  // an invalid value has no number to compute with
      return -x;
    }
    case Node::Func: {
      bool c;
      const double x = value(*n.a, e, none, c);
      if (c) none = true;
      double r = 0;
      if (n.op == "LN") { if (x <= 0) none = true; else r = std::log(x); }
      if (n.op == "LOG") { if (x <= 0) none = true; else r = std::log10(x); }
      if (n.op == "SQRT") { if (x < 0) none = true; else r = std::sqrt(x); }
      if (n.op == "EXP") r = std::exp(x);
      if (!std::isfinite(r)) none = true;
      return -r;
    }
    case Node::Bin: {
      bool ca, cb;
      const double x = value(*n.a, e, none, ca);
      const double y = value(*n.b, e, none, cb);
      if (ca || cb) none = true;
      double r = 0;
      if (n.op == "+") r = x + y;
      if (n.op == "-") r = x - y;
      if (n.op == "*") r = x * y;
      if (n.op == "/") { if (y == 0) none = true; else r = x / y; }
      if (n.op == "^") { if (x <= 0) none = true; else r = std::pow(x, y); }
      if (!std::isfinite(r) || r == MISS) none = true;
      return r;
    }
    case Node::Cmp: {
      bool ca, cb;
      const double x = value(*n.a, e, none, ca);
      const double y = value(*n.b, e, none, cb);
      if (ca || cb) none = true;
      const std::string& o = n.op;
      return o == "<" ? x < y : o == "<=" ? x <= y : o == "=" ? x == y : o == "<>" ? x != y : o == ">=" ? x >= y : x > y;
    }
    case Node::Logic: {
      bool c;
      const bool x = value(*n.a, e, none, c) != 0;
      const bool y = value(*n.b, e, none, c) != 0;
      return n.op == "AND" ? x && y : n.op == "OR" ? x || y : x != y;
    }
    case Node::Not: {
      bool c;
      return value(*n.a, e, none, c) == 0;
    }
  }
  return 0;
}

class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  std::unique_ptr<Node> condition(int depth) {
    if (depth > 0 && pick(3) == 0) {
      static const char* const LOGIC[] = {"AND", "OR", "XOR"};
      return make(Node::Logic, LOGIC[pick(3)], condition(depth - 1), condition(depth - 1));
    }
    static const char* const CMP[] = {"<", "<=", "=", "<>", ">=", ">"};
    return make(Node::Cmp, CMP[pick(6)], arithmetic(2), arithmetic(2));
  }

  std::unique_ptr<Node> arithmetic(int depth) {
    const int choice = depth == 0 ? pick(2) : static_cast<int>(pick(8));
    if (choice == 0) {
      static const char* const VARS[] = {"A1", "A2", "A5", "B1"};
      return make(Node::Var, VARS[pick(4)]);
    }
    if (choice == 1) {
      auto n = make(Node::Num, "");
      n->number = static_cast<double>(pick(9)) / 2;  // 0 to 4 by halves; a sign comes from Neg
      return n;
    }
    if (choice == 2) return make(Node::Neg, "-", arithmetic(depth - 1));
    if (choice == 3) {
      static const char* const FUNCS[] = {"LN", "LOG", "SQRT", "EXP"};
      return make(Node::Func, FUNCS[pick(4)], arithmetic(depth - 1));
    }
    static const char* const OPS[] = {"+", "-", "*", "/", "^"};
    return make(Node::Bin, OPS[pick(5)], arithmetic(depth - 1), arithmetic(depth - 1));
  }

  double some_value(bool whole) {
    switch (pick(10)) {
      case 0: return MISS;
      case 1: return INV;
      default: return whole ? static_cast<double>(pick(7)) - 2 : (static_cast<double>(pick(13)) - 4) / 2;
    }
  }

  unsigned pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(random_); }

 private:
  static std::unique_ptr<Node> make(Node::Kind kind, const char* op, std::unique_ptr<Node> a = nullptr,
                                    std::unique_ptr<Node> b = nullptr) {
    auto n = std::make_unique<Node>();
    n->kind = kind;
    n->op = op;
    n->a = std::move(a);
    n->b = std::move(b);
    return n;
  }
  std::mt19937 random_;
};

TEST_F(ExpressionTest, RandomConditionsAgreeWithATreeEvaluator) {
  Generator generate(20261216);
  const ExprContext ctx = context();
  int with_value = 0;
  for (int round = 0; round < 3000; ++round) {
    std::unique_ptr<Node> tree = generate.condition(2);
    if (generate.pick(5) == 0) {
      auto negated = std::make_unique<Node>();
      negated->kind = Node::Not;
      negated->a = std::move(tree);
      tree = std::move(negated);
    }
    const std::string text = print(*tree);
    CompiledExpr expr;
    const ExprOutcome outcome = compile_expression(ctx, text, expr);
    if (outcome.status == STATUS_FAIL && diagnostics().text().find("too long") != std::string::npos) continue;
    ASSERT_TRUE(outcome.ok()) << text << ": " << diagnostics().text();
    for (int k = 0; k < 4; ++k) {
      const Env env{generate.some_value(false), generate.some_value(true), generate.some_value(false),
                    generate.some_value(false)};
      Case c;
      c.income = env.a1;
      c.age = env.a2;
      c.hours = env.a5;
      c.rent = env.b1;
      fill(c);
      bool none = false, coded = false;
      const double expected = value(*tree, env, none, coded);
      const double got = evaluate_condition(expr, records_);
      if (none) {
        EXPECT_EQ(got, EXPR_MISSING) << text << " with A1=" << env.a1 << " A2=" << env.a2 << " A5=" << env.a5
                                     << " B1=" << env.b1;
      } else {
        ++with_value;
        EXPECT_EQ(got, expected != 0 ? 1.0 : 0.0)
            << text << " with A1=" << env.a1 << " A2=" << env.a2 << " A5=" << env.a5 << " B1=" << env.b1;
      }
    }
  }
  EXPECT_GT(with_value, 1000);  // the draws must not all end without a value
}

// Many cases of both data sets in two record arrays, as a cache holds them: values drawn from plain
// numbers, the codes, zeros, a NaN and values whose arithmetic overflows.
class CaseTable {
 public:
  CaseTable(const DataSet& a, const DataSet& b, int n, Generator& generate) : a_(a), b_(b), n_(n) {
    records_a_.assign(static_cast<size_t>(n) * static_cast<size_t>(a.record_size), 0);
    records_b_.assign(static_cast<size_t>(n) * static_cast<size_t>(b.record_size), 0);
    static const char* const CODES[] = {"X12ab", "x12AB", "12", "007", "", "abcdefgh", "Y", "-3"};
    const auto real = [&] {
      switch (generate.pick(40)) {
        case 0: return std::numeric_limits<double>::quiet_NaN();
        case 1: return 1e300;
        case 2: return -1e300;
        default: return generate.some_value(false);
      }
    };
    for (int i = 0; i < n; ++i) {
      unsigned char* ra = record_a(i);
      unsigned char* rb = record_b(i);
      put_le_double(ra + a.value_offsets[0], real());
      put_le32(ra + a.value_offsets[1], static_cast<std::int32_t>(generate.some_value(true)));
      const unsigned region = generate.pick(6);
      put_le32(ra + a.value_offsets[2], region == 4 ? -9999 : region == 5 ? -998 : static_cast<std::int32_t>(region));
      const std::string code = CODES[generate.pick(8)];
      code.copy(reinterpret_cast<char*>(ra + a.value_offsets[3]), 8);
      put_le_double(ra + a.value_offsets[4], real());
      put_le_double(rb + b.value_offsets[0], real());
      put_le32(rb + b.value_offsets[1], static_cast<std::int32_t>(generate.some_value(true)));
    }
  }

  unsigned char* record_a(int i) { return records_a_.data() + static_cast<size_t>(i) * static_cast<size_t>(a_.record_size); }
  unsigned char* record_b(int i) { return records_b_.data() + static_cast<size_t>(i) * static_cast<size_t>(b_.record_size); }

  // Cases first .. first + n - 1 as one block.
  RecordBlock block(int first, int n) {
    RecordBlock block;
    block.base[0] = record_a(first);
    block.base[1] = record_b(first);
    block.stride[0] = static_cast<size_t>(a_.record_size);
    block.stride[1] = static_cast<size_t>(b_.record_size);
    block.n = n;
    return block;
  }
  int size() const { return n_; }

 private:
  const DataSet& a_;
  const DataSet& b_;
  int n_;
  std::vector<unsigned char> records_a_, records_b_;
};

// Evaluates expr over the table in blocks of the given sizes (the last one repeats) with one
// evaluator, and compares every case with the case-by-case result.
void expect_blocks_agree(const CompiledExpr& expr, bool formula, CaseTable& table, const std::vector<int>& sizes,
                         const std::string& text) {
  BlockEvaluator evaluator(expr);
  std::vector<double> values(EXPR_BLOCK_CASES);
  std::vector<unsigned char> holds(EXPR_BLOCK_CASES);
  int mismatches = 0;
  size_t next_size = 0;
  for (int first = 0; first < table.size() && mismatches < 3;) {
    const int n = std::min(sizes[std::min(next_size++, sizes.size() - 1)], table.size() - first);
    const RecordBlock block = table.block(first, n);
    if (formula) {
      evaluator.formulas(block, values.data());
    } else {
      evaluator.conditions(block, values.data());
      evaluator.holds(block, holds.data());
    }
    for (int i = 0; i < n && mismatches < 3; ++i) {
      const unsigned char* records[2] = {table.record_a(first + i), table.record_b(first + i)};
      const double expected = formula ? evaluate_formula(expr, records) : evaluate_condition(expr, records);
      const bool same = std::bit_cast<std::uint64_t>(values[static_cast<size_t>(i)]) == std::bit_cast<std::uint64_t>(expected) &&
                        (formula || holds[static_cast<size_t>(i)] == (expected == 1.0 ? 1 : 0));
      if (!same) {
        ++mismatches;
        ADD_FAILURE() << text << ": case " << first + i << " (block of " << n << ") gives " << values[static_cast<size_t>(i)]
                      << " by blocks, " << expected << " case by case";
      }
    }
    first += n;
  }
}

// Block sizes: whole blocks with a short end, one short block, blocks of one case.
const std::vector<std::vector<int>> BLOCK_SIZES = {{EXPR_BLOCK_CASES}, {37}, {1, 2, 5, EXPR_BLOCK_CASES - 1}};

TEST_F(ExpressionTest, BlockEvaluationGivesEveryCaseItsOwnResult) {
  Generator generate(16122026);
  CaseTable table(a_, b_, 2 * EXPR_BLOCK_CASES + 300, generate);
  // Comparisons that meet the codes, category codes, IDs and texts, the statistic keywords and
  // the functions; each alone and joined to random comparisons.
  const std::vector<std::string> SPECIAL = {
      "A3 = N", "A3 <> c", "A3 = MISSING", "A3 <> INVALID", "A3 = A3", "A2 = MISSING", "A2 <> INVALID",
      "MISSING = A1", "A1 = INVALID", "A1 <> MISSING", "INVALID <> B1", "B2 = MISSING", "A1 = -998", "A1 <> -9999",
      "A1 - 0 = MISSING", "A1 = A5", "A2 > B2", "A4 = 'x12AB'", "A4 < 'Y'", "'12' < A4", "A4 <> ''", "A4 = A4",
      "'abc' = 'ABC'", "MEAN A1 < A1", "TOTAL A1 > A5 * 10", "STDEV A2 <= A2 - 30", "-MEAN A1 = -12.5",
      "LN(A1) > 1", "SQRT(A5) >= 1", "EXP(A2) > 100", "LOG(B1) < 0.5", "A1 ^ 0.5 > 2", "A1 / A5 > 1"};
  const std::vector<std::string> AS_NUMBERS = {"A4 = '12'", "A4 > A1", "A1 >= A4", "A4 = A4", "A4 >= '007'",
                                               "A4 <> '-3'"};
  int compiled = 0;
  for (const bool ids_as_numbers : {false, true}) {
    const ExprContext ctx = context(ExprUse::Select, ids_as_numbers);
    for (const std::string& special : ids_as_numbers ? AS_NUMBERS : SPECIAL) {
      for (int join = 0; join < 4; ++join) {
        static const char* const LOGIC[] = {"", " AND ", " OR ", " XOR "};
        const std::string text = join == 0 ? special : joined({"(", special, ")", LOGIC[join], "(", print(*generate.condition(1)), ")"});
        CompiledExpr expr;
        if (!compile_expression(ctx, text, expr).ok()) {
          ASSERT_NE(join, 0) << text << ": " << diagnostics().text();
          continue;  // a random part too long
        }
        ++compiled;
        expect_blocks_agree(expr, false, table, BLOCK_SIZES[static_cast<size_t>(join) % BLOCK_SIZES.size()], text);
      }
    }
  }
  // Random conditions and formulas, as in the test above.
  const ExprContext conditions = context();
  const ExprContext formulas = context(ExprUse::MergeFormula);
  for (int round = 0; round < 400; ++round) {
    const bool formula = round % 2 == 1;
    std::string text = formula ? print(*generate.arithmetic(3)) : print(*generate.condition(2));
    CompiledExpr expr;
    if (!compile_expression(formula ? formulas : conditions, text, expr).ok()) continue;  // too long
    ++compiled;
    expect_blocks_agree(expr, formula, table, BLOCK_SIZES[static_cast<size_t>(round) % BLOCK_SIZES.size()], text);
  }
  EXPECT_GT(compiled, 300);
}

}  // namespace
}  // namespace kolm
