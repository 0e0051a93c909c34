#include <gtest/gtest.h>

#include "data_set_fixture.h"
#include "datasets/cache_layout.h"
#include "datasets/data_reader.h"
#include "datasets/param_file.h"
#include "datasets/statistics.h"
#include "support/near.h"
#include "core/diagnostics.h"

namespace kolm {
namespace {

using test::DataSetTest;

class ClassesTest : public DataSetTest {
 protected:
  // One numeric variable with the given values, read through the ordinary loading steps (which
  // form the classes).
  Variable& load(const std::string& variable_lines, const std::vector<std::string>& values) {
    std::string data;
    for (const std::string& v : values) data += v + "\n";
    DataSet& set = new_set(std::string("C").append(std::to_string(++counter_)), "FIELD_DELIMITER COMMA\n" + variable_lines, data);
    EXPECT_EQ(read_parameter_file(set), STATUS_OK) << diagnostics().text();
    EXPECT_GE(read_data_file(set), 0);
    set_ = &set;
    return set.vars[0];
  }
  std::vector<double> bounds(const Variable& v) const {
    return {v.thresholds.begin(), v.thresholds.begin() + v.n_classes};
  }
  std::vector<std::int32_t> counts(Variable& v) {
    v.needs_classes = true;
    EXPECT_EQ(compute_distributions(*set_, cache_path(*set_), false), 1);
    return {v.class_counts.begin(), v.class_counts.begin() + v.n_classes};
  }
  static std::vector<std::string> repeat(std::initializer_list<std::pair<const char*, int>> runs) {
    std::vector<std::string> out;
    for (const auto& [value, times] : runs) out.insert(out.end(), static_cast<size_t>(times), value);
    return out;
  }
  static std::vector<std::string> range(int first, int last) {
    std::vector<std::string> out;
    for (int k = first; k <= last; ++k) out.push_back(std::to_string(k));
    return out;
  }
  DataSet* set_ = nullptr;
  int counter_ = 0;
};

TEST_F(ClassesTest, FewWholeValuesGiveOneClassEach) {
  Variable& v = load("VARIABLE \"n\" COUNT\n", range(1, 4));
  EXPECT_EQ(v.n_classes, 4);  // the default 6 shrinks to the four possible values
  EXPECT_EQ(bounds(v), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_FALSE(v.needs_classes);
}

TEST_F(ClassesTest, EqualWidth) {
  Variable& v = load("VARIABLE \"q\" QUANTITATIVE\nCLASSES 5\nTHRESHOLDS EQUAL_WIDTH\n", range(0, 10));
  EXPECT_EQ(bounds(v), (std::vector<double>{0, 2, 4, 6, 8}));
  EXPECT_EQ(counts(v), (std::vector<std::int32_t>{2, 2, 2, 2, 3}));
}

// Whole values lo..hi in n equal classes: value x belongs to class (x - lo) * n / (hi - lo), in
// whole-number arithmetic, so a value on a bound opens the class above it. Spans that divide
// unevenly once made a running sum of steps land a hair above a whole bound (7.000000000000001
// for 0..14 in 12 classes) and put the value on it into the class below.
TEST_F(ClassesTest, EqualWidthBoundsAreExactWhereTheSpanDivides) {
  const struct {
    int lo, hi, n;
  } spans[] = {{0, 14, 12}, {0, 12, 9}, {0, 16, 14}, {3, 45, 12}, {-20, 70, 7}, {1, 90, 15}};
  for (const auto& span : spans) {
    SCOPED_TRACE(format_text("%d..%d in %d", span.lo, span.hi, span.n));
    Variable& v = load("VARIABLE \"q\" QUANTITATIVE\nCLASSES " + std::to_string(span.n) + "\nTHRESHOLDS EQUAL_WIDTH\n",
                       range(span.lo, span.hi));
    ASSERT_EQ(v.n_classes, span.n);
    std::vector<std::int32_t> want(static_cast<size_t>(span.n), 0);
    for (int x = span.lo; x <= span.hi; ++x) {
      ++want[static_cast<size_t>(std::min((x - span.lo) * span.n / (span.hi - span.lo), span.n - 1))];
    }
    EXPECT_EQ(counts(v), want);
  }
}

struct FrequencyCase {
  const char* name;
  std::vector<std::string> values;
  int classes;
  std::vector<double> bounds;
  std::vector<std::int32_t> counts;
};

// Equal-frequency bounds worked out by hand on the cumulative histogram.
TEST_F(ClassesTest, EqualFrequencyHandChecked) {
  const FrequencyCase cases[] = {
      {"whole numbers 0..1000 in five", range(0, 1000), 5, {0, 200, 400, 600, 800}, {200, 200, 200, 200, 201}},
      {"a class ends after the closer bin", repeat({{"1", 4}, {"2", 1}, {"3", 5}, {"4", 2}}), 3, {1, 2, 4}, {4, 6, 2}},
      {"a class ends before a crowded bin", repeat({{"1", 5}, {"4", 7}}), 2, {1, 4}, {5, 7}},
      {"fewer occupied bins than classes", repeat({{"1", 3}, {"5", 2}, {"9", 1}}), 6, {1, 5, 9}, {3, 2, 1}},
  };
  for (const FrequencyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Variable& v = load("VARIABLE \"q\" QUANTITATIVE\nCLASSES " + std::to_string(c.classes) +
                           "\nTHRESHOLDS EQUAL_FREQUENCY\n",
                       c.values);
    EXPECT_EQ(bounds(v), c.bounds);
    EXPECT_EQ(counts(v), c.counts);
  }
  // Bounds past the classes made are marked as not made.
  const Variable& sparse = set_->vars[0];
  EXPECT_EQ(sparse.n_fine_bins, 3);
  EXPECT_EQ(sparse.thresholds[3], NO_BOUND);
  EXPECT_EQ(sparse.thresholds[5], NO_BOUND);
}

TEST_F(ClassesTest, DecimalBoundsAreNotRounded) {
  std::vector<std::string> values;
  for (int k = 0; k < 400; ++k) values.push_back(std::to_string(k / 4) + "." + std::to_string(k % 4 * 25));
  Variable& v = load("VARIABLE \"q\" QUANTITATIVE\nCLASSES 4\nTHRESHOLDS EQUAL_FREQUENCY\n", values);
  ASSERT_EQ(v.n_classes, 4);
  EXPECT_TRUE(test::near_all(bounds(v), {0, 25, 50, 75}, 0.03));
  EXPECT_EQ(counts(v), (std::vector<std::int32_t>{100, 100, 100, 100}));
}

TEST_F(ClassesTest, ExplicitBoundsKeepOnlyThoseInsideTheRange) {
  Variable& v = load("VARIABLE \"q\" QUANTITATIVE\nTHRESHOLDS -5 2 4 50\n", range(1, 9));
  EXPECT_EQ(bounds(v), (std::vector<double>{1, 2, 4}));
  EXPECT_EQ(counts(v), (std::vector<std::int32_t>{1, 2, 6}));
}

TEST_F(ClassesTest, NoValidValueLeavesTheClassesAlone) {
  Variable& v = load("VARIABLE \"q\" QUANTITATIVE\n", {"x", "y"});
  EXPECT_EQ(v.n_valid, 0);
  EXPECT_EQ(v.min, NO_MIN);
  EXPECT_EQ(v.mean, NO_MIN);
  EXPECT_EQ(v.n_classes, 6);
  EXPECT_FALSE(v.needs_classes);
}

TEST_F(ClassesTest, StatisticsPassAgreesWithTheReading) {
  DataSet& set = new_set("S", "FIELD_DELIMITER COMMA\nVARIABLE \"q\" QUANTITATIVE\nWEIGHT w\nVARIABLE \"w\" QUANTITATIVE\n",
                         "1,1\n2,3\n4,-998\n7,0.5\n");
  ASSERT_EQ(read_parameter_file(set), STATUS_OK);
  ASSERT_EQ(read_data_file(set), 1);  // the weight written as the invalid-value code is listed
  const Variable loaded = set.vars[0];
  for (Variable& each : set.vars) each.needs_classes = true;
  ASSERT_EQ(compute_statistics(set, false), 1);
  const Variable& q = set.vars[0];
  EXPECT_DOUBLE_EQ(q.mean, (1 * 1 + 2 * 3 + 7 * 0.5) / 4.5);
  EXPECT_DOUBLE_EQ(q.mean, loaded.mean);
  EXPECT_DOUBLE_EQ(q.stdev, loaded.stdev);
  EXPECT_DOUBLE_EQ(q.total_weight, 4.5);
  EXPECT_EQ(q.n_valid, 4);
}

}  // namespace
}  // namespace kolm
