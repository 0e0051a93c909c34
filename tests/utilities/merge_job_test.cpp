// The merge: case i of the new data set is made from case i of every named data set; copies,
// formulas, IF ... VAL variables and recodes against values worked out here from the raw data;
// class bounds and names; refusals and a pass that fails half-way add nothing and leave no file.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/cache_layout.h"
#include "datasets/data_reader.h"
#include "datasets/data_set_fixture.h"
#include "datasets/param_file.h"
#include "datasets/statistics.h"
#include "utilities/merge_job.h"

namespace kolm {
namespace {

using test::DataSetTest;

// Both codes are what the tests expect to find in a cache in place of a value: -9999 repeats the
// MISSING_VALUE line of the parameter texts, and -998 stands for a field that could not be read as
// a number.
constexpr double MISSING = -9999;
constexpr double INVALID = -998;

// people: id, income ("" missing, "n.a." invalid), region, age ("" missing)
struct Person {
  const char *id, *income, *region, *age;
};
// The expected counts and class bounds below depend on these rows. Six incomes are valid, from 450
// to 3100.25, with P02 missing and P05 unreadable. Ages run from 18 to 62, and only P06 has none.
const std::vector<Person> PEOPLE = {
    {"P01", "1200.5", "N", "34"}, {"P02", "", "S", "51"},    {"P03", "980", "C", "29"},  {"P04", "2500", "N", "62"},
    {"P05", "n.a.", "N", "18"},   {"P06", "3100.25", "S", ""}, {"P07", "450", "C", "50"},  {"P08", "1800", "N", "30"},
};
// The order of the VAL lines sets the category numbers: N is 0, C is 1 and S is 2. In the raw data
// S comes before C, so numbering by first appearance would give different values.
const char* const PEOPLE_PARAM =
    "FIELD_DELIMITER COMMA\nMISSING_VALUE -9999\n"
    "VARIABLE \"Person\" ID ID\n"
    "VARIABLE \"Income\" INC QUANTITATIVE\nDECIMALS 2\n"
    "VARIABLE \"Region\" REG CATEGORIAL 3\nVAL N \"North\"\nVAL C \"Centre\"\nVAL S \"South\"\n"
    "VARIABLE \"age\" AGE COUNT\n";
// homes, the same people in the same order: rooms (0 in one case), heating
const std::vector<int> ROOMS = {3, 2, 0, 5, 1, 4, 2, 3};
// Entry i belongs to the person in row i of PEOPLE, so HEATING and ROOMS must keep the length and
// order of that table.
const std::vector<std::string> HEATING = {"G", "E", "W", "G", "E", "W", "G", "E"};
const char* const HOMES_PARAM =
    "FIELD_DELIMITER COMMA\nMISSING_VALUE -9999\n"
    "VARIABLE \"Rooms\" ROOMS COUNT\n"
    "VARIABLE \"Heating\" HEAT CATEGORIAL 3\nVAL G \"Gas\"\nVAL E \"Electric\"\nVAL W \"Wood\"\n";

// Turns a raw field into the double expected in the cache. Only the empty text and "n.a." are
// mapped to codes; other text that does not start with a number would make std::stod throw.
double value_of(const char* text) {
  const std::string t = text;
  if (t.empty()) return MISSING;
  if (t == "n.a.") return INVALID;
  return std::stod(t);
}

// Fixture for the merge tests. It keeps the slots of the two source data sets, and its helpers
// look the sets up by slot at the time of use.
class MergeTest : public DataSetTest {
 protected:
  // Writes both tables as comma-separated text, one line per case and in the same order, so that
  // case i of either set is the same person.
  void load_both() {
    std::string people, homes;
    for (const Person& p : PEOPLE) people += std::string(p.id) + "," + p.income + "," + p.region + "," + p.age + "\n";
    for (size_t i = 0; i < ROOMS.size(); ++i) homes += std::to_string(ROOMS[i]) + "," + HEATING[i] + "\n";
    a_ = open_set("people", PEOPLE_PARAM, people);
    b_ = open_set("homes", HOMES_PARAM, homes);
  }
  // Clearing first means that the text a test reads afterwards comes from this merge alone, which
  // lets the refusal tests compare the whole text.
  MergeResult merge(MergeRequest request) {
    diagnostics().clear();
    return run_merge(request);
  }
  // A snapshot of file names, not of sizes or contents. Tests take one before and one after a
  // failed merge and compare the two sets.
  static std::set<std::string> scratch_files() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(shell().scratch_dir)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  // Builds a class recode for a variable of the people set, by zero-based index. It returns a
  // value, so it can only use EXPECT: after a failure the test goes on with whatever d holds.
  RecodeDefinition class_recode(int variable, const ClassRequest& classes, const std::string& name) {
    RecodeDefinition d;
    d.name = name;
    EXPECT_TRUE(make_class_recode(*data_set_at(a_), variable, classes, true, d)) << diagnostics().text();
    return d;
  }
  // Slots of people and homes; they stay -1 until a test has opened the sets.
  int a_ = -1, b_ = -1;
};

TEST_F(MergeTest, EachCaseCombinesCaseIOfTheNamedDataSets) {
  load_both();
  MergeRequest r;
  r.named = {a_, b_};
  r.name = "combined";
  // In formulas the letter picks the data set by its place in r.named and the number counts
  // variables from 1. A2 is therefore income, B1 rooms and A4 age, while the columns below count
  // from 0.
  r.formulas = {{"A2 / B1", "Income per room", QUANTITATIVE, 2}, {"A4 * 2 + B1", "Twice age", COUNT, 0}};
  IfValDefinition young;
  // The lines are parsed against the same data sets in the same order as r.named; with another
  // order, A4 and B2 would refer to other variables.
  ASSERT_TRUE(parse_if_val_lines(program_expr_context(ExprUse::MergeCondition, {data_set_at(a_), data_set_at(b_)}, false),
                                 "IF A4 < 30 VAL = young\nIF A4 >= 30 AND B2 = G VAL = gas\n", young)
                  .ok());
  young.name = "Young or gas";
  r.if_vals = {young};
  ClassRequest free;
  // Only the inner bounds are given. The lowest age, 18, becomes the first bound, so 30 and 50
  // make three classes starting at 18, 30 and 50.
  free.threshold_type = THRESHOLD_EXPLICIT;
  free.free = {30, 50};
  r.recodes = {class_recode(3, free, "age")};
  RecodeDefinition heat;
  heat.data_set = 1;
  heat.variable = 1;
  ASSERT_TRUE(make_group_recode(data_set_at(b_)->vars[1], {0, 1, 0}, heat));  // G, W together; E alone
  heat.name = "Heating group";
  r.recodes.push_back(heat);
  // Each column names its source, then a data set and a variable for copies, or in the last place
  // an index into formulas, if_vals or recodes. This order fixes the variable numbers checked
  // below.
  r.columns = {{ColumnSource::Copy, 0, 0, 0},    {ColumnSource::Copy, 1, 1, 0},    {ColumnSource::Formula, 0, 0, 0},
               {ColumnSource::Formula, 0, 0, 1}, {ColumnSource::IfVal, 0, 0, 0},   {ColumnSource::Recode, 0, 0, 0},
               {ColumnSource::Recode, 0, 0, 1},  {ColumnSource::Copy, 0, 2, 0}};
  const MergeResult result = merge(r);
  ASSERT_EQ(result.status, STATUS_OK) << diagnostics().text();
  const DataSet& made = *data_set_at(result.slot);
  EXPECT_EQ(made.n_units, static_cast<std::int32_t>(PEOPLE.size()));
  // The income formula is QUANTITATIVE and takes 8 bytes, from 8 to 16. The count, the categories
  // and the ID take 4 each, so the last column starts at 32 and the record ends at 36.
  EXPECT_EQ(made.value_offsets, (std::vector<int>{0, 4, 8, 16, 20, 24, 28, 32}));  // ID "P01" takes 3 + 1
  EXPECT_EQ(made.record_size, 36);
  const std::vector<std::vector<double>> got = cache_values(made);
  ASSERT_EQ(got.size(), PEOPLE.size());
  const std::vector<std::string> codes = {"N", "C", "S"};
  const std::vector<std::string> heating = {"G", "E", "W"};
  for (size_t i = 0; i < PEOPLE.size(); ++i) {
    const double income = value_of(PEOPLE[i].income);
    const double age = value_of(PEOPLE[i].age);
    const double rooms = ROOMS[i];
    // The language: a missing or invalid operand or a division by zero has no value.
    const double per_room = income == MISSING || income == INVALID || rooms == 0 ? MISSING : income / rooms;
    const double twice = age == MISSING || age == INVALID ? MISSING : age * 2 + rooms;
    // Follows the two IF lines in order. P03 is 29 and gets 0 by the first line; P01 is 34 with G
    // and gets 1 by the second; P08 is 30 with E, matches neither and gets the invalid code.
    const double group = age == MISSING ? MISSING : age < 30 ? 0 : HEATING[i] == "G" ? 1 : INVALID;
    const double age_class = age == MISSING ? MISSING : age < 30 ? 0 : age < 50 ? 1 : 2;
    const double heat_group = HEATING[i] == "E" ? 1 : 0;
    const double heat_code = static_cast<double>(std::find(heating.begin(), heating.end(), HEATING[i]) - heating.begin());
    // One entry per column, in the order of r.columns. The leading 0 is what cache_values is
    // expected to give for the ID, which has no numeric value.
    const std::vector<double> want = {0, heat_code, per_room, twice, group, age_class, heat_group,
                                      static_cast<double>(std::find(codes.begin(), codes.end(), PEOPLE[i].region) - codes.begin())};
    for (size_t v = 0; v < want.size(); ++v) EXPECT_NEAR(got[i][v], want[v], 1e-9) << "case " << i << " variable " << v;
  }
  EXPECT_EQ(made.vars[2].n_missing, 3);  // P02 income missing, P03 no rooms, P05 income unreadable
  EXPECT_EQ(made.vars[3].n_missing, 1);
  EXPECT_EQ(made.vars[4].n_invalid, 2);  // P02 and P08 are neither young nor on gas
  EXPECT_EQ(made.vars[4].n_missing, 1);  // P06 has no age
  EXPECT_EQ(made.vars[5].n_missing, 1);
  EXPECT_EQ(made.vars[4].category_codes, (std::vector<std::string>{"young", "gas"}));
  // The names come from the recode's name and its bounds. The 18 is the lowest age in the data,
  // that of P05, as only 30 and 50 were requested.
  EXPECT_EQ(made.vars[5].category_labels, (std::vector<std::string>{"age 18-29", "age 30-49", "age>=50"}));
  EXPECT_EQ(made.vars[6].category_labels, (std::vector<std::string>{"Group 1", "Group 2"}));
  EXPECT_EQ(made.vars[1].long_name, "Heating");
  EXPECT_EQ(made.vars[2].kind, QUANTITATIVE);
  EXPECT_EQ(made.vars[3].kind, COUNT);
  // The largest number of categories among the columns: heating, region and the age classes have
  // three each.
  EXPECT_EQ(made.max_categories, 3);
  EXPECT_EQ(made.header_text.substr(0, made.header_text.find('\n')), std::string("# ") + message(394));
  EXPECT_NE(made.header_text.find(data_set_at(b_)->data_path), std::string::npos);
}

// The first line whose condition has no value for a case decides it: the case gets the missing
// code, as nobody knows whether it belongs there, and no later line (ELSE included) may take it.
TEST_F(MergeTest, ALineWithoutAValueEndsTheSearchWithTheMissingCode) {
  load_both();
  // PEOPLE: income 1200.5, "", 980, 2500, n.a., 3100.25, 450, 1800; age 34, 51, 29, 62, 18, "", 50, 30.
  constexpr double M = MISSING, I = INVALID;
  const struct {
    const char* lines;
    std::vector<double> categories;  // per person, worked out by hand
  } rows[] = {
      {"IF A2 > 2000 VAL = rich\nIF A4 < 30 VAL = young\nELSE VAL = other", {2, M, 1, 0, M, 0, 2, 2}},
      {"IF A4 < 30 VAL = young\nIF A2 > 2000 VAL = rich", {I, M, 0, 1, 0, M, I, I}},
      // Asked for, a missing value decides like any other.
      {"IF A4 = MISSING VAL = unknown\nIF A4 < 30 VAL = young\nELSE VAL = older", {2, 2, 1, 2, 1, 0, 2, 2}},
      {"IF A4 < 40 AND A2 < 1000 VAL = poor young\nELSE VAL = rest", {1, M, 0, 1, M, M, 1, 1}},
  };
  // In the first row P05 has an unreadable income, so the first line has no value and the case
  // gets M, although at 18 the second line would fit. In the last row P02 gets M although 51 < 40
  // is false: the unknown income still leaves the AND without a value.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.lines);
    IfValDefinition d;
    ASSERT_TRUE(parse_if_val_lines(program_expr_context(ExprUse::MergeCondition, {data_set_at(a_)}, false), row.lines, d)
                    .ok());
    d.name = "band";
    MergeRequest r;
    r.named = {a_};
    r.name = "banded";
    r.if_vals = {d};
    // The IF variable is the only column, so it is variable 0 of the new data set and values[0]
    // below is its category.
    r.columns = {{ColumnSource::IfVal, 0, 0, 0}};
    const MergeResult result = merge(r);
    ASSERT_EQ(result.status, STATUS_OK) << diagnostics().text();
    const DataSet& made = *data_set_at(result.slot);
    std::vector<double> got;
    for (const std::vector<double>& values : cache_values(made)) got.push_back(values[0]);
    EXPECT_EQ(got, row.categories);
    const Variable& v = made.vars[0];
    EXPECT_EQ(v.n_missing, std::count(row.categories.begin(), row.categories.end(), M));
    EXPECT_EQ(v.n_invalid, std::count(row.categories.begin(), row.categories.end(), I));
    // The three counts must cover all cases, so none is counted twice or left out.
    EXPECT_EQ(v.n_valid + v.n_missing + v.n_invalid, static_cast<int>(PEOPLE.size()));
    // Each row makes a data set with the same name, so the last one is freed and the count of open
    // sets lowered by hand before the next row begins.
    free_data_set(result.slot);
    --data_sets().n_open_data_sets;
  }
}

// The loader lists a value beyond 1e99 as unreadable (no sum of squares could hold it): a formula
// that makes one stores the missing code, so the data set and its saved copy hold the same.
TEST_F(MergeTest, AFormulaValueBeyondTheLoadersLimitHasNoValue) {
  load_both();
  MergeRequest r;
  r.named = {a_};
  r.name = "powers";
  // Age 30 gives 10 ^ 90 and is kept; age 34 gives 10 ^ 102 and is not. The second formula mirrors
  // the first, which shows that the limit applies to the size of a value whatever its sign.
  r.formulas = {{"10 ^ (A4 * 3)", "power", QUANTITATIVE, 0}, {"0 - 10 ^ (A4 * 3)", "negative", QUANTITATIVE, 0}};
  r.columns = {{ColumnSource::Formula, 0, 0, 0}, {ColumnSource::Formula, 0, 0, 1}};
  const MergeResult result = merge(r);
  ASSERT_EQ(result.status, STATUS_OK) << diagnostics().text();
  const DataSet& made = *data_set_at(result.slot);
  // Ages 34, 51, 29, 62, 18, (none), 50, 30: only 29, 18 and 30 stay within 1e99.
  const std::vector<double> want = {MISSING, MISSING, 1e87, MISSING, 1e54, MISSING, MISSING, 1e90};
  const std::vector<std::vector<double>> got = cache_values(made);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_DOUBLE_EQ(got[i][0], want[i]) << "case " << i;
    EXPECT_DOUBLE_EQ(got[i][1], want[i] == MISSING ? MISSING : -want[i]) << "case " << i;
  }
  // Four ages are too high and one is absent, which makes five missing. The codes must also stay
  // out of the statistics, so the maximum below is 1e90.
  for (const Variable& v : made.vars) {
    EXPECT_EQ(v.n_missing, 5) << v.long_name;
    EXPECT_EQ(v.n_valid, 3) << v.long_name;
  }
  EXPECT_DOUBLE_EQ(made.vars[0].max, 1e90);
}

TEST_F(MergeTest, ClassBoundsFollowTheThresholdType) {
  load_both();
  // A copy and not a reference, because it is compared with the variable after the recodes were
  // made.
  const Variable before = data_set_at(a_)->vars[1];
  const struct {
    int type, n;
    // The expected bounds begin with the minimum, 450. Two classes of equal width over 2650.25 put
    // the second bound at 1775.125, and a free bound equal to the minimum does not appear twice.
    std::vector<double> free, bounds;
  } rows[] = {
      // Income: valid values 450 .. 3100.25.
      {THRESHOLD_WIDTH, 2, {}, {450, 450 + (3100.25 - 450) / 2}},
      {THRESHOLD_EXPLICIT, 0, {1000, 2000}, {450, 1000, 2000}},
      {THRESHOLD_EXPLICIT, 0, {100, 1000, 3100}, {450, 1000, 3100}},  // bounds below the values are dropped
      {THRESHOLD_EXPLICIT, 0, {450, 1200.5}, {450, 1200.5}},
      // Two decimals: a first bound less than 0.01 above the minimum is lowered by 0.01 and dropped.
      {THRESHOLD_EXPLICIT, 0, {450.005, 1000}, {450, 1000}},
      {THRESHOLD_EXPLICIT, 0, {450.01, 1000}, {450, 450.01, 1000}},
  };
  for (const auto& row : rows) {
    ClassRequest classes;
    classes.threshold_type = row.type;
    classes.n_classes = row.n;
    classes.free = row.free;
    const RecodeDefinition d = class_recode(1, classes, "inc");
    // The sizes must agree before the loop indexes d.thresholds, so this check ends the test
    // instead of carrying on.
    ASSERT_EQ(d.thresholds.size(), row.bounds.size()) << row.type;
    for (size_t i = 0; i < row.bounds.size(); ++i) EXPECT_NEAR(d.thresholds[i], row.bounds[i], 1e-9) << row.type;
  }
  // Equal frequency splits the six valid incomes three and three.
  ClassRequest frequency;
  frequency.threshold_type = THRESHOLD_FREQUENCY;
  frequency.n_classes = 2;
  const RecodeDefinition halves = class_recode(1, frequency, "inc");
  ASSERT_EQ(halves.thresholds.size(), 2u);
  int below = 0;
  for (const Person& p : PEOPLE) {
    const double x = value_of(p.income);
    // The codes have to be left out by hand: recode_class puts anything below the first bound into
    // class 0, so -9999 and -998 would be counted there. The three incomes left are 450, 980 and
    // 1200.5.
    if (x != MISSING && x != INVALID && recode_class(halves.thresholds, x) == 0) ++below;
  }
  EXPECT_EQ(below, 3);
  // The source keeps its own classes.
  const Variable& after = data_set_at(a_)->vars[1];
  EXPECT_EQ(after.n_classes, before.n_classes);
  EXPECT_EQ(after.threshold_type, before.threshold_type);
  EXPECT_EQ(after.thresholds, before.thresholds);
  EXPECT_EQ(after.weight, before.weight);

  // A value on a bound opens its class; values below the first bound fall into the first.
  const std::vector<double> t = {18, 30, 50};
  const std::pair<double, int> values[] = {{17, 0}, {18, 0}, {29.5, 0}, {30, 1}, {49.99, 1}, {50, 2}, {1e9, 2}};
  for (const auto& [x, c] : values) EXPECT_EQ(recode_class(t, x), c) << x;

  const struct {
    int type, n;
    std::vector<double> free;
    // The number of the message that must be the only diagnostic. In the last row both 100 and 200
    // lie below the lowest income, 450, so no usable bound remains.
    int message_number;
  } refused[] = {
      {7, 2, {}, 127}, {THRESHOLD_WIDTH, 0, {}, 129}, {THRESHOLD_FREQUENCY, 501, {}, 128},
      {THRESHOLD_EXPLICIT, 0, {}, 217}, {THRESHOLD_EXPLICIT, 0, {100, 200}, 291},
  };
  for (const auto& row : refused) {
    RecodeDefinition d;
    diagnostics().clear();
    // ClassRequest takes the class count before the threshold type, the reverse of the order in
    // the table above.
    EXPECT_FALSE(make_class_recode(*data_set_at(a_), 1, ClassRequest{row.n, row.type, -1, row.free}, true, d));
    EXPECT_EQ(diagnostics().text(), message(row.message_number)) << row.message_number;
  }
  // Free bounds are checked as typed ones: up to the maximum cut to a whole number, increasing.
  const struct {
    std::vector<double> free;
    std::string text;
  } out_of_range[] = {
      {{1000, 3100.2}, format_message(message(287), "Income", "3100.2")},
      {{1000, 5000}, format_message(message(287), "Income", "5000")},
      {{2000, 1000}, format_message(message(288), "Income")},
  };
  // The highest income is 3100.25 and is cut to 3100 for this check, so 3100.2 is refused although
  // it lies below the maximum. The table further up has 3100 itself as an accepted bound.
  for (const auto& row : out_of_range) {
    RecodeDefinition d;
    diagnostics().clear();
    EXPECT_FALSE(make_class_recode(*data_set_at(a_), 1, ClassRequest{0, THRESHOLD_EXPLICIT, -1, row.free}, true, d));
    EXPECT_EQ(diagnostics().text(), row.text);
  }
}

TEST_F(MergeTest, ClassNamesShowTheBoundsAtOneMoreDecimal) {
  const struct {
    int decimals;
    std::vector<double> t;
    // A class name ends one step before the next bound, and the step has one more decimal than the
    // data: with one decimal, 0.5 up to 1.5 reads 0.50-1.49. Whole numbers show the last whole
    // value, and a class with a single value shows just that.
    std::vector<std::string> names;
  } rows[] = {
      {0, {18, 30, 50}, {"x 18-29", "x 30-49", "x>=50"}},
      {0, {1, 2, 4}, {"x 1", "x 2-3", "x>=4"}},
      {1, {0.5, 1.5, 2.5}, {"x 0.50-1.49", "x 1.50-2.49", "x>=2.50"}},
  };
  for (const auto& row : rows) {
    Variable source;
    source.decimals = row.decimals;
    RecodeDefinition d;
    d.name = "x";
    d.thresholds = row.t;
    default_class_names(source, d);
    EXPECT_EQ(d.labels, row.names);
    // Default codes count from 1, while the classes themselves are numbered from 0.
    EXPECT_EQ(d.codes.front(), "1");
    EXPECT_EQ(d.codes.back(), std::to_string(row.t.size()));
  }
}

// Whole-number classes are named by the values they hold, whatever their bounds: each name is
// checked against the values recode_class puts into its class.
TEST_F(MergeTest, WholeNumberClassNamesSayWhichValuesEachClassHolds) {
  // In the first row the bounds are about 1, 6.93, 12.87 and 18.8, so the classes hold 1-6, 7-12,
  // 13-18 and 19 upwards. In the third row 7 is still below the drifted bound, so it belongs to
  // the class named 6-7 and the next one holds only 8.
  const std::vector<std::vector<double>> bounds = {
      {1, 1 + 89.0 / 15, 1 + 2 * 89.0 / 15, 1 + 3 * 89.0 / 15},  // equal width over 1..90
      {0, 2.5, 5, 7.5},
      {0, 5.833333333333333, 7.000000000000001, 8.166666666666666},  // a bound drifted above 7
      {18, 30, 50},
  };
  for (const std::vector<double>& t : bounds) {
    Variable source;
    source.decimals = 0;
    RecodeDefinition d;
    d.name = "age";
    d.thresholds = t;
    default_class_names(source, d);
    ASSERT_EQ(d.labels.size(), t.size());
    for (size_t c = 0; c < t.size(); ++c) {
      // Starting values outside the scanned range, so the first value found in the class replaces
      // both.
      int first = 1000, last = -1000;
      // The scan starts at the first bound, because lower values also fall into class 0 and would
      // widen its expected name. Going up to 200 is enough: the last class is named by its first
      // value only, and no bound here exceeds 50.
      for (int x = static_cast<int>(t[0]); x <= 200; ++x) {
        if (recode_class(t, x) != static_cast<int>(c)) continue;
        first = std::min(first, x);
        last = std::max(last, x);
      }
      const std::string want = c + 1 == t.size() ? format_text("age>=%d", first)
                               : first == last  ? format_text("age %d", first)
                                                : format_text("age %d-%d", first, last);
      EXPECT_EQ(d.labels[c], want) << "class " << c << " from " << t[c];
    }
  }
  // Free bounds closer than one unit hold no whole number: their names show the bounds.
  Variable source;
  RecodeDefinition d;
  d.name = "x";
  // No whole number lies from 6.2 up to 6.8, so that class shows its bounds with one decimal,
  // ending at 6.7. Its neighbours hold whole numbers and keep whole-number names.
  d.thresholds = {1, 6.2, 6.8};
  default_class_names(source, d);
  EXPECT_EQ(d.labels, (std::vector<std::string>{"x 1-6", "x 6.2-6.7", "x>=7"}));
}

TEST_F(MergeTest, GroupsAndNamesAreChecked) {
  Variable source;
  source.kind = CATEGORIAL;
  source.n_classes = 3;
  source.category_codes = {"a", "b", "c"};
  RecodeDefinition d;
  // The map gives a group for each category of the source: a and c go to group 0 and b to group 1.
  // Two groups result, with the codes 1 and 2.
  ASSERT_TRUE(make_group_recode(source, {0, 1, 0}, d));
  EXPECT_EQ(d.category_map, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(d.codes, (std::vector<std::string>{"1", "2"}));
  // Three maps that must be refused: one leaves a category without a group, one uses group 2 while
  // group 1 is empty, and one has two entries for three categories.
  for (const std::vector<int>& map : {std::vector<int>{0, UNGROUPED, 0}, {0, 2, 0}, {0, 1}}) {
    diagnostics().clear();
    RecodeDefinition refused;
    EXPECT_FALSE(make_group_recode(source, map, refused));
    EXPECT_EQ(diagnostics().text(), message(388));
  }
  diagnostics().clear();
  // Codes that differ only in case count as equal. The message names the later one, by its
  // position counted from 1 and its text.
  EXPECT_FALSE(set_category_names({"ab", "AB"}, {"x", "y"}, d));
  EXPECT_EQ(diagnostics().text(), format_message(message(374), 2, "AB"));
  EXPECT_FALSE(set_category_names({"abcdef", "b"}, {"x", "y"}, d));
  EXPECT_TRUE(set_category_names({"lo", "hi"}, {"Low", "High"}, d));
  EXPECT_EQ(d.labels, (std::vector<std::string>{"Low", "High"}));
}

TEST_F(MergeTest, RefusedRequestsAddNothing) {
  load_both();
  std::string other;
  for (int i = 0; i < 3; ++i) other += std::to_string(i) + "\n";
  // Three cases against the eight of people, so the two cannot be merged case by case.
  const int short_set = open_set("short", "FIELD_DELIMITER COMMA\nVARIABLE \"n\" N COUNT\n", other);
  const MergeColumn copy{ColumnSource::Copy, 0, 1, 0};
  const struct {
    std::vector<int> named;
    // A new name is compared without regard to case, so "HOMES" clashes with homes. The last row
    // shows that the name of an open data set is refused even if that set takes no part in the
    // merge, with a message of its own.
    std::string name;
    std::vector<MergeColumn> columns;
    std::string message;
  } rows[] = {
      {{}, "new", {copy}, format_message(message(78), message(341))},
      {{a_, a_, a_, a_, a_, a_, a_, a_, a_, a_}, "new", {copy}, format_message(message(75), message(341))},
      {{a_, short_set}, "new", {copy}, format_message(message(258), "short", "people")},
      {{a_}, "new", {}, message(393)},
      {{a_}, "", {copy}, message(77)},
      {{a_, b_}, "HOMES", {copy}, format_message(message(278), "HOMES")},
      {{b_}, "people", {copy}, message(279)},
  };
  // Both snapshots are taken after all the source sets are open, so any later difference comes
  // from a refused merge.
  const int open = data_sets().n_open_data_sets;
  const std::set<std::string> files = scratch_files();
  for (const auto& row : rows) {
    MergeRequest r;
    r.named = row.named;
    r.name = row.name;
    r.columns = row.columns;
    EXPECT_NE(merge(r).status, STATUS_OK) << row.message;
    EXPECT_EQ(diagnostics().text(), row.message);
    EXPECT_EQ(data_sets().n_open_data_sets, open);
  }
  // A formula that does not compile names its column and the place of the fault.
  MergeRequest r;
  r.named = {a_};
  r.name = "new";
  r.formulas = {{"A2 + A3", "bad", QUANTITATIVE, 0}};
  // The copy in front is valid, so failed_column must be 1, the zero-based place in r.columns and
  // not the index of the formula, which is 0.
  r.columns = {copy, {ColumnSource::Formula, 0, 0, 0}};
  const MergeResult result = merge(r);
  EXPECT_NE(result.status, STATUS_OK);
  EXPECT_EQ(result.failed_column, 1);
  EXPECT_EQ(result.place.offset, 5);  // A3 is CATEGORIAL
  EXPECT_EQ(data_sets().n_open_data_sets, open);
  EXPECT_EQ(scratch_files(), files);
}

TEST_F(MergeTest, APassThatFailsHalfWayLeavesNothingAndALaterMergeWorks) {
  load_both();
  const int open = data_sets().n_open_data_sets;
  const int current = data_sets().current_data_set;
  // The homes cache loses its last records: the pass stops when it reaches them.
  const std::string homes_cache = cache_path(*data_set_at(b_));
  // Five of the eight records remain, so the merge starts normally and fails only when it needs
  // the sixth. Truncating keeps the file name, and the snapshot that follows is about names alone.
  std::filesystem::resize_file(homes_cache, static_cast<std::uintmax_t>(data_set_at(b_)->record_size) * 5);
  const std::set<std::string> files = scratch_files();
  MergeRequest r;
  r.named = {a_, b_};
  r.name = "combined";
  // The second column reads from homes, so the shortened cache is really used during the pass.
  r.columns = {{ColumnSource::Copy, 0, 1, 0}, {ColumnSource::Copy, 1, 0, 0}};
  EXPECT_NE(merge(r).status, STATUS_OK);
  EXPECT_EQ(diagnostics().text(), format_message(message(534), data_set_at(b_)->cache_name.c_str()));
  EXPECT_EQ(data_sets().n_open_data_sets, open);
  EXPECT_EQ(data_sets().current_data_set, current);
  EXPECT_EQ(find_data_set("combined"), -1);
  EXPECT_EQ(scratch_files(), files);

  // The request keeps the name "combined", so this merge also shows that the failed one did not
  // leave the name taken. It uses people alone, as the homes cache is still short.
  r.named = {a_};
  r.columns = {{ColumnSource::Copy, 0, 1, 0}};
  const MergeResult later = merge(r);
  ASSERT_EQ(later.status, STATUS_OK) << diagnostics().text();
  EXPECT_EQ(cache_values(*data_set_at(later.slot)).size(), PEOPLE.size());
  EXPECT_EQ(data_sets().n_open_data_sets, open + 1);
}

// Many cases, a block of them at a time: every value of the new cache is what the case-by-case
// evaluation of its formula or IF lines gives, and the statistics gathered during the pass are,
// bit for bit, those a statistics pass over the new cache finds.
TEST_F(MergeTest, ABlockPassGivesEveryCaseItsOwnValuesAndTheStatisticsOfTheCache) {
  // This is 2393 cases. The number is not a multiple of 1024, so a pass in blocks of that size
  // would end on a part-filled one.
  constexpr int N = 2 * 1024 + 345;
  std::string people, homes;
  for (int i = 0; i < N; ++i) {
    // The test for an empty income comes first, so a case divisible by both 11 and 17, such as
    // 187, is missing and not invalid. Case 1 gives 2919.01.
    const std::string income = i % 11 == 0 ? "" : i % 17 == 0 ? "n.a." : format_text("%d.%02d", (i * 7919) % 5000, i % 100);
    const std::string age = i % 23 == 0 ? "" : std::to_string(18 + (i * 13) % 70);
    people += format_text("P%04d,", i) + income + "," + "NCS"[(i * 5) % 3] + "," + age + "\n";
    // Rooms come out as 0 for even cases and 3 for odd ones, so half of the divisions by B1 have
    // no value.
    homes += std::to_string((i * 3) % 6) + "," + "GEW"[(i * 7) % 3] + "\n";
  }
  a_ = open_set("people", PEOPLE_PARAM, people);
  b_ = open_set("homes", HOMES_PARAM, homes);
  // These pointers are taken before the merge and used again after it, so the test relies on the
  // source sets staying where they are while a new one is added.
  const std::vector<const DataSet*> named = {data_set_at(a_), data_set_at(b_)};
  MergeRequest r;
  r.named = {a_, b_};
  r.name = "many";
  // With 3 rooms the second formula is at least 1e18, far beyond a 32-bit count, and with 0 rooms
  // it is small. Both outcomes therefore occur throughout the data.
  r.formulas = {{"LN(A4) + A2 / B1", "f1", QUANTITATIVE, 3}, {"A4 * 1000000 ^ B1", "f2", COUNT, 0}};
  IfValDefinition band;
  ASSERT_TRUE(parse_if_val_lines(program_expr_context(ExprUse::MergeCondition, named, false),
                                 "IF A4 < 30 OR A2 = MISSING VAL = a\nIF A2 / B1 > 1000 VAL = b\nIF B2 = G VAL = c\n", band)
                  .ok());
  band.name = "band";
  r.if_vals = {band};
  ClassRequest width;
  width.threshold_type = THRESHOLD_WIDTH;
  width.n_classes = 4;
  r.recodes = {class_recode(1, width, "inc")};
  // The variable numbers used below follow from this order: income is 1, age 2, the formulas 3 and
  // 4, the IF variable 5 and the income classes 6.
  r.columns = {{ColumnSource::Copy, 0, 0, 0},    {ColumnSource::Copy, 0, 1, 0},  {ColumnSource::Copy, 0, 3, 0},
               {ColumnSource::Formula, 0, 0, 0}, {ColumnSource::Formula, 0, 0, 1}, {ColumnSource::IfVal, 0, 0, 0},
               {ColumnSource::Recode, 0, 0, 0},  {ColumnSource::Copy, 1, 1, 0}};
  const MergeResult result = merge(r);
  ASSERT_EQ(result.status, STATUS_OK) << diagnostics().text();
  DataSet& made = *data_set_at(result.slot);
  ASSERT_EQ(made.n_units, N);

  // Case by case, from the named data sets' records.
  std::vector<CompiledExpr> formulas(2), lines(band.lines.size());
  // The formulas and conditions are compiled again here and evaluated one record at a time, so the
  // expected values do not come from the merge's own results.
  for (size_t f = 0; f < 2; ++f) {
    ASSERT_TRUE(compile_expression(program_expr_context(ExprUse::MergeFormula, named, false), r.formulas[f].formula,
                                   formulas[f]).ok());
  }
  for (size_t l = 0; l < lines.size(); ++l) {
    ASSERT_TRUE(compile_expression(program_expr_context(ExprUse::MergeCondition, named, false), band.lines[l].condition,
                                   lines[l]).ok());
  }
  CacheReader ra, rb, rm;
  ASSERT_TRUE(ra.open(cache_path(*named[0]), named[0]->record_size));
  ASSERT_TRUE(rb.open(cache_path(*named[1]), named[1]->record_size));
  ASSERT_TRUE(rm.open(cache_path(made), made.record_size));
  int mismatches = 0;
  // The three caches are read in step, one record from each per case. The loop ends after five
  // mismatches so that a general fault does not flood the output.
  for (int i = 0; i < N && mismatches < 5; ++i) {
    const unsigned char* records[2] = {ra.next(), rb.next()};
    const unsigned char* m = rm.next();
    ASSERT_TRUE(records[0] != nullptr && records[1] != nullptr && m != nullptr);
    double f1 = evaluate_formula(formulas[0], records);
    // Written as a negated comparison so that NaN, which fails every comparison, becomes missing
    // along with infinities and values that are too large.
    if (!(std::fabs(f1) <= 1e99)) f1 = MISSING;
    const double f2 = evaluate_formula(formulas[1], records);
    // A COUNT is stored as a whole number: the fraction is cut off, and a result outside the
    // 32-bit range becomes missing. The missing code itself lies within the range and passes
    // through unchanged.
    const double count = f2 > -2147483648.0 && f2 < 2147483648.0 ? std::trunc(f2) : MISSING;
    double category = INVALID;
    for (size_t l = 0; l < lines.size(); ++l) {
      const double holds = evaluate_condition(lines[l], records);
      if (holds == EXPR_MISSING) category = MISSING;
      if (holds == 1.0) category = band.lines[l].category;
      // Only a plain false lets the next line try. A line that holds or has no value ends the
      // search, and if all are false the category stays INVALID.
      if (holds != 0.0) break;
    }
    const std::vector<double> want = {f1, count, category};
    for (int v = 3; v <= 5; ++v) {
      const double got = record_value(made, m, v);
      // Comparing bits is stricter than ==: it tells 0.0 from -0.0 and leaves no room for rounding
      // differences.
      if (std::bit_cast<std::uint64_t>(got) != std::bit_cast<std::uint64_t>(want[static_cast<size_t>(v - 3)])) {
        ++mismatches;
        ADD_FAILURE() << "case " << i << " variable " << v << ": " << got << " instead of " << want[static_cast<size_t>(v - 3)];
      }
    }
  }
  // The new categorial variables count their categories, invalid and missing cases.
  for (const int v : {5, 6}) {
    const Variable& variable = made.vars[static_cast<size_t>(v)];
    std::vector<std::int32_t> counts(variable.class_counts.size(), 0);
    std::int32_t valid = 0, invalid = 0, missing = 0;
    CacheReader again;
    // Opened afresh for each variable, so that reading starts again at the first case.
    ASSERT_TRUE(again.open(cache_path(made), made.record_size));
    for (int i = 0; i < N; ++i) {
      const double c = record_value(made, again.next(), v);
      if (c == MISSING) {
        ++missing;
      } else if (c == INVALID) {
        ++invalid;
      } else {
        ++valid;
        // The category indexes the counts, and at() throws if the cache holds one beyond the
        // classes the variable declares.
        ++counts.at(static_cast<size_t>(c));
      }
    }
    EXPECT_EQ(variable.class_counts, counts) << "variable " << v;
    EXPECT_EQ(variable.n_valid, valid) << "variable " << v;
    EXPECT_EQ(variable.n_invalid, invalid) << "variable " << v;
    EXPECT_EQ(variable.n_missing, missing) << "variable " << v;
  }
  // Makes sure that the data really contains such cases; otherwise the comparisons above could
  // agree on zero.
  EXPECT_GT(made.vars[5].n_invalid, 0);
  EXPECT_GT(made.vars[6].n_missing, 0);

  // A statistics pass over the new cache finds what the merge pass gathered.
  const std::vector<Variable> gathered = made.vars;
  for (Variable& v : made.vars) v.needs_classes = v.is_numeric();
  ASSERT_EQ(compute_statistics(made, false), 1);
  int numeric = 0;
  for (size_t v = 0; v < made.vars.size(); ++v) {
    const Variable& a = gathered[v];
    const Variable& b = made.vars[v];
    if (!b.is_numeric()) continue;
    ++numeric;
    // A floating-point sum depends on the order of the additions, so equal bits for sum, mean and
    // stdev require the merge pass to round just as the statistics pass does.
    const double pairs[][2] = {{a.min, b.min}, {a.max, b.max}, {a.sum, b.sum}, {a.mean, b.mean}, {a.stdev, b.stdev}};
    for (const auto& [x, y] : pairs) EXPECT_EQ(std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(y)) << "variable " << v;
    EXPECT_EQ(a.n_valid, b.n_valid) << "variable " << v;
    EXPECT_EQ(a.n_missing, b.n_missing) << "variable " << v;
    EXPECT_EQ(a.n_invalid, b.n_invalid) << "variable " << v;
    EXPECT_GT(a.n_valid, 0) << "variable " << v;
  }
  // Income, age and the two formulas. The count guards against the loop skipping variables and so
  // comparing too little.
  EXPECT_EQ(numeric, 4);
  EXPECT_GT(gathered[3].n_missing, 0);
  EXPECT_GT(gathered[1].n_invalid, 0);
}

}  // namespace
}  // namespace kolm
