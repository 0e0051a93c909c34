// Variables written by their short names: how a word is read (name, reference, keyword or category
// code), the reference form that the log keeps, and the refusals that show both readings.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "expression_fixture.h"
#include "utilities/condition.h"

namespace kolm {
namespace {

using test::Case;
using test::ExpressionTest;

constexpr double M = EXPR_MISSING;

// The fixture's data sets with short names: Hours is named N, which is also a code of Region;
// Rooms (B) shares its name with nothing in A; A6 is named Q1, which reads as a reference.
class ExpressionNamesTest : public ExpressionTest {
 protected:
  void SetUp() override {
    ExpressionTest::SetUp();
    const char* names_a[] = {"INCOME", "Età", "REGION", "CODE_1", "N"};
    for (size_t i = 0; i < 5; ++i) a_.vars[i].short_name = names_a[i];
    add(a_, "Extra", QUANTITATIVE).short_name = "Q1";
    a_.n_vars = 6;
    ASSERT_TRUE(compute_value_offsets(a_));
    b_.vars[0].short_name = "RENT";
    b_.vars[1].short_name = "ROOMS";
  }
};

TEST_F(ExpressionNamesTest, NamesReadAsTheirReferences) {
  const struct {
    const char* text;
    const char* reference;  // the form the log keeps
    double expected;        // for the fixture's default case
    ExprUse use = ExprUse::Select;
  } rows[] = {
      {"INCOME > 5", "A1 > 5", 1},
      {"income + età = 40", "A1 + A2 = 40", 1},  // letter case ignored, accented names
      {"(INCOME)>5AND(Età<31)", "(A1)>5AND(A2<31)", 1},  // (5AND is a number and a word, as before)
      {"B.RENT * 4 = INCOME", "B1 * 4 = A1", 1},
      {"b.rooms = MISSING", "B2 = MISSING", 1},
      {"TOTAL INCOME = 250 AND MEAN INCOME = 12.5", "TOTAL A1 = 250 AND MEAN A1 = 12.5", 1},
      {"-INCOME < -9", "-A1 < -9", 1},
      {"CODE_1 = 'x12AB'", "A4 = 'x12AB'", 1},
      {"'INCOME' = CODE_1", "'INCOME' = A4", 0},  // a quoted text is never a name
      {"N > -1 AND REGION = C", "A5 > -1 AND A3 = C", 1},  // N faces a number; C is no name
      {"REGION = 'N'", "A3 = 'N'", 0},  // the code N written unambiguously
      {"REGION = 'c'", "A3 = 'c'", 1},
      {"A2 = 30 AND REGION <> S", "A2 = 30 AND A3 <> S", 1},
      {"INCOME * 2 + B.RENT", "A1 * 2 + B1", 22.5, ExprUse::MergeFormula},
      {"N = MISSING OR INCOME > 5", "A5 = MISSING OR A1 > 5", 1, ExprUse::MergeCondition},
  };
  fill(Case{});
  for (const auto& row : rows) {
    const ExprContext ctx = context(row.use);
    CompiledExpr expr;
    ASSERT_TRUE(compile_expression(ctx, row.text, expr).ok()) << row.text << ": " << diagnostics().text();
    const double value =
        row.use == ExprUse::MergeFormula ? evaluate_formula(expr, records_) : evaluate_condition(expr, records_);
    EXPECT_EQ(value, row.expected) << row.text;
    const std::string reference = expression_reference_form(ctx, row.text);
    EXPECT_EQ(reference, row.reference) << row.text;
    // The reference form reads the same with or without the names.
    ExprContext nameless = ctx;
    DataSet a = a_, b = b_;
    for (DataSet* set : {&a, &b}) {
      for (Variable& v : set->vars) v.short_name.clear();
    }
    nameless.data_sets = {&a, &b};
    CompiledExpr again;
    ASSERT_TRUE(compile_expression(nameless, reference, again).ok()) << reference << ": " << diagnostics().text();
    const double again_value =
        row.use == ExprUse::MergeFormula ? evaluate_formula(again, records_) : evaluate_condition(again, records_);
    EXPECT_EQ(again_value, value) << reference;
    // The same steps: a name costs nothing per case.
    ASSERT_EQ(again.steps.size(), expr.steps.size()) << reference;
    for (size_t k = 0; k < expr.steps.size(); ++k) {
      const ExprStep& x = expr.steps[k];
      const ExprStep& y = again.steps[k];
      for (const auto& [p, q] : {std::pair{&x.left, &y.left}, std::pair{&x.right, &y.right}}) {
        EXPECT_TRUE(p->source == q->source && p->data_set == q->data_set && p->offset == q->offset &&
                    p->number == q->number && p->is_text == q->is_text)
            << reference << " step " << k;
      }
      EXPECT_TRUE(x.kind == y.kind && x.op == y.op && x.parent == y.parent) << reference << " step " << k;
    }
  }
}

TEST_F(ExpressionNamesTest, AmbiguousAndUnknownNamesAreRefusedWithTheirReadings) {
  const std::string both_n = format_message(message(1017), "N", "A5", "Hours", "N", "Region");
  const std::string range = format_message(message(265), message(340), 2) + format_message(message(266), "B");
  const struct {
    const char* text;
    std::string expected;
    int offset, length;
    ExprUse use = ExprUse::Select;
  } rows[] = {
      {"REGION = N", both_n, 9, 1},
      {"n <> REGION", format_message(message(1017), "n", "A5", "Hours", "n", "Region"), 0, 1},
      {"A1 > 0 AND (A3 = N)", both_n, 17, 1},
      {"IF = 1", format_message(message(264), "IF"), 0, 2},  // no name, no code: as before
      {"B.NOPE > 1", format_message(message(1016), "B.NOPE", "homes", "NOPE"), 0, 6},
      {"B.INCOME > 1", format_message(message(1016), "B.INCOME", "homes", "INCOME"), 0, 8},  // names are per data set
      {"ROOMS > 1", format_message(message(264), "ROOMS"), 0, 5},  // a bare name is data set A's
      {"C.RENT > 1", format_message(message(264), "C.RENT") + range, 0, 6},
      {"Q1 > 1", format_message(message(264), "Q1") + range + format_message(message(1018), "Q1", "A6"), 0, 2},
      {"REGION * 2", format_message(message(471), "REGION", "Region"), 0, 6, ExprUse::MergeFormula},
      {"MEAN CODE_1 > 1", format_message(message(334), "CODE_1", "Code"), 5, 6},
  };
  for (const auto& row : rows) {
    CompiledExpr expr;
    diagnostics().clear();
    const ExprOutcome outcome = compile_expression(context(row.use), row.text, expr);
    EXPECT_FALSE(outcome.ok()) << row.text;
    EXPECT_EQ(diagnostics().text(), row.expected) << row.text;
    EXPECT_EQ(outcome.offset, row.offset) << row.text;
    EXPECT_EQ(outcome.length, row.length) << row.text;
  }
}

TEST_F(ExpressionNamesTest, AConditionKeepsItsReferenceFormAndShowsLongNames) {
  CompiledCondition condition;
  ConditionOptions options;
  options.use = ExprUse::Select;
  ASSERT_TRUE(compile_condition("INCOME > 5 AND B.RENT < 3", {&a_, &b_}, options, condition).ok())
      << diagnostics().text();
  EXPECT_EQ(condition.text, "A1 > 5 AND B1 < 3");
  EXPECT_EQ(condition.display, "\"Income\" > 5 AND \"Rent\" < 3");
}

}  // namespace
}  // namespace kolm
