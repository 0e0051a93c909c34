/*
 * Cross-tabulates two categorical variables in one pass over the cached records, then tests and
 * reports the result. run_crosstab sets the order: the request is checked, count_crosstab fills
 * cells and margins, crosstab_test passes the inner cells to the chi-square test, and the report
 * is written last. The check must come first, because count_crosstab dereferences data_set and
 * indexes vars without checks of its own.
 */
#include "analyses/crosstab.h"

#include <new>

#include "analyses/crosstab_report.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/cache_layout.h"

namespace kolm {
namespace {

bool is_categorial(const DataSet& set, int v) {
  return v >= 0 && v < static_cast<int>(set.vars.size()) && set.vars[static_cast<size_t>(v)].kind == CATEGORIAL;
}

Status fail(const std::string& text) {
  set_message(text);
  return STATUS_FAIL;
}

// The weight is unusable when it is a code of its own variable's kind, as the reader stored it.
bool usable_weight(int kind, double w, const Settings& s) {
  if (kind == QUANTITATIVE) return w != s.missing_value_code && w != s.invalid_value_code;
  // A weight of any other kind carries integer codes, widened here because w arrives as a double.
  return w != static_cast<double>(s.missing_value_int) && w != static_cast<double>(s.invalid_value_int);
}

// Expects the margin cells to be zero, since it only adds to them; a second call on the same table
// would inflate the totals. Counts of 1 2 / 3 4 give row totals 3 and 7, column totals 4 and 6,
// and a grand total of 10.
void add_margins(CrosstabTable& t) {
  for (int r = 0; r < t.rows; ++r) {
    for (int c = 0; c < t.cols; ++c) {
      t.counts[t.at(r, t.cols)] += t.counts[t.at(r, c)];
      t.counts[t.at(t.rows, c)] += t.counts[t.at(r, c)];
      if (!t.weighted()) continue;
      t.weights[t.at(r, t.cols)] += t.weights[t.at(r, c)];
      t.weights[t.at(t.rows, c)] += t.weights[t.at(r, c)];
    }
    t.counts[t.at(t.rows, t.cols)] += t.counts[t.at(r, t.cols)];
    if (t.weighted()) t.weights[t.at(t.rows, t.cols)] += t.weights[t.at(r, t.cols)];
  }
}

}  // namespace

bool crosstab_request_fault_free(const CrosstabRequest& request) {
  const DataSet* set = request.data_set;
  if (set == nullptr) {
    set_message(message(74));
    return false;
  }
  // A negative weight_var means no weight and passes. The range test stands before the lookup so
  // that vars is not indexed past its end.
  const bool weight_ok = request.weight_var < 0 ||
                         (request.weight_var < static_cast<int>(set->vars.size()) &&
                          set->vars[static_cast<size_t>(request.weight_var)].is_numeric());
  if (!is_categorial(*set, request.row_var) || !is_categorial(*set, request.col_var) || !weight_ok) {
    set_message(message(431));
    return false;
  }
  // The counting loop reads one mask byte per unit, so a shorter mask would be read past its end;
  // a longer one is accepted.
  if (request.selected != nullptr && request.selected->size() < static_cast<size_t>(set->n_units)) {
    set_message(message(297));
    return false;
  }
  return true;
}

Status count_crosstab(const CrosstabRequest& request, CrosstabTable& t, Progress* progress) {
  const DataSet& set = *request.data_set;
  const Settings& s = shell().settings;
  t = CrosstabTable();
  t.rows = set.vars[static_cast<size_t>(request.row_var)].n_classes;
  t.cols = set.vars[static_cast<size_t>(request.col_var)].n_classes;
  const bool weighted = request.weight_var >= 0;
  try {
    t.counts.assign(static_cast<size_t>(t.rows + 1) * static_cast<size_t>(t.cols + 1), 0);
    if (weighted) t.weights.assign(t.counts.size(), 0.0);
  } catch (const std::bad_alloc&) {
    return fail(message(88));
  }
  const std::string path = cache_path(set);
  CacheReader reader;
  if (!reader.open(path, set.record_size)) return fail(format_message(message(61), path.c_str()));
  const size_t row_at = static_cast<size_t>(set.value_offsets[static_cast<size_t>(request.row_var)]);
  const size_t col_at = static_cast<size_t>(set.value_offsets[static_cast<size_t>(request.col_var)]);
  const int weight_kind = weighted ? set.vars[static_cast<size_t>(request.weight_var)].kind : 0;
  const unsigned char* mask = request.selected != nullptr ? request.selected->data() : nullptr;
  for (std::int32_t u = 0; u < set.n_units; ++u) {
    // The record is read before the mask is looked at, so that record and mask[u] stay on the same
    // unit when cases are skipped.
    const unsigned char* record = reader.next();
    if (record == nullptr) return fail(message(280));
    if (!go_on(progress, "tabulating", u, set.n_units)) return fail(message(STOPPED_MESSAGE));
    if (mask != nullptr) {
      if (mask[u] == 0) continue;
      ++t.selected;
    }
    const std::int32_t r = get_le32(record + row_at);
    const std::int32_t c = get_le32(record + col_at);
    // Missing and invalid codes, and anything a damaged cache holds outside the categories.
    const bool row_missing = r < 0 || r >= t.rows;
    const bool col_missing = c < 0 || c >= t.cols;
    // A case missing on both variables raises both counters but excluded_missing only once, so the
    // two may add up to more than the excluded cases.
    t.missing_row += row_missing;
    t.missing_col += col_missing;
    if (row_missing || col_missing) {
      ++t.excluded_missing;
      continue;
    }
    // Counted before the weight is examined: a case with an unusable weight stays in counts and is
    // added to excluded_weight, so valid + excluded_weight equals the cases in counts.
    ++t.counts[t.at(r, c)];
    if (!weighted) {
      ++t.valid;
      continue;
    }
    const double w = record_value(set, record, request.weight_var);
    if (!usable_weight(weight_kind, w, s)) {
      ++t.excluded_weight;
      continue;
    }
    t.weights[t.at(r, c)] += w;
    ++t.valid;
  }
  // An empty selection would also meet the test for an empty table below, so it is caught first to
  // get its own message.
  if (mask != nullptr && t.selected == 0) return fail(message(297));
  // A table whose cases all lack a usable weight still has its counts; its weighted section says why
  // it is empty.
  if (t.valid + t.excluded_weight == 0) return fail(message(442));
  add_margins(t);
  return STATUS_OK;
}

// Leaves out the margins, which the test would take for further categories. The row stride shrinks
// from cols + 1 to cols: in a 2 by 3 table, cell (1, 0) moves from index 4 to index 3.
ChiSquare crosstab_test(const CrosstabTable& t, bool weighted) {
  std::vector<double> cells(static_cast<size_t>(t.rows) * static_cast<size_t>(t.cols));
  for (int r = 0; r < t.rows; ++r) {
    for (int c = 0; c < t.cols; ++c) {
      cells[static_cast<size_t>(r) * static_cast<size_t>(t.cols) + static_cast<size_t>(c)] =
          weighted ? t.weights[t.at(r, c)] : static_cast<double>(t.counts[t.at(r, c)]);
    }
  }
  return chi_square_test(cells.data(), t.rows, t.cols);
}

Status run_crosstab(const CrosstabRequest& request, CrosstabResult& result, Progress* progress) {
  result = CrosstabResult();
  if (!crosstab_request_fault_free(request)) return STATUS_FAIL;
  const Status counted = count_crosstab(request, result.table, progress);
  if (counted != STATUS_OK) return counted;
  result.count_test = crosstab_test(result.table, false);
  if (result.table.weighted()) result.weight_test = crosstab_test(result.table, true);
  return write_crosstab_report(request, result);
}

}  // namespace kolm
