// Variable settings: free thresholds typed by the user, equal-width and equal-frequency classes,
// the weight, and the distribution report of the cases that satisfy a condition.

#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"
#include "table_fixture.h"
#include "utilities/variable_settings.h"

namespace kolm::test {
namespace {

// The tests change a set written straight into a column cache and judge a call by its status, the
// text in diagnostics and the boxes of the scripted Ui. Settings name variables by index: 0
// Income, 1 Persons, 2 Region, 3 Weight.
class VariableSettingsTest : public TableTest {
 protected:
  // Income 5..40 (no decimals), Persons (COUNT), Region (CATEGORIAL), Weight.
  DataSet& households() {
    std::vector<std::vector<double>> rows;
    // Unit u has the income 5 + u, so the 36 units hold each whole number from 5 to 40 once and
    // cases can be counted by hand. Region holds category numbers from 0, not the codes "1" and
    // "2".
    for (int u = 0; u < 36; ++u) rows.push_back({5.0 + u, static_cast<double>(u % 5), static_cast<double>(u % 2), 1.0 + u % 3});
    DataSet& set = add_data_set("households", {numeric("Income", QUANTITATIVE), numeric("Persons", COUNT),
                                               categorial("Region", {"North", "South"}), numeric("Weight", QUANTITATIVE)},
                                rows);
    for (Variable& v : set.vars) {
      v.n_classes = v.kind == CATEGORIAL ? v.n_classes : 4;
      EXPECT_TRUE(alloc_class_arrays(v));
    }
    // add_data_set fills the counts and means but not the range, so the range that typed
    // thresholds are checked against is set by hand.
    set.vars[0].min = 5;
    set.vars[0].max = 40;
    return set;
  }
  static SettingsChange free_thresholds(const std::string& text, const std::string& classes = "") {
    SettingsChange c;
    c.vars = {0};
    c.threshold_type = THRESHOLD_EXPLICIT;
    c.thresholds_text = text;
    c.classes_text = classes;
    return c;
  }
};

// The minimum becomes the first bound; typed values at or below it, or equal to the maximum, are
// dropped. "0 20 40" over 5..40 thus leaves 5 and 20, which makes two classes. A value above the
// maximum, such as 50, is refused instead, and so is a text like "0 1 2" that leaves no threshold
// inside the range.
TEST_F(VariableSettingsTest, FreeThresholdsKeepWhatLiesInsideTheRange) {
  struct Case {
    const char* text;
    std::vector<double> thresholds;  // empty: refused with the message
    std::string message;
  };
  const std::string income = "Income";
  const Case cases[] = {
      {"10 20 30", {5, 10, 20, 30}, ""},
      {"5 20 30", {5, 20, 30}, ""},
      {"0 20 40", {5, 20}, ""},
      {"5.5 20", {5, 20}, ""},  // less than one unit above the minimum: lowered below it and dropped
      {"0 20 50", {}, format_text(message(287), income.c_str(), "50")},
      {"20 10", {}, format_text(message(288), income.c_str())},
      {"10 2x0", {}, format_text(message(287), income.c_str(), "2x0")},
      {"  ", {}, message(217)},
      {"0 1 2", {}, message(291)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    reset_data_sets();
    DataSet& set = households();
    // Boxes pile up over the cases, so a refusal is checked against the count before the call.
    const size_t boxes = ui->boxes.size();
    const Status status = apply_variable_settings(set, free_thresholds(c.text));
    if (c.thresholds.empty()) {
      EXPECT_EQ(status, STATUS_FAIL);
      EXPECT_EQ(diagnostics().text(), c.message);
      EXPECT_EQ(ui->boxes.size(), boxes) << "the dialog shows the refusal, once";
      continue;
    }
    ASSERT_EQ(status, STATUS_OK) << diagnostics().text();
    const Variable& v = set.vars[0];
    EXPECT_EQ(v.n_classes, static_cast<int>(c.thresholds.size()));
    EXPECT_EQ(std::vector<double>(v.thresholds.begin(), v.thresholds.begin() + v.n_classes), c.thresholds);
    EXPECT_EQ(v.threshold_type, THRESHOLD_EXPLICIT);
  }
}

// The dialog shows the bounds it applied in the variable's own format; applying that text again
// stores the very same bounds (a shortened "1.23457e+06" used to move them).
TEST_F(VariableSettingsTest, ShownFreeThresholdsApplyAgainToTheSameBounds) {
  std::vector<std::vector<double>> rows;
  for (int u = 0; u < 20; ++u) rows.push_back({1000000.25 + 100000.5 * u});
  DataSet& set = add_data_set("sales", {numeric("Amount", QUANTITATIVE)}, rows);
  Variable& v = set.vars[0];
  v.decimals = 2;
  v.n_classes = 4;
  ASSERT_TRUE(alloc_class_arrays(v));
  v.min = rows.front()[0];
  v.max = rows.back()[0];
  ASSERT_EQ(apply_variable_settings(set, free_thresholds("1234567.89 2000000.5 2500000.125")), STATUS_OK)
      << diagnostics().text();
  const std::vector<double> first(v.thresholds.begin(), v.thresholds.begin() + v.n_classes);
  EXPECT_EQ(first, (std::vector<double>{1000000.25, 1234567.89, 2000000.5, 2500000.125}));
  const std::string shown = thresholds_text(v);
  // Two decimals are the least shown, not the most: 2000000.5 is padded to 2000000.50, while
  // 2500000.125 keeps its third decimal, since cutting it would move the bound on the next apply.
  EXPECT_EQ(shown, "1000000.25 1234567.89 2000000.50 2500000.125 ");
  // The shown text starts with the minimum, which was not typed the first time; it must not add a
  // fifth class.
  ASSERT_EQ(apply_variable_settings(set, free_thresholds(shown)), STATUS_OK) << diagnostics().text();
  EXPECT_EQ(std::vector<double>(v.thresholds.begin(), v.thresholds.begin() + v.n_classes), first);
}

// Formed bounds of a whole-number variable are shown as the first value each class holds.
TEST_F(VariableSettingsTest, EqualWidthBoundsOfWholeNumbersShowTheFirstValueOfEachClass) {
  DataSet& set = households();  // Income 5..40, whole numbers
  SettingsChange c;
  c.vars = {0};
  c.threshold_type = THRESHOLD_WIDTH;
  c.classes_text = "6";
  ASSERT_EQ(apply_variable_settings(set, c), STATUS_OK) << diagnostics().text();
  // Value x lies in class (x - 5) * 6 / 35 (whole-number division); each class's first value.
  std::string want;
  int last = -1;
  for (int x = 5; x <= 40; ++x) {
    // The maximum would fall into a seventh class, 35 * 6 / 35 = 6, so min puts it into the last
    // one. Value 10 gives 30 / 35 = 0 and 11 gives 36 / 35 = 1; the first values are 5, 11, 17,
    // 23, 29 and 35.
    const int k = std::min((x - 5) * 6 / 35, 5);
    if (k != last) want += std::to_string(x) + " ";
    last = k;
  }
  EXPECT_EQ(thresholds_text(set.vars[0]), want);
}

TEST_F(VariableSettingsTest, TypedClassCountThatDiffersIsAWarningAndTheThresholdsWin) {
  DataSet& set = households();
  // Three typed thresholds and the minimum 5 make four classes against the typed 5. The mismatch
  // does not fail the call; one box tells of it.
  ASSERT_EQ(apply_variable_settings(set, free_thresholds("10 20 30", "5")), STATUS_OK);
  EXPECT_EQ(set.vars[0].n_classes, 4);
  ASSERT_EQ(ui->boxes.size(), 1u);
  // A notice of what was done, with both counts: not "The operation failed".
  EXPECT_EQ(ui->boxes[0].text, format_message(message(936), 4, 5, 4));
  EXPECT_EQ(ui->boxes[0].caption, message(289));
}

TEST_F(VariableSettingsTest, EqualWidthAndFrequencyNeedAValidClassCount) {
  DataSet& set = households();
  SettingsChange c;
  c.vars = {0, 1};
  c.threshold_type = THRESHOLD_WIDTH;
  struct Case {
    const char* classes;
    int message;  // 0: accepted
  };
  // Diagnostics are not cleared between the cases, so comparing the whole text also demands that a
  // refusal replaces the one before it.
  for (const Case& k : {Case{"", 129}, Case{"0", 128}, Case{"501", 128}, Case{"2.5", 128}, Case{"7", 0}}) {
    SCOPED_TRACE(k.classes);
    c.classes_text = k.classes;
    const Status status = apply_variable_settings(set, c);
    if (k.message != 0) {
      EXPECT_EQ(status, STATUS_FAIL);
      EXPECT_EQ(diagnostics().text(), message(k.message));
      continue;
    }
    ASSERT_EQ(status, STATUS_OK) << diagnostics().text();
    for (int v : {0, 1}) EXPECT_EQ(set.vars[static_cast<size_t>(v)].threshold_type, THRESHOLD_WIDTH);
    EXPECT_EQ(set.vars[0].n_classes, 7);
    // Equal width over 5..40: bounds 5, 10, 15, ...
    EXPECT_NEAR(set.vars[0].thresholds[1], 10.0, 1e-9);
  }
  c.threshold_type = -1;
  EXPECT_EQ(apply_variable_settings(set, c), STATUS_FAIL);
  EXPECT_EQ(diagnostics().text(), message(127));
  // The type is still -1 here; getting message 235 and not 127 shows that the empty list of
  // variables is noticed first.
  c.vars.clear();
  EXPECT_EQ(apply_variable_settings(set, c), STATUS_FAIL);
  EXPECT_EQ(diagnostics().text(), message(235));
}

TEST_F(VariableSettingsTest, WeightIsNeverSetOnCountVariables) {
  DataSet& set = households();
  SettingsChange c;
  c.vars = {0, 1, 2};
  c.weight_changed = true;
  c.weight_var = 3;
  // This change gives no threshold type or class count; with type_enabled off the call does not
  // ask for them.
  c.type_enabled = false;
  ASSERT_EQ(apply_variable_settings(set, c), STATUS_OK);
  EXPECT_EQ(set.vars[0].weight, 3);
  // Persons is passed over without failing the call and keeps -1, which means no weight.
  EXPECT_EQ(set.vars[1].weight, -1);
  EXPECT_EQ(set.vars[2].weight, 3);
}

TEST_F(VariableSettingsTest, ReportUnderAConditionCountsTheSatisfyingCases) {
  DataSet& set = households();
  CompiledCondition condition;
  ASSERT_TRUE(compile_condition("A1 > 30", {&set}, ConditionOptions{}, condition).ok()) << diagnostics().text();
  DistributionRequest request;
  request.vars = {0};
  request.condition = &condition;
  request.report_path = scratch.file("income.stat");
  ASSERT_EQ(write_distributions(set, request), STATUS_OK) << diagnostics().text();
  // Incomes 31..40 satisfy it.
  EXPECT_EQ(set.vars[0].n_valid, 10);
  EXPECT_NE(read(request.report_path).find(format_text(message(434), 10)), std::string::npos);
  EXPECT_FALSE(data_sets().condition_active);
  // The first report left its 10 in the variable itself, so a run without a condition has to count
  // the units anew to bring back 36.
  request.condition = nullptr;
  ASSERT_EQ(write_distributions(set, request), STATUS_OK);
  EXPECT_EQ(set.vars[0].n_valid, 36);
}

}  // namespace
}  // namespace kolm::test
