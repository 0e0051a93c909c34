/*
 * Checks that two vectors have equal length and that their values agree within an absolute
 * tolerance, stopping at the first pair that does not.
 */
#pragma once
// Real-number comparison with a stated tolerance that says where two vectors differ.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kolm::test {

inline ::testing::AssertionResult near_all(const std::vector<double>& actual,
                                           const std::vector<double>& expected, double tolerance) {
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure()
           << "sizes differ: " << actual.size() << " vs " << expected.size();
  }
  for (size_t i = 0; i < actual.size(); ++i) {
    // Written as a negated <= so that a NaN on either side, which makes <= false, counts as a
    // difference.
    if (!(std::fabs(actual[i] - expected[i]) <= tolerance)) {
      return ::testing::AssertionFailure() << "at " << i << ": " << actual[i] << " vs " << expected[i]
                                           << " (tolerance " << tolerance << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace kolm::test
