// Classes tried on a recode's source, and the category name lines of the names dialogs.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/data_reader.h"
#include "datasets/data_set_fixture.h"
#include "datasets/param_file.h"
#include "utilities/recode.h"

namespace kolm {
namespace {

using test::DataSetTest;

class RecodeClassesTest : public DataSetTest {};

// Equal frequency counts cases, as the data set's own classes do: a weight on the recode must not
// move the bounds towards the heavy cases.
TEST_F(RecodeClassesTest, EqualFrequencyCountsCasesWithOrWithoutAWeight) {
  const std::vector<double> x = {0.5, 1.2, 1.5, 2.0, 2.4, 2.5, 3.1, 3.9, 1.0, 2.7};
  const std::vector<int> w = {1, 1, 1, 1, 1, 1, 9, 9, 1, 9};  // the heavy cases are the largest
  std::string data;
  for (size_t i = 0; i < x.size(); ++i) data += format_text("%.1f,%d\n", x[i], w[i]);
  DataSet& set = new_set("xw", "FIELD_DELIMITER COMMA\nVARIABLE \"x\" X QUANTITATIVE\nDECIMALS 1\nVARIABLE \"w\" W COUNT\n",
                         data);
  ASSERT_EQ(read_parameter_file(set), STATUS_OK) << diagnostics().text();
  ASSERT_EQ(read_data_file(set), 0) << diagnostics().text();
  std::vector<double> sorted = x;
  std::sort(sorted.begin(), sorted.end());
  for (int weight : {-1, 1}) {
    RecodeDefinition d;
    d.name = "x";
    ASSERT_TRUE(make_class_recode(set, 0, ClassRequest{2, THRESHOLD_FREQUENCY, weight, {}}, true, d)) << diagnostics().text();
    ASSERT_EQ(d.thresholds.size(), 2u);
    EXPECT_EQ(d.weight, weight);
    // Five cases in each class: the bound lies above the fifth value and at most at the sixth.
    EXPECT_GT(d.thresholds[1], sorted[4]) << weight;
    EXPECT_LE(d.thresholds[1], sorted[5]) << weight;
    EXPECT_EQ(set.vars[0].weight, -1);
  }
}

TEST_F(RecodeClassesTest, NameLinesAreReadWithTheirLineNumbers) {
  const struct {
    const char* text;
    bool ok;
    int line;
    std::string message;
  } rows[] = {
      {"\"1\" \"low\"\n\n  \"2\"   \"high and dry\"\n", true, 0, ""},
      {"\"1\" \"low\"\r\n\"2\" \"high\"\r\n", true, 0, ""},
      {"\"a\" \"low\"\n\n\"A\" \"high\"\n", false, 3, format_message(message(374), 3, "A")},
      {"\"abcdef\" \"low\"\n\"b\" \"high\"\n", false, 1, format_message(message(375), 5)},
      {"\"1\" \"low\" \"extra\"\n\"2\" \"high\"\n", false, 1, format_message(message(86), 1)},
      {"\"1\" \"low\"\n", false, 2, format_message(message(86), 2)},
      {"\"1\" \"low\"\n\"2\" \"high\"\n\"3\" \"more\"\n", false, 3, format_message(message(86), 3)},
      {"\"1\" \"low\n\"2\" \"high\"\n", false, 1, format_message(message(474), 1)},
  };
  for (const auto& row : rows) {
    RecodeDefinition d;
    d.codes = {"1", "2"};
    d.labels = {"Group 1", "Group 2"};
    int line = -1;
    diagnostics().clear();
    EXPECT_EQ(read_category_lines(row.text, d, line), row.ok) << row.text;
    EXPECT_EQ(line, row.line) << row.text;
    EXPECT_EQ(diagnostics().text(), row.message) << row.text;
    if (row.ok) {
      EXPECT_EQ(d.labels[1].substr(0, 4), "high");
    } else {
      EXPECT_EQ(d.labels, (std::vector<std::string>{"Group 1", "Group 2"}));  // unchanged
    }
  }
}

}  // namespace
}  // namespace kolm
