#pragma once
// Definitions of the new variables a merge makes: formula variables (QUANTITATIVE or COUNT, one
// value per case from an arithmetic formula) and IF ... VAL variables (CATEGORIAL, the category
// of the first line whose condition holds). The definitions are plain texts; the merge compiles
// them against its named data sets when it builds the new data set.

#include <string>
#include <vector>

#include "utilities/expression.h"

namespace kolm {

constexpr int MAX_FORMULA_DECIMALS = 8;

struct FormulaDefinition {
  std::string formula;  // after the wildcard was replaced
  std::string name;
  int kind = QUANTITATIVE;  // QUANTITATIVE or COUNT
  int decimals = 0;         // 0..MAX_FORMULA_DECIMALS
};

// One non-blank line of an IF ... VAL text.
struct IfValLine {
  bool is_else = false;
  std::string condition;  // IF lines: the text between the keyword and VAL
  std::string label;
  int category = 0;   // 0-based
  int text_line = 0;  // the line of the text it was read from, from 1
};

struct IfValDefinition {
  std::string text;  // the lines as typed
  std::vector<IfValLine> lines;
  std::string name;
  std::vector<std::string> codes;   // one per category, at most MAX_CODE characters
  std::vector<std::string> labels;  // one per category
};

// Reads the IF ... VAL lines of text into definition (its text, lines, codes and labels; the
// labels start as each category's first label). Labels whose codes match without regard to case
// share a category; an empty label, or one holding a control character, is refused (messages
// 1022, 1023) with its line. Every condition is checked against context (the
// merge's data sets, ExprUse::MergeCondition). On failure the definition is left as it was, the
// message is in the diagnostics and the outcome holds the place of the offending text in text.
ExprOutcome parse_if_val_lines(const ExprContext& context, const std::string& text, IfValDefinition& definition);

// The category code a label gives: its first MAX_CODE bytes, without cutting a character of
// several bytes in two.
std::string label_code(const std::string& label);

// A typed name without one leading double quote, the trailing blanks and one trailing double quote.
std::string clean_variable_name(const std::string& typed);

// formula with every '?' outside quotes replaced by the variable number (1-based): "A? * 2" for 3
// gives "A3 * 2".
std::string expand_wildcard(const std::string& formula, int variable_number);
bool has_wildcard(const std::string& formula);

}  // namespace kolm
