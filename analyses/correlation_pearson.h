#pragma once
// Weighted Pearson sums of one pair of variables, gathered on deviations from a shift per
// variable (their load-time means) so that the sums of squares keep every digit of the spread,
// and turned into means, standard deviations, the coefficient and its two-sided probability.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "analyses/distribution_tails.h"

namespace kolm {

// A variable has no spread when its variance is 0 next to the size of its values: at most this
// share of its squared mean (plus the smallest normal double, for a mean of 0). A share variable
// with a standard deviation of 0.0017 has spread; an absolute floor would call it constant.
constexpr double RELATIVE_VARIANCE_FLOOR = 1e-24;

inline bool has_spread(double variance, double mean) {
  return variance > RELATIVE_VARIANCE_FLOOR * mean * mean + DBL_MIN;
}

struct PearsonSums {
  double a = 0.0;  // sum of w dx (dx = x - shift_x)
  double b = 0.0;  // sum of w dx^2
  double c = 0.0;  // sum of w dy
  double d = 0.0;  // sum of w dy^2
  double w = 0.0;  // sum of weights
  double s = 0.0;  // sum of w dx dy
  std::int32_t n = 0;
  std::int32_t n_weighted = 0;  // cases of non-zero weight: they alone make the coefficient
  // Range of the deviations over the cases of non-zero weight: equal bounds mean no spread at
  // all, which the sums could only say up to their rounding.
  double x_lo = std::numeric_limits<double>::infinity();
  double x_hi = -std::numeric_limits<double>::infinity();
  double y_lo = std::numeric_limits<double>::infinity();
  double y_hi = -std::numeric_limits<double>::infinity();

  void add(double dx, double dy, double weight) {
    const double wx = weight * dx;
    const double wy = weight * dy;
    a += wx;
    b += wx * dx;
    c += wy;
    d += wy * dy;
    s += wx * dy;
    w += weight;
    ++n;
    if (weight == 0.0) return;
    ++n_weighted;
    x_lo = std::min(x_lo, dx);
    x_hi = std::max(x_hi, dx);
    y_lo = std::min(y_lo, dy);
    y_hi = std::max(y_hi, dy);
  }
};

struct PearsonPair {
  std::int32_t n = 0;
  bool has_means = false;        // false when the pair's weights sum to 0
  double mean_x = 0.0, sd_x = 0.0;
  double mean_y = 0.0, sd_y = 0.0;
  bool has_correlation = false;  // false when either variable has no spread
  double correlation = 0.0;
  bool has_probability = false;  // a coefficient over three or more cases of non-zero weight
  double probability = 0.0;      // two-sided, Student t with those cases minus 2 degrees of freedom
};

// Means, standard deviations (population form), the coefficient of a pair's sums and its
// probability.
inline PearsonPair finish_pair(const PearsonSums& sums, double shift_x, double shift_y) {
  PearsonPair pair;
  pair.n = sums.n;
  if (sums.w == 0.0) return pair;
  pair.has_means = true;
  const double mx = sums.a / sums.w;
  const double my = sums.c / sums.w;
  const double vx = sums.x_hi > sums.x_lo ? sums.b / sums.w - mx * mx : 0.0;
  const double vy = sums.y_hi > sums.y_lo ? sums.d / sums.w - my * my : 0.0;
  pair.mean_x = shift_x + mx;
  pair.mean_y = shift_y + my;
  pair.sd_x = has_spread(vx, pair.mean_x) ? std::sqrt(vx) : 0.0;
  pair.sd_y = has_spread(vy, pair.mean_y) ? std::sqrt(vy) : 0.0;
  if (pair.sd_x > 0.0 && pair.sd_y > 0.0) {
    pair.has_correlation = true;
    pair.correlation = (sums.s / sums.w - mx * my) / (pair.sd_x * pair.sd_y);
    if (sums.n_weighted > 2) {
      pair.has_probability = true;
      pair.probability = correlation_two_sided_p(pair.correlation, sums.n_weighted - 2.0);
    }
  }
  return pair;
}

}  // namespace kolm
