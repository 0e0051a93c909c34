#pragma once
// Weighted Pearson sums of one pair of variables, gathered on deviations from a shift per
// variable (their load-time means) so that the sums of squares keep every digit of the spread,
// and turned into means, standard deviations and the coefficient.

#include <cmath>
#include <cstdint>

namespace kolm {

// A standard deviation is 0 when the variance does not exceed this.
constexpr double MIN_VARIANCE = 0.00001;

struct PearsonSums {
  double a = 0.0;  // sum of w dx (dx = x - shift_x)
  double b = 0.0;  // sum of w dx^2
  double c = 0.0;  // sum of w dy
  double d = 0.0;  // sum of w dy^2
  double w = 0.0;  // sum of weights
  double s = 0.0;  // sum of w dx dy
  std::int32_t n = 0;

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
  }
};

struct PearsonPair {
  std::int32_t n = 0;
  bool has_means = false;        // false when the pair's weights sum to 0
  double mean_x = 0.0, sd_x = 0.0;
  double mean_y = 0.0, sd_y = 0.0;
  bool has_correlation = false;  // false when either standard deviation is 0
  double correlation = 0.0;
};

// Means, standard deviations (population form) and the coefficient of a pair's sums.
inline PearsonPair finish_pair(const PearsonSums& sums, double shift_x, double shift_y) {
  PearsonPair pair;
  pair.n = sums.n;
  if (sums.w == 0.0) return pair;
  pair.has_means = true;
  const double mx = sums.a / sums.w;
  const double my = sums.c / sums.w;
  const double vx = sums.b / sums.w - mx * mx;
  const double vy = sums.d / sums.w - my * my;
  pair.mean_x = shift_x + mx;
  pair.mean_y = shift_y + my;
  pair.sd_x = vx > MIN_VARIANCE ? std::sqrt(vx) : 0.0;
  pair.sd_y = vy > MIN_VARIANCE ? std::sqrt(vy) : 0.0;
  if (pair.sd_x > 0.0 && pair.sd_y != 0.0) {
    pair.has_correlation = true;
    pair.correlation = (sums.s / sums.w - mx * my) / (pair.sd_x * pair.sd_y);
  }
  return pair;
}

}  // namespace kolm
