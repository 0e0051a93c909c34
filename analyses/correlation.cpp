/*
 * Correlates the chosen variables in one pass over the cached records of a data set. The request
 * is checked first, because the pass uses the data set pointer and the variable numbers without
 * testing them again. Each variable's place, codes and shift are looked up once; every record that
 * takes part is then turned into deviations and added to the sums of the pairs on and above the
 * diagonal. After the last record the sums become coefficients, mirrored into a full square
 * matrix, from which the report is written.
 */
#include "analyses/correlation.h"

#include <algorithm>
#include <new>

#include "analyses/scratch_report.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/cache_layout.h"

namespace kolm {
namespace {

Status fail(const std::string& text) {
  set_message(text);
  return STATUS_FAIL;
}

// The range is tested before the element is touched, so -1 or a number past the end is simply not
// numeric.
bool numeric_variable(const DataSet& set, int v) {
  return v >= 0 && v < static_cast<int>(set.vars.size()) && set.vars[static_cast<size_t>(v)].is_numeric();
}

// Works on a copy, so the request keeps its own order. Sorting must come first because unique
// drops only neighbouring duplicates: 7, 3, 7 becomes 3, 7.
std::vector<int> in_data_set_order(std::vector<int> vars) {
  std::sort(vars.begin(), vars.end());
  vars.erase(std::unique(vars.begin(), vars.end()), vars.end());
  return vars;
}

// What the pass needs of one chosen variable, looked up once before it.
struct Column {
  size_t offset = 0;
  bool real = false;   // QUANTITATIVE: an 8-byte double; else a 4-byte whole number
  double shift = 0.0;  // the load-time mean, so the sums hold deviations of the size of the spread
  // The codes of whole-number variables are kept as doubles too; a double holds every 4-byte
  // integer exactly, so comparing with == is reliable.
  double missing = 0.0;
  double invalid = 0.0;
};

Column column_of(const DataSet& set, int v, const Settings& s) {
  const Variable& variable = set.vars[static_cast<size_t>(v)];
  Column c;
  c.offset = static_cast<size_t>(set.value_offsets[static_cast<size_t>(v)]);
  c.real = variable.kind == QUANTITATIVE;
  // Without valid cases there is no mean to use, and the values are taken unshifted.
  c.shift = variable.n_valid > 0 ? variable.mean : 0.0;
  c.missing = c.real ? s.missing_value_code : static_cast<double>(s.missing_value_int);
  c.invalid = c.real ? s.invalid_value_code : static_cast<double>(s.invalid_value_int);
  return c;
}

double value_at(const unsigned char* record, const Column& c) {
  return c.real ? get_le_double(record + c.offset) : static_cast<double>(get_le32(record + c.offset));
}

void finish_pairs(const std::vector<PearsonSums>& sums, const std::vector<Column>& columns, CorrelationResult& result) {
  const size_t k = columns.size();
  result.pairs.assign(k * k, PearsonPair());
  for (size_t i = 0; i < k; ++i) {
    // Only pairs with j >= i were summed. With 3 variables, pair (0, 2) is read from sums[2] and
    // stored in pairs[2] and, mirrored, in pairs[6].
    for (size_t j = i; j < k; ++j) {
      const PearsonPair p = finish_pair(sums[i * k + j], columns[i].shift, columns[j].shift);
      result.pairs[i * k + j] = p;
      PearsonPair& mirror = result.pairs[j * k + i];
      mirror = p;
      // Seen from the other side, x and y change places. On the diagonal both names mean the same
      // entry, whose x and y figures are equal, so the swap changes nothing.
      std::swap(mirror.mean_x, mirror.mean_y);
      std::swap(mirror.sd_x, mirror.sd_y);
    }
  }
}

}  // namespace

bool correlation_request_fault_free(const CorrelationRequest& request) {
  const DataSet* set = request.data_set;
  if (set == nullptr) {
    set_message(message(74));
    return false;
  }
  // Counted after duplicates are dropped, so a request for 4, 4 is one variable and is refused.
  if (in_data_set_order(request.vars).size() < 2) {
    set_message(message(494));
    return false;
  }
  // The dialog lists only numeric variables; kolmbatch names the offending number itself.
  const bool weight_ok = request.weight_var < 0 || numeric_variable(*set, request.weight_var);
  if (!weight_ok || !std::all_of(request.vars.begin(), request.vars.end(), [&](int v) { return numeric_variable(*set, v); })) {
    set_message(message(494));
    return false;
  }
  // The pass reads one mask byte for each unit, so a shorter mask would be read past its end; a
  // longer one is accepted.
  if (request.selected != nullptr && request.selected->size() < static_cast<size_t>(set->n_units)) {
    set_message(message(297));
    return false;
  }
  return true;
}

Status compute_correlations(const CorrelationRequest& request, CorrelationResult& result, Progress* progress) {
  const DataSet& set = *request.data_set;
  const Settings& s = shell().settings;
  result = CorrelationResult();
  result.vars = in_data_set_order(request.vars);
  const size_t k = result.vars.size();
  std::vector<Column> columns;
  std::vector<PearsonSums> sums;
  std::vector<double> dx;
  std::vector<unsigned char> ok;
  try {
    for (int v : result.vars) {
      columns.push_back(column_of(set, v, s));
      const Variable& variable = set.vars[static_cast<size_t>(v)];
      // One variable with gaps switches the whole run to pairwise deletion.
      if (variable.n_invalid != 0 || variable.n_missing != 0) result.missing_values = true;
    }
    sums.assign(k * k, PearsonSums());
    dx.assign(k, 0.0);
    // Stays 1 throughout when nothing is missing, as the pass then does not rewrite it.
    ok.assign(k, 1);
  } catch (const std::bad_alloc&) {
    return fail(message(88));
  }
  const bool weighted = request.weight_var >= 0;
  const Column weight = weighted ? column_of(set, request.weight_var, s) : Column();
  const std::string path = cache_path(set);
  CacheReader reader;
  if (!reader.open(path, set.record_size)) return fail(format_message(message(61), path.c_str()));
  const unsigned char* mask = request.selected != nullptr ? request.selected->data() : nullptr;
  const bool pairwise = result.missing_values;
  for (std::int32_t u = 0; u < set.n_units; ++u) {
    // Read before the mask is looked at: a case left out must still use up its record, or u and
    // the records would fall out of step.
    const unsigned char* record = reader.next();
    if (record == nullptr) return fail(message(280));
    if (!go_on(progress, "correlating", u, set.n_units)) return fail(message(STOPPED_MESSAGE));
    if (mask != nullptr) {
      if (mask[u] == 0) continue;
      // Counted before the weight is examined, so a selected case with a missing weight appears in
      // both selected and bad_weight.
      ++result.selected;
    }
    double w = 1.0;
    if (weighted) {
      w = value_at(record, weight);
      // A weight of 0 is not a bad weight: the case goes on and counts in n, though not in
      // n_weighted.
      if (w == weight.missing || w == weight.invalid) {
        ++result.bad_weight;
        continue;
      }
    }
    for (size_t i = 0; i < k; ++i) {
      const double x = value_at(record, columns[i]);
      // Also computed for a missing value, where the result is meaningless; ok[i] keeps it out of
      // the sums. With a mean of 1000, a value of 1003 enters as 3.
      dx[i] = x - columns[i].shift;
      if (pairwise) ok[i] = x != columns[i].missing && x != columns[i].invalid;
    }
    // The pair (i, i) is included and supplies the variable's own mean and standard deviation.
    for (size_t i = 0; i < k; ++i) {
      if (!ok[i]) continue;
      PearsonSums* row = sums.data() + i * k;
      for (size_t j = i; j < k; ++j)
        if (ok[j]) row[j].add(dx[i], dx[j], w);
    }
  }
  // Known only after the last record, and tested only with a mask, since selected stays 0 without
  // one.
  if (mask != nullptr && result.selected == 0) return fail(message(297));
  finish_pairs(sums, columns, result);
  return STATUS_OK;
}

Status run_correlations(const CorrelationRequest& request, CorrelationResult& result, Progress* progress) {
  if (!correlation_request_fault_free(request)) return STATUS_FAIL;
  const Status computed = compute_correlations(request, result, progress);
  if (computed != STATUS_OK) return computed;
  return write_report_file(request.report_path, "CORREL", ".txt", correlation_report_text(request, result),
                           result.report_path);
}

}  // namespace kolm
