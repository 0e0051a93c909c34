/*
 * Fills in the range, moments and class counts of a data set's variables by streaming its cached
 * records. Both passes work on variables with needs_classes set: they clear the old results, add
 * each value to a ShiftedSums per variable and leave the final mean and deviation to
 * complete_moments. compute_statistics supplies the range, apply_thresholds fits free bounds into
 * that range and sizes the class arrays, and compute_distributions then fills those arrays, so for
 * free thresholds the three run in that order. The passes share the active condition and the count
 * of selected units in data_sets().
 */
#include "datasets/statistics.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "datasets/cache_layout.h"
#include "datasets/data_reader.h"
#include "datasets/value_range.h"
#include "formats/cache_block_reader.h"
#include "platform/byte_io.h"
#include "datasets/moments.h"
#include "datasets/report.h"
#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"

namespace kolm {
namespace {

// Any status other than a failure makes the error box a warning, without "The operation failed".
constexpr Status THRESHOLDS_NOTICE = 3;

// Returns false so that a caller can report and leave in one statement; the refuse lambda in
// apply_thresholds stores its text without showing it.
bool fail(const std::string& text) {
  set_message(text);
  report_failure(STATUS_FAIL);
  return false;
}

// A weight is usable unless it is a code of its own variable's kind, as the reader decided at
// load: a QUANTITATIVE weight holds the real codes, a COUNT weight the whole-number ones.
bool valid_weight(const DataSet& set, const Variable& v, double w) {
  // v.weight must be a valid index here, since it is used unchecked; callers test for a negative
  // one, which means unweighted, first.
  const Settings& s = shell().settings;
  if (set.vars[static_cast<size_t>(v.weight)].kind == QUANTITATIVE) {
    return w != s.missing_value_code && w != s.invalid_value_code;
  }
  return w != static_cast<double>(s.missing_value_int) && w != static_cast<double>(s.invalid_value_int);
}

// Whether a record takes part in a pass; counts those that do when a condition is in force.
bool record_counts(const unsigned char* record, bool use_condition) {
  // The caller sets n_selected_units to 0 before its pass, because this adds to whatever is there.
  // Without a condition in force every record takes part and the count stays as it was.
  DataSetsState& state = data_sets();
  if (!use_condition || !state.condition_active || !state.evaluate_condition) return true;
  if (state.evaluate_condition(record) != 1) return false;
  ++state.n_selected_units;
  return true;
}

double weight_in(const DataSet& set, const unsigned char* record, const Variable& v) {
  return record_value(set, record, v.weight);
}

// One set of sums per variable, made before a pass so that the pass itself allocates nothing.
bool fresh_sums(const DataSet& set, std::vector<ShiftedSums>& sums) {
  // A failed allocation is reported here, before any record is read, and the passes then return 0.
  try {
    sums.assign(set.vars.size(), ShiftedSums());
  } catch (const std::bad_alloc&) {
    return fail(message(88));
  }
  return true;
}

}  // namespace

// second_set restricts the pass to the records the condition selects and directs the range into
// filtered_min and filtered_max. The sums, moments and counts have no second copy, so they are
// overwritten either way. After a failure part way through, these fields hold partial figures.
int compute_statistics(DataSet& set, bool second_set) {
  bool any = false;
  for (Variable& v : set.vars) {
    if (!v.needs_classes || !v.is_numeric()) continue;
    any = true;
    (second_set ? v.filtered_min : v.min) = NO_MIN;
    (second_set ? v.filtered_max : v.max) = NO_MAX;
    v.sum = v.mean = v.stdev = v.total_weight = 0;
    v.n_valid = v.n_invalid = v.n_missing = 0;
  }
  if (!any) return 0;
  std::vector<ShiftedSums> sums;
  if (!fresh_sums(set, sums)) return 0;
  const std::string path = cache_path(set);
  CacheReader reader;
  if (!reader.open(path, set.record_size)) { fail(format_message(message(534), path.c_str())); return 0; }
  const Settings& s = shell().settings;
  if (second_set) data_sets().n_selected_units = 0;
  for (std::int32_t r = 0; r < set.n_units; ++r) {
    const unsigned char* record = reader.next();
    if (record == nullptr) { fail(format_message(message(534), path.c_str())); return 0; }
    if (!record_counts(record, second_set)) continue;
    for (size_t i = 0; i < set.vars.size(); ++i) {
      Variable& v = set.vars[i];
      if (!v.needs_classes || !v.is_numeric()) continue;
      const double x = record_value(set, record, static_cast<int>(i));
      // A QUANTITATIVE value is compared with the real codes, a COUNT value with the whole-number
      // ones, matching how each kind is stored.
      const bool is_missing = v.kind == QUANTITATIVE ? x == s.missing_value_code : x == s.missing_value_int;
      const bool is_invalid = v.kind == QUANTITATIVE ? x == s.invalid_value_code : x == s.invalid_value_int;
      if (is_missing) { ++v.n_missing; continue; }
      if (is_invalid) { ++v.n_invalid; continue; }
      ++v.n_valid;
      double& lo = second_set ? v.filtered_min : v.min;
      double& hi = second_set ? v.filtered_max : v.max;
      widen_range(lo, hi, x);
      if (v.weight < 0) {
        v.sum += x;
        sums[i].add(x, 1.0);
        continue;
      }
      const double w = weight_in(set, record, v);
      // With an unusable weight the value has already been counted in n_valid and has widened the
      // range, but it stays out of the moments.
      if (!valid_weight(set, v, w)) continue;
      v.total_weight += w;
      v.sum += x;
      sums[i].add(x, w);
    }
  }
  for (size_t i = 0; i < set.vars.size(); ++i) {
    Variable& v = set.vars[i];
    if (v.needs_classes && v.is_numeric()) complete_moments(v, sums[i], v.weight >= 0);
  }
  return 1;
}

// With bounds {0, 10, 20} and three classes, 10 gives class 1 because a bound belongs to the class
// it opens, 25 gives class 2, and anything below 10, even a negative value, gives class 0.
int class_of(const Variable& v, const std::vector<double>& bounds, double value) {
  // Bounds 1..n-1 ascend; the class is the number of them at or below the value.
  const int n = std::min(v.n_classes, static_cast<int>(bounds.size()));
  if (n <= 1) return 0;
  const auto first = bounds.begin() + 1;
  const auto last = bounds.begin() + n;
  return static_cast<int>(std::upper_bound(first, last, value) - first);
}

// The bounds strictly between min and max separate the classes, and min itself opens class 0. With
// min 0 and max 100, the bounds {0, 25, 50, 100} and {25, 50} both end as three classes starting
// at 0, 25 and 50. min and max must be known beforehand.
bool apply_thresholds(Variable& v, const std::vector<double>* typed, int typed_classes) {
  std::vector<double> t;
  if (typed != nullptr) {
    t = *typed;
  } else {
    // Works on a copy, because v.thresholds is rewritten below, starting with entry 0, while the
    // old bounds are still being read.
    const size_t n = std::min(static_cast<size_t>(std::max(v.n_classes, 0)), v.thresholds.size());
    t.assign(v.thresholds.begin(), v.thresholds.begin() + static_cast<std::ptrdiff_t>(n));
  }
  const auto refuse = [](const std::string& text) {
    set_message(text);
    return false;
  };
  const int n = static_cast<int>(t.size());
  if (n == 0) return refuse(message(291));
  const double eps = std::pow(10.0, -v.decimals);
  // A first bound less than one unit of the last decimal above min is moved below it, so that it
  // opens no sliver of a class. With min 1.234 and two decimals, 1.24 becomes 1.23 and is skipped
  // by the search for f.
  if (v.min < t[0] && t[0] < v.min + eps) t[0] -= eps;
  int f = 0;
  while (f < n && t[static_cast<size_t>(f)] < v.min) ++f;
  if (f == n) return refuse(message(291));
  // A bound at or above max would open a class with nothing above it, so l stops at the last bound
  // below max.
  int l = n - 1;
  while (l >= f && !(t[static_cast<size_t>(l)] < v.max)) --l;
  if (l < f) return refuse(message(291));
  // If the first kept bound equals min, the bounds f to l open one class each; otherwise the
  // stretch from min up to the first bound is a further class.
  const bool opens_at_min = t[static_cast<size_t>(f)] == v.min;
  const int c = opens_at_min ? l - f + 1 : l - f + 2;
  if (typed != nullptr && c != typed_classes) {
    // The thresholds win: a notice of what was done, not a failure.
    set_message(format_message(message(936), c, typed_classes, c));
    report_failure(THRESHOLDS_NOTICE);
    diagnostics().clear();  // shown; a later failure is not this notice
  }
  // The arrays are renewed when the class count changes or when thresholds cannot hold c + 1
  // entries. This has to come before the writes to thresholds below.
  if (c != v.n_classes || v.thresholds.size() < static_cast<size_t>(c) + 1) {
    v.n_classes = c;
    if (!alloc_class_arrays(v)) return refuse(message(88));
  }
  v.thresholds[0] = v.min;
  // The bound equal to min already stands in thresholds[0], so copying goes on with the next one.
  if (opens_at_min) ++f;
  for (int i = 1; i < c; ++i) v.thresholds[static_cast<size_t>(i)] = t[static_cast<size_t>(f + i - 1)];
  v.classes_changed = false;
  return true;
}

namespace {

// What one variable's distribution pass needs, looked up once.
struct DistributionColumn {
  size_t variable = 0;
  int offset = 0;
  bool real = false;
  double missing = 0;
  double invalid = 0;
  bool weighted = false;
  int weight_offset = 0;
  bool weight_real = false;
  double weight_missing = 0;
  double weight_invalid = 0;
  // Points into the variable itself, so set.vars and its threshold vectors must not be resized
  // while a pass runs.
  const std::vector<double>* bounds = nullptr;  // numeric variables
};

// The cache holds a QUANTITATIVE value as a little-endian double and the other kinds as a 32-bit
// integer; both come back as double, so that one comparison with the codes serves for all.
inline double stored_value(const unsigned char* at, bool real) {
  return real ? get_le_double(at) : static_cast<double>(get_le32(at));
}

DistributionColumn distribution_column(const DataSet& set, size_t i, bool second_set) {
  const Settings& s = shell().settings;
  const Variable& v = set.vars[i];
  DistributionColumn c;
  c.variable = i;
  c.offset = set.value_offsets[i];
  c.real = v.kind == QUANTITATIVE;
  c.missing = c.real ? s.missing_value_code : s.missing_value_int;
  c.invalid = c.real ? s.invalid_value_code : s.invalid_value_int;
  c.weighted = v.weight >= 0;
  if (c.weighted) {
    const auto w = static_cast<size_t>(v.weight);
    c.weight_offset = set.value_offsets[w];
    c.weight_real = set.vars[w].kind == QUANTITATIVE;
    c.weight_missing = c.weight_real ? s.missing_value_code : s.missing_value_int;
    c.weight_invalid = c.weight_real ? s.invalid_value_code : s.invalid_value_int;
  }
  // Explicit thresholds hold for both sets; others have separate bounds for the filtered records.
  const bool own_bounds = v.threshold_type == THRESHOLD_EXPLICIT || !second_set;
  c.bounds = own_bounds ? &v.thresholds : &v.filtered_thresholds;
  return c;
}

// The class of x among n ascending bounds (bounds[1..n-1]): how many of them are at or below it.
// A short list is counted straight through, without branches to mispredict.
inline size_t class_among(const double* bounds, int n, double x) {
  // bounds[0] is not looked at, so a value below it still falls into class 0. Both ways of
  // counting must agree with class_of: for bounds[1] = 10 and x = 10 the result is 1.
  if (n <= 1) return 0;
  if (n > 16) return static_cast<size_t>(std::upper_bound(bounds + 1, bounds + n, x) - (bounds + 1));
  size_t c = 0;
  for (int k = 1; k < n; ++k) c += bounds[k] <= x ? 1 : 0;
  return c;
}

// Adds one variable's values of count records (record_size apart; those with keep[k] == 0 left
// out when keep is given) to its class counts and sums, in record order.
void distribute(Variable& v, const DistributionColumn& c, const unsigned char* block, size_t count,
                size_t record_size, const unsigned char* keep, ShiftedSums& sums, bool filtering) {
  const bool categorial = v.kind == CATEGORIAL;
  const size_t classes = v.class_counts.size();
  std::int32_t* counts = v.class_counts.data();
  double* weights = v.class_weights.data();
  // During the pass class_means holds sums, weighted where there is a weight;
  // compute_distributions divides them afterwards.
  double* means = v.class_means.data();
  const int n_bounds = categorial ? 0 : std::min(v.n_classes, static_cast<int>(c.bounds->size()));
  const double* bounds = categorial ? nullptr : c.bounds->data();
  std::int32_t n_missing = 0;
  std::int32_t n_invalid = 0;
  std::int32_t n_valid = 0;
  // The totals are kept in locals during the loop and written back once per block, which lets the
  // next block carry on from them.
  double sum = v.sum;
  double low = v.filtered_min;
  double high = v.filtered_max;
  for (size_t k = 0; k < count; ++k) {
    if (keep != nullptr && keep[k] == 0) continue;
    const unsigned char* record = block + k * record_size;
    const double x = stored_value(record + c.offset, c.real);
    if (x == c.missing) { ++n_missing; continue; }
    if (x == c.invalid) { ++n_invalid; continue; }
    ++n_valid;
    const double w = c.weighted ? stored_value(record + c.weight_offset, c.weight_real) : 0.0;
    const bool weight_ok = c.weighted && w != c.weight_missing && w != c.weight_invalid;
    if (categorial) {
      // The value is the index into the class arrays, so it is checked before the cast.
      if (!(x >= 0 && x < static_cast<double>(classes))) continue;  // a damaged cache value
      const auto cls = static_cast<size_t>(x);
      ++counts[cls];
      if (weight_ok) weights[cls] += w;
      continue;
    }
    if (filtering) widen_range(low, high, x);
    sum += x;
    const size_t cls = class_among(bounds, n_bounds, x);
    // n_bounds comes from n_classes and the bounds, not from the count array, so the index is
    // checked against that array too.
    if (cls >= classes) continue;
    ++counts[cls];
    if (!c.weighted) {
      means[cls] += x;
      sums.add(x, 1.0);
    } else if (weight_ok) {
      weights[cls] += w;
      means[cls] += w * x;
      sums.add(x, w);
    }
  }
  v.n_missing += n_missing;
  v.n_invalid += n_invalid;
  v.n_valid += n_valid;
  if (!categorial) v.sum = sum;
  if (filtering) {
    v.filtered_min = low;
    v.filtered_max = high;
  }
}

}  // namespace

int records_per_block(const DataSet& set) {
  // Records of 100 bytes give 10485 to a block. A record larger than a megabyte still gets a block
  // of one, and a size of 0 is taken as 1 to avoid dividing by it.
  return std::max(1, static_cast<int>((size_t{1} << 20) / static_cast<size_t>(std::max(set.record_size, 1))));
}

const unsigned char* block_selection(const unsigned char* block, size_t count, size_t record_size,
                                     std::vector<unsigned char>& keep) {
  DataSetsState& state = data_sets();
  if (!state.condition_active || !state.evaluate_condition) return nullptr;
  // The result points into keep, so it holds until the next call reuses that buffer. The caller
  // resets n_selected_units before the first block.
  keep.resize(count);
  for (size_t k = 0; k < count; ++k) {
    keep[k] = state.evaluate_condition(block + k * record_size) == 1 ? 1 : 0;
    state.n_selected_units += keep[k];
  }
  return keep.data();
}

int compute_distributions(DataSet& set, const std::string& cache, bool second_set) {
  DataSetsState& state = data_sets();
  // Only the first set's pass finds the filtered range anew; with second_set the range and the
  // bounds formed from it stay as they are. The condition itself selects records in both cases.
  const bool filtering = state.condition_active && !second_set;
  std::vector<DistributionColumn> columns;
  for (size_t i = 0; i < set.vars.size(); ++i) {
    Variable& v = set.vars[i];
    if (!v.needs_classes) continue;
    // Clears the class arrays without sizing them, so their lengths must already suit the classes.
    std::fill(v.class_counts.begin(), v.class_counts.end(), 0);
    std::fill(v.class_weights.begin(), v.class_weights.end(), 0.0);
    if (v.is_numeric()) {
      std::fill(v.class_means.begin(), v.class_means.end(), 0.0);
      v.total_weight = v.mean = v.stdev = v.sum = 0;
      if (filtering) {
        v.filtered_min = NO_MIN;
        v.filtered_max = NO_MAX;
      }
    }
    v.n_missing = v.n_invalid = v.n_valid = 0;
    // A marked ID variable has its counts cleared but gets no column, since it has no classes.
    if (v.kind != ID) columns.push_back(distribution_column(set, i, second_set));
  }
  std::vector<ShiftedSums> sums;
  if (!fresh_sums(set, sums)) return 0;
  CacheBlockReader reader;
  if (!reader.open(cache, set.record_size, records_per_block(set))) {
    fail(format_message(message(61), cache.c_str()));
    return 0;
  }
  state.n_selected_units = 0;
  std::vector<unsigned char> keep;
  const auto record_size = static_cast<size_t>(set.record_size);
  // A block of records at a time, one variable after the other: each variable's sums still take
  // the records in file order.
  for (std::int64_t r = 0; r < set.n_units;) {
    int got = 0;
    const unsigned char* block = reader.next(got);
    if (block == nullptr || got <= 0) { fail(format_message(message(280), cache.c_str())); return 0; }
    // Cuts the last block to the units still due, so no record beyond n_units is counted.
    const auto count = static_cast<size_t>(std::min<std::int64_t>(got, set.n_units - r));
    // Evaluated once per block, ahead of the variables; doing it per variable would count each
    // selected unit several times.
    const unsigned char* selected = block_selection(block, count, record_size, keep);
    for (const DistributionColumn& c : columns) {
      distribute(set.vars[c.variable], c, block, count, record_size, selected, sums[c.variable], filtering);
    }
    r += static_cast<std::int64_t>(count);
  }
  for (size_t i = 0; i < set.vars.size(); ++i) {
    Variable& v = set.vars[i];
    if (!v.needs_classes) continue;
    const bool weighted = v.weight >= 0;
    if (v.kind == CATEGORIAL && weighted) {
      v.total_weight = 0;
      for (double w : v.class_weights) v.total_weight += w;
    }
    if (!v.is_numeric()) continue;
    if (weighted) v.total_weight = 0;
    // The arrays can be longer than the number of classes, so both limits apply. A class with no
    // units or a total weight of 0 is not divided.
    for (size_t c = 0; c < v.class_means.size() && c < static_cast<size_t>(v.n_classes); ++c) {
      if (weighted) {
        v.total_weight += v.class_weights[c];
        if (v.class_weights[c] != 0) v.class_means[c] /= v.class_weights[c];
      } else if (v.class_counts[c] != 0) {
        v.class_means[c] /= v.class_counts[c];
      }
    }
    complete_moments(v, sums[i], weighted);
  }
  return 1;
}

}  // namespace kolm
