// The running minimum and maximum of a variable start from its first valid value: values beyond
// any starting mark (the reader accepts magnitudes up to 1e99) keep their own range, in the
// reading and in a statistics pass over the cache.

#include <gtest/gtest.h>

#include "datasets/data_set_fixture.h"
#include "datasets/statistics.h"

namespace kolm::test {
namespace {

class RunningRangeTest : public DataSetTest {};

TEST_F(RunningRangeTest, MinimumAndMaximumAreTheValuesWhateverTheirSize) {
  struct Case {
    const char* data;
    double min, max;
  };
  const Case cases[] = {
      {"5e30\n7e30\n6e30\n", 5e30, 7e30},        // all above 1e20
      {"-5e30\n-7e30\n-6e30\n", -7e30, -5e30},   // all below -1e20
      {"-9999\n3e25\n-9999\n", 3e25, 3e25},      // a missing first value does not start the range
      {"1.5\n-2.5\n0\n", -2.5, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    const int slot = open_set("big", "FIELD_DELIMITER COMMA\nMISSING_VALUE -9999\nVARIABLE \"Big\" BIG QUANTITATIVE\n"
                                     "CLASSES 2\nTHRESHOLDS EQUAL_WIDTH\n",
                              c.data);
    DataSet& set = *data_set_at(slot);
    Variable& v = set.vars[0];
    EXPECT_DOUBLE_EQ(v.min, c.min);
    EXPECT_DOUBLE_EQ(v.max, c.max);
    // A statistics pass over the cache finds the same range.
    v.needs_classes = true;
    ASSERT_EQ(compute_statistics(set, false), 1);
    EXPECT_DOUBLE_EQ(v.min, c.min);
    EXPECT_DOUBLE_EQ(v.max, c.max);
    free_data_set(slot);
    --data_sets().n_open_data_sets;
  }
}

}  // namespace
}  // namespace kolm::test
