/*
 * Builds the whole report as one string and hands it to write_report_file. crosstab_report_text
 * sets the order: heading, missing-value lines, count table and count test, then, with a weight, a
 * second section over the weighted sums. crosstab_table_text draws both tables, and cell picks
 * counts or weights for it. The margins must already be in the table, because they decide which
 * rows and columns are printed and are the bases of the percentages.
 */
#include "analyses/crosstab_report.h"

#include <algorithm>
#include <string>
#include <vector>

#include "analyses/scratch_report.h"
#include "core/shell_state.h"
#include "core/string_table.h"

namespace kolm {
namespace {

constexpr int LABEL_WIDTH = 8;  // characters of the row label left of the table
constexpr int LABEL_PIECE = 5;  // characters of a column label per heading line
constexpr int MAX_ROW_LABEL = 24;

const Variable& var(const DataSet& set, int v) { return set.vars[static_cast<size_t>(v)]; }

double cell(const CrosstabTable& t, bool weighted, int r, int c) {
  return weighted ? t.weights[t.at(r, c)] : static_cast<double>(t.counts[t.at(r, c)]);
}

// A category beyond the label list gets an empty label instead of an out-of-range read, so its
// figures still print.
std::string label_of(const Variable& v, int category) {
  const size_t k = static_cast<size_t>(category);
  return k < v.category_labels.size() ? v.category_labels[k] : std::string();
}

// substr throws when the start lies past the end of the text, hence the test; a short label thus
// gives empty pieces on the later heading lines.
std::string piece(const std::string& text, size_t from, size_t length) {
  return from < text.size() ? text.substr(from, length) : std::string();
}

// The three 8-character pieces a row label takes on the value, row-percentage and
// column-percentage lines.
std::vector<std::string> row_label_lines(std::string label) {
  // "Male" is right-aligned on the middle line between two blank ones; "Construction" gives a
  // blank line, "Construc" and "tion"; 17 to 24 characters fill all three lines, and anything
  // longer is cut at 24.
  if (label.size() > MAX_ROW_LABEL) label.resize(MAX_ROW_LABEL);
  const std::string blank(LABEL_WIDTH, ' ');
  if (label.size() <= LABEL_WIDTH) return {blank, format_text("%8s", label.c_str()), blank};
  if (label.size() <= 2 * LABEL_WIDTH) return {blank, label.substr(0, 8), format_text("%-8s", label.substr(8).c_str())};
  return {label.substr(0, 8), label.substr(8, 8), format_text("%-8s", label.substr(16).c_str())};
}

void add_line(std::string& out, const std::string& text) {
  out += text;
  out += '\n';
}

void add_missing_lines(std::string& out, const DataSet& set, const CrosstabRequest& request, const CrosstabTable& t) {
  if (t.missing_row != 0)
    add_line(out, report_line(format_message(message(438), var(set, request.row_var).long_name.c_str(), t.missing_row)));
  if (t.missing_col != 0)
    add_line(out, report_line(format_message(message(438), var(set, request.col_var).long_name.c_str(), t.missing_col)));
}

// Probabilities of 0.0001 and more with four decimals; smaller ones in scientific notation, so a
// test that rejects strongly does not print as a probability of 0.
std::string probability_text(double p) {
  return p >= 0.0001 ? format_text("%.4f", p) : format_text("%.2e", p);
}

void add_test(std::string& out, const ChiSquare& test) {
  // Looked at first because such a result also has tested false and would otherwise print nothing.
  if (test.no_weight) {
    add_line(out, report_line(message(1000)));
    return;
  }
  if (!test.tested) return;  // the caller warns with message 458
  add_line(out, report_line(format_message(message(459), test.chi2, test.df)));
  add_line(out, report_line(format_message(message(460), probability_text(test.probability).c_str())));
  if (test.small_expected) add_line(out, report_line(message(461)));
}

void add_heading(std::string& out, const DataSet& set, const CrosstabRequest& request, const CrosstabTable& t) {
  const Variable& row = var(set, request.row_var);
  const Variable& col = var(set, request.col_var);
  const std::string& source = set.data_path.empty() ? set.name : set.data_path;
  add_line(out, report_line(format_message(message(435), source.c_str())));
  add_line(out, report_line(format_message(message(432), row.long_name.c_str(), col.long_name.c_str())));
  if (request.selected != nullptr) {
    out += format_text("%s %s\n", report_line(message(500)).c_str(),
                       report_line(format_message(message(434), t.selected)).c_str());
    // The condition is appended directly rather than used as a format, so a percent sign typed in
    // it stays plain text.
    out += "\" " + request.condition_text + " \"";
    out += "  ( " + request.condition_display + " )\n\n";
    // The three numbers fit together: each selected case is either in the table or excluded as
    // missing, so 50 selected with 3 excluded leave 47 in the table.
    add_line(out, report_line(format_message(message(437), t.selected, t.in_table(), t.excluded_missing)));
  } else {
    out += format_text("%s %s\n", report_line(message(500)).c_str(), report_line(message(433)).c_str());
    add_line(out, report_line(format_message(message(436), t.in_table(), t.excluded_missing)));
  }
  if (t.weighted()) {
    add_line(out, report_line(format_message(message(462), var(set, request.weight_var).long_name.c_str())));
    add_line(out, report_line(message(464)));
    if (t.excluded_weight != 0) add_line(out, report_line(format_message(message(997), t.excluded_weight)));
  }
}

// A share of a total that is 0 (a weighted table in which no case weighs) has no value.
std::string percentage(double x, double total, int width) {
  if (total == 0.0) return format_text(" %*s ", width, "--");
  return format_text(" %*.1f ", width, x * 100.0 / total);
}

}  // namespace

std::string crosstab_table_text(const DataSet& set, const CrosstabRequest& request, const CrosstabTable& t,
                                bool weighted) {
  // Holds the indices of the rows to print. Categories with a total of 0 are left out, judged by
  // counts or by weighted sums according to the table drawn, so the two tables of one report can
  // show different categories.
  std::vector<int> rows;
  std::vector<int> cols;
  for (int r = 0; r < t.rows; ++r)
    if (cell(t, weighted, r, t.cols) != 0.0) rows.push_back(r);
  for (int c = 0; c < t.cols; ++c)
    if (cell(t, weighted, t.rows, c) != 0.0) cols.push_back(c);
  rows.push_back(t.rows);  // the totals row and column close the table
  cols.push_back(t.cols);
  // Five characters are enough for "100.0". In the weighted table a single printed value of six or
  // more characters, such as 123456, widens all columns to 7.
  int width = 5;
  if (weighted) {
    for (int r : rows)
      for (int c : cols)
        if (format_text("%.0f", cell(t, true, r, c)).size() >= 6) width = 7;
  }
  const Variable& row_var = var(set, request.row_var);
  const Variable& col_var = var(set, request.col_var);
  size_t longest = 0;
  // The last entry of cols is the totals column, which has no category label, so it is left out
  // here and gets a blank heading below.
  for (size_t k = 0; k + 1 < cols.size(); ++k) longest = std::max(longest, label_of(col_var, cols[k]).size());
  // Labels are cut into pieces of 5: "Construction" takes three lines, "Const", "ructi" and "on".
  // Three is the limit, so characters after the 15th are not printed.
  const size_t heading_lines = longest > 2 * LABEL_PIECE ? 3 : longest > LABEL_PIECE ? 2 : 1;
  std::string out;
  for (size_t line = 0; line < heading_lines; ++line) {
    out += std::string(LABEL_WIDTH, ' ') + "*";
    for (size_t k = 0; k < cols.size(); ++k) {
      const std::string text = k + 1 < cols.size() ? piece(label_of(col_var, cols[k]), line * LABEL_PIECE, LABEL_PIECE) : "";
      out += format_text(" %*s *", width, text.c_str());
    }
    out += '\n';
  }
  // Each column takes width + 2 characters and one separator, and a last separator closes the
  // line. Two categories and the totals at width 5 give 3 x 8 + 1 = 25 asterisks.
  const std::string stars = std::string(LABEL_WIDTH, ' ') +
                            std::string(cols.size() * static_cast<size_t>(width + 3) + 1, '*') + "\n";
  for (int r : rows) {
    const bool totals = r == t.rows;
    const std::vector<std::string> label =
        totals ? std::vector<std::string>(3, std::string(LABEL_WIDTH, ' ')) : row_label_lines(label_of(row_var, r));
    // The totals row has blanks in place of asterisks between its columns, and no closing
    // separator.
    const char* sep = totals ? " " : "*";
    const double row_total = cell(t, weighted, r, t.cols);
    out += stars;
    // Kind 0 prints the values, kind 1 the shares of the row total, kind 2 the shares of the
    // column total; the same number picks the piece of the row label.
    for (int kind = 0; kind < 3; ++kind) {
      out += label[static_cast<size_t>(kind)];
      for (int c : cols) {
        const double x = cell(t, weighted, r, c);
        out += sep;
        if (kind == 0 && !weighted) out += format_text(" %*lld ", width, static_cast<long long>(t.counts[t.at(r, c)]));
        else if (kind == 0) out += format_text(" %*.0f ", width, x);
        else out += percentage(x, kind == 1 ? row_total : cell(t, weighted, t.rows, c), width);
      }
      if (!totals) out += sep;
      out += '\n';
    }
  }
  return out;
}

// Expects a finished result, with margins added and the tests filled in, and a request whose
// data_set is not null; run_crosstab sees to both before it gets here.
std::string crosstab_report_text(const CrosstabRequest& request, const CrosstabResult& result) {
  const DataSet& set = *request.data_set;
  const CrosstabTable& t = result.table;
  std::string out;
  add_heading(out, set, request, t);
  out += '\n';
  add_missing_lines(out, set, request, t);
  out += '\n';
  out += crosstab_table_text(set, request, t, false);
  out += '\n';
  add_line(out, report_line(message(439)));
  add_line(out, report_line(message(440)));
  add_test(out, result.count_test);
  // weighted() also guards what follows: without a weight, t.weights is empty and weight_var is no
  // valid index.
  if (!t.weighted()) return out;
  out += std::string(40, '-') + "\n\n";
  add_line(out, report_line(format_message(message(463), var(set, request.weight_var).long_name.c_str())));
  add_line(out, report_line(message(998)));
  out += '\n';
  add_missing_lines(out, set, request, t);
  out += '\n';
  out += crosstab_table_text(set, request, t, true);
  out += '\n';
  add_line(out, report_line(message(465)));
  add_line(out, report_line(message(999)));
  add_test(out, result.weight_test);
  return out;
}

// The last step of run_crosstab, which returns this status as its own.
Status write_crosstab_report(const CrosstabRequest& request, CrosstabResult& result) {
  return write_report_file(request.report_path, "CROSS", ".TXT", crosstab_report_text(request, result),
                           result.report_path);
}

}  // namespace kolm
