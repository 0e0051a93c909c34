// Selecting cases into a new data set: the cases equal a plain filter of the data, parallel data
// sets are read case by case, the new data set saves and loads back, and a refused request adds
// nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/cache_layout.h"
#include "datasets/data_reader.h"
#include "datasets/data_set_fixture.h"
#include "datasets/data_text_writer.h"
#include "datasets/param_file.h"
#include "utilities/case_selection.h"
#include "utilities/condition.h"

namespace kolm {
namespace {

using test::DataSetTest;

// id, income (empty: missing), region, age
struct Person {
  // Income stays text because the data also needs cells that hold no number: an empty one is read
  // as missing, "n.a." as invalid, and the conditions tell the two apart.
  std::string id, income, region;
  int age;
};
// The case order matters: HOURS and the masks are matched to these rows by index alone. The
// zero-padded IDs make text order equal case order, which the test on A1 >= 'p05' relies on.
const std::vector<Person> PEOPLE = {
    {"P01", "1200.5", "N", 34}, {"P02", "", "S", 51},      {"P03", "980", "C", 29},   {"P04", "2500", "N", 62},
    {"P05", "n.a.", "N", 45},   {"P06", "3100.25", "S", 38}, {"P07", "450", "C", 71},  {"P08", "1800", "N", 41},
    {"P09", "0", "S", 23},      {"P10", "2200", "C", 55},
};
// The order of the variables fixes the references in the conditions: with this data set named
// first, A1 is the person, A2 the income, A3 the region and A4 the age.
const char* const PEOPLE_PARAM =
    "FIELD_DELIMITER COMMA\n"
    "MISSING_VALUE -9999\n"
    "VARIABLE \"Person\" ID ID\n"
    "VARIABLE \"Income\" INC QUANTITATIVE\nDECIMALS 2\n"
    "VARIABLE \"Region\" REG CATEGORIAL 3\nVAL N \"North\"\nVAL C \"Centre\"\nVAL S \"South\"\n"
    "VARIABLE \"Age\" AGE COUNT\n";
// A second data set about the same people: hours worked, in the same order.
const std::vector<double> HOURS = {40, 0, 38.5, 20, 45, 0, 0, 36, 12, 40};

class CaseSelectionTest : public DataSetTest {
 protected:
  int people() {
    std::string data;
    for (const Person& p : PEOPLE) data += p.id + "," + p.income + "," + p.region + "," + std::to_string(p.age) + "\n";
    return open_set("people", PEOPLE_PARAM, data);
  }
  int hours() {
    std::string data;
    for (double h : HOURS) data += std::to_string(h) + "\n";
    return open_set("hours", "FIELD_DELIMITER COMMA\nVARIABLE \"Hours\" HRS QUANTITATIVE\nDECIMALS 1\n", data);
  }

  // The IDs (variable 1) of the cases in a data set's cache.
  static std::vector<std::string> ids(const DataSet& set) {
    // Copies the first variable of each record as NUL-terminated text, in cache order, so
    // comparing two lists also checks the order of the cases. A cache that ends before n_units
    // records gives a shorter list, and the caller's comparison fails.
    std::vector<std::string> out;
    CacheReader reader;
    EXPECT_TRUE(reader.open(cache_path(set), set.record_size));
    for (std::int32_t i = 0; i < set.n_units; ++i) {
      const unsigned char* record = reader.next();
      if (record == nullptr) break;
      out.emplace_back(reinterpret_cast<const char*>(record + set.value_offsets[0]));
    }
    return out;
  }

  // The order of named assigns the letters: its first data set is A, its second B, whichever of
  // them is the source. The source, whose cases are copied, need not be among them.
  SelectionResult select(int source, std::vector<int> named, const std::string& name, const std::string& condition) {
    SelectionRequest request;
    request.source = source;
    request.named = std::move(named);
    request.name = name;
    request.condition = condition;
    // Clearing first makes sure that a text found in the diagnostics afterwards comes from this
    // selection and not from an earlier row of the same test.
    diagnostics().clear();
    return select_cases(request);
  }
};

// The reference result: it walks PEOPLE and HOURS together, so keep sees the person and the hours
// of the same case. Being a plain function pointer, keep accepts only lambdas without captures.
std::vector<std::string> filter(bool (*keep)(const Person&, double hours)) {
  std::vector<std::string> out;
  for (size_t i = 0; i < PEOPLE.size(); ++i)
    if (keep(PEOPLE[i], HOURS[i])) out.push_back(PEOPLE[i].id);
  return out;
}

// Has to be tested before std::stod(p.income) in the same && chain, since std::stod throws on ""
// and on "n.a.".
bool has_income(const Person& p) { return !p.income.empty() && p.income != "n.a."; }

TEST_F(CaseSelectionTest, TheSelectedCasesAreThoseAPlainFilterKeeps) {
  const int source = people();
  // The rows sit on edge cases. Codes and IDs match whatever their letter case (n, 'p05'). P05's
  // "n.a." is not MISSING, so the second row keeps P02, P04 and P07 only. P10 gives 2200 / 55 =
  // 40, which is not above 40. P09's income of 0 has no logarithm, so LN(A2) < 7 leaves it out and
  // keeps P03 and P07.
  const struct {
    const char* condition;
    bool (*keep)(const Person&, double);
  } rows[] = {
      {"A2 > 1000 AND A3 = n", [](const Person& p, double) { return has_income(p) && std::stod(p.income) > 1000 && p.region == "N"; }},
      {"A2 = MISSING OR A4 > 60", [](const Person& p, double) { return p.income.empty() || p.age > 60; }},
      {"A2 <> MISSING AND A2 <> INVALID", [](const Person& p, double) { return has_income(p); }},
      {"A1 >= 'p05' AND A3 <> S", [](const Person& p, double) { return p.id >= "P05" && p.region != "S"; }},
      {"A2 / A4 > 40", [](const Person& p, double) { return has_income(p) && std::stod(p.income) / p.age > 40; }},
      {"LN(A2) < 7", [](const Person& p, double) { return has_income(p) && std::stod(p.income) > 0 && std::log(std::stod(p.income)) < 7; }},
  };
  int k = 0;
  for (const auto& row : rows) {
    // Each selected set stays open until the test ends, and the name of an open data set is
    // refused, so every row needs its own name.
    const std::string name = "sel" + std::to_string(k++);
    const SelectionResult result = select(source, {source}, name, row.condition);
    ASSERT_EQ(result.status, STATUS_OK) << row.condition << ": " << diagnostics().text();
    const DataSet& made = *data_set_at(result.slot);
    EXPECT_EQ(ids(made), filter(row.keep)) << row.condition;
    // The mask of the condition API agrees with the cases copied.
    CompiledCondition condition;
    ASSERT_TRUE(compile_condition(row.condition, {data_set_at(source)}, ConditionOptions{}, condition).ok());
    std::vector<unsigned char> mask;
    ASSERT_EQ(evaluate_condition_mask(condition, {data_set_at(source)}, mask), STATUS_OK);
    std::vector<std::string> masked;
    // The mask has one byte per case of the source, in case order, so its index is also the index
    // into PEOPLE. Only the value 1 means selected.
    for (size_t i = 0; i < mask.size(); ++i)
      if (mask[i] == 1) masked.push_back(PEOPLE[i].id);
    EXPECT_EQ(masked, filter(row.keep)) << row.condition;
  }
}

TEST_F(CaseSelectionTest, AConditionReadsCaseIOfEveryNamedDataSet) {
  const int source = people();
  const int other = hours();
  // The hours are named first, so A1 is the hours and B4 the age, although the people are the
  // source. P01, P03, P05 and P08 remain; P10 works 40 hours but is 55.
  const SelectionResult result = select(source, {other, source}, "workers", "A1 >= 36 AND B4 < 50");
  ASSERT_EQ(result.status, STATUS_OK) << diagnostics().text();
  EXPECT_EQ(ids(*data_set_at(result.slot)), filter([](const Person& p, double h) { return h >= 36 && p.age < 50; }));
  // A successful selection makes the new data set the current one.
  EXPECT_EQ(data_sets().current_data_set, result.slot);
  // The hours data set's cases, selected by the people's ages.
  const SelectionResult hours_of_elders = select(other, {source, other}, "elders", "A4 > 50");
  ASSERT_EQ(hours_of_elders.status, STATUS_OK) << diagnostics().text();
  // The hours have no ID to list, so the count stands for the cases: P02, P04, P07 and P10 are
  // older than 50.
  EXPECT_EQ(data_set_at(hours_of_elders.slot)->n_units, 4);
}

TEST_F(CaseSelectionTest, TheNewDataSetHasStatisticsAndSavesAndLoadsBack) {
  const int source = people();
  const SelectionResult result = select(source, {source}, "north", "A3 = N");
  ASSERT_EQ(result.status, STATUS_OK) << diagnostics().text();
  DataSet& made = *data_set_at(result.slot);
  EXPECT_EQ(made.n_units, 4);
  EXPECT_EQ(made.cache_name, "north.BIN");
  EXPECT_FALSE(made.saved);
  // The statistics must describe the four copied cases P01, P04, P05 and P08, not the ten of the
  // source: the mean age is 182 / 4 = 45.5.
  const Variable& age = made.vars[3];
  EXPECT_EQ(age.n_valid, 4);
  EXPECT_DOUBLE_EQ(age.mean, (34 + 62 + 45 + 41) / 4.0);
  EXPECT_DOUBLE_EQ(made.vars[1].max, 2500);
  // P05's "n.a." has to stay invalid in the copy and not turn into a missing value.
  EXPECT_EQ(made.vars[1].n_invalid, 1);

  ASSERT_TRUE(write_data_text(made, cache_path(made), files.file("north.csv"), ','));
  ASSERT_TRUE(write_parameter_file(made, files.file("north.par"), ','));
  // The new slot becomes the current one, which the next line relies on. made and age are still
  // read further down, so open data sets must keep their address when a slot is added.
  ASSERT_TRUE(new_data_set_slot());
  DataSet& back = *current_data_set();
  back.name = "back";
  back.param_path = files.file("north.par");
  back.data_path = files.file("north.csv");
  // The parameter file comes first because it describes the variables by which the data file is
  // read.
  ASSERT_EQ(read_parameter_file(back), STATUS_OK) << diagnostics().text();
  ASSERT_GE(read_data_file(back), 0) << diagnostics().text();
  EXPECT_EQ(ids(back), ids(made));
  EXPECT_EQ(back.vars[2].category_codes, made.vars[2].category_codes);
  EXPECT_DOUBLE_EQ(back.vars[3].mean, age.mean);
  EXPECT_DOUBLE_EQ(back.vars[1].mean, made.vars[1].mean);
  // The header text must open the parameter file unchanged, so that the account of the selection
  // is saved with the data set.
  const std::string written = files.read("north.par");
  EXPECT_EQ(written.substr(0, made.header_text.size()), made.header_text);
}

TEST_F(CaseSelectionTest, EachSelectionFromASelectionAddsOneBlockToTheHeader) {
  const int source = people();
  data_set_at(source)->data_path.clear();  // a data set that exists only in the cache
  const SelectionResult first = select(source, {source}, "one", "A4 > 30");
  ASSERT_EQ(first.status, STATUS_OK) << diagnostics().text();
  const std::string expected_first = format_text("# %s < %s >", message(470), "people") +
                                     format_message(message(300), 8) + "\n# ' A4 > 30 '\n\n";
  // Eight people are older than 30; P03 (29) and P09 (23) drop out.
  EXPECT_EQ(data_set_at(first.slot)->header_text, expected_first);
  const SelectionResult second = select(first.slot, {first.slot}, "two", "A4 > 50");
  ASSERT_EQ(second.status, STATUS_OK) << diagnostics().text();
  // The second header keeps the first block whole and appends only its own count and condition;
  // the source is not named again. Four of the eight cases are older than 50.
  EXPECT_EQ(data_set_at(second.slot)->header_text,
            expected_first + "# " + format_message(message(301), 4) +
                format_text("\n# %s\n#  < %s >\n\n", message(302), "A4 > 50"));
}

TEST_F(CaseSelectionTest, ARefusedSelectionAddsNoDataSet) {
  const int source = people();
  const int other = hours();
  DataSet& shorter = *data_set_at(open_set("short", "FIELD_DELIMITER COMMA\nVARIABLE \"X\" X QUANTITATIVE\n", "1\n2\n"));
  const int short_slot = find_data_set(shorter.name);
  // The offset counts from 0 within the condition: in "A4 > 1 AND B1 > 2" it is 11, the B of a
  // data set not named, and in "A4 = 'N'" it is 5, the opening quote. Refusals that point at no
  // place in the condition give -1, among them no case selected, a name equal to an open one but
  // for its case, and data sets of 10 and 2 cases.
  const struct {
    std::vector<int> named;
    const char* name;
    const char* condition;
    int message;
    int offset;
  } rows[] = {
      {{source}, "none", "A4 > 100", 297, -1},
      {{source}, "PEOPLE", "A4 > 1", 279, -1},
      {{source, short_slot}, "x", "A4 > 1", 258, -1},
      {{}, "x", "A4 > 1", 78, -1},
      {{source}, "x", "", 261, -1},
      {{source}, "x", "A4 > 1 AND B1 > 2", 264, 11},
      {{source, other}, "x", "A4 = 'N'", 520, 5},
      {{source}, "", "A4 > 1", 77, -1},
      {{source}, "a/b", "A4 > 1", 186, -1},
  };
  const int open_before = data_sets().n_open_data_sets;
  for (const auto& row : rows) {
    const SelectionResult result = select(source, row.named, row.name, row.condition);
    EXPECT_NE(result.status, STATUS_OK) << row.condition;
    EXPECT_EQ(result.slot, -1);
    EXPECT_EQ(result.condition.offset, row.offset) << row.condition;
    EXPECT_EQ(data_sets().n_open_data_sets, open_before) << row.condition;
    const std::string text = message(row.message);
    // A message may contain placeholders that are filled in when it is reported, so only the text
    // before the first % is searched for; without a % the whole text is.
    const std::string head = text.substr(0, text.find('%'));
    EXPECT_NE(diagnostics().text().find(head), std::string::npos) << row.condition << ": " << diagnostics().text();
  }
  // That nobody is older than 100 shows only once the cases are read, so this row checks that a
  // late refusal leaves no data set behind either.
  EXPECT_EQ(find_data_set("none"), -1);
}

// Many cases, read a block at a time: a case count that is no multiple of the block, the source
// read with the named data sets or on its own, caches that end early.
class ManyCasesTest : public CaseSelectionTest {
 public:
  // Public, like Row, because the free helper functions and Stopper below use them.
  static constexpr int N = 5000;
  struct Row {
    std::string id, income;
    char region;
    int age;
    double hours;
  };

 protected:
  void SetUp() override {
    CaseSelectionTest::SetUp();
    std::string people_data, hours_data;
    for (int i = 0; i < N; ++i) {
      Row r;
      // Four digits are enough for 0 to 4999, so the text order of the IDs is the case order.
      r.id = format_text("P%04d", i);
      // Every 13th income is missing and every 29th of the others invalid. Case 377 is a multiple
      // of both and counts as missing, because that test comes first.
      r.income = i % 13 == 0 ? "" : i % 29 == 0 ? "n.a." : format_text("%d.25", (i * 37) % 3000);
      // As 7 leaves 1 when divided by 3, the regions simply repeat N, C, S.
      r.region = "NCS"[(i * 7) % 3];
      // Ages run from 18 to 87, so both A4 < 20 and A4 > 85 find cases, spread over the whole
      // file.
      r.age = 18 + (i * 11) % 70;
      r.hours = (i * 13) % 50;
      rows_.push_back(r);
      people_data += r.id + "," + r.income + "," + r.region + "," + std::to_string(r.age) + "\n";
      hours_data += format_text("%g\n", r.hours);
    }
    people_ = open_set("people", PEOPLE_PARAM, people_data);
    hours_ = open_set("hours", "FIELD_DELIMITER COMMA\nVARIABLE \"Hours\" HRS QUANTITATIVE\nDECIMALS 1\n", hours_data);
  }
  std::vector<std::string> expected(bool (*keep)(const Row&)) const {
    std::vector<std::string> out;
    for (const Row& r : rows_)
      if (keep(r)) out.push_back(r.id);
    return out;
  }
  std::vector<Row> rows_;
  int people_ = -1, hours_ = -1;
};

// Throws when the income is no number; call income_known first.
double income_of(const ManyCasesTest::Row& r) { return std::stod(r.income); }
bool income_known(const ManyCasesTest::Row& r) { return !r.income.empty() && r.income != "n.a."; }

TEST_F(ManyCasesTest, EveryBlockKeepsTheCasesAPlainFilterKeeps) {
  // In the first row an unknown income drops the case even when A4 < 20 holds, so the filter asks
  // for a known income on both sides of the OR. In the XOR row "n.a." is simply not MISSING. The
  // last row keeps P0000 to P0002 and P4991 to P4999, at both ends of the data.
  const struct {
    const char* condition;
    bool (*keep)(const Row&);
  } rows[] = {
      {"A2 > 1500 AND A3 = S OR A4 < 20",
       [](const Row& r) { return (income_known(r) && income_of(r) > 1500 && r.region == 'S') || (income_known(r) && r.age < 20); }},
      {"A2 = MISSING XOR A4 >= 80", [](const Row& r) { return r.income.empty() != (r.age >= 80); }},
      {"A1 > 'p4990' OR A1 < 'P0003'", [](const Row& r) { return r.id > "P4990" || r.id < "P0003"; }},
  };
  for (const auto& row : rows) {
    const SelectionResult result = select(people_, {people_}, "one", row.condition);
    ASSERT_EQ(result.status, STATUS_OK) << row.condition << ": " << diagnostics().text();
    EXPECT_EQ(ids(*data_set_at(result.slot)), expected(row.keep)) << row.condition;
    // The next row uses the name "one" again, so the set is freed here and the count of open data
    // sets lowered to match.
    free_data_set(result.slot);
    --data_sets().n_open_data_sets;
  }
  // The people's cases by the hours (a data set the condition names beside the source, or the
  // only one it names), and the other way round.
  const auto working = [](const Row& r) { return r.hours >= 36 && r.age < 50; };
  const SelectionResult both = select(people_, {hours_, people_}, "both", "A1 >= 36 AND B4 < 50");
  ASSERT_EQ(both.status, STATUS_OK) << diagnostics().text();
  EXPECT_EQ(ids(*data_set_at(both.slot)), expected(working));
  // Here A is the hours and the people are not named, so the source has to be read beside the
  // condition's data and stay in step with it case by case.
  const SelectionResult by_hours = select(people_, {hours_}, "by_hours", "A1 < 3");
  ASSERT_EQ(by_hours.status, STATUS_OK) << diagnostics().text();
  EXPECT_EQ(ids(*data_set_at(by_hours.slot)), expected([](const Row& r) { return r.hours < 3; }));
  const SelectionResult hours_of_old = select(hours_, {people_}, "old", "A4 > 85");
  ASSERT_EQ(hours_of_old.status, STATUS_OK) << diagnostics().text();
  EXPECT_EQ(data_set_at(hours_of_old.slot)->n_units,
            static_cast<std::int32_t>(expected([](const Row& r) { return r.age > 85; }).size()));
}

TEST_F(ManyCasesTest, ACacheThatEndsEarlyIsReportedByTheFirstToEnd) {
  DataSet& people = *data_set_at(people_);
  // Leaves 1500 whole records and 3 bytes of the next, while the data set still counts 5000 cases.
  // The cut falls inside a record and inside the data, so the pass must notice both.
  std::filesystem::resize_file(cache_path(people), static_cast<std::uintmax_t>(1500 * people.record_size + 3));
  CompiledCondition on_people, on_both;
  ASSERT_TRUE(compile_condition("A4 > 30", {&people}, ConditionOptions{}, on_people).ok());
  ConditionOptions several;
  several.use = ExprUse::Select;
  ASSERT_TRUE(compile_condition("A1 > 3 AND B4 > 30", {data_set_at(hours_), &people}, several, on_both).ok());
  // With one data set the expected message is 280, with several 281. The rows hold the conditions
  // by reference, so on_people and on_both must outlive them.
  const struct {
    const CompiledCondition& condition;
    std::vector<const DataSet*> data_sets;
    int message;
  } masks[] = {
      {on_people, {&people}, 280},
      {on_both, {data_set_at(hours_), &people}, 281},
  };
  for (const auto& row : masks) {
    diagnostics().clear();
    std::vector<unsigned char> mask;
    EXPECT_EQ(evaluate_condition_mask(row.condition, row.data_sets, mask), STATUS_FAIL);
    // A failed pass returns no mask at all, not the part for the 1500 readable cases.
    EXPECT_TRUE(mask.empty());
    EXPECT_NE(diagnostics().text().find(message(row.message)), std::string::npos) << diagnostics().text();
  }
  const struct {
    int source;
    std::vector<int> named;
    const char* condition;
    int message;
  } selections[] = {
      {people_, {hours_}, "A1 > 3", 280},           // the source, read on its own, ends first
      {hours_, {people_}, "A4 > 30", 281},          // a named data set ends first
      {people_, {hours_, people_}, "B4 > 30", 280}, // the source is a named data set
  };
  for (const auto& row : selections) {
    const int open_before = data_sets().n_open_data_sets;
    // Every row can use the name "cut" because a failed selection leaves no data set of that name
    // open.
    const SelectionResult result = select(row.source, row.named, "cut", row.condition);
    EXPECT_NE(result.status, STATUS_OK) << row.condition;
    EXPECT_EQ(data_sets().n_open_data_sets, open_before);
    EXPECT_NE(diagnostics().text().find(message(row.message)), std::string::npos)
        << row.condition << ": " << diagnostics().text();
  }
}

// Asks to stop at the first call.
struct Stopper : Progress {
  std::vector<std::int64_t> asked;
  // Returning false asks the pass to stop. The total must be the number of cases, whatever point
  // the pass has reached.
  bool advance(const char*, std::int64_t done, std::int64_t total) override {
    asked.push_back(done);
    EXPECT_EQ(total, ManyCasesTest::N);
    return false;
  }
};

TEST_F(ManyCasesTest, AStopAskedByTheProgressEndsTheMaskPass) {
  CompiledCondition condition;
  ASSERT_TRUE(compile_condition("A4 > 30", {data_set_at(people_)}, ConditionOptions{}, condition).ok());
  std::vector<unsigned char> mask;
  Stopper stopper;
  EXPECT_EQ(evaluate_condition_mask(condition, {data_set_at(people_)}, mask, &stopper), STATUS_FAIL);
  // Exactly one entry: the first call comes after PROGRESS_STEP cases, and none follows once it
  // has returned false.
  EXPECT_EQ(stopper.asked, std::vector<std::int64_t>{PROGRESS_STEP});
  EXPECT_TRUE(mask.empty());
  // A stop is reported like a failure: STATUS_FAIL, an empty mask and a message of its own in the
  // diagnostics.
  EXPECT_NE(diagnostics().text().find(message(STOPPED_MESSAGE)), std::string::npos);
}

}  // namespace
}  // namespace kolm
