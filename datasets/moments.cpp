/*
 * Turns shifted sums into a mean and a standard deviation, settling the cases without spread or
 * weight before any division by the weight.
 */
#include "datasets/moments.h"

#include <algorithm>
#include <cmath>

#include "datasets/data_set.h"

namespace kolm {

double ShiftedSums::variance() const {
  const double mean_deviation = deviations / weight;
  // Values 10 and 12 with weight 1 and shift 10 give 4 / 2 - 1 * 1 = 1.
  return std::max(0.0, squares / weight - mean_deviation * mean_deviation);
}

void complete_moments(Variable& v, const ShiftedSums& sums, bool weighted) {
  if (!(v.max > v.min)) {
    v.mean = v.min;
    v.stdev = 0;
    return;
  }
  if (weighted && !(sums.weight > 0)) {
    v.mean = v.sum / v.n_valid;  // no unit had a usable weight
    v.stdev = 0;
    return;
  }
  v.mean = sums.mean();
  v.stdev = std::sqrt(sums.variance());
}

}  // namespace kolm
