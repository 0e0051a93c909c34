// IF ... VAL lines: their kinds, conditions, labels and categories, every refusal with the place
// it selects; the wildcard and the cleaning of typed names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/string_table.h"
#include "utilities/expression_fixture.h"
#include "utilities/new_variable.h"

namespace kolm {
namespace {

using test::ExpressionTest;

class IfValTest : public ExpressionTest {
 protected:
  ExprOutcome parse(const std::string& text, IfValDefinition& definition) {
    diagnostics().clear();
    return parse_if_val_lines(context(ExprUse::MergeCondition), text, definition);
  }
};

TEST_F(IfValTest, LinesGiveConditionsLabelsAndCategories) {
  const struct {
    const char* text;
    std::vector<std::string> conditions;  // "" for an ELSE line
    std::vector<std::string> labels;
    std::vector<int> categories;
    std::vector<std::string> codes;
  } rows[] = {
      {"IF A2 < 30 VAL = young\nIF A2 >= 30 VAL = old", {"A2 < 30 ", "A2 >= 30 "}, {"young", "old"}, {0, 1},
       {"young", "old"}},
      {"if A2 < 30 val = \"young\"\n\n  \tIf A2 >= 30 VAL =   \"old\"  \r\n", {"A2 < 30 ", "A2 >= 30 "},
       {"young", "old"}, {0, 1}, {"young", "old"}},
      {"IF A2 < 30 VAL = young\nELSE VAL = other", {"A2 < 30 ", ""}, {"young", "other"}, {0, 1},
       {"young", "other"}},
      // Labels sharing their first five characters share a category.
      {"IF A2 < 18 VAL = adult\nIF A2 < 65 VAL = adults\nelse VAL = senior", {"A2 < 18 ", "A2 < 65 ", ""},
       {"adult", "adults", "senior"}, {0, 0, 1}, {"adult", "senio"}},
      // "VAL" is looked for first, "val" only without it; the condition ends at the first.
      {"IF A3 = 'val' VAL = x", {"A3 = 'val' "}, {"x"}, {0}, {"x"}},
      {"IF A1 > 2 val = low", {"A1 > 2 "}, {"low"}, {0}, {"low"}},
      // Codes are compared without regard to case: Young and young are one category, whose code
      // is the first label's.
      {"IF A2 < 30 VAL = Young\nIF A2 < 40 VAL = young\nELSE VAL = YOUNGER", {"A2 < 30 ", "A2 < 40 ", ""},
       {"Young", "young", "YOUNGER"}, {0, 0, 0}, {"Young"}},
      // A code is cut before a character of several bytes that would not fit whole; a tab after
      // = and at the end is a blank.
      {"IF A2 < 30 VAL =\tEtà bassa\t\nELSE VAL = ETÀÀ alta", {"A2 < 30 ", ""}, {"Età bassa", "ETÀÀ alta"}, {0, 1},
       {"Età ", "ETÀ"}},
      // After an ELSE every line is another ELSE.
      {"ELSE VAL = a\nIF A1 > 2 VAL = b", {"", ""}, {"a", "b"}, {0, 1}, {"a", "b"}},
  };
  for (const auto& row : rows) {
    IfValDefinition d;
    ASSERT_TRUE(parse(row.text, d).ok()) << row.text << ": " << diagnostics().text();
    std::vector<std::string> conditions, labels;
    std::vector<int> categories;
    for (const IfValLine& line : d.lines) {
      EXPECT_EQ(line.is_else, line.condition.empty()) << row.text;
      conditions.push_back(line.condition);
      labels.push_back(line.label);
      categories.push_back(line.category);
    }
    EXPECT_EQ(conditions, row.conditions) << row.text;
    EXPECT_EQ(labels, row.labels) << row.text;
    EXPECT_EQ(categories, row.categories) << row.text;
    EXPECT_EQ(d.codes, row.codes) << row.text;
    EXPECT_EQ(d.text, row.text);
  }
}

TEST_F(IfValTest, AFaultyLineIsRefusedWithItsMessageAndPlace) {
  const std::string second = "IF A2 < 30 VAL = young\n";
  const int at = static_cast<int>(second.size());
  const std::string condition_error = format_message(message(482), 2);
  const struct {
    std::string text;
    std::string message;
    int offset, length;
  } rows[] = {
      {second + "A2 > 3 VAL = x", format_message(message(481), 2, "IF", ""), at, 14},
      {second + "IF A1 > 2 Val = x", format_message(message(481), 2, "VAL", ""), at, 17},
      {second + "IF A1 > 2 VAL x", format_message(message(481), 2, "=", message(818)), at, 15},
      {"\n\n" + second + "ELS VAL = x", format_message(message(481), 4, "IF", ""), at + 2, 11},
      // Order and nesting faults name the line and select it whole.
      {second + "IF A1 > > 2 VAL = x", condition_error, at, 19},
      // A label must make a category code and name: not empty, no control character.
      {second + "IF A1 > 2 VAL = \"\"", format_message(message(1022), 2), at, 18},
      {second + "ELSE VAL =  ", format_message(message(1022), 2), at, 12},
      {second + "IF A1 > 2 VAL = a\tb", format_message(message(1023), 2), at, 19},
      {second + "IF A1 > 2 VAL = a\rb\r", format_message(message(1023), 2), at, 20},
      // A token fault without a place of its own selects the line.
      {second + "IF (A1 > 2 VAL = x", "", at, 18},
  };
  for (const auto& row : rows) {
    IfValDefinition d;
    d.text = "kept";
    const ExprOutcome outcome = parse(row.text, d);
    ASSERT_FALSE(outcome.ok()) << row.text;
    EXPECT_EQ(diagnostics().text().substr(0, row.message.size()), row.message) << row.text;
    EXPECT_EQ(outcome.offset, row.offset) << row.text;
    EXPECT_EQ(outcome.length, row.length) << row.text;
    EXPECT_EQ(d.text, "kept") << "a refused text leaves the definition as it was";
  }
}

TEST_F(IfValTest, ATokenFaultSelectsItsTextInTheWholeText) {
  const std::string text = "IF A2 < 30 VAL = young\nIF  C1 > 2 VAL = x";
  IfValDefinition d;
  const ExprOutcome outcome = parse(text, d);
  ASSERT_FALSE(outcome.ok());
  ASSERT_GE(outcome.offset, 0);
  EXPECT_EQ(text.substr(static_cast<size_t>(outcome.offset), static_cast<size_t>(outcome.length)), "C1");
}

TEST_F(IfValTest, AnEmptyTextIsRefused) {
  IfValDefinition d;
  EXPECT_FALSE(parse(" \n\t\n", d).ok());
  EXPECT_EQ(diagnostics().text(), message(261));
}

TEST(NewVariableNames, WildcardsAndTypedNames) {
  EXPECT_EQ(expand_wildcard("A? * 100 + B?", 3), "A3 * 100 + B3");
  EXPECT_EQ(expand_wildcard("A? = 'a?'", 12), "A12 = 'a?'");
  EXPECT_TRUE(has_wildcard("LN(A?)"));
  EXPECT_FALSE(has_wildcard("A1 + \"?\""));
  const std::pair<const char*, const char*> names[] = {
      {"\"Income\"", "Income"}, {"\"Income\"   ", "Income"}, {"Income  ", "Income"},
      {"\"two words\" ", "two words"}, {"\"", ""}, {"", ""},
  };
  for (const auto& [typed, clean] : names) EXPECT_EQ(clean_variable_name(typed), clean) << typed;
}

}  // namespace
}  // namespace kolm
