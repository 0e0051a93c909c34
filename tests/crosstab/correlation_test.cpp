// Correlations: the pairwise pass against the textbook weighted Pearson formula (weighted means
// first, then the weighted co-moments) on the cases valid for each pair, and the report's layout.

#include <cmath>
#include <filesystem>
#include <random>

#include "analyses/correlation.h"
#include "core/diagnostics.h"
#include "table_fixture.h"

namespace kolm::test {
namespace {

// Reference figures for one pair of variables; n counts cases, whatever they weigh.
struct Textbook {
  int n = 0;
  double mean_x = 0, mean_y = 0, r = 0;
};

// Two passes over the pair's valid cases.
Textbook textbook_pearson(const std::vector<std::vector<double>>& rows, size_t i, size_t j, int weight,
                          const std::vector<unsigned char>* mask) {
  const double missing = shell().settings.missing_value_code;
  const double invalid = shell().settings.invalid_value_code;
  // Exact comparison is enough, because the rows hold the codes themselves and not computed
  // values.
  const auto bad = [&](double x) { return x == missing || x == invalid; };
  Textbook t;
  double w_sum = 0, sx = 0, sy = 0;
  // Remembers the cases of the first pass, so that the second runs over the same ones without
  // testing them again.
  std::vector<size_t> used;
  for (size_t u = 0; u < rows.size(); ++u) {
    if (mask != nullptr && (*mask)[u] == 0) continue;
    // A negative weight index means no weighting, and every case then weighs 1.
    const double w = weight < 0 ? 1.0 : rows[u][static_cast<size_t>(weight)];
    // A case drops out for its weight or for a gap in this pair's own variables. A gap in a third
    // variable does not matter, so n can differ from pair to pair.
    if (bad(w) || bad(rows[u][i]) || bad(rows[u][j])) continue;
    used.push_back(u);
    w_sum += w;
    sx += w * rows[u][i];
    sy += w * rows[u][j];
  }
  t.n = static_cast<int>(used.size());
  // Needs a weight sum above 0, and the coefficient below needs spread in both variables. The
  // random rows meet this: their valid weights start at 0.25.
  t.mean_x = sx / w_sum;
  t.mean_y = sy / w_sum;
  double cxy = 0, cxx = 0, cyy = 0;
  for (size_t u : used) {
    const double w = weight < 0 ? 1.0 : rows[u][static_cast<size_t>(weight)];
    const double dx = rows[u][i] - t.mean_x, dy = rows[u][j] - t.mean_y;
    cxy += w * dx * dy;
    cxx += w * dx * dx;
    cyy += w * dy * dy;
  }
  // The co-moments are not divided by the weight sum, as it would cancel between numerator and
  // denominator.
  t.r = cxy / std::sqrt(cxx * cyy);
  return t;
}

// Builds the four-column household data and the requests on it. Column indexes in the tests, such
// as weight 3, refer to the order given here.
class CorrelationTest : public TableTest {
 protected:
  // Variables: 0 income (around 1e7, spread in units), 1 age, 2 persons (COUNT), 3 weight.
  DataSet& households(const std::vector<std::vector<double>>& rows) {
    return add_data_set("households", {numeric("Income", QUANTITATIVE), numeric("Age", QUANTITATIVE),
                                       numeric("Persons", COUNT), numeric("Weight", QUANTITATIVE)},
                        rows);
  }
  CorrelationRequest request(const DataSet& set, std::vector<int> vars, int weight = -1) {
    CorrelationRequest r;
    // The request keeps a pointer, so the data set must outlive it and must not be reset before
    // the request is used.
    r.data_set = &set;
    r.vars = std::move(vars);
    r.weight_var = weight;
    return r;
  }
  static std::vector<std::vector<double>> random_rows(bool with_missing) {
    // The seed is fixed, but the standard leaves the algorithm of normal_distribution to the
    // library, so values may differ between platforms. Tests on these rows must therefore compare
    // two computations and not rely on fixed figures.
    std::mt19937 random(11);
    std::normal_distribution<double> normal;
    std::vector<std::vector<double>> rows;
    const double missing = shell().settings.missing_value_code;
    for (int u = 0; u < 300; ++u) {
      // Works out as 45 + 10 * z, that is, mean 45 and standard deviation 10.
      const double age = 20 + 50 * (normal(random) * 0.2 + 0.5);
      // The large base tests precision: squares are near 1e14 and 300 of them sum to 3e16, beyond
      // the 2^53 (about 9e15) up to which a double holds every whole number. Raw sums of squares
      // would lose the spread of a few units.
      const double income = 1e7 + 3 * normal(random) + 0.05 * age;
      // Persons run from 0 to 5 and weights from 0.25 to 2.0 in steps of 0.25, so no valid weight
      // is 0. Braces fix the order of the two draws from left to right.
      std::vector<double> row{income, age, static_cast<double>(random() % 6), 0.25 + (random() % 8) / 4.0};
      // About one row in nine loses one of its three variables, which gives the pairs different
      // sets of valid cases. Without with_missing the draw is skipped, so the two kinds of data
      // also differ in their later values.
      if (with_missing && random() % 9 == 0) row[random() % 3] = missing;
      if (with_missing && random() % 25 == 0) row[3] = missing;
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(CorrelationTest, PairsMatchTheTextbookFormulaOnTheirValidCases) {
  for (const bool with_missing : {false, true}) {
    const auto rows = random_rows(with_missing);
    // The second round adds a data set of the same name, so the first is dropped before a new
    // reference is taken.
    reset_data_sets();
    DataSet& set = households(rows);
    std::vector<unsigned char> mask(rows.size());
    // Leaves out cases 1, 5, 9 and so on: 75 of the 300.
    for (size_t u = 0; u < rows.size(); ++u) mask[u] = static_cast<unsigned char>(u % 4 != 1);
    for (const int weight : {-1, 3}) {
      for (const bool masked : {false, true}) {
        SCOPED_TRACE(testing::Message() << "missing " << with_missing << " weight " << weight << " mask " << masked);
        // The variables are asked for out of order and must come back sorted. The comparison
        // relies on it, since it uses i and j both as positions in the result and as columns of
        // rows.
        CorrelationRequest r = request(set, {2, 0, 1}, weight);
        if (masked) r.selected = &mask;
        CorrelationResult result;
        ASSERT_EQ(compute_correlations(r, result, nullptr), STATUS_OK) << diagnostics().text();
        EXPECT_EQ(result.missing_values, with_missing);
        EXPECT_EQ(result.vars, (std::vector<int>{0, 1, 2}));
        // Runs over the full square, so the diagonal and the mirrored pairs, where x and y change
        // places, are checked too.
        for (size_t i = 0; i < 3; ++i) {
          for (size_t j = 0; j < 3; ++j) {
            const Textbook t = textbook_pearson(rows, i, j, weight, masked ? &mask : nullptr);
            const PearsonPair& p = result.pair(i, j);
            EXPECT_EQ(p.n, t.n) << i << "," << j;
            // The tolerance is relative because the means differ widely: for an income near 1e7 it
            // allows 0.01, for an age near 45 about 4.5e-8.
            EXPECT_NEAR(p.mean_x, t.mean_x, 1e-9 * std::fabs(t.mean_x)) << i << "," << j;
            EXPECT_NEAR(p.mean_y, t.mean_y, 1e-9 * std::fabs(t.mean_y)) << i << "," << j;
            ASSERT_TRUE(p.has_correlation);
            EXPECT_NEAR(p.correlation, t.r, 1e-9) << i << "," << j;
          }
        }
      }
    }
  }
}

TEST_F(CorrelationTest, EqualWeightsGiveTheUnweightedCoefficients) {
  auto rows = random_rows(true);
  // Overwrites the missing weights as well. Otherwise the weighted run would lose those cases and
  // its n could not match. A common factor of 2 cancels: 2 * cxy / sqrt(2 * cxx * 2 * cyy) is the
  // plain coefficient.
  for (auto& row : rows) row[3] = 2.0;
  DataSet& set = households(rows);
  CorrelationResult plain, weighted;
  ASSERT_EQ(compute_correlations(request(set, {0, 1, 2}), plain, nullptr), STATUS_OK);
  ASSERT_EQ(compute_correlations(request(set, {0, 1, 2}, 3), weighted, nullptr), STATUS_OK);
  for (size_t k = 0; k < plain.pairs.size(); ++k) {
    EXPECT_NEAR(plain.pairs[k].correlation, weighted.pairs[k].correlation, 1e-12);
    // n has to stay the number of cases; a sum of weights would be twice as large here.
    EXPECT_EQ(plain.pairs[k].n, weighted.pairs[k].n);
  }
}

TEST_F(CorrelationTest, RequestFaultsAndEmptySelections) {
  DataSet& set = households({{1, 2, 3, 1}, {2, 3, 1, 1}});
  struct Case {
    const char* what;
    CorrelationRequest request;
    int message;
  };
  // Declared ahead of the requests because no_case keeps its address through all the rounds.
  std::vector<unsigned char> none(2, 0);
  CorrelationRequest no_case = request(set, {0, 1});
  no_case.selected = &none;
  // Naming variable 1 twice counts as one variable, which is too few for a pair. The last request
  // has valid variables and fails for its all-zero mask.
  const Case cases[] = {
      {"no data set", CorrelationRequest{}, 74},
      {"one variable", request(set, {1, 1}), 494},
      {"no case selected", no_case, 297},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CorrelationResult result;
    EXPECT_EQ(run_correlations(c.request, result, nullptr), STATUS_FAIL);
    EXPECT_EQ(diagnostics().text(), message(c.message));
  }
  // None of the refused requests may leave a report behind, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(scratch.file("CORREL000.txt")));
}

TEST_F(CorrelationTest, ReportWithoutMissingValuesHasTheMeansTable) {
  // The deviations from the means are -1.5, -0.5, 0.5, 1.5 and -3, 1, -1, 3. Their products sum to
  // 4.5 - 0.5 - 0.5 + 4.5 = 8, and 8 / (4 * sqrt(1.25) * sqrt(5)) = 8 / 10 = 0.8. The standard
  // deviations divide by 4, not by 3.
  DataSet& set = households({{1, 10, 1, 1}, {2, 14, 3, 1}, {3, 12, 2, 1}, {4, 16, 2, 1}});
  set.vars[0].short_name = "INCOME_MONTH";  // 12 characters: split 6 + 6 in the headings
  set.vars[1].long_name = "Age of the head";
  CorrelationResult result;
  ASSERT_EQ(run_correlations(request(set, {0, 1}), result, nullptr), STATUS_OK);
  EXPECT_EQ(result.report_path, scratch.file("CORREL000.txt"));
  const std::vector<std::string> lines = lines_of(read(result.report_path));
  // Independent: mean 2.5 and 13, population sd sqrt(1.25) and sqrt(5), r = 4/(sqrt(1.25)*sqrt(5)*4) = 0.8.
  const std::vector<std::string> expected = {
      "Correlations of the data set households",
      "Cases: all cases",
      "No weight.",
      "",
      format_message(message(851), 4),
      "",
      "    Variable         Short name    " + std::string(message(515)),
      "",
      "\"Income\"            INCOME_MONTH             2.5000        1.1180",
      "\"Age of the head\"   Age                     13.0000        2.2361",
      "",
      "CORRELATIONS",
      "",
      "               INCOME  Age    ",
      "               _MONTH         ",
      " INCOME_MONTH   1.000   0.800 ",
      " Age            0.800   1.000 ",
      "",
      "",
      message(1003),
      message(1004),
      "",
      "               INCOME  Age    ",
      "               _MONTH         ",
      // R: 2 * pt(-0.8 * sqrt(2 / 0.36), 2) = 0.2.
      " INCOME_MONTH  0.0000  0.2000 ",
      " Age           0.2000  0.0000 ",
  };
  // Compares the whole report line by line, so blank lines and trailing blanks count as part of
  // the layout.
  EXPECT_EQ(lines, expected);
}

TEST_F(CorrelationTest, ReportWithMissingValuesHasThreeMatrices) {
  const double missing = shell().settings.missing_value_code;
  // The third case lacks an income but has an age, so the figures for Age depend on the variable
  // it is paired with.
  DataSet& set = households({{12, 1234, 1, 1}, {13, 1235, 2, 1}, {missing, 1236, 3, 1}, {5, 5, 5, 1}});
  set.vars[2].n_valid = 0;  // a variable without spread: no coefficient
  CorrelationResult result;
  // Column 3 is taken here as an ordinary variable, not as the weight. It is 1 in every case and
  // so has no spread.
  ASSERT_EQ(run_correlations(request(set, {0, 1, 3}), result, nullptr), STATUS_OK);
  const std::string text = read(result.report_path);
  // Looks for the opening of the message alone, since the report would show it with a number
  // filled in.
  EXPECT_EQ(text.find(lines_of(message(851))[0].substr(0, 30)), std::string::npos);
  EXPECT_EQ(text.find(message(515)), std::string::npos);
  const std::vector<std::string> lines = lines_of(text);
  // Returns the three matrix rows, one per variable, that stand 4 to 6 lines below the title. The
  // title must fill its line exactly. A change to the number of heading lines shifts this offset.
  const auto after = [&](const std::string& title) {
    const auto at = std::find(lines.begin(), lines.end(), title);
    EXPECT_NE(at, lines.end()) << title;
    return std::vector<std::string>(at + 4, std::min(lines.end(), at + 7));
  };
  // Income over its 3 cases: mean 10; Age 1234, 1235, 5 -> 824.667 paired with income, 927.5 alone.
  EXPECT_EQ(after(message(852)), (std::vector<std::string>{" Income             3       3       3 ",
                                                              " Age                3       4       4 ",
                                                              " Weight             3       4       4 "}));
  // Each row gives the mean of its own variable over the cases it shares with the column's
  // variable. Age with Income is (1234 + 1235 + 5) / 3 = 824.67, Age alone (1234 + 1235 + 1236 +
  // 5) / 4 = 927.5.
  const std::vector<std::string> means = after(message(854));
  EXPECT_EQ(means[0], " Income        10.000  10.000  10.000 ");
  EXPECT_EQ(means[1], " Age           824.67  927.50  927.50 ");
  // A variable without spread shows dashes even against itself, where a plain rule would print 1.
  EXPECT_EQ(after(message(819))[2], " Weight            --      --      -- ");
}

// A share variable (standard deviation 0.0018), an income around 1e7 (spread of a few units) and a
// count, plain and weighted, against R 4.2: cov.wt(cbind(share, big, y), wt = w / sum(w),
// cor = TRUE, method = "ML") for the coefficients, means and standard deviations, and
// 2 * pt(-|t|, 10) for the probabilities (cor.test gives the same for the plain ones). A constant
// column has no coefficient and no probability.
TEST_F(CorrelationTest, SmallAndLargeScalesMatchR) {
  const double share[] = {0.3012, 0.3031, 0.2998, 0.3047, 0.3005, 0.3020, 0.3039, 0.2991, 0.3026, 0.3014, 0.3043, 0.3002};
  const double big[] = {3.1, 5.2, 1.4, 7.9, 2.2, 4.4, 6.1, 0.8, 4.9, 3.3, 7.2, 1.9};
  const double y[] = {12, 15, 10, 19, 11, 14, 17, 9, 15, 13, 18, 11};
  const double w[] = {1, 2, 0.5, 1.5, 1, 3, 1, 2, 0.5, 1, 2, 1};
  std::vector<std::vector<double>> rows;
  // The fifth column repeats 0.3, which has no exact binary form. Rounding in its mean could leave
  // a tiny false spread, and with it a meaningless coefficient.
  for (int u = 0; u < 12; ++u) rows.push_back({share[u], 1e7 + big[u], y[u], w[u], 0.3});
  DataSet& set = add_data_set("shares", {numeric("Share", QUANTITATIVE), numeric("Income", QUANTITATIVE),
                                         numeric("Persons", COUNT), numeric("Weight", QUANTITATIVE),
                                         numeric("Fixed", QUANTITATIVE)},
                              rows);
  struct Expected {
    int weight;
    double r01, r02, r12;
    double mean0, mean1, sd0, sd1;
    double p01, p02, p12;
  };
  // Both rows take their probabilities with 12 - 2 = 10 degrees of freedom. The weights sum to
  // 16.5, but the number of cases is what counts.
  const Expected cases[] = {
      {-1, 0.99474546397407815, 0.99435794038856917, 0.99677526804581762, 0.3019, 1.0000004033333333e+07,
       0.0017649362594722828, 2.2023976831405533972, 3.1269091352137008e-11, 4.4601622875031362e-11,
       2.731386096338907e-12},
      {3, 0.99416098219487581, 0.99358144343698074, 0.99735544338403792, 3.0208787878787879e-01,
       1.0000004315151516e+07, 0.0017977692533631645, 2.2379808554201163773, 5.293201557270826e-11,
       8.4876181329914119e-11, 1.0141442881690338e-12},
  };
  for (const Expected& e : cases) {
    SCOPED_TRACE(e.weight);
    CorrelationResult result;
    // The weight column 3 is not among the variables, so the constant column 4 lands at position 3
    // of the result.
    ASSERT_EQ(compute_correlations(request(set, {0, 1, 2, 4}, e.weight), result, nullptr), STATUS_OK);
    const double r[] = {e.r01, e.r02, e.r12};
    const double p[] = {e.p01, e.p02, e.p12};
    const std::pair<size_t, size_t> at[] = {{0, 1}, {0, 2}, {1, 2}};
    for (int k = 0; k < 3; ++k) {
      const PearsonPair& pair = result.pair(at[k].first, at[k].second);
      ASSERT_TRUE(pair.has_correlation) << k;
      EXPECT_NEAR(pair.correlation, r[k], 1e-9) << k;
      ASSERT_TRUE(pair.has_probability) << k;
      // The probabilities are near 1e-11 and 1e-12, so an absolute tolerance like that of the
      // coefficients would accept 0 or any other tiny value. This one scales with the expected
      // figure.
      EXPECT_NEAR(pair.probability, p[k], 1e-6 * p[k]) << k;
    }
    const PearsonPair& scales = result.pair(0, 1);
    EXPECT_NEAR(scales.mean_x, e.mean0, 1e-12);
    EXPECT_NEAR(scales.mean_y, e.mean1, 1e-12 * e.mean1);
    EXPECT_NEAR(scales.sd_x, e.sd0, 1e-9 * e.sd0);
    // Looser than for the share: doubles near 1e7 lie about 1.9e-9 apart, so the incomes are
    // already rounded by an amount that is noticeable against a spread of 2.2.
    EXPECT_NEAR(scales.sd_y, e.sd1, 1e-7 * e.sd1);
    // Position 3 is the constant column; paired with any of the others it has neither figure.
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_FALSE(result.pair(i, 3).has_correlation) << i;
      EXPECT_FALSE(result.pair(i, 3).has_probability) << i;
    }
    // Exactly 0 is required, with no tolerance for rounding.
    EXPECT_EQ(result.pair(3, 3).sd_x, 0.0);
  }
}

// No case carries weight (all weights 0, or all missing): no figure, dashes, and the report says
// why; cases left out for their weight are counted.
TEST_F(CorrelationTest, NoCaseCarryingWeightSaysSo) {
  const double missing = shell().settings.missing_value_code;
  for (const double weight : {0.0, missing}) {
    SCOPED_TRACE(weight);
    reset_data_sets();
    DataSet& set = households({{20, 25, 1, weight}, {30, 25, 2, weight}, {25, 25, 3, weight}});
    // Sets the variable's own counts by hand to agree with its column: three valid zeros, or three
    // missing codes.
    set.vars[3].n_valid = weight == 0.0 ? 3 : 0;
    set.vars[3].n_missing = weight == 0.0 ? 0 : 3;
    CorrelationResult result;
    ASSERT_EQ(run_correlations(request(set, {0, 1}, 3), result, nullptr), STATUS_OK);
    // A weight of 0 is a valid value and is not counted as bad; a missing one is. In both rounds
    // the weight sum is 0 and the run still succeeds.
    EXPECT_EQ(result.bad_weight, weight == 0.0 ? 0 : 3);
    const std::string text = read(result.report_path);
    EXPECT_NE(text.find(message(1001)), std::string::npos);
    EXPECT_EQ(text.find(format_message(message(1002), 3)) != std::string::npos, weight != 0.0);
    // Figures without a basis must appear as dashes and not as zeros, which would read as results.
    EXPECT_EQ(text.find("0.0000"), std::string::npos);
    EXPECT_NE(text.find("\"Income\"     Income                       --            --"), std::string::npos) << text;
    // Nothing was computed on any case: the report does not say it was computed on them all.
    EXPECT_EQ(text.find(lines_of(message(851))[0].substr(0, 30)), std::string::npos);
  }
}

}  // namespace
}  // namespace kolm::test
