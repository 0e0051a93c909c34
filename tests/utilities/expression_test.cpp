// The expression language against tables of (text, case, expected result) and (text, message,
// place), the display form, and the limits of words, texts and the token table.

#include <gtest/gtest.h>

#include <string>

#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "expression_fixture.h"
#include "utilities/condition.h"

namespace kolm {
namespace {

using test::Case;
using test::ExpressionTest;

// Expected result of a condition that is neither true nor false. It is a marker returned by the
// evaluation, unlike MISS and INV below, which are values stored in a case.
constexpr double M = EXPR_MISSING;
// Used in two ways: stored in a case to make a variable missing, and expected from a formula that
// has no value.
constexpr double MISS = -9999;  // the default missing-value code
constexpr double INV = -998;    // the default invalid-value code

// One line of the condition table. The expected result is 1, 0 or M, and an empty {} as the last
// member keeps the fixture's default case.
struct Row {
  const char* text;
  double expected;
  Case c;
};

// These helpers change one field and leave the rest at their defaults, so a row's result can
// differ from the default case only through that field. In the expressions income is read as A1,
// age as A2, region as A3 and code as A4.
Case with_income(double x) { Case c; c.income = x; return c; }
Case with_age(double x) { Case c; c.age = x; return c; }
// The region is given as a number while expressions name it by code: with_region(3) is the case
// for which "A3 = 01" holds.
Case with_region(double x) { Case c; c.region = x; return c; }
Case with_code(const char* x) { Case c; c.code = x; return c; }

// Each row is compiled and evaluated on one case. The third outcome matters as much as true and
// false: a missing operand makes even "B2 > 0 OR A1 > 0" come out as M, although its right side is
// true.
TEST_F(ExpressionTest, ConditionsGiveTrueFalseOrNoValue) {
  // In the default case A1 is 10, A2 is 30, A5 is 0, B1 is 2.5 and B2 is missing. Powers group
  // from the left: (2 ^ 3) ^ 2 is 64, where grouping from the right would give 512. AND binds
  // tighter than OR, so "A1 > 50 AND A2 >= 30 OR A5 = 0" is true, while parentheses around the OR
  // make it false. MISSING and INVALID can be tested with = and <>, but an ordinary comparison
  // with such a value gives M. Texts compare without regard to case, and a longer text follows its
  // own beginning: X12AB is greater than 'x12'.
  const Row rows[] = {
      // precedence and associativity, unary minus, numbers as written
      {"A1 + A2 * 2 = 70", 1, {}},
      {"A1 - 3 = 7", 1, {}},
      {"A1 * -3 = -30", 1, {}},
      {"-(3) + A1 = 7", 1, {}},
      {"+3 = 3", 1, {}},
      {"2 ^ 3 ^ 2 = 64", 1, {}},
      {"-A1 ^ 2 = 100", M, {}},  // (-A1) ^ 2, and a power of a negative number has no value
      {"A1 - A2 - 5 = -25", 1, {}},
      {"A1 / 4 / 5 = 0.5", 1, {}},
      {"(A1 + A2) * 2 = 80", 1, {}},
      {"A1 > 5.5.5", 1, {}},
      {"A1 + B1 = 12.5", 1, {}},
      {"SQRT(A1 + 6) = 4", 1, {}},
      {"LOG(A1 * 10) = 2", 1, {}},
      {"SQRT(SQRT(A1 + 6)) = 2", 1, {}},
      {"-(SQRT(A1 + 6)) = -4", 1, {}},
      // functions on bad arguments, division by zero, overflow: no value, never a NaN
      {"LN(A5) > 0", M, {}},
      {"LOG(A5 - 1) < 0", M, {}},
      {"SQRT(A1 - 11) >= 0", M, {}},
      {"EXP(1000) > 0", M, {}},
      {"A1 / A5 > 0", M, {}},
      {"(A5 - 2) ^ 2 > 0", M, {}},
      {"A1 ^ 1000 > 0", M, {}},
      // missing and invalid values through the operators
      {"B2 = MISSING", 1, {}},
      {"B2 <> MISSING", 0, {}},
      {"MISSING = B2", 1, {}},
      {"B2 = INVALID", 0, {}},
      {"B2 <> INVALID", 1, {}},
      {"B2 > 0", M, {}},
      {"B2 > 0 OR A1 > 0", M, {}},
      {"B2 + 1 > 0", M, {}},
      {"B2 = B2", M, {}},
      {"A1 = INVALID", 1, with_income(INV)},
      {"A1 <> INVALID", 0, with_income(INV)},
      {"A1 = MISSING", 0, with_income(INV)},
      {"A1 + 1 = -997", M, with_income(INV)},  // an invalid value has no number to compute with
      {"-A1 > 0", M, with_income(INV)},
      {"SQRT(A1 * A1) >= 0", M, with_income(INV)},
      {"A2 * 2 < 0", M, with_age(INV)},
      {"A1 > 0", M, with_income(INV)},
      {"A1 = MISSING", 1, with_income(MISS)},
      {"-A1 > 0", M, with_income(MISS)},
      {"SQRT(A1) > 0", M, with_income(MISS)},
      {"A2 = MISSING", 1, with_age(MISS)},
      {"-A2 > 0", M, with_age(MISS)},
      {"A2 = INVALID", 1, with_age(INV)},
      {"A3 = MISSING", 1, with_region(MISS)},
      {"A3 = N", M, with_region(MISS)},
      // logical operators
      {"NOT (A1 > 20)", 1, {}},
      {"A1 > 5 AND A2 < 30", 0, {}},
      {"A1 > 5 OR A2 < 30", 1, {}},
      {"A1 > 5 XOR A2 < 30", 1, {}},
      {"A1 > 5 XOR A2 = 30", 0, {}},
      {"A1 > 5 AND A2 >= 30 OR A5 = 1", 1, {}},
      {"A1 > 50 AND A2 >= 30 OR A5 = 1", 0, {}},
      {"A1 > 50 AND (A2 >= 30 OR A5 = 0)", 0, {}},
      {"A1 > 50 AND A2 >= 30 OR A5 = 0", 1, {}},
      // categories by code (any case), codes that start with a digit are looked up as written
      {"A3 = c", 1, {}},
      {"A3 = N", 0, {}},
      {"A3 <> S", 1, {}},
      {"A3 = 01", 1, with_region(3)},
      // texts and IDs
      {"A4 = 'x12AB'", 1, {}},
      {"A4 = \"X12AB\"", 1, {}},
      {"'x12ab' = A4", 1, {}},
      {"A4 < 'Y'", 1, {}},
      {"A4 < 'x'", 0, {}},
      {"A4 > 'x12'", 1, {}},
      {"A4 <> 'X12a'", 1, {}},
      {"A4 = ''", 1, with_code("")},
      {"A4 = 'abcdefgh'", 1, with_code("abcdefgh")},
      // statistics of the last pass, in the interface language's words
      {"MEAN A1 = 12.5", 1, {}},
      {"-MEAN A1 = -12.5", 1, {}},
      {"TOTAL A1 = 250", 1, {}},
      {"STDEV A2 = 2", 1, {}},
      {"A1 < mean A1", 1, {}},
      {"MEAN 3 + A1 = 13", 1, {}},
  };
  const ExprContext ctx = context();
  for (const Row& row : rows) {
    CompiledExpr expr;
    // Compiling comes before the row's case is filled in, so the expression has to fetch its
    // values at evaluation and cannot keep those of an earlier row.
    const ExprOutcome outcome = compile_expression(ctx, row.text, expr);
    // A failed compile leaves nothing to evaluate, so the test stops here and shows the
    // diagnostics instead of a misleading wrong result.
    ASSERT_TRUE(outcome.ok()) << row.text << ": " << diagnostics().text();
    // Filled again for each row, since a missing income set for one row would otherwise spoil the
    // next.
    fill(row.c);
    // Exact comparison is right because the results are 1, 0 or the marker. A NaN would fail here,
    // as it equals nothing.
    EXPECT_EQ(evaluate_condition(expr, records_), row.expected) << row.text;
  }
}

// With IDs read as numbers, "012" equals '12' because both are 12, and "12" is greater than '9',
// although as text it sorts before it. Comparing A4 with the number A1 becomes legal too; the
// default context refuses that with message 519.
TEST_F(ExpressionTest, IdsAsNumbersCompareTheirWholeNumbers) {
  const struct {
    const char* text;
    const char* code;
    double expected;
  } rows[] = {
      {"A4 = '12'", "012", 1}, {"A4 > '9'", "12", 1}, {"A4 = A4", "7", 1}, {"A4 > A1", "12", 1}, {"A4 < A1", "12", 0},
  };
  // The second argument switches IDs to numbers. It belongs to the context, so it must be set when
  // the expression is compiled.
  const ExprContext ctx = context(ExprUse::Select, true);
  for (const auto& row : rows) {
    CompiledExpr expr;
    ASSERT_TRUE(compile_expression(ctx, row.text, expr).ok()) << row.text << ": " << diagnostics().text();
    fill(with_code(row.code));
    EXPECT_EQ(evaluate_condition(expr, records_), row.expected) << row.text;
  }
  // As texts, "012" and "12" differ.
  CompiledExpr expr;
  // The same text as the first row, compiled in the default context, shows that the switch and not
  // the expression decides the result.
  ASSERT_TRUE(compile_expression(context(), "A4 = '12'", expr).ok());
  fill(with_code("012"));
  EXPECT_EQ(evaluate_condition(expr, records_), 0);
}

// A formula without a value gives the missing code itself, ready to be stored in a data set, where
// a condition would give EXPR_MISSING. The code must not be computed with: "B2 + 1" has to be
// -9999, not -9998.
TEST_F(ExpressionTest, FormulasGiveTheirValueOrTheMissingCode) {
  const struct {
    const char* text;
    double expected;
  } rows[] = {
      {"A1 + A2 * 2", 70}, {"A1 / A5", MISS}, {"LN(A5) + 1", MISS}, {"SQRT(A1 - 1) * 2", 6},
      {"2 ^ 3 ^ 2", 64},   {"B1 * 2", 5},     {"B2 + 1", MISS},
  };
  // One case serves all rows: 10 + 30 * 2 is 70, SQRT(10 - 1) * 2 is 6, and A5 being 0 leaves the
  // division and the logarithm without a value.
  fill({});
  for (const auto& row : rows) {
    CompiledExpr expr;
    // MergeFormula expects a bare calculation. The same kind of text is refused for a selection,
    // which needs a comparison, as the fault table below shows with "A1 + 2".
    ASSERT_TRUE(compile_expression(context(ExprUse::MergeFormula), row.text, expr).ok())
        << row.text << ": " << diagnostics().text();
    EXPECT_EQ(evaluate_formula(expr, records_), row.expected) << row.text;
  }
}

// The longest stretch of a message text without a conversion, which the filled text must hold.
std::string literal_part(const std::string& text) {
  // "run" collects the stretch being read and "best" holds the longest one closed so far. For "a
  // %s bcd %d" the stretches are "a ", " bcd " and an empty one, so " bcd " is returned.
  std::string best, run;
  // Goes one step past the last character so that a stretch reaching the end of the text is closed
  // like the others.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '%') {
      // The strict comparison keeps the earlier of two stretches of equal length.
      if (run.size() > best.size()) best = run;
      run.clear();
      // Skips one character after the percent sign, which suits conversions written with a single
      // letter such as %s and %d.
      if (i < text.size()) ++i;  // the conversion letter
    } else {
      run += text[i];
    }
  }
  return best;
}

// One refused text with the place its fault is reported at. Offsets count characters from 0, and a
// fault that has no place has length 0 as well as offset -1.
struct Fault {
  const char* text;
  int message;       // the first message of the text
  int offset;        // -1: no place
  int length;
  // Rows for a selection leave this out; the others name their use, because the same text can be
  // sound in one use and refused in another.
  ExprUse use = ExprUse::Select;
};

// The place is what a dialog can select for the user, so it is checked as strictly as the message.
// In "A1 > 2)" the extra parenthesis is at offset 6 with length 1; in "A1 > B3" the unknown
// reference starts at 5 and is 2 long.
TEST_F(ExpressionTest, FaultsNameTheirMessageAndPlace) {
  const std::string sixteen = "A1 > abcdefghiklmnopq";
  const Fault faults[] = {
      {"A1 > 2)", 262, 6, 1},
      {"(A1 > 2", 270, -1, 0},
      {"A1", 469, -1, 0},
      {"A1 > 2 # 3", 263, 7, 1},
      {"A1 > abcdefghiklmnopq", 264, 5, 16},
      {"A3 = abcdefghiklmnop", 457, 5, 15},  // 15 letters are a word; it is no code of A3
      {"A4 = 'abcdefghijklmno'", 264, 5, 15},
      {"A4 = 'abc", 295, 6, 3},
      {"C2 > 1", 264, 0, 2},
      {"A0 > 1", 267, 0, 2},
      {"A9 > 1", 267, 0, 2},
      {"A1 > B3", 267, 5, 2},
      {"A1 = 'N'", 520, 5, 3},
      {"A4 = abc", 519, 5, 3},
      {"A4 = 12", 519, 5, 2},
      {"A4 > A1", 519, 0, 2},
      {"A3 = Maj", 264, 5, 3},
      {"A1 = male", 264, 5, 4},
      {"A1 + A3 > 2", 875, 5, 2},
      {"A4 * 2 > 2", 875, 0, 2},
      {"(A1 > 2) + 3 > 1", 877, 9, 1},
      {"A1 AND A2 > 3", 877, 0, 2},
      {"A1 > 2 > 3", 877, 7, 1},
      {"NOT A1 > 2", 877, 4, 2},
      {"A1 > 1 AND NOT (A2 > 2)", 273, 7, 3},
      {"A1 + SQRT(A2) > 1", 273, 3, 1},
      {"A1 >", 272, 3, 1},
      {"> A1", 272, 0, 1},
      {"A1 A2 > 1", 272, 0, 2},
      {"(A1 +) A2 > 1", 273, 4, 1},
      {"A1 (+ A2) > 1", 273, 4, 1},
      {"A1 + 2", 271, -1, 0},
      {"FOR j = 1:3", 264, 0, 3},
      {"Aj > 1", 264, 0, 2},
      {"A? > 1", 264, 0, 2},
      {"MEAN A3 > 1", 334, 5, 2},
      // Nothing defines an auxiliary variable: refused, never read as 0.
      {"V2 + A1", 343, 0, 2, ExprUse::MergeFormula},
      {"A1 * V0", 343, 5, 2, ExprUse::MergeFormula},
      {"V9 + 1", 343, 0, 2, ExprUse::MergeFormula},
      {"V1 > 2 OR A1 > 1", 343, 0, 2, ExprUse::MergeCondition},
      {"A1 > 2", 468, -1, 0, ExprUse::MergeFormula},
      {"A3 + 1", 471, 0, 2, ExprUse::MergeFormula},
      {"B1 > 1", 264, 0, 2, ExprUse::Crosstab},
      {"1234567890123456789012345 > A1", 264, 0, 25},
  };
  for (const Fault& f : faults) {
    ExprContext ctx = context(f.use);
    // A cross-tabulation sees one data set only, so "B1 > 1", sound elsewhere, becomes an unknown
    // word here.
    if (f.use == ExprUse::Crosstab) ctx.data_sets = {&a_};
    CompiledExpr expr;
    // Without this the search below could find a message left by an earlier row.
    diagnostics().clear();
    const ExprOutcome outcome = compile_expression(ctx, f.text, expr);
    EXPECT_FALSE(outcome.ok()) << f.text;
    // A refused text must leave no half-built expression that a caller could evaluate.
    EXPECT_TRUE(expr.empty()) << f.text;
    EXPECT_EQ(outcome.offset, f.offset) << f.text << ": " << diagnostics().text();
    EXPECT_EQ(outcome.length, f.length) << f.text;
    // The message's arguments are filled in by now and further messages may follow, so only its
    // longest fixed stretch is looked for. The next test checks the arguments.
    EXPECT_NE(diagnostics().text().find(literal_part(message(f.message))), std::string::npos)
        << f.text << ": " << diagnostics().text();
  }
}

// Compares whole diagnostics, follow-up messages included. An unknown reference is explained by
// the data sets in use: with two of them the last letter is B, with the cross-tabulation's single
// one it is A.
TEST_F(ExpressionTest, FaultMessagesCarryTheirArguments) {
  const struct {
    const char* text;
    // Built from the string table when the test runs, so the expectation follows the loaded
    // language.
    std::string expected;
    ExprUse use;
  } rows[] = {
      {"C2 > 1",
       format_message(message(264), "C2") + format_message(message(265), message(340), 2) +
           format_message(message(266), "B"),
       ExprUse::Select},
      {"B1 > 1",
       format_message(message(264), "B1") + format_message(message(265), message(341), 1) +
           format_message(message(266), "A"),
       ExprUse::Crosstab},
      // Outside a selection the data sets are those of the list (a merge's too).
      {"C2 > 1",
       format_message(message(264), "C2") + format_message(message(265), message(341), 2) +
           format_message(message(266), "B"),
       ExprUse::MergeFormula},
      {"C2 > 1",
       format_message(message(264), "C2") + format_message(message(265), message(341), 2) +
           format_message(message(266), "B"),
       ExprUse::MergeCondition},
      {"V3 > 1", message(343), ExprUse::MergeCondition},
      {"A0 > 1", format_message(message(267), "A0"), ExprUse::Select},
      {"A9 > 1",
       format_message(message(267), "A9") + format_message(message(268), "people") + format_message(message(269), 5),
       ExprUse::Select},
      {"A1 + 2 > A1 3", format_message(message(273), ">", "A1", "3"), ExprUse::Select},
      {"A1 > ", format_message(message(272), "A1", ">"), ExprUse::Select},
  };
  for (const auto& row : rows) {
    ExprContext ctx = context(row.use);
    if (row.use == ExprUse::Crosstab) ctx.data_sets = {&a_};
    CompiledExpr expr;
    EXPECT_FALSE(compile_expression(ctx, row.text, expr).ok());
    // The texts must be equal, not merely contained, so a message surviving from an earlier row
    // fails the test too.
    EXPECT_EQ(diagnostics().text(), row.expected) << row.text;
  }
}

TEST_F(ExpressionTest, TheTokenTableHoldsAHundredTokens) {
  // "A1 > 0" then 24 times " OR A1 > 0": 3 + 24 * 4 = 99 tokens; " + 1" makes 101.
  std::string text = "A1 > 0";
  // Each repetition adds four tokens: OR, A1, > and 0.
  for (int k = 0; k < 24; ++k) text += " OR A1 > 0";
  CompiledExpr expr;
  EXPECT_TRUE(compile_expression(context(), text, expr).ok()) << diagnostics().text();
  // "A1 > 0 + 1" is sound in itself, so the size of the table is the only ground for refusing this
  // text.
  const ExprOutcome outcome = compile_expression(context(), text + " + 1", expr);
  EXPECT_EQ(outcome.status, STATUS_FAIL);
  EXPECT_EQ(diagnostics().text(), format_message(message(876), TOKEN_CAPACITY));
  EXPECT_EQ(outcome.offset, static_cast<int>(text.size()) + 3);  // the 101st token, "1"
  // 100 tokens pass the table; "A1 > 0 OR ... +" is then refused by the syntax check instead.
  EXPECT_EQ(compile_expression(context(), text + " +", expr).status, -1);
}

TEST_F(ExpressionTest, TheKeywordsFollowTheInterfaceLanguage) {
  shell().settings.language = LANGUAGE_ITALIAN;
  // The language setting alone changes nothing in the loaded texts; the table must be loaded again
  // before message() and the keywords follow it.
  ASSERT_EQ(load_string_table(), STATUS_OK);
  fill({});
  CompiledExpr expr;
  // Message 83 supplies the keyword for the mean in the language just loaded, and 12.5 is the mean
  // of A1 used in the condition table.
  ASSERT_TRUE(compile_expression(context(), std::string(message(83)) + " A1 = 12.5", expr).ok()) << diagnostics().text();
  EXPECT_EQ(evaluate_condition(expr, records_), 1);
  EXPECT_FALSE(compile_expression(context(), "MEAN A1 = 12.5", expr).ok());  // a bare word facing a number
}

// References are replaced by quoted long names and all else is kept as typed, spacing included.
// Text in quotes such as 'A1', references without a variable such as A9, and wildcards stay as
// they are.
TEST_F(ExpressionTest, TheDisplayFormShowsNamesInPlaceOfReferences) {
  const struct {
    const char* text;
    int count;
    const char* shown;
  } rows[] = {
      {"A1 > 2 AND a3 = 'A1' OR B2 < A9", 2, "\"Income\" > 2 AND \"Region\" = 'A1' OR \"Rooms\" < A9"},
      {"A1 > B1", 1, "\"Income\" > B1"},
      {"SQRT(A5)+A1>MEAN A2", 2, "SQRT(\"Hours\")+\"Income\">MEAN \"Age\""},
      {"A0 = A? AND male = A3", 2, "A0 = A? AND male = \"Region\""},
  };
  // The count limits how many of the data sets passed are looked at: with 1, B1 stays a reference
  // although b_ is in the list.
  for (const auto& row : rows) EXPECT_EQ(expression_display_form(row.text, {&a_, &b_}, row.count), row.shown);
}

}  // namespace
}  // namespace kolm
