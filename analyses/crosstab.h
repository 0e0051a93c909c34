#pragma once
// Cross-tabulation of two CATEGORIAL variables of one data set: the counting pass over the column
// cache (optionally restricted to selected cases and weighted), the margins and the two chi-square
// tests. The report is written by crosstab_report.h; the list of saved tables is crosstab_list.h.

#include <cstdint>
#include <string>
#include <vector>

#include "analyses/crosstab_chi_square.h"
#include "core/progress.h"
#include "core/status.h"
#include "datasets/data_set.h"

namespace kolm {

struct CrosstabRequest {
  const DataSet* data_set = nullptr;
  int row_var = -1;     // index in vars of a CATEGORIAL variable
  int col_var = -1;
  int weight_var = -1;  // QUANTITATIVE or COUNT, or -1
  // One byte per unit, non-zero for the cases that take part; null: every case.
  const std::vector<unsigned char>* selected = nullptr;
  // The condition as typed and as the expression language shows it (for the report's heading).
  std::string condition_text;
  std::string condition_display;
  // Where the report goes; empty: the next free "CROSS%03d.TXT" in the scratch folder.
  std::string report_path;
};

struct CrosstabTable {
  int rows = 0;  // categories of the row variable
  int cols = 0;
  // (rows + 1) x (cols + 1), row after row: row `rows` holds the column totals, column `cols`
  // the row totals, the last cell the grand total.
  std::vector<std::int64_t> counts;
  std::vector<double> weights;  // the same shape; empty without a weight
  std::int32_t valid = 0;  // cases in the weighted table (every case of the table without a weight)
  std::int32_t missing_row = 0;
  std::int32_t missing_col = 0;
  std::int32_t excluded_missing = 0;
  std::int32_t excluded_weight = 0;
  std::int32_t selected = 0;  // cases that satisfied the condition

  // Cases counted in the table of counts: both categories known.
  std::int32_t in_table() const { return valid + excluded_weight; }

  size_t at(int r, int c) const { return static_cast<size_t>(r) * static_cast<size_t>(cols + 1) + static_cast<size_t>(c); }
  bool weighted() const { return !weights.empty(); }
};

struct CrosstabResult {
  CrosstabTable table;
  ChiSquare count_test;
  ChiSquare weight_test;
  std::string report_path;  // the file written
};

// Checks of the request the dialog and kolmbatch share (no data set: 74; variables not chosen or
// not CATEGORIAL: 431; a weight that is not numeric: 431). False with the text in diagnostics.
bool crosstab_request_fault_free(const CrosstabRequest& request);

// Counts the table from the cache. Failures (cache not opened: 61, short read: 280, stopped: 864,
// no selected case: 297, no case with both
// categories: 442) return STATUS_FAIL with the text in diagnostics.
Status count_crosstab(const CrosstabRequest& request, CrosstabTable& table, Progress* progress);

// The chi-square test over the counts (weighted false) or the weighted sums.
ChiSquare crosstab_test(const CrosstabTable& table, bool weighted);

// The whole run: checks, the pass, both tests and the report file. STATUS_OK with result filled;
// otherwise the text is in diagnostics and no file is left but a half-written scratch report.
Status run_crosstab(const CrosstabRequest& request, CrosstabResult& result, Progress* progress);

}  // namespace kolm
