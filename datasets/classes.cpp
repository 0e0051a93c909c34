// Classes of numeric variables: equal width, equal frequency (from a fine histogram read from the
// cache, so no value is sorted or kept), explicit bounds, or one class per whole value.

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "datasets/cache_layout.h"
#include "formats/cache_block_reader.h"
#include "platform/byte_io.h"
#include "datasets/report.h"
#include "datasets/statistics.h"
#include "core/shell_state.h"
#include "core/string_table.h"

namespace kolm {
namespace {

int fail(const std::string& text) {
  set_message(text);
  report_failure(STATUS_FAIL);
  return -1;
}

struct FineHistogram {
  size_t variable = 0;
  double lo = 0;
  double step = 0;
  double reciprocal = 0;
  std::vector<std::int64_t> cumulative;  // units in bins 0..j
};

double low_of(const Variable& v, bool second) { return second ? v.filtered_min : v.min; }
double high_of(const Variable& v, bool second) { return second ? v.filtered_max : v.max; }
std::vector<double>& bounds_of(Variable& v, bool second) { return second ? v.filtered_thresholds : v.thresholds; }

// Adds one variable's valid values of count records (record_size apart; those with keep[k] == 0
// left out when keep is given) to its histogram.
void add_to_histogram(FineHistogram& h, const DataSet& set, const unsigned char* block, size_t count,
                      size_t record_size, const unsigned char* keep) {
  const Settings& s = shell().settings;
  const bool real = set.vars[h.variable].kind == QUANTITATIVE;
  const double missing = real ? s.missing_value_code : s.missing_value_int;
  const double invalid = real ? s.invalid_value_code : s.invalid_value_int;
  const int offset = set.value_offsets[h.variable];
  const auto m = static_cast<std::int64_t>(h.cumulative.size());
  const double top = static_cast<double>(m);
  std::int64_t* bins = h.cumulative.data();
  for (size_t k = 0; k < count; ++k) {
    if (keep != nullptr && keep[k] == 0) continue;
    const unsigned char* at = block + k * record_size + offset;
    const double x = real ? get_le_double(at) : static_cast<double>(get_le32(at));
    if (x == missing || x == invalid) continue;
    // Values outside [lo, hi] (second set) fall into the end bins.
    const double position = (x - h.lo) * h.reciprocal;
    std::int64_t bin = 0;
    if (position >= top) {
      bin = m - 1;
    } else if (position > 0) {  // also keeps a NaN position in bin 0
      bin = static_cast<std::int64_t>(position);
    }
    ++bins[bin];
  }
}

// Reads the cache once and fills the histograms of all listed variables, a block of records at a
// time.
int fill_histograms(DataSet& set, std::vector<FineHistogram>& lists, bool second) {
  const std::string path = cache_path(set);
  CacheBlockReader reader;
  if (!reader.open(path, set.record_size, records_per_block(set))) return fail(format_message(message(61), path.c_str()));
  DataSetsState& state = data_sets();
  const bool filter = second && state.condition_active && state.evaluate_condition;
  const std::int32_t selected_before = state.n_selected_units;
  const auto record_size = static_cast<size_t>(set.record_size);
  std::vector<unsigned char> keep;
  for (std::int64_t r = 0; r < set.n_units;) {
    int got = 0;
    const unsigned char* block = reader.next(got);
    if (block == nullptr || got <= 0) return fail(format_message(message(280), path.c_str()));
    const auto count = static_cast<size_t>(std::min<std::int64_t>(got, set.n_units - r));
    const unsigned char* selected = filter ? block_selection(block, count, record_size, keep) : nullptr;
    for (FineHistogram& h : lists) add_to_histogram(h, set, block, count, record_size, selected);
    r += static_cast<std::int64_t>(count);
  }
  state.n_selected_units = selected_before;  // this pass counts nothing
  return 0;
}

// One class per occupied bin, when there are fewer occupied bins than classes.
void one_class_per_bin(Variable& v, FineHistogram& h, std::vector<double>& b) {
  const std::vector<std::int64_t>& c = h.cumulative;
  const int n = v.n_classes;
  std::fill(b.begin() + 1, b.begin() + n, NO_BOUND);
  v.class_counts[0] = static_cast<std::int32_t>(c[0]);
  int made = 1;
  for (size_t j = 1; j < c.size() && made < n; ++j) {
    if (c[j] <= c[j - 1]) continue;
    v.class_counts[static_cast<size_t>(made)] = static_cast<std::int32_t>(c[j] - c[j - 1]);
    b[static_cast<size_t>(made)] = h.lo + static_cast<double>(j) * h.step;
    ++made;
  }
  v.n_classes = made;
}

// Walks the cumulative histogram, ending each class at the bin that brings it closest to its
// share of the units.
void walk_bins(Variable& v, FineHistogram& h, std::vector<double>& b) {
  const std::vector<std::int64_t>& c = h.cumulative;
  const auto m = static_cast<std::int64_t>(c.size());
  const std::int64_t n = v.n_classes;
  const std::int64_t total = v.n_valid;
  std::int64_t target = total / n;
  std::int64_t prev = 0;
  std::int64_t earlier = 0;
  bool candidate = false;
  std::int64_t made = 0;
  for (std::int64_t j = 0; j < m; ++j) {
    const auto at = [&](std::int64_t k) { return c[static_cast<size_t>(k)]; };
    if (at(j) < target) {
      if (at(j) > prev) {
        candidate = true;
        prev = at(j);
      }
      continue;
    }
    std::int64_t count = 0;
    const bool last_class = made == n - 1;
    if (j == 0) {
      count = at(0);
      b[static_cast<size_t>(made + 1)] = h.lo + h.step;
      candidate = false;
      prev = at(0);
    } else if (!candidate || at(j) - target < target - prev) {
      if (!last_class) {
        while (j + 1 < m && at(j + 1) == at(j)) ++j;
        b[static_cast<size_t>(made + 1)] = h.lo + static_cast<double>(j + 1) * h.step;
      }
      count = at(j) - earlier;
      candidate = false;
      prev = at(j);
    } else {
      if (!last_class) b[static_cast<size_t>(made + 1)] = h.lo + static_cast<double>(j) * h.step;
      count = at(j - 1) - earlier;
      candidate = true;
      prev = at(j);
    }
    v.class_counts[static_cast<size_t>(made)] = static_cast<std::int32_t>(count);
    earlier += count;
    if (++made == n) break;
    const std::int64_t base = candidate ? at(j - 1) : at(j);
    target = (total - base) / (n - made) + base;
  }
  // The bins can run out before every class is made: keep the classes that exist, and the one
  // opened by a class that ended before its bin.
  if (made < n) v.n_classes = static_cast<int>(std::max<std::int64_t>(made + (candidate ? 1 : 0), 1));
}

int equal_frequency(DataSet& set, const std::vector<size_t>& listed, bool second) {
  std::vector<FineHistogram> lists;
  try {
    for (size_t index : listed) {
      const Variable& v = set.vars[index];
      const double lo = low_of(v, second);
      const double hi = high_of(v, second);
      std::int64_t m = MAX_FINE_BINS;
      const double span = hi - lo + 1;
      if (v.decimals == 0 && span < MAX_FINE_BINS) m = std::max<std::int64_t>(static_cast<std::int64_t>(span), 2);
      FineHistogram h;
      h.variable = index;
      h.lo = lo;
      h.step = (hi - lo) / static_cast<double>(m - 1);
      h.reciprocal = 1.0 / h.step;
      h.cumulative.assign(static_cast<size_t>(m), 0);
      lists.push_back(std::move(h));
    }
  } catch (const std::bad_alloc&) {
    return fail(message(88));
  }
  if (fill_histograms(set, lists, second) != 0) return -1;
  for (FineHistogram& h : lists) {
    Variable& v = set.vars[h.variable];
    std::int32_t occupied = 1;
    for (size_t j = 1; j < h.cumulative.size(); ++j) {
      if (h.cumulative[j] != 0) ++occupied;
      h.cumulative[j] += h.cumulative[j - 1];
    }
    v.n_fine_bins = occupied;
    std::vector<double>& b = bounds_of(v, second);
    b[0] = h.lo;
    if (v.n_classes >= v.n_fine_bins) {
      one_class_per_bin(v, h, b);
    } else {
      walk_bins(v, h, b);
    }
    if (v.decimals == 0) {
      for (int i = 1; i < v.n_classes; ++i) b[static_cast<size_t>(i)] = std::ceil(b[static_cast<size_t>(i)]);
    }
  }
  return 0;
}

}  // namespace

int compute_classes(DataSet& set, bool skip_explicit, bool second) {
  for (Variable& v : set.vars) {
    if (!v.needs_classes || !v.is_numeric()) continue;
    if (!skip_explicit && v.threshold_type == THRESHOLD_EXPLICIT && !apply_thresholds(v, nullptr, v.n_classes)) {
      report_failure(STATUS_FAIL);
      return -1;
    }
  }
  std::vector<size_t> frequency_list;
  for (size_t i = 0; i < set.vars.size(); ++i) {
    Variable& v = set.vars[i];
    if (!v.needs_classes || !v.is_numeric()) continue;
    if (v.classes_changed && !alloc_class_arrays(v)) {
      report_failure(STATUS_FAIL);
      return -1;
    }
    const double lo = low_of(v, second);
    const double hi = high_of(v, second);
    std::vector<double>& b = bounds_of(v, second);
    if (b.size() < static_cast<size_t>(v.n_classes) + 1 && !alloc_class_arrays(v)) {
      report_failure(STATUS_FAIL);
      return -1;
    }
    b[0] = lo;
    // No valid value (hi below lo) or a single value: there is nothing to cut.
    if (!(hi > lo)) {
      v.needs_classes = false;
      continue;
    }
    if (v.decimals != 0 || hi - lo + 1 > v.n_classes) {
      if (v.threshold_type == THRESHOLD_WIDTH) {
        // Each bound from the span at once: a running sum of steps drifts (0 to 14 in 12 classes
        // made the seventh bound 7.000000000000001, so a value of 7 fell into the class below).
        // Whole spans give exact bounds wherever the span divides evenly.
        const double span = hi - lo;
        for (int k = 1; k < v.n_classes; ++k) b[static_cast<size_t>(k)] = lo + span * k / v.n_classes;
      } else if (v.threshold_type == THRESHOLD_FREQUENCY) {
        frequency_list.push_back(i);
      }
      continue;
    }
    v.n_classes = static_cast<int>(hi - lo + 1);
    for (int k = 0; k < v.n_classes; ++k) b[static_cast<size_t>(k)] = lo + k;
    v.needs_classes = false;
  }
  if (!frequency_list.empty()) return equal_frequency(set, frequency_list, second);
  return 0;
}

}  // namespace kolm
