// kolmbatch crosstab: loads a data set, builds the cross-tabulation request the dialog builds and
// writes the same report; prints one line per printed cell and the chi-square lines.

#include <cstdio>

#include "analyses/crosstab.h"
#include "console_ui.h"
#include "core/shell_state.h"
#include "core/shown_text.h"
#include "core/string_table.h"
#include "table_verbs.h"
#include "verbs.h"

namespace kolm::batch {
namespace {

// A test that was not made still gets its line, with 0 degrees of freedom and empty fields for the
// statistic and the probability, so a reader of the table finds the same four columns. The reason
// goes to standard error.
void print_test(const char* name, const ChiSquare& test) {
  if (!test.tested) {
    std::fprintf(stderr, "%s\n", console_text(message(test.no_weight ? 1000 : 458)).c_str());
    std::printf("%s\t\t0\t\n", name);
    return;
  }
  std::printf("%s\t%.10g\t%d\t%.10g\n", name, test.chi2, test.df, test.probability);
}

// The cells come first and the chi-square lines follow in the same stream. The second test is
// printed only for a weighted table.
void print_cells(const DataSet& set, const CrosstabRequest& request, const CrosstabResult& result) {
  const CrosstabTable& t = result.table;
  const Variable& row = set.vars[static_cast<size_t>(request.row_var)];
  const Variable& col = set.vars[static_cast<size_t>(request.col_var)];
  std::puts("row_code\tcolumn_code\tcount\tweighted");
  for (int r = 0; r < t.rows; ++r) {
    // The index one past the last column holds the row's total, as the index one past the last row
    // does for columns. Rows and columns without cases are left out, but a zero cell is printed
    // when both its row and its column have cases.
    if (t.counts[t.at(r, t.cols)] == 0) continue;
    for (int c = 0; c < t.cols; ++c) {
      if (t.counts[t.at(t.rows, c)] == 0) continue;
      std::printf("%s\t%s\t%lld\t", escape_controls(row.category_codes[static_cast<size_t>(r)], false).c_str(),
                  escape_controls(col.category_codes[static_cast<size_t>(c)], false).c_str(), static_cast<long long>(t.counts[t.at(r, c)]));
      // Without weights the fourth field stays empty, and its tab is already written.
      if (t.weighted()) std::printf("%.10g", t.weights[t.at(r, c)]);
      std::fputc('\n', stdout);
    }
  }
  print_test("chi2", result.count_test);
  if (t.weighted()) print_test("weighted_chi2", result.weight_test);
}

}  // namespace

int run_crosstab(const Arguments& arguments, Progress* progress) {
  Arguments pairs = arguments;
  // Taken out first because parse_options would pair a lone flag with the option after it.
  const TableFlags flags = take_flags(pairs);
  std::vector<std::string> v;
  if (!parse_options(pairs, {"--param", "--data", "--row", "--col", "--weight", "--report", "--condition"}, v)) return 1;
  // The positions in v follow the key list above. --param may stay empty, and so may --weight,
  // which is looked up below with a different flag from --row and --col.
  if (v[1].empty() || v[2].empty() || v[3].empty()) {
    std::fputs("kolmbatch: --data, --row and --col are required\n", stderr);
    return 1;
  }
  const std::string& report = v[5];
  if (!report.empty() && !outputs_may_be_written({report}, {v[0], v[1]}, flags.replace)) return 1;
  LoadedDataSet loaded;
  if (!loaded.load(v[0], v[1], progress)) return 1;
  DataSet& set = loaded.get();
  shell().command_state = 8;
  CrosstabRequest request;
  request.data_set = &set;
  // Without --report the report takes the next free number in the current folder, where it stays.
  request.report_path = report.empty() ? std::string("./") : report;
  if (!variable_option("--row", v[2], set, CATEGORIAL, false, request.row_var) ||
      !variable_option("--col", v[3], set, CATEGORIAL, false, request.col_var) ||
      !variable_option("--weight", v[4], set, QUANTITATIVE | COUNT, true, request.weight_var))
    return 1;
  CompiledCondition condition;
  std::vector<unsigned char> mask;
  const std::string& condition_text = v.back();
  if (!condition_text.empty()) {
    if (!condition_option(condition_text, flags.ids_as_numbers, ExprUse::Crosstab, set, condition, mask, progress)) return 1;
    // Without a condition, selected keeps its default. With one it points at the local mask, which
    // must outlive the call of run_crosstab.
    request.selected = &mask;
    request.condition_text = condition.text;
    request.condition_display = condition.display;
  }
  set_message("");
  CrosstabResult result;
  if (run_crosstab(request, result, progress) != STATUS_OK) return diagnostics_failure();
  if (report.empty()) std::fprintf(stderr, "%s\n", escape_controls(result.report_path, false).c_str());
  print_cells(set, request, result);
  return 0;
}

}  // namespace kolm::batch
