// Random well-formed conditions, written out as a user would type them (fewest parentheses), are
// evaluated by the compiled steps and by a small tree evaluator written here from the rules of the
// language: left-associative operators by precedence, a unary minus binding hardest, no value
// through every operator.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "core/diagnostics.h"
#include "expression_fixture.h"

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
      return -value(*n.a, e, none, c);
    }
    case Node::Func: {
      bool c;
      const double x = value(*n.a, e, none, c);
      double r = 0;
      if (n.op == "LN") { if (x <= 0) none = true; else r = std::log(x); }
      if (n.op == "LOG") { if (x <= 0) none = true; else r = std::log10(x); }
      if (n.op == "SQRT") { if (x < 0) none = true; else r = std::sqrt(x); }
      if (n.op == "EXP") r = std::exp(x);
      if (!std::isfinite(r)) none = true;
      return -r;
    }
    case Node::Bin: {
      bool c;
      const double x = value(*n.a, e, none, c);
      const double y = value(*n.b, e, none, c);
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

}  // namespace
}  // namespace kolm
