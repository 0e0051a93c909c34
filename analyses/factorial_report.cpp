/*
 * Writes the text sections of the analysis report: object summary, parameters, column names,
 * statistics, correlations and, after the diagonalisation, the eigenvalues. Wording comes from the
 * numbered message table through put_text, while figures go through printf formats whose widths
 * are first worked out from the data and the column names. write_first_sections needs the
 * normalised sums, spreads and matrix, and has to run before the matrix is replaced by its
 * eigenvectors; write_eigenvalue_table needs the sorted eigenvalues. Columns without content are
 * reported as a warning to the user, not in the report.
 */
#include "analyses/factorial_report.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "datasets/data_set.h"
#include "core/errors.h"
#include "core/shell_state.h"
#include "core/string_table.h"

namespace kolm {

namespace {

const DataSet& analysed(const FactorialRun& run) { return *run.params().data_set; }

const Variable& column_variable(const FactorialRun& run, size_t c) {
  return analysed(run).vars[static_cast<size_t>(run.columns[c].var)];
}

// Relies on snprintf returning the full length of the text even when the buffer is too short. The
// format must take a precision argument before the value, as "%.*f" does.
int printed_length(const char* format, double value, int decimals) {
  char buffer[400];
  return std::snprintf(buffer, sizeof buffer, format, decimals, value);
}

// Names of columns first..last-1, right-aligned to the longest name, per_line to a line.
void write_name_list(const FactorialState& setup, std::FILE* out, int first, int last) {
  const int longest = longest_column_name(setup);
  // The extra 1 is the space after a name: names of up to 12 bytes give 80 / 13 = 6 to a line. The
  // lower bound of 1 keeps the remainder below from dividing by zero.
  const int per_line = std::max(1, 80 / (longest + 1));
  for (int c = first, k = 0; c < last; ++c) {
    std::fprintf(out, "%*s ", longest, column_name(setup, c).c_str());
    if (++k % per_line == 0 || c == last - 1) std::fputc('\n', out);
  }
  std::fputc('\n', out);
}

// Header of column names in cells of `width`, after `indent` characters; names not shorter than
// the cell are split over two lines, the second printed only when some name needs it.
void write_name_header(const FactorialState& setup, std::FILE* out, const std::string& indent_first,
                       const std::string& indent_second, int first, int last, int width) {
  put_text(out, indent_first);
  for (int c = first; c < last; ++c) {
    const std::string name = column_name(setup, c);
    // The first half takes the odd byte: a name of 7 bytes splits into 4 and 3. Cells must
    // therefore be wider than half the longest name, rounded up, for the names to stay apart; the
    // callers choose their widths accordingly.
    const std::string head =
        static_cast<int>(name.size()) >= width ? name.substr(0, (name.size() + 1) / 2) : name;
    std::fprintf(out, "%*s", width, head.c_str());
  }
  std::fputc('\n', out);
  // The longest name is taken over all columns and not just first to last, so every page of a
  // table has the same number of header lines.
  if (longest_column_name(setup) < width) return;
  put_text(out, indent_second);
  for (int c = first; c < last; ++c) {
    const std::string name = column_name(setup, c);
    const std::string rest =
        static_cast<int>(name.size()) >= width ? name.substr((name.size() + 1) / 2) : std::string();
    std::fprintf(out, "%*s", width, rest.c_str());
  }
  std::fputc('\n', out);
}

// D and P of the statistics table: widest integer part and most decimals of the variables.
void value_widths(FactorialRun& run) {
  const DataSet& ds = analysed(run);
  int digits = 0, decimals = 0;
  for (const Variable& v : ds.vars) {
    if (v.role != ROLE_ACTIVE && v.role != ROLE_SUPPLEMENTARY) continue;
    char buffer[32];
    for (double bound : {v.min, v.max}) {
      // Clamping keeps the conversion to int defined for very large bounds. The printed length
      // includes a minus sign, so -12.7 counts as 3.
      const double clamped = std::clamp(bound, -2147483647.0, 2147483647.0);
      digits = std::max(digits, std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(clamped)));
    }
    decimals = std::max(decimals, v.decimals);
  }
  // The table shows means for principal components, hence one decimal more than the data. The cap
  // of 3 applies only from two digits on: data with 3 decimals and bounds 18 and 95 print with 3,
  // whereas one-digit data keep 4.
  if (run.params().is_pca) {
    ++decimals;
    if (decimals > 3 && digits > 1) decimals = 3;
  }
  run.value_digits = digits;
  run.value_decimals = decimals;
}

void write_statistics_table(FactorialRun& run) {
  std::FILE* out = run.report.get();
  const FactorialParams& p = run.params();
  const DataSet& ds = analysed(run);
  value_widths(run);
  const int P = run.value_decimals;
  const int longest = longest_column_name(run.setup);
  // Digits, decimals, a separating space and, with decimals, the point: 2 digits and 1 decimal
  // give 5. The next line widens the cell to hold half of the longest name and a space, which
  // write_name_header needs.
  int F = run.value_digits + P + 1 + (P > 0 ? 1 : 0);
  F = std::max({F, 5, (longest + 1) / 2 + 1});
  int Pw = p.weight_var < 0 ? 0 : ds.vars[static_cast<size_t>(p.weight_var)].decimals;
  if (!p.is_pca) Pw = P;
  // For correspondences the grand total is divided by the number of active groups, so 600 over 3
  // groups prints as 200. The lower bound of 1 guards the division.
  const double total = p.is_pca ? run.total : run.total / std::max<int>(1, p.n_active_groups);
  const int G = std::max(6, printed_length("%.*f", total, Pw));
  if (!p.is_pca) F = std::max(F, G + 1);
  const std::string value_format =
      P < 1 ? format_text("%%%d.0f", F) : format_text("%%%d.%df", F, P);
  const std::string total_format = format_text("%%%d.%df", G, Pw);
  // The table is cut into blocks of columns that fit beside the total: G = 6 and F = 7 leave room
  // for 64 / 7 = 9. A cell too wide for the line still gets a block of its own, so the loop
  // advances.
  const int per_page = std::max(1, (70 - G) / F);
  const std::string word_total = message(591);
  const std::string word_row = message(p.is_pca ? 592 : 591);
  for (int first = 0; first < p.n_cols_total; first += per_page) {
    const int last = std::min<int>(p.n_cols_total, first + per_page);
    // The 10 covers the 8 characters of the row heading and the two bars around the total.
    const int W = (last - first) * F + G + 10;
    put_repeated(out, '-', W);
    std::fputc('\n', out);
    write_name_header(run.setup, out, " VARIAB |" + centred(word_total, G) + "|",
                      std::string(8, ' ') + "|" + std::string(static_cast<size_t>(G), ' ') + "|", first,
                      last, F);
    put_repeated(out, '-', W);
    std::fputc('\n', out);
    put_text(out, centred(word_row, 8) + "|");
    std::fprintf(out, total_format.c_str(), total);
    std::fputc('|', out);
    for (int c = first; c < last; ++c) std::fprintf(out, value_format.c_str(), run.sums[static_cast<size_t>(c)]);
    std::fputc('\n', out);
    put_repeated(out, '-', W);
    std::fputc('\n', out);
  }
}

// Correlation of columns j >= k as the matrix table prints it (a covariance is turned into a
// correlation; a column without spread gives 0).
double printed_correlation(const FactorialRun& run, size_t j, size_t k) {
  const FactorialParams& p = run.params();
  const size_t na = static_cast<size_t>(p.n_active_cols);
  const size_t nt = static_cast<size_t>(p.n_cols_total);
  // Active rows are na long, supplementary rows nt long and numbered from 0 after the active ones.
  // With na = 5 and nt = 8, column 6 against column 2 is supp[1 * 8 + 2]. The order j >= k
  // matters: an active row has no entries for supplementary columns.
  const double value = j < na ? run.active[j * na + k] : run.supp[(j - na) * nt + k];
  if (!p.covariance) return value;
  const double spread = run.spreads[j] * run.spreads[k];
  return spread > 0 ? value / spread : 0.0;
}

void write_matrix_table(FactorialRun& run) {
  std::FILE* out = run.report.get();
  const int nt = run.params().n_cols_total;
  const int longest = longest_column_name(run.setup);
  // Five characters are the least that hold "-1000", the smallest value printed. Names of 8 bytes
  // or more widen the cell to half their length plus 2, so a 12-byte name gives 8.
  const int B = longest / 2 > 3 ? longest / 2 + 2 : 5;
  put_text(out, format_message(message(539), "\n", "\n"));
  std::fputc('\n', out);
  const std::string indent(static_cast<size_t>(longest) + 2, ' ');
  write_name_header(run.setup, out, indent, indent, 0, nt, B);
  put_repeated(out, '-', longest + 2 + nt * B);
  std::fputc('\n', out);
  for (int j = 0; j < nt; ++j) {
    std::fprintf(out, "%*s  ", longest, column_name(run.setup, j).c_str());
    // Only the lower triangle and the diagonal are printed, as thousandths without a point: 0.734
    // appears as 734.
    for (int k = 0; k <= j; ++k)
      std::fprintf(out, "%*.0f", B, 1000.0 * printed_correlation(run, static_cast<size_t>(j), static_cast<size_t>(k)));
    std::fputc('\n', out);
  }
  put_text(out, "\n\n\n\n");
}

void write_kind_lines(const FactorialRun& run) {
  std::FILE* out = run.report.get();
  const FactorialParams& p = run.params();
  if (p.is_pca) {
    // A column that isn't quantitative counts as binary, which holds because the set-up admits
    // only two-class categorial variables besides the quantitative ones.
    int quantitative = 0, binary = 0;  // of the active columns, which come first
    for (int c = 0; c < p.n_active_cols; ++c)
      ++(run.columns[static_cast<size_t>(c)].kind == QUANTITATIVE ? quantitative : binary);
    std::string line = message(594);
    if (quantitative > 0) line += format_message(message(595), quantitative);
    if (binary > 0) line += (quantitative > 0 ? ", " : "") + format_message(message(596), binary);
    put_text(out, line + "\n");
    return;
  }
  const bool categorial = p.ca_mode == CA_MODE_CATEGORIAL;
  put_text(out, format_message(message(581), categorial ? "CATEGORIAL" : "COUNT"));
  if (categorial)
    put_text(out, format_message(message(583), p.n_vars_total, p.n_cols_total));
  else
    put_text(out, format_message(message(582), p.n_active_groups + p.n_supp_groups, p.n_active_groups,
                                 p.n_supp_groups));
}

}  // namespace

// The text is written character by character and never used as a format, so a percent sign in a
// variable name prints as it is.
void put_text(std::FILE* out, const std::string& text) {
  // The message table keeps a line break as a carriage return; a report file takes '\n'.
  for (char c : text) std::fputc(c == '\r' ? '\n' : c, out);
}

// An odd space goes to the right: 5 characters in a width of 8 get 1 before and 2 after. A longer
// text is returned whole, not cut.
std::string centred(const std::string& text, int width) {
  const int length = static_cast<int>(text.size());
  const int before = std::max(0, (width - length) / 2);
  const int after = std::max(0, width - length - before);
  return std::string(static_cast<size_t>(before), ' ') + text + std::string(static_cast<size_t>(after), ' ');
}

void put_repeated(std::FILE* out, char c, int count) {
  for (int i = 0; i < count; ++i) std::fputc(c, out);
}

// The length is in bytes, the unit in which printf pads a "%*s" field, so the cell widths derived
// from it agree with the output.
int longest_column_name(const FactorialState& setup) {
  int longest = 0;
  for (int c = 0; c < setup.params.n_cols_total; ++c)
    longest = std::max(longest, static_cast<int>(column_name(setup, c).size()));
  return longest;
}

void write_object_summary(FactorialRun& run, std::int32_t n_units, std::int32_t active,
                          std::int32_t supp, std::int32_t missing, std::int32_t bad_weight) {
  std::FILE* out = run.report.get();
  put_text(out, format_message(message(584), n_units, active + supp, active, supp));
  std::fputc('\n', out);
  if (missing != 0) put_text(out, format_message(message(585), missing));
  if (bad_weight != 0) put_text(out, format_message(message(586), bad_weight));
}

// A column counts as empty when its spread is exactly 0 for principal components, or its total is
// exactly 0 for correspondences. Nothing is returned, so the warning does not itself stop the run.
void warn_empty_columns(const FactorialRun& run) {
  const FactorialParams& p = run.params();
  std::string list;
  for (size_t c = 0; c < run.columns.size(); ++c) {
    const Variable& v = column_variable(run, c);
    if (p.is_pca) {
      if (run.spreads[c] == 0) list += v.long_name + " ";
    } else if (run.sums[c] == 0) {
      if (p.ca_mode == CA_MODE_COUNT) {
        list += v.long_name + "\n";
      } else {
        const size_t k = static_cast<size_t>(run.columns[c].category);
        // A category may have no label in the data set; it is then listed with an empty one.
        const std::string label = k < v.category_labels.size() ? v.category_labels[k] : std::string();
        list += format_message(message(835), v.long_name.c_str(), label.c_str());
      }
    }
  }
  if (list.empty()) return;
  const int heading = p.is_pca ? 588 : (p.ca_mode == CA_MODE_COUNT ? 836 : 833);
  set_message(std::string(message(heading)) + list + message(589) + message(837));
  report_error(3);
}

void write_first_sections(FactorialRun& run) {
  std::FILE* out = run.report.get();
  const FactorialParams& p = run.params();
  const std::string blanks(21, ' ');
  const std::string stars(36, '*');
  std::fprintf(out, "\n%s%s\n", blanks.c_str(), stars.c_str());
  put_text(out, format_message(message(p.is_pca ? 536 : 537), blanks.c_str()));
  std::fprintf(out, "\n%s%s\n\n", blanks.c_str(), stars.c_str());
  put_text(out, format_message(message(571), p.n_active_objects + p.n_supp_objects, p.n_cols_total, "\n"));
  put_text(out, format_message(message(572), p.n_active_objects, p.n_supp_objects, "\n"));
  write_kind_lines(run);
  if (p.weight_var >= 0)
    put_text(out, format_message(message(593), analysed(run).vars[static_cast<size_t>(p.weight_var)].long_name.c_str()));
  put_text(out, format_message(message(573), p.n_active_cols));
  write_name_list(run.setup, out, 0, p.n_active_cols);
  if (p.n_supp_cols > 0) {
    put_text(out, format_message(message(574), p.n_supp_cols));
    write_name_list(run.setup, out, p.n_active_cols, p.n_cols_total);
  }
  write_statistics_table(run);
  // Only principal components have a correlation or covariance matrix to show; for correspondences
  // run.active holds the matrix of the row profiles.
  if (p.is_pca) write_matrix_table(run);
}

void write_eigenvalue_table(const FactorialRun& run) {
  std::FILE* out = run.report.get();
  const FactorialParams& p = run.params();
  const int first = p.is_pca ? 0 : 1;  // correspondences leave out the trivial eigenvalue
  const int factors = run.factors_available();
  double trace = run.trace;
  if (p.is_pca) {
    put_text(out, format_message(message(540), message(p.covariance ? 597 : 598)));
    put_text(out, "\n\n");
  }
  put_text(out, format_message(message(541), factors));
  // With no eigenvalue retained there is no trivial one to read, so 0 stands in for it.
  const double trivial = p.is_pca || run.retained < 1 ? 0.0 : run.eigenvalues[0];
  // Without the trivial eigenvalue the percentages refer to the factors listed: eigenvalues 1, 0.3
  // and 0.1 leave a trace of 0.4, and the two rows show 75 and 25 percent.
  if (!p.is_pca) trace -= trivial;
  put_text(out, format_message(message(542), trace));
  if (!p.is_pca) put_text(out, format_message(message(543), trivial));
  put_text(out, message(547));
  // 548 is the heading over the 36-character frame; 35 is the width a text may lay it out in.
  put_text(out, format_message(message(548), 35));
  put_text(out, message(549));
  put_text(out, message(550));
  // Both formats have the same field widths, so the frame fits either way; covariances depend on
  // the units of the data and get 2 decimals instead of 7.
  const char* row = p.covariance ? "| %2d |%10.2f |%7.3f |%7.3f |" : "| %2d |%10.7f |%7.3f |%7.3f |";
  double cumulated = 0;
  // The eigenvalues are in decreasing order, so the first one listed is the largest and sets the
  // scale of the bars. Without factors the loop does not run and the 0 is never a divisor.
  const double largest = factors > 0 ? run.eigenvalues[static_cast<size_t>(first)] : 0.0;
  for (int k = 0; k < factors; ++k) {
    const double lambda = run.eigenvalues[static_cast<size_t>(first + k)];
    const double percent = 100.0 * lambda / trace;
    cumulated += percent;
    std::fprintf(out, row, k + 1, lambda, percent, cumulated);
    // The largest eigenvalue gets 43 stars and the others a proportional number, rounded to the
    // nearest. Adding slightly less than a half makes an exact half round down: half the largest
    // gives 21.5 and prints 21.
    put_repeated(out, '*', static_cast<int>(lambda * 43 / largest + 0.49999));
    std::fputc('\n', out);
  }
  if (!p.is_pca) {
    put_text(out, message(544));
    put_text(out, message(545));
    put_text(out, message(546));
    put_text(out, "\n\n");
  }
}

}  // namespace kolm
