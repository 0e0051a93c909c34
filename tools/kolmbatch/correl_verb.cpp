// kolmbatch correl: loads a data set, builds the correlation request the dialog builds and writes
// the same report; prints one line per pair of variables.

#include <cstdio>

#include "analyses/correlation.h"
#include "core/shell_state.h"
#include "core/shown_text.h"
#include "table_verbs.h"
#include "verbs.h"

namespace kolm::batch {
namespace {

// Walks the upper triangle with its diagonal, so each pair appears once and each variable is also
// paired with itself: three variables give six lines. The stored indexes start at 0 and are
// printed from 1.
void print_pairs(const CorrelationResult& result) {
  std::puts("var_i\tvar_j\tn\tcorrelation\tmean_i\tmean_j\tp");
  for (size_t i = 0; i < result.size(); ++i) {
    for (size_t j = i; j < result.size(); ++j) {
      const PearsonPair& p = result.pair(i, j);
      std::printf("%d\t%d\t%d\t", result.vars[i] + 1, result.vars[j] + 1, p.n);
      if (p.has_correlation) std::printf("%.10g", p.correlation);
      // Absent values leave empty fields, and the else branch writes the same three tabs, so a
      // line has seven columns whatever could be computed.
      if (p.has_means) std::printf("\t%.10g\t%.10g\t", p.mean_x, p.mean_y);
      else std::fputs("\t\t\t", stdout);
      if (p.has_probability) std::printf("%.10g", p.probability);
      std::fputc('\n', stdout);
    }
  }
}

}  // namespace

int run_correl(const Arguments& arguments, Progress* progress) {
  Arguments pairs = arguments;
  // The flags have no value, so they must leave the list before parse_options, which reads strict
  // key and value pairs.
  const TableFlags flags = take_flags(pairs);
  std::vector<std::string> v;
  if (!parse_options(pairs, {"--param", "--data", "--vars", "--weight", "--report", "--condition"}, v)) return 1;
  if (v[1].empty() || v[2].empty()) {
    std::fputs("kolmbatch: --data and --vars are required\n", stderr);
    return 1;
  }
  const std::string& report = v[4];
  // A refused report ends the run here, before the data set is loaded.
  if (!report.empty() && !outputs_may_be_written({report}, {v[0], v[1]}, flags.replace)) return 1;
  LoadedDataSet loaded;
  if (!loaded.load(v[0], v[1], progress)) return 1;
  DataSet& set = loaded.get();
  shell().command_state = 7;
  CorrelationRequest request;
  request.data_set = &set;
  // Without --report the report takes the next free number in the current folder, where it stays.
  request.report_path = report.empty() ? std::string("./") : report;
  if (!variable_list_option("--vars", v[2], set, QUANTITATIVE | COUNT, request.vars) ||
      !variable_option("--weight", v[3], set, QUANTITATIVE | COUNT, true, request.weight_var))
    return 1;
  CompiledCondition condition;
  std::vector<unsigned char> mask;
  const std::string& condition_text = v.back();
  if (!condition_text.empty()) {
    if (!condition_option(condition_text, flags.ids_as_numbers, ExprUse::Correl, set, condition, mask, progress)) return 1;
    // The request keeps only a pointer, so mask has to stay in scope until run_correlations
    // returns.
    request.selected = &mask;
    request.condition_text = condition.text;
    request.condition_display = condition.display;
  }
  set_message("");
  CorrelationResult result;
  if (run_correlations(request, result, progress) != STATUS_OK) return diagnostics_failure();
  // The chosen name goes to standard error, which keeps the table on standard output free of other
  // lines.
  if (report.empty()) std::fprintf(stderr, "%s\n", escape_controls(result.report_path, false).c_str());
  print_pairs(result);
  return 0;
}

}  // namespace kolm::batch
