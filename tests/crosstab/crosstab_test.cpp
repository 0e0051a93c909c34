// Cross-tabulations: the chi-square kernel against values worked out with exact fractions, the
// counting pass against a plain count of the same records, the report's layout and the list of
// saved tables.

#include <filesystem>
#include <random>

#include "analyses/crosstab.h"
#include "analyses/crosstab_list.h"
#include "analyses/crosstab_report.h"
#include "core/diagnostics.h"
#include "table_fixture.h"

namespace kolm::test {
namespace {

// Expected values from R 4.2: chisq.test(m, correct = FALSE) on the occurring rows and columns
// (statistic, parameter, p.value, and min(expected) < 5 for the warning). Weighted sums are
// frequencies, as R takes a table of non-whole numbers.
struct ChiCase {
  const char* what;
  std::vector<std::vector<double>> table;
  // False when fewer than two rows or two columns occur. The figures after it are then
  // placeholders that the test does not compare.
  bool tested;
  double chi2;
  // Rows less one times columns less one, counting the occurring ones: a 2x3 table with an empty
  // column has (2 - 1) * (2 - 1) = 1.
  int df;
  bool small;
  double p;
};

TEST(ChiSquareKernel, MatchesPearsonsTestWithExactExpectedCounts) {
  // The 2x2 case by hand: rows total 6 and 8, columns 7 and 7, so the expected counts are 3, 3, 4,
  // 4. Every cell is off by 2, which gives 4/3 + 4/3 + 4/4 + 4/4 = 4.6667, and 3 < 5 sets the
  // small flag.
  const ChiCase cases[] = {
      {"2x3", {{10, 20, 30}, {20, 20, 10}}, true, 12.52777777777778, 2, false, 0.001903827607695494},
      {"3x3 with a one-case column", {{5, 8, 1}, {9, 3, 0}, {4, 7, 0}}, true, 6.2734487734487736, 4, true,
       0.17963646252204479},
      {"3x3 with a one-case row", {{12, 30, 18}, {8, 10, 22}, {0, 1, 0}}, true, 8.9606707317073173, 4, true,
       0.062090078543126571},
      {"one case per row and column", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, true, 6.0, 4, true, 0.19914827347145572},
      {"2x2 (no continuity correction)", {{1, 5}, {6, 2}}, true, 4.6666666666666661, 1, true, 0.030753561259274559},
      {"a column that never occurs", {{5, 0, 7}, {9, 0, 3}}, true, 2.7428571428571429, 1, false, 0.097689959346157373},
      {"a row that never occurs", {{0, 0, 0}, {12, 30, 18}, {8, 10, 22}, {0, 1, 0}}, true, 8.9606707317073173, 4, true,
       0.062090078543126571},
      {"weighted sums", {{2.5, 7.25}, {4.125, 1.5}}, true, 3.3086056396433752, 1, true, 0.068917945630703498},
      {"an expected count far below 1", {{200, 1}, {1, 0}}, true, 0.0049998762406871121, 1, true, 0.94362871870105425},
      {"one occurring column", {{4}, {6}}, false, 0, 0, false, 0},
      {"one occurring row", {{0, 0}, {3, 9}}, false, 0, 0, false, 0},
  };
  for (const ChiCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> cells;
    // The kernel reads the cells row after row, so the rows are joined in that order. Empty rows
    // and columns go in as well, and leaving them out is the kernel's task.
    for (const auto& row : c.table) cells.insert(cells.end(), row.begin(), row.end());
    const ChiSquare t = chi_square_test(cells.data(), static_cast<int>(c.table.size()), static_cast<int>(c.table[0].size()));
    EXPECT_EQ(t.tested, c.tested);
    // A single occurring row or column is untested for another reason than an empty table, and the
    // two must stay distinguishable.
    EXPECT_FALSE(t.no_weight);
    if (!c.tested) continue;
    EXPECT_NEAR(t.chi2, c.chi2, 1e-12 * c.chi2);
    EXPECT_EQ(t.df, c.df);
    EXPECT_EQ(t.small_expected, c.small);
    EXPECT_NEAR(t.probability, c.p, 1e-12);
  }
  // Cells that are all 0 have no total to take shares of; this is the one case here that sets
  // no_weight.
  const std::vector<double> nothing(6, 0.0);
  const ChiSquare empty = chi_square_test(nothing.data(), 2, 3);
  EXPECT_TRUE(empty.no_weight);
  EXPECT_FALSE(empty.tested);
}

class CrosstabTest : public TableTest {
 protected:
  void SetUp() override {
    // The base set-up has to be called explicitly because this override replaces it. The list of
    // saved tables is shared by the whole program, so entries from an earlier test would otherwise
    // still be in it.
    TableTest::SetUp();
    reset_crosstab_list();
  }
  // Row variable 0 (3 categories, labels of 3, 11 and 20 characters), column variable 1 (4
  // categories, the third never occurs), weight 2 (QUANTITATIVE), count weight 3.
  DataSet& survey(const std::vector<std::vector<double>>& rows) {
    return add_data_set("towns", {categorial("Town size", {"big", "medium-size", "small rural villages"}),
                                  categorial("Opinion", {"agree", "disagree strongly", "unsure", "no answer"}),
                                  numeric("Weight", QUANTITATIVE), numeric("Persons", COUNT)},
                        rows);
  }
  CrosstabRequest request(const DataSet& set, int weight = -1) {
    CrosstabRequest r;
    // Keeps a pointer to the data set, which must stay in place as long as the request is used. A
    // weight of -1 means none.
    r.data_set = &set;
    r.row_var = 0;
    r.col_var = 1;
    r.weight_var = weight;
    return r;
  }
};

TEST_F(CrosstabTest, CountsMatchAPlainCountOfTheRecords) {
  // Generator and seed fix the sequence by the standard, and the remainders are taken directly, so
  // the records are the same on every platform.
  std::mt19937 random(7);
  std::vector<std::vector<double>> rows;
  const double missing = shell().settings.missing_value_code;
  const double invalid = shell().settings.invalid_value_code;
  for (int u = 0; u < 400; ++u) {
    double r = static_cast<double>(random() % 3), c = static_cast<double>(random() % 4);
    // Moves category 2 to 3, which leaves an empty column in the middle of the table and not at
    // its edge.
    if (c == 2) c = 3;  // category 2 never occurs
    // Values 0 to 3 of 20 damage a record: row missing, column invalid, both, or the weight
    // missing. The other 16 leave it intact.
    const int damage = static_cast<int>(random() % 20);
    if (damage == 0) r = missing;
    if (damage == 1) c = invalid;
    // The comma joins both assignments under the one condition. Such a record counts in both
    // missing totals but is excluded once.
    if (damage == 2) r = invalid, c = missing;
    double w = 0.5 + static_cast<double>(random() % 7) / 4.0;
    if (damage == 3) w = missing;
    rows.push_back({r, c, w, static_cast<double>(random() % 5)});
  }
  DataSet& set = survey(rows);
  std::vector<unsigned char> mask(rows.size());
  // Leaves out every third record starting with the first, 134 of the 400.
  for (size_t u = 0; u < rows.size(); ++u) mask[u] = static_cast<unsigned char>(u % 3 != 0);
  for (const bool with_mask : {false, true}) {
    SCOPED_TRACE(with_mask ? "selected cases" : "all cases");
    CrosstabRequest r = request(set, 2);
    if (with_mask) r.selected = &mask;
    CrosstabTable t;
    ASSERT_EQ(count_crosstab(r, t, nullptr), STATUS_OK) << diagnostics().text();
    // Three rows of four categories, stored row after row, without the totals that the table under
    // test carries.
    std::vector<long long> counts(12, 0);
    std::vector<double> weights(12, 0.0);
    int valid = 0, missing_row = 0, missing_col = 0, excluded = 0, bad_weight = 0, selected = 0;
    for (size_t u = 0; u < rows.size(); ++u) {
      if (with_mask && mask[u] == 0) continue;
      ++selected;
      const auto& x = rows[u];
      const bool mr = x[0] == missing || x[0] == invalid, mc = x[1] == missing || x[1] == invalid;
      missing_row += mr;
      missing_col += mc;
      // Comes before any counting, so a record lacking a category enters neither table and its
      // weight is not looked at.
      if (mr || mc) {
        ++excluded;
        continue;
      }
      // Row times 4 plus column: row 2, column 3 is cell 11, the last.
      const size_t k = static_cast<size_t>(x[0]) * 4 + static_cast<size_t>(x[1]);
      // Counted before the weight is checked. A record with a missing weight therefore stays in
      // the count table and is absent from the weighted sums and from valid.
      ++counts[k];
      if (x[2] == missing) {
        ++bad_weight;
        continue;
      }
      weights[k] += x[2];
      ++valid;
    }
    EXPECT_EQ(t.valid, valid);
    EXPECT_EQ(t.missing_row, missing_row);
    EXPECT_EQ(t.missing_col, missing_col);
    EXPECT_EQ(t.excluded_missing, excluded);
    EXPECT_EQ(t.excluded_weight, bad_weight);
    // Without a mask the table reports 0 selected cases, which stands for no selection and not for
    // an empty one.
    EXPECT_EQ(t.selected, with_mask ? selected : 0);
    long long grand = 0;
    double grand_w = 0;
    for (int i = 0; i < 3; ++i) {
      long long row_total = 0;
      for (int j = 0; j < 4; ++j) {
        const size_t k = static_cast<size_t>(i * 4 + j);
        EXPECT_EQ(t.counts[t.at(i, j)], counts[k]) << i << "," << j;
        EXPECT_NEAR(t.weights[t.at(i, j)], weights[k], 1e-9) << i << "," << j;
        row_total += counts[k];
        grand_w += weights[k];
      }
      // Index 4 is the total column and, below, index 3 the total row, one past the last category
      // in each direction.
      EXPECT_EQ(t.counts[t.at(i, 4)], row_total);
      grand += row_total;
    }
    // The unused category keeps its place in the table, with a total of 0.
    EXPECT_EQ(t.counts[t.at(3, 2)], 0);
    EXPECT_EQ(t.counts[t.at(3, 4)], grand);
    EXPECT_NEAR(t.weights[t.at(3, 4)], grand_w, 1e-9);
    // The weighted test runs on the sums, the other on the counts, both without category 2.
    std::vector<double> cells;
    // Builds the 3x3 table without the empty column by hand. The test on the full table must agree
    // with it, since an empty column adds nothing to chi-square.
    for (int i = 0; i < 3; ++i)
      for (int j : {0, 1, 3}) cells.push_back(static_cast<double>(counts[static_cast<size_t>(i * 4 + j)]));
    EXPECT_DOUBLE_EQ(crosstab_test(t, false).chi2, chi_square_test(cells.data(), 3, 3).chi2);
    // (3 - 1) * (3 - 1) = 4; counting the empty column would give 6.
    EXPECT_EQ(crosstab_test(t, false).df, 4);
  }
}

TEST_F(CrosstabTest, FailsWithoutSelectedOrValidCases) {
  const double missing = shell().settings.missing_value_code;
  // The second record has no column category, so selecting it alone leaves a selection without a
  // valid case.
  DataSet& set = survey({{0, 0, 1, 1}, {1, missing, 1, 1}});
  std::vector<unsigned char> none(2, 0);
  CrosstabRequest r = request(set);
  r.selected = &none;
  CrosstabResult result;
  EXPECT_EQ(run_crosstab(r, result, nullptr), STATUS_FAIL);
  EXPECT_EQ(diagnostics().text(), message(297));
  // A selection that is not empty but has no usable record gets a different message from the empty
  // selection above.
  std::vector<unsigned char> second{0, 1};
  r.selected = &second;
  EXPECT_EQ(run_crosstab(r, result, nullptr), STATUS_FAIL);
  EXPECT_EQ(diagnostics().text(), message(442));
  EXPECT_FALSE(std::filesystem::exists(scratch.file("CROSS000.TXT")));
  // Back to all cases, so that the variable's kind is the one fault left.
  r.selected = nullptr;
  r.col_var = 2;  // not CATEGORIAL
  EXPECT_EQ(run_crosstab(r, result, nullptr), STATUS_FAIL);
  EXPECT_EQ(diagnostics().text(), message(431));
}

TEST_F(CrosstabTest, TableLaysOutLabelsPercentagesAndTotals) {
  // big: 3 agree, 1 no answer; medium-size: 2 disagree; small rural villages: 2 agree.
  DataSet& set = survey({{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 3, 1, 1},
                         {1, 1, 1, 1}, {1, 1, 1, 1}, {2, 0, 1, 1}, {2, 0, 1, 1}});
  CrosstabRequest r = request(set);
  CrosstabTable t;
  ASSERT_EQ(count_crosstab(r, t, nullptr), STATUS_OK);
  // A cell holds the count, its share of the row and its share of the column: big and agree is 3,
  // 3/4 = 75.0 and 3/5 = 60.0. The column total 5 is 5/8 = 62.5 of all cases. Row labels break
  // after 8 characters, column labels after 5. Three lines are the limit, so "disagree strongly"
  // loses its last two letters. The category "unsure" never occurs and gets no column.
  const std::vector<std::string> expected = {
      "        * agree * disag * no an *       *",
      "        *       * ree s *  swer *       *",
      "        *       * trong *       *       *",
      "        *********************************",
      "        *     3 *     0 *     1 *     4 *",
      "     big*  75.0 *   0.0 *  25.0 * 100.0 *",
      "        *  60.0 *   0.0 * 100.0 *  50.0 *",
      "        *********************************",
      "        *     0 *     2 *     0 *     2 *",
      "medium-s*   0.0 * 100.0 *   0.0 * 100.0 *",
      "ize     *   0.0 * 100.0 *   0.0 *  25.0 *",
      "        *********************************",
      "small ru*     2 *     0 *     0 *     2 *",
      "ral vill* 100.0 *   0.0 *   0.0 * 100.0 *",
      "ages    *  40.0 *   0.0 *   0.0 *  25.0 *",
      "        *********************************",
      "              5       2       1       8 ",
      "           62.5    25.0    12.5   100.0 ",
      "          100.0   100.0   100.0   100.0 ",
  };
  EXPECT_EQ(lines_of(crosstab_table_text(set, r, t, false)), expected);
}

TEST_F(CrosstabTest, WeightedSectionWidensForLargeSumsAndLeavesOutBadWeights) {
  const double missing = shell().settings.missing_value_code;
  // The sum of 123456 needs wider columns than the counts do, and the last case has its categories
  // but no weight.
  DataSet& set = survey({{0, 0, 123456.0, 1}, {0, 1, 2.5, 1}, {1, 0, 1.0, 1}, {1, 1, missing, 1}});
  CrosstabRequest r = request(set, 2);
  CrosstabResult result;
  ASSERT_EQ(run_crosstab(r, result, nullptr), STATUS_OK) << diagnostics().text();
  const std::vector<std::string> lines = lines_of(read(result.report_path));
  EXPECT_EQ(result.report_path, scratch.file("CROSS000.TXT"));
  // The count table holds the case with the missing weight, the weighted one does not, and the
  // heading says so.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Cases in the table: 4   Left out for a missing category: 0"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), lines_of(format_message(message(997), 1))[0]), lines.end());
  // The first line of a row block has no label, so this line fits both rows: each has one case in
  // either column, the one without a weight included.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "        *     1 *     1 *     2 *"), lines.end());
  // Weighted sums are shown as whole numbers, and these halves go to the even neighbour: 2.5
  // appears as 2 and 123458.5 as 123458.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "        *  123456 *       2 *  123458 *"), lines.end());
  // The second row shows 0 where the count table has 1, because the weight of that case is
  // missing.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "        *       1 *       0 *       1 *"), lines.end());
  EXPECT_EQ(result.table.excluded_weight, 1);
}

// Every case weighs 0: the weighted table is empty, its shares have no value and there is no test;
// the count table and its test stand.
TEST_F(CrosstabTest, NoCaseCarryingWeightGivesDashesAndSaysSo) {
  // The counts are 1, 1 in the first row and 1, 2 in the second, enough for a test, while the
  // weighted sums of the same cells are all 0.
  DataSet& set = survey({{0, 0, 0.0, 1}, {0, 1, 0.0, 1}, {1, 0, 0.0, 1}, {1, 1, 0.0, 1}, {1, 1, 0.0, 1}});
  CrosstabResult result;
  ASSERT_EQ(run_crosstab(request(set, 2), result, nullptr), STATUS_OK) << diagnostics().text();
  EXPECT_TRUE(result.count_test.tested);
  EXPECT_FALSE(result.weight_test.tested);
  EXPECT_TRUE(result.weight_test.no_weight);
  const std::string text = read(result.report_path);
  EXPECT_EQ(text.find("nan"), std::string::npos);
  // The weighted section starts at the first run of 40 dashes. Searching from there keeps the
  // count table from satisfying the checks below.
  const std::string weighted = text.substr(text.find(std::string(40, '-')));
  // No category carries weight, so the heading has only the total column and no row blocks follow.
  // The total is 0 and its two shares are dashes.
  const std::vector<std::string> expected = {
      "        *       *",
      "        *********",
      "              0 ",
      "             -- ",
      "             -- ",
  };
  const std::vector<std::string> lines = lines_of(weighted);
  const auto table = std::find(lines.begin(), lines.end(), expected[0]);
  ASSERT_NE(table, lines.end()) << weighted;
  EXPECT_EQ(std::vector<std::string>(table, table + 5), expected);
  EXPECT_NE(weighted.find(lines_of(message(1000))[0]), std::string::npos);
  // The usual text of the test must be absent. Its first 10 characters are enough to look for, as
  // figures may be filled in further on.
  EXPECT_EQ(weighted.find(lines_of(message(459))[0].substr(0, 10)), std::string::npos);
}

TEST_F(CrosstabTest, ReportNamesTakeTheFirstFreeNumber) {
  DataSet& set = survey({{0, 0, 1, 1}, {1, 1, 1, 1}, {0, 1, 1, 1}});
  // Takes the first report name beforehand. The run must move on to the next number and leave the
  // earlier file as it was.
  scratch.write("CROSS000.TXT", "earlier");
  CrosstabResult result;
  ASSERT_EQ(run_crosstab(request(set), result, nullptr), STATUS_OK);
  EXPECT_EQ(result.report_path, scratch.file("CROSS001.TXT"));
  EXPECT_EQ(read(scratch.file("CROSS000.TXT")), "earlier");
}

TEST_F(CrosstabTest, CollectingCopiesTablesAndAsksAboutMissingFiles) {
  for (const char* name : {"T1.TXT", "T2.TXT", "T3.TXT"}) {
    scratch.write(name, std::string("table ") + name + "\nsecond line\n");
    remember_table({"towns", "Town size", "Opinion", scratch.file(name), false});
  }
  // The file is removed but its entry stays in the list, as when a user deletes a report by hand.
  std::filesystem::remove(scratch.file("T2.TXT"));
  // Follows every copied table, the last one included, so the collected file ends with it.
  const std::string separator = "\n\n" + std::string(80, '-') + "\n\n\n";
  // Yes means going on without the missing file: T1 and T3 are copied and the question comes up
  // once.
  ui->box_answers = {ANSWER_YES};
  int copied = 0;
  ASSERT_EQ(collect_tables(scratch.file("ALL.TXT"), copied), STATUS_OK);
  EXPECT_EQ(copied, 2);
  EXPECT_EQ(read(scratch.file("ALL.TXT")), "table T1.TXT\nsecond line\n" + separator +
                                               "table T3.TXT\nsecond line\n" + separator);
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_NE(ui->boxes[0].text.find(scratch.file("T2.TXT")), std::string::npos);
  EXPECT_FALSE(crosstab_tables_waiting());
  EXPECT_TRUE(crosstab_list().collected);

  // "No" stops the copying at the missing file.
  remember_table({"towns", "Town size", "Opinion", scratch.file("T2.TXT"), false});
  remember_table({"towns", "Town size", "Opinion", scratch.file("T3.TXT"), true});
  // Remembering a table after a collection clears the mark, so the new tables count as not yet
  // collected.
  EXPECT_FALSE(crosstab_list().collected);
  // Refusing is not an error: the status is OK, the count goes back to 0 from the earlier 2, and
  // the target file exists but is empty.
  ui->box_answers = {ANSWER_NO};
  ASSERT_EQ(collect_tables(scratch.file("ALL2.TXT"), copied), STATUS_OK);
  EXPECT_EQ(copied, 0);
  EXPECT_EQ(read(scratch.file("ALL2.TXT")), "");
}

TEST_F(CrosstabTest, LeaveQuestionCollectsOnYesAndDeletingRemovesTheFile) {
  for (const char* name : {"T1.TXT", "T2.TXT"}) {
    scratch.write(name, name);
    remember_table({"towns", "Town size", "Opinion", scratch.file(name), false});
  }
  // Deletes the file together with its entry; the second table moves up to index 0.
  delete_saved_table(0);
  EXPECT_FALSE(std::filesystem::exists(scratch.file("T1.TXT")));
  ASSERT_EQ(crosstab_list().tables.size(), 1u);
  EXPECT_EQ(crosstab_list().tables[0].path, scratch.file("T2.TXT"));

  // After a No nothing is reported and the tables keep waiting, so the offer can be made again.
  ui->box_answers = {ANSWER_NO};
  std::vector<std::string> told;
  offer_to_collect_tables([&](const std::string& line) { told.push_back(line); });
  EXPECT_TRUE(crosstab_tables_waiting());
  EXPECT_TRUE(told.empty());

  ui->box_answers = {ANSWER_YES};
  // A Yes leads on to a second question, the name of the target file, which needs its own prepared
  // answer.
  ui->file_answers = {{scratch.file("ALL.TXT")}};
  offer_to_collect_tables([&](const std::string& line) { told.push_back(line); });
  EXPECT_FALSE(crosstab_tables_waiting());
  // Reports the target and the number of tables copied. It is 1, because the deleted table no
  // longer counts.
  EXPECT_EQ(told, std::vector<std::string>{format_text(message(456), scratch.file("ALL.TXT").c_str(), 1)});
  EXPECT_EQ(ui->boxes.back().caption, message(411));  // the command's title, in the language shown
}

TEST_F(CrosstabTest, SavedTableLinesAlignOnTheLongestNames) {
  remember_table({"towns", "Town size", "Opinion", "a", true});
  remember_table({"households", "Region", "Opinion of the services", "b", false});
  const std::vector<std::string> lines = saved_table_lines();
  ASSERT_EQ(lines.size(), 2u);
  // Names are set to the right in columns as wide as the longest entry, heading included: "Row
  // variable" with 12 characters outdoes "Town size" with 9, while "households" and "Opinion of
  // the services" set the other two widths. The last field of an entry decides between weighted
  // and not weighted.
  EXPECT_EQ(lines[0], "      towns -    Town size vs.                 Opinion - weighted");
  EXPECT_EQ(lines[1], " households -       Region vs. Opinion of the services - not weighted");
  EXPECT_EQ(saved_tables_heading(), "   Data Set   Row variable              Column variable - Weight");
}

}  // namespace
}  // namespace kolm::test
