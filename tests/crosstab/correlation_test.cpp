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

struct Textbook {
  int n = 0;
  double mean_x = 0, mean_y = 0, r = 0;
};

// Two passes over the pair's valid cases.
Textbook textbook_pearson(const std::vector<std::vector<double>>& rows, size_t i, size_t j, int weight,
                          const std::vector<unsigned char>* mask) {
  const double missing = shell().settings.missing_value_code;
  const double invalid = shell().settings.invalid_value_code;
  const auto bad = [&](double x) { return x == missing || x == invalid; };
  Textbook t;
  double w_sum = 0, sx = 0, sy = 0;
  std::vector<size_t> used;
  for (size_t u = 0; u < rows.size(); ++u) {
    if (mask != nullptr && (*mask)[u] == 0) continue;
    const double w = weight < 0 ? 1.0 : rows[u][static_cast<size_t>(weight)];
    if (bad(w) || bad(rows[u][i]) || bad(rows[u][j])) continue;
    used.push_back(u);
    w_sum += w;
    sx += w * rows[u][i];
    sy += w * rows[u][j];
  }
  t.n = static_cast<int>(used.size());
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
  t.r = cxy / std::sqrt(cxx * cyy);
  return t;
}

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
    r.data_set = &set;
    r.vars = std::move(vars);
    r.weight_var = weight;
    return r;
  }
  static std::vector<std::vector<double>> random_rows(bool with_missing) {
    std::mt19937 random(11);
    std::normal_distribution<double> normal;
    std::vector<std::vector<double>> rows;
    const double missing = shell().settings.missing_value_code;
    for (int u = 0; u < 300; ++u) {
      const double age = 20 + 50 * (normal(random) * 0.2 + 0.5);
      const double income = 1e7 + 3 * normal(random) + 0.05 * age;
      std::vector<double> row{income, age, static_cast<double>(random() % 6), 0.25 + (random() % 8) / 4.0};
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
    reset_data_sets();
    DataSet& set = households(rows);
    std::vector<unsigned char> mask(rows.size());
    for (size_t u = 0; u < rows.size(); ++u) mask[u] = static_cast<unsigned char>(u % 4 != 1);
    for (const int weight : {-1, 3}) {
      for (const bool masked : {false, true}) {
        SCOPED_TRACE(testing::Message() << "missing " << with_missing << " weight " << weight << " mask " << masked);
        CorrelationRequest r = request(set, {2, 0, 1}, weight);
        if (masked) r.selected = &mask;
        CorrelationResult result;
        ASSERT_EQ(compute_correlations(r, result, nullptr), STATUS_OK) << diagnostics().text();
        EXPECT_EQ(result.missing_values, with_missing);
        EXPECT_EQ(result.vars, (std::vector<int>{0, 1, 2}));
        for (size_t i = 0; i < 3; ++i) {
          for (size_t j = 0; j < 3; ++j) {
            const Textbook t = textbook_pearson(rows, i, j, weight, masked ? &mask : nullptr);
            const PearsonPair& p = result.pair(i, j);
            EXPECT_EQ(p.n, t.n) << i << "," << j;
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
  for (auto& row : rows) row[3] = 2.0;
  DataSet& set = households(rows);
  CorrelationResult plain, weighted;
  ASSERT_EQ(compute_correlations(request(set, {0, 1, 2}), plain, nullptr), STATUS_OK);
  ASSERT_EQ(compute_correlations(request(set, {0, 1, 2}, 3), weighted, nullptr), STATUS_OK);
  for (size_t k = 0; k < plain.pairs.size(); ++k) {
    EXPECT_NEAR(plain.pairs[k].correlation, weighted.pairs[k].correlation, 1e-12);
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
  std::vector<unsigned char> none(2, 0);
  CorrelationRequest no_case = request(set, {0, 1});
  no_case.selected = &none;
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
  EXPECT_FALSE(std::filesystem::exists(scratch.file("CORREL000.txt")));
}

TEST_F(CorrelationTest, ReportWithoutMissingValuesHasTheMeansTable) {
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
      message(851),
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
  };
  EXPECT_EQ(lines, expected);
}

TEST_F(CorrelationTest, ReportWithMissingValuesHasThreeMatrices) {
  const double missing = shell().settings.missing_value_code;
  DataSet& set = households({{12, 1234, 1, 1}, {13, 1235, 2, 1}, {missing, 1236, 3, 1}, {5, 5, 5, 1}});
  set.vars[2].n_valid = 0;  // a variable without spread: no coefficient
  CorrelationResult result;
  ASSERT_EQ(run_correlations(request(set, {0, 1, 3}), result, nullptr), STATUS_OK);
  const std::string text = read(result.report_path);
  EXPECT_EQ(text.find(message(851)), std::string::npos);
  EXPECT_EQ(text.find(message(515)), std::string::npos);
  const std::vector<std::string> lines = lines_of(text);
  const auto after = [&](const std::string& title) {
    const auto at = std::find(lines.begin(), lines.end(), title);
    EXPECT_NE(at, lines.end()) << title;
    return std::vector<std::string>(at + 4, std::min(lines.end(), at + 7));
  };
  // Income over its 3 cases: mean 10; Age 1234, 1235, 5 -> 824.667 paired with income, 927.5 alone.
  EXPECT_EQ(after(message(852)), (std::vector<std::string>{" Income             3       3       3 ",
                                                              " Age                3       4       4 ",
                                                              " Weight             3       4       4 "}));
  const std::vector<std::string> means = after(message(854));
  EXPECT_EQ(means[0], " Income        10.000  10.000  10.000 ");
  EXPECT_EQ(means[1], " Age           824.67  927.50  927.50 ");
  EXPECT_EQ(after(message(819))[2], " Weight            --      --      -- ");
}

}  // namespace
}  // namespace kolm::test
