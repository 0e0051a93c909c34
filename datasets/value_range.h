#pragma once
// The running range of a variable's values, as the reading and the statistics passes find it.

#include "datasets/data_set.h"

namespace kolm {

// Takes x into a running range [lo, hi] that starts empty (NO_MIN, NO_MAX: lo above hi): the first
// value sets both ends, so a value beyond the marks (5e30) is never measured against them.
inline void widen_range(double& lo, double& hi, double x) {
  if (lo > hi) {
    lo = hi = x;
    return;
  }
  if (x < lo) lo = x;
  if (x > hi) hi = x;
}

}  // namespace kolm
