// Means and standard deviations of the load, the statistics pass and the counting pass against a
// two-pass computation made here, on columns whose mean dwarfs their spread; values too large for
// any sum of squares; variables without a valid value.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "data_set_fixture.h"
#include "datasets/cache_layout.h"
#include "datasets/data_reader.h"
#include "datasets/documentation.h"
#include "datasets/param_file.h"
#include "datasets/statistics.h"
#include "core/diagnostics.h"

namespace kolm {
namespace {

using test::DataSetTest;

// Twelve values from 5000003.17 to 5000008.84: a spread of under 6 on a mean of five million. The
// squares are near 2.5e13, so a difference of sums of squares uses up most of a double's sixteen
// or so digits before the spread shows.
const std::vector<std::string> LARGE = {"5000006.19", "5000003.69", "5000004.73", "5000006.24",
                                        "5000003.17", "5000003.57", "5000008.84", "5000005.81",
                                        "5000004.17", "5000005.40", "5000004.60", "5000003.32"};
// The values lie 0.01 either side of 1e8, so the standard deviation is 0.01 and the variance
// 0.0001. Squares near 1e16 are stored in steps of 2, which swallows that variance completely.
const std::vector<std::string> NEAR_1E8 = {"99999999.99", "100000000.01", "99999999.99", "100000000.01",
                                           "99999999.99", "100000000.01", "99999999.99", "100000000.01",
                                           "99999999.99", "100000000.01", "99999999.99", "100000000.01"};
// One weight per row of LARGE, adding up to 19.25 over 12 rows, so dividing by the row count
// instead of the total weight gives a visibly different result.
const std::vector<std::string> WEIGHTS = {"1", "2", "0.5", "3", "1", "1.5", "2", "1", "0.25", "4", "1", "2"};

// The weighted mean, then the weighted mean of the squared deviations from it.
void two_pass(const std::vector<std::string>& texts, const std::vector<std::string>* weights, double& mean,
              double& sd) {
  double total = 0, sum = 0;
  for (size_t k = 0; k < texts.size(); ++k) {
    const double w = weights ? std::stod((*weights)[k]) : 1.0;
    total += w;
    sum += w * std::stod(texts[k]);
  }
  mean = sum / total;
  double squares = 0;
  for (size_t k = 0; k < texts.size(); ++k) {
    const double w = weights ? std::stod((*weights)[k]) : 1.0;
    // The deviation is taken from the finished mean, so the terms stay small: about 0.0001 each
    // for NEAR_1E8. The sum is later divided by the total weight, not by one less than the count.
    squares += w * (std::stod(texts[k]) - mean) * (std::stod(texts[k]) - mean);
  }
  sd = std::sqrt(squares / total);
}

// The first column sets the number of rows, so there must be at least one column and the others
// must be no shorter. The texts go in unchanged, so the file and two_pass start from the same
// digits.
std::string columns_to_csv(const std::vector<const std::vector<std::string>*>& columns) {
  std::string data;
  for (size_t k = 0; k < columns[0]->size(); ++k) {
    for (size_t c = 0; c < columns.size(); ++c) data += (c ? "," : "") + (*columns[c])[k];
    data += "\n";
  }
  return data;
}

class StatisticsTest : public DataSetTest {};

TEST_F(StatisticsTest, LargeMeansKeepEveryDigitOfTheSpread) {
  // LARGE twice, the second time weighted; the one-pass form gave 0 for NEAR_1E8 and lost the
  // fourth digit of LARGE's standard deviation.
  DataSet& set = new_set("numbers",
                         "FIELD_DELIMITER COMMA\n"
                         "VARIABLE \"Large\" LARGE QUANTITATIVE\n"
                         "VARIABLE \"Near\" NEAR QUANTITATIVE\n"
                         "VARIABLE \"Weighted\" LW QUANTITATIVE\nWEIGHT W\n"
                         "VARIABLE \"Weight\" W QUANTITATIVE\n",
                         columns_to_csv({&LARGE, &NEAR_1E8, &LARGE, &WEIGHTS}));
  ASSERT_EQ(read_parameter_file(set), STATUS_OK) << diagnostics().text();
  // The result counts refused values, so 0 means that every number was taken.
  ASSERT_EQ(read_data_file(set), 0) << diagnostics().text();
  struct Expected {
    int var;
    double mean, sd;
  };
  std::vector<Expected> expected(3);
  two_pass(LARGE, nullptr, expected[0].mean, expected[0].sd);
  two_pass(NEAR_1E8, nullptr, expected[1].mean, expected[1].sd);
  two_pass(LARGE, &WEIGHTS, expected[2].mean, expected[2].sd);
  // The index follows the order of the VARIABLE lines; the weight variable, index 3, is not
  // compared.
  for (int k = 0; k < 3; ++k) expected[static_cast<size_t>(k)].var = k;
  // Guards the reference itself: if it collapsed to 0, the relative tolerance would be 0 too and a
  // computed 0 would pass.
  ASSERT_GT(expected[1].sd, 0.0099);

  const auto check = [&](const char* stage) {
    for (const Expected& e : expected) {
      const Variable& v = set.vars[static_cast<size_t>(e.var)];
      // For a mean of 1e8 this allows 1e-7, only a few steps between neighbouring doubles.
      EXPECT_NEAR(v.mean, e.mean, 1e-15 * std::fabs(e.mean)) << stage << " " << v.long_name;
      EXPECT_NEAR(v.stdev, e.sd, 1e-9 * e.sd) << stage << " " << v.long_name;
    }
  };
  check("load");
  for (Variable& v : set.vars) v.needs_classes = true;
  ASSERT_EQ(compute_statistics(set, false), 1);
  check("statistics pass");
  ASSERT_EQ(compute_distributions(set, cache_path(set), false), 1);
  check("counting pass");
}

TEST_F(StatisticsTest, VariablesWithoutValidValuesShowNoStatistics) {
  // NONE is all missing; HUGE holds values whose squares no double holds, refused as invalid at
  // the load; EDGE holds the largest magnitude taken.
  DataSet& set = new_set("gaps",
                         "FIELD_DELIMITER COMMA\nMISSING_VALUE -1\n"
                         "VARIABLE \"None\" NONE QUANTITATIVE\n"
                         "VARIABLE \"Huge\" HUGE QUANTITATIVE\n"
                         "VARIABLE \"Edge\" EDGE QUANTITATIVE\n",
                         "-1,1.7e308,1e99\n-1,-1.7e308,-1e99\n-1,1.5e99,1e99\n-1,-1e100,-1e99\n");
  ASSERT_EQ(read_parameter_file(set), STATUS_OK) << diagnostics().text();
  // The four refusals are all of HUGE's values. The limit lies between 1e99, which EDGE keeps, and
  // 1.5e99; the declared missing -1 is no error.
  ASSERT_EQ(read_data_file(set), 4);
  EXPECT_NE(listing().find("Variable 2 (Huge): invalid value '-1.7e308'"), std::string::npos) << listing();
  EXPECT_NE(listing().find("'1.5e99'"), std::string::npos);
  const Variable& none = set.vars[0];
  const Variable& huge = set.vars[1];
  const Variable& edge = set.vars[2];
  EXPECT_EQ(none.n_missing, 4);
  EXPECT_EQ(huge.n_invalid, 4);
  EXPECT_EQ(huge.n_valid, 0);
  EXPECT_EQ(edge.n_valid, 4);
  // EDGE alternates between 1e99 and -1e99: the mean is 0, the squared deviations are 1e198 each,
  // and the root of their average is 1e99.
  EXPECT_DOUBLE_EQ(edge.stdev, 1e99);

  for (Variable& v : set.vars) v.needs_classes = true;
  const std::string report = files.file("gaps.stat");
  ASSERT_EQ(distribution_report(set, cache_path(set), report), 1);
  const std::string text = files.read("gaps.stat");
  for (const char* wrong : {"inf", "nan", "1e+20", "100000000000000000000"})
    EXPECT_EQ(text.find(wrong), std::string::npos) << wrong << "\n" << text;
  // The reason without its line end, which the report writes as LF.
  std::string reason = message(442);
  while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n')) reason.pop_back();
  size_t reasons = 0;
  for (size_t at = text.find(reason); at != std::string::npos; at = text.find(reason, at + 1)) ++reasons;
  // One for NONE and one for HUGE; EDGE has valid values and must not show the reason.
  EXPECT_EQ(reasons, 2u) << text;

  // The table is written to the working folder, which belongs to the whole process, so it is
  // switched for this call and put back for the tests that follow.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(files.path());
  write_documentation_table(set);
  std::filesystem::current_path(before);
  const std::string table = files.read("gaps_doc.csv");
  // The five fields after the 0 must be empty, not filled with zeros that could pass for real
  // statistics.
  EXPECT_NE(table.find("  1,          NONE,None,0,,,,,\n"), std::string::npos) << table;
  EXPECT_NE(table.find("  2,          HUGE,Huge,0,,,,,\n"), std::string::npos) << table;
}

}  // namespace
}  // namespace kolm
