// The correlation report: heading, the means table (when no chosen variable has missing values)
// and the matrices: coefficients, and with missing values the numbers of cases and the pairwise
// means behind each coefficient.

#include <algorithm>
#include <cstring>
#include <string>

#include "analyses/correlation.h"
#include "analyses/scratch_report.h"
#include "core/shell_state.h"
#include "core/string_table.h"

namespace kolm {
namespace {

// The index i is a position among the chosen variables, not a variable number of the data set.
const Variable& chosen(const DataSet& set, const CorrelationResult& result, size_t i) {
  return set.vars[static_cast<size_t>(result.vars[i])];
}

void add_heading(std::string& out, const CorrelationRequest& request, const CorrelationResult& result) {
  const DataSet& set = *request.data_set;
  out += report_line(format_message(message(516), set.name.c_str())) + "\n";
  if (request.selected != nullptr) {
    out += report_line(message(502)) + report_line(format_message(message(434), result.selected)) + "\n";
    out += "\" " + request.condition_text + " \"  ( " + request.condition_display + " )\n";
  } else {
    out += report_line(message(502)) + report_line(message(433)) + "\n";
  }
  if (request.weight_var >= 0)
    out += report_line(format_message(message(514), set.vars[static_cast<size_t>(request.weight_var)].long_name.c_str()));
  else
    out += report_line(message(513));
  out += "\n\n";
  // What the figures were computed on: the cases that carry weight, told when some did not.
  const bool any_weight = std::any_of(result.pairs.begin(), result.pairs.end(), [](const PearsonPair& p) { return p.has_means; });
  if (!any_weight) out += report_line(message(1001)) + "\n";
  if (result.bad_weight != 0) out += report_line(format_message(message(1002), result.bad_weight)) + "\n";
  // Closes the notes with a blank line, needed only if at least one of them was written.
  if (!any_weight || result.bad_weight != 0) out += "\n";
  // Without missing values each case that was counted entered every pair, so the first pair's n
  // holds for all. With 100 cases and 3 bad weights it is 97.
  if (!result.missing_values && any_weight)
    out += report_line(format_message(message(851), result.pair(0, 0).n)) + "\n\n";
}

void add_means_table(std::string& out, const DataSet& set, const CorrelationResult& result) {
  const std::string word = report_line(message(199));
  // The heading word takes part in the maximum, so the column fits it even when all names are
  // shorter.
  size_t longest = word.size();
  for (size_t i = 0; i < result.size(); ++i) longest = std::max(longest, chosen(set, result, i).long_name.size());
  const size_t name_width = longest + 2;
  // Centres the word, with an odd blank going to the right: a word of 8 in a width of 17 gets 4
  // blanks before and 5 after.
  const size_t before = (name_width - word.size()) / 2;
  out += std::string(before, ' ') + word + std::string(name_width - before - word.size(), ' ');
  out += "    " + report_line(message(857)) + "  ";
  out += report_line(message(515)) + "\n\n";
  for (size_t i = 0; i < result.size(); ++i) {
    const Variable& v = chosen(set, result, i);
    // The pair of a variable with itself holds that variable's own figures, in x and y alike.
    const PearsonPair& own = result.pair(i, i);
    // name_width is at least 2 more than the longest name, so the unsigned subtraction cannot wrap
    // and at least two blanks follow the closing quote.
    out += "\"" + v.long_name + "\"" + std::string(name_width - v.long_name.size(), ' ');
    out += format_text(" %-12s ", v.short_name.c_str());
    if (own.has_means) out += format_text("  %16.4f  %12.4f\n", own.mean_x, own.sd_x);
    else out += format_text("  %16s  %12s\n", "--", "--");
  }
}

// " %6.Nf " with N = 9 minus the length of the value printed "%.3f" (at least 0).
std::string pairwise_mean_cell(double mean) {
  // Gives up decimals as the whole part grows, to keep the number six wide: 3.14159 prints as
  // "3.142", length 5, so it gets 4 decimals, 3.1416; 123.456 has length 7 and becomes 123.46.
  // From 100000 up the length exceeds 9, and the max holds the precision at 0, since printf treats
  // a negative one as not given and would print six decimals. Such numbers may be wider than the
  // cell.
  const int length = static_cast<int>(format_text("%.3f", mean).size());
  return format_text(" %6.*f ", std::max(0, 9 - length), mean);
}

enum class Matrix { Correlations, Probabilities, Cases, Means };

// One layout serves all four tables: a label of 14 characters, then cells normally 8 wide, so the
// column headings line up whichever figure is printed.
void add_matrix(std::string& out, const DataSet& set, const CorrelationResult& result, Matrix matrix) {
  out += '\n';
  const size_t k = result.size();
  // Column headings are split over two lines of six characters: "INCOME_TOTAL" becomes "INCOME"
  // above "_TOTAL". Characters after the twelfth are not shown.
  for (int line = 0; line < 2; ++line) {
    out += std::string(14, ' ');
    for (size_t j = 0; j < k; ++j) {
      const std::string& name = chosen(set, result, j).short_name;
      // The length is tested first because substr throws when its start lies past the end of the
      // name.
      const std::string part = name.size() > static_cast<size_t>(6 * line) ? name.substr(static_cast<size_t>(6 * line), 6) : "";
      out += format_text(" %-6s ", part.c_str());
    }
    out += '\n';
  }
  for (size_t i = 0; i < k; ++i) {
    out += format_text(" %-12s ", chosen(set, result, i).short_name.c_str());
    for (size_t j = 0; j < k; ++j) {
      // The row variable is x, so in the means table row i, column j holds the mean of i over the
      // cases valid for both. The two halves of that table therefore differ, while the other three
      // are symmetric.
      const PearsonPair& p = result.pair(i, j);
      // A pair without cases prints 0 here, not "--", because the count itself is known.
      if (matrix == Matrix::Cases) out += format_text(" %6d ", p.n);
      else if (matrix == Matrix::Means) out += p.has_means ? pairwise_mean_cell(p.mean_x) : format_text(" %6s ", "--");
      else if (matrix == Matrix::Probabilities)
        out += p.has_probability ? format_text(" %6.4f ", p.probability) : format_text(" %6s ", "--");
      // A pair without spread in one of its variables has no coefficient.
      else out += p.has_correlation ? format_text(" %6.3f ", p.correlation) : format_text(" %6s ", "--");
    }
    out += '\n';
  }
}

}  // namespace

std::string correlation_report_text(const CorrelationRequest& request, const CorrelationResult& result) {
  const DataSet& set = *request.data_set;
  std::string out;
  add_heading(out, request, result);
  // With missing values a variable can have a different mean in each pair, so a single table could
  // not state it; the matrices of cases and means at the end take its place.
  if (!result.missing_values) {
    add_means_table(out, set, result);
    out += '\n';
  }
  out += report_line(message(819)) + "\n";
  add_matrix(out, set, result, Matrix::Correlations);
  out += "\n\n" + report_line(message(1003)) + "\n" + report_line(message(1004)) + "\n";
  add_matrix(out, set, result, Matrix::Probabilities);
  if (!result.missing_values) return out;
  out += "\n\n" + report_line(message(852)) + "\n";
  add_matrix(out, set, result, Matrix::Cases);
  out += "\n\n" + report_line(message(853)) + "\n" + report_line(message(854)) + "\n";
  add_matrix(out, set, result, Matrix::Means);
  return out;
}

}  // namespace kolm
