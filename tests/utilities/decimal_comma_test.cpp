// The same numbers in every locale: with the process under a decimal-comma locale (as a Qt
// program is once its application object has read the environment), files, conditions and
// settings are read as in "C"; once the program's start has put LC_NUMERIC back, reports print
// '.' again while the character set stays the user's.

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/fields.h"
#include "core/settings_file.h"
#include "core/shell_state.h"
#include "datasets/data_set_fixture.h"
#include "datasets/documentation.h"
#include "formats/cluster_tree_reader.h"
#include "formats/plane_file.h"
#include "platform/byte_io.h"
#include "platform/numeric_locale.h"
#include "utilities/condition.h"
#include "utilities/variable_settings.h"

namespace kolm {
namespace {

// Puts the whole process under it_IT.UTF-8 for the test and back to "C" after it.
class DecimalCommaTest : public test::DataSetTest {
 protected:
  void SetUp() override {
    test::DataSetTest::SetUp();
    if (std::setlocale(LC_ALL, "it_IT.UTF-8") == nullptr) GTEST_SKIP() << "it_IT.UTF-8 is not installed";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");  // the fault this guards against is live
  }
  void TearDown() override {
    std::setlocale(LC_ALL, "C");
    test::DataSetTest::TearDown();
  }
};

const char* const PARAM =
    "FIELD_DELIMITER COMMA\n"
    "VARIABLE \"Share\" SHARE QUANTITATIVE\nDECIMALS 2\nTHRESHOLDS 20.5 35.5\n"
    "VARIABLE \"Ratio\" RATIO QUANTITATIVE\nDECIMALS 3\n";

// Shares 0.5 .. 50 and ratios, with exactly 57 of 100 ratios above 1.9.
std::string data_text() {
  std::string text;
  for (int i = 1; i <= 100; ++i) {
    const int thousandths = i <= 57 ? 1950 + i : 1850 - i;  // ratios 1.951..2.007, then 1.792..1.750
    text += std::to_string(i / 2) + "." + std::to_string((i % 2) * 5) + "," + std::to_string(thousandths / 1000) +
            "." + std::to_string(thousandths % 1000 / 100) + std::to_string(thousandths % 100 / 10) +
            std::to_string(thousandths % 10) + "\n";
  }
  return text;
}

TEST_F(DecimalCommaTest, FilesConditionsAndSettingsReadAsInC) {
  const int slot = open_set("shares", PARAM, data_text());
  DataSet& set = *data_set_at(slot);
  const auto values = cache_values(set);
  ASSERT_EQ(values.size(), 100u);
  EXPECT_DOUBLE_EQ(values[76][0], 38.5);  // case 77: "38.5", not 38
  EXPECT_DOUBLE_EQ(values[0][1], 1.951);
  // The explicit bounds of the description.
  const Variable& share = set.vars[0];
  const auto bound = [&share](double b) {
    return std::find(share.thresholds.begin(), share.thresholds.end(), b) != share.thresholds.end();
  };
  EXPECT_TRUE(bound(20.5) && bound(35.5));

  // A condition's number: 1.9, not 1.
  CompiledCondition condition;
  ASSERT_TRUE(compile_condition("A2 > 1.9", {&set}, ConditionOptions{}, condition).ok()) << diagnostics().text();
  std::vector<unsigned char> mask;
  ASSERT_EQ(evaluate_condition_mask(condition, {&set}, mask), STATUS_OK);
  EXPECT_EQ(count_selected(mask), 57);

  // Free thresholds typed in the settings dialog.
  std::vector<double> bounds;
  ASSERT_TRUE(read_free_thresholds(share, "20.5 35.5", bounds)) << diagnostics().text();
  EXPECT_EQ(bounds, (std::vector<double>{20.5, 35.5}));

  // A range check of a typed number.
  std::string typed = "1.5";
  EXPECT_EQ(check_number(typed, true, 1.2, 1.8), STATUS_OK);

  // KOLMEN.INI codes.
  files.write("KOLMEN.INI", "LANGUAGE ENGLISH\nMISSING_VALUE_CODE -99.5\nINVALID_VALUE_CODE -98.25\n");
  FilePtr ini = open_file(files.file("KOLMEN.INI"), "rb");
  Settings settings;
  ASSERT_EQ(parse_settings(ini.get(), settings).status, STATUS_OK);
  EXPECT_DOUBLE_EQ(settings.missing_value_code, -99.5);
  EXPECT_DOUBLE_EQ(settings.invalid_value_code, -98.25);

  // The tree display's shares and the viewer's coordinates.
  ClusterTree tree;
  ASSERT_EQ(parse_tree_file("1 2\n3 2 \npart 0.386000 0.250000 \n", tree), TreeReadStatus::Ok);
  EXPECT_EQ(tree.shares, (std::vector<double>{0.386, 0.25}));
}

TEST_F(DecimalCommaTest, ReportsPrintPointsOnceTheProgramsStartHasRun) {
  keep_c_numbers();
  EXPECT_STREQ(std::localeconv()->decimal_point, ".");
  // The character set stays the user's.
  EXPECT_NE(std::string(std::setlocale(LC_CTYPE, nullptr)).find("it_IT"), std::string::npos);
  const int slot = open_set("shares", PARAM, data_text());
  DataSet& set = *data_set_at(slot);
  for (Variable& v : set.vars) v.needs_classes = true;
  ASSERT_EQ(distribution_report(set, cache_path(set), files.file("shares.stat")), 1) << diagnostics().text();
  const std::string report = files.read("shares.stat");
  EXPECT_NE(report.find("25.25"), std::string::npos) << report;  // the mean of the shares
  EXPECT_EQ(report.find("25,25"), std::string::npos) << report;
}

}  // namespace
}  // namespace kolm
