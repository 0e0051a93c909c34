// Delimited files with a heading line and no parameter file: the inferred description, the data
// it reads, the parameter file it writes, and the refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/field_splitter.h"
#include "data_set_fixture.h"
#include "datasets/content_description.h"
#include "datasets/headed_text_description.h"
#include "datasets/load_data_set.h"
#include "datasets/param_file.h"

namespace kolm {
namespace {

using test::DataSetTest;

class HeadedTextTest : public DataSetTest {
 protected:
  // Describes a file holding text; true when it could be described.
  bool describe(const std::string& text, ContentDescription& out, const std::string& name = "data.csv") {
    files.write(name, text);
    return describe_data_file(files.file(name), out) == STATUS_OK;
  }
  // Loads a file without a parameter file, as the load dialog and kolmbatch do.
  LoadResult load(const std::string& text, const std::string& name = "data.csv", const std::string& param = "") {
    files.write(name, text);
    EXPECT_TRUE(new_data_set_slot());
    set_ = current_data_set();
    LoadRequest request{files.file(name), param, format_text("S%d", ++loads_)};
    return load_data_set(*set_, request);
  }
  const Variable& var(const ContentDescription& d, size_t i) { return d.set.vars.at(i); }
  // The text of the last box shown.
  std::string shown() { return ui->boxes.empty() ? std::string() : ui->boxes.back().text; }
  DataSet* set_ = nullptr;
  int loads_ = 0;
};

TEST(HeadedTextSplit, TabSeparatesEveryFieldAndKeepsBlanksInside) {
  std::string line = "a\t\tNew York\t \t\"x\ty\"\t";
  std::vector<std::string_view> fields;
  ASSERT_EQ(split_record(line.data(), line.size(), MAX_FIELDS, '\t', fields), 6);
  const std::vector<std::string> expected = {"a", "", "New York", "", "x\ty", ""};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(std::string(fields[i]), expected[i]) << i;
  // A line of tabs is a record of empty cells, not an empty line.
  std::string tabs = "\t\t";
  EXPECT_EQ(split_record(tabs.data(), tabs.size(), MAX_FIELDS, '\t', fields), 3);
}

TEST_F(HeadedTextTest, KindsComeFromEveryValueOfTheColumn) {
  std::string text = "id,age,income,region,town,late,score\n";
  // 60 distinct identifiers, whole ages with a missing one, decimal incomes with NA, few regions,
  // long town names, a column that turns to text on its last line, and one all empty.
  for (int i = 0; i < 60; ++i) {
    const char* region = i % 3 == 0 ? "N" : i % 3 == 1 ? "s" : "S ";
    const char* town = i % 2 == 0 ? "Northern Hills" : "North Bay";
    const std::string age = i == 5 ? std::string() : format_text("%d", 20 + i);
    const std::string income = i == 7 ? std::string("NA") : format_text("%d.25", i);
    text += format_text("R%d,%s,%s,%s,%s,%s,\n", 100 + i, age.c_str(), income.c_str(), region, town, i == 59 ? "x" : "1");
  }
  ContentDescription d;
  ASSERT_TRUE(describe(text, d)) << diagnostics().text();
  EXPECT_EQ(d.kind, ContentKind::HeadedText);
  EXPECT_EQ(d.set.delimiter, ',');
  EXPECT_TRUE(d.set.headings);
  EXPECT_FALSE(d.set.decimal_comma);
  EXPECT_EQ(d.set.missing_texts, std::vector<std::string>{"NA"});
  ASSERT_EQ(d.set.n_vars, 7);
  const int kinds[] = {ID, COUNT, QUANTITATIVE, CATEGORIAL, CATEGORIAL, CATEGORIAL, QUANTITATIVE};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(var(d, i).kind, kinds[i]) << var(d, i).long_name;
  // "s" and "S " are one category (case ignored, blanks trimmed); codes are the values.
  EXPECT_EQ(var(d, 3).category_codes, (std::vector<std::string>{"N", "s"}));
  // Names too long for a code get codes of their letters, numbered where they clash.
  EXPECT_EQ(var(d, 4).category_labels, (std::vector<std::string>{"North Bay", "Northern Hills"}));
  EXPECT_EQ(var(d, 4).category_codes, (std::vector<std::string>{"North", "Nort2"}));
  EXPECT_EQ(var(d, 5).category_codes, (std::vector<std::string>{"1", "x"}));
  EXPECT_TRUE(d.set.labels_in_data);
  EXPECT_EQ(var(d, 1).short_name, "age");
  EXPECT_EQ(d.set.n_units, 0);  // the whole file is read
  EXPECT_TRUE(d.sample.measured_complete);
  EXPECT_EQ(d.sample.measured.records, 60);
  EXPECT_EQ(d.sample.measured.widths[4], 14);
}

TEST_F(HeadedTextTest, DelimitersDecimalCommaAndQuotes) {
  struct Case {
    const char* text;
    int delimiter;
    bool decimal_comma;
    int kind1;
  };
  const Case cases[] = {
      {"a;b\n1,5;x\n2;y\n", ';', true, QUANTITATIVE},
      {"a;b\n1.5;x\n2,5;y\n", ';', false, CATEGORIAL},  // both separators: not a number column
      {"a\tb\n1,5\tx\n\t\n", '\t', true, QUANTITATIVE},
      {"\"a,1\",b\n\"1,5\",x\n", ',', false, CATEGORIAL},  // the comma separates: never decimal
      {"\xEF\xBB\xBF" "a,b,c;d\n1,2,3;4\n", ',', false, COUNT},
  };
  for (const Case& c : cases) {
    ContentDescription d;
    ASSERT_TRUE(describe(c.text, d)) << c.text << diagnostics().text();
    EXPECT_EQ(d.set.delimiter, c.delimiter) << c.text;
    EXPECT_EQ(d.set.decimal_comma, c.decimal_comma) << c.text;
    EXPECT_EQ(var(d, 0).kind, c.kind1) << c.text;
  }
}

TEST_F(HeadedTextTest, LoadsTheValuesTheFileShows) {
  // Tab-separated with empty cells, blanks inside cells and a decimal comma.
  const LoadResult result = load(
      "Town name\tIncome\tHousehold size\tNote\n"
      "New York\t1234,5\t3\tfirst\n"
      "Rome\t\t1\tsecond one\n"
      "New York\t-7,25\tNA\t\n"
      "Paris\t10\t4\tx\n",
      "data.tsv");
  ASSERT_EQ(result.outcome, LoadOutcome::Loaded) << diagnostics().text();
  EXPECT_EQ(result.data_errors, 0) << listing();
  const DataSet& set = *set_;
  EXPECT_TRUE(set.param_path.empty());
  ASSERT_EQ(set.n_units, 4);
  EXPECT_EQ(set.vars[0].kind, CATEGORIAL);
  EXPECT_EQ(set.vars[1].kind, QUANTITATIVE);
  EXPECT_EQ(set.vars[2].kind, COUNT);
  EXPECT_EQ(set.vars[0].short_name, "Town_name");
  const double m = shell().settings.missing_value_code;
  // Categories in the order of their names: New York, Paris, Rome.
  const std::vector<std::vector<double>> expected = {
      {0, 1234.5, 3, 0}, {2, m, 1, 0}, {0, -7.25, m, 0}, {1, 10, 4, 0}};
  const auto values = cache_values(set);
  ASSERT_EQ(values.size(), expected.size());
  for (size_t r = 0; r < expected.size(); ++r) {
    for (size_t v = 0; v < 3; ++v) EXPECT_DOUBLE_EQ(values[r][v], expected[r][v]) << r << "," << v;
  }
  // Mean and population deviation of 1234.5, -7.25, 10 written out.
  const double mean = (1234.5 - 7.25 + 10) / 3;
  const double sd = std::sqrt(((1234.5 - mean) * (1234.5 - mean) + (-7.25 - mean) * (-7.25 - mean) +
                               (10 - mean) * (10 - mean)) / 3);
  EXPECT_NEAR(set.vars[1].mean, mean, 1e-9);
  EXPECT_NEAR(set.vars[1].stdev, sd, 1e-9);
  EXPECT_EQ(set.vars[1].n_missing, 1);
  EXPECT_EQ(set.vars[1].decimals, 2);
  EXPECT_EQ(set.vars[2].n_missing, 1);
}

TEST_F(HeadedTextTest, WrittenDescriptionReadsBackToTheSameDataSet) {
  std::string text = "Code;Region of birth;Weight;Count;Comment\n";
  for (int i = 0; i < 80; ++i) {
    const char* region = i % 4 == 0 ? "South-East Asia" : i % 4 == 1 ? "Europe" : "Americas ";
    const std::string count = i % 9 == 0 ? std::string(".") : format_text("%d", i);
    text += format_text("C%d;%s;%d,%d;%s;note %d\n", i, region, i % 7, i % 10, count.c_str(), i % 3);
  }
  ASSERT_EQ(load(text, "people.txt").outcome, LoadOutcome::Loaded) << diagnostics().text();
  const DataSet content = *set_;
  const auto content_values = cache_values(content);
  files.write("people.par", "");
  ASSERT_TRUE(write_description_file(content, files.file("people.par")));
  const std::string written = files.read("people.par");
  for (const char* statement : {"HEADINGS  YES", "DECIMAL_COMMA YES", "LABELS_IN_DATA YES", "MISSING_TEXT \".\"",
                                "FIELD_DELIMITER  SEMICOLON"}) {
    EXPECT_NE(written.find(statement), std::string::npos) << statement << "\n" << written;
  }
  // The same file through the written parameter file, measured by the reader itself.
  EXPECT_TRUE(new_data_set_slot());
  DataSet& again = *current_data_set();
  LoadRequest request{files.file("people.txt"), files.file("people.par"), "T"};
  ASSERT_EQ(load_data_set(again, request).outcome, LoadOutcome::Loaded) << diagnostics().text() << written;
  EXPECT_EQ(again.delimiter, content.delimiter);
  EXPECT_EQ(again.decimal_comma, content.decimal_comma);
  EXPECT_EQ(again.missing_texts, content.missing_texts);
  EXPECT_EQ(again.labels_in_data, content.labels_in_data);
  ASSERT_EQ(again.n_vars, content.n_vars);
  for (int i = 0; i < again.n_vars; ++i) {
    const Variable& a = again.vars[static_cast<size_t>(i)];
    const Variable& b = content.vars[static_cast<size_t>(i)];
    EXPECT_EQ(a.kind, b.kind) << i;
    EXPECT_EQ(a.long_name, b.long_name) << i;
    EXPECT_EQ(a.short_name, b.short_name) << i;
    EXPECT_EQ(a.category_codes, b.category_codes) << i;
    EXPECT_EQ(a.category_labels, b.category_labels) << i;
    EXPECT_EQ(a.width, b.width) << i;
    EXPECT_EQ(a.decimals, b.decimals) << i;
    EXPECT_EQ(a.n_missing, b.n_missing) << i;
    EXPECT_EQ(a.n_invalid, 0) << i;
  }
  EXPECT_EQ(content.vars[1].kind, CATEGORIAL);
  EXPECT_EQ(content.vars[2].kind, QUANTITATIVE);
  EXPECT_EQ(content.vars[3].kind, COUNT);
  EXPECT_EQ(content.vars[3].n_missing, 9);
  EXPECT_EQ(cache_values(again), content_values);
}

TEST_F(HeadedTextTest, FaultyFilesAreRefusedWithTheirReason) {
  struct Case {
    const char* text;
    std::vector<const char*> said;
  };
  const Case cases[] = {
      {"", {"is empty"}},
      {"a,b,c\n", {"heading line only"}},
      {"a,b,c\n\n\n", {"heading line only"}},
      {"1,2,3\n4,5,6\n", {"not a heading line"}},
      {"just one name\n1\n", {"not a heading line"}},
      {"a,b,c\n1,2,3\n1,2\n1,2,3,4\n1,2,3,,\n\"x,#1\",2,3\n",
       {"these lines do not have the 3 fields", "Line 3: 2 fields", "Line 4: 4 fields"}},
      {"a,b,c\n1,2,3\n1,#N/A,3\n", {"Line 3: 2 fields", "number sign outside quotes ends a line"}},
  };
  for (const Case& c : cases) {
    ContentDescription d;
    EXPECT_FALSE(describe(c.text, d)) << c.text;
    for (const char* text : c.said) EXPECT_NE(shown().find(text), std::string::npos) << c.text << shown();
  }
  // More ragged lines than are named.
  std::string many = "a,b\n";
  for (int i = 0; i < 25; ++i) many += "1\n";
  ContentDescription d;
  EXPECT_FALSE(describe(many, d));
  EXPECT_NE(shown().find("Line 11: 1 fields"), std::string::npos) << shown();
  EXPECT_EQ(shown().find("Line 12:"), std::string::npos);
  EXPECT_NE(shown().find("and 15 more lines"), std::string::npos) << shown();
}

TEST_F(HeadedTextTest, WithoutParameterFileOnlyFilesThatDescribeThemselves) {
  const LoadResult result = load("VARIABLE x COUNT\n", "notes.txt");
  EXPECT_EQ(result.outcome, LoadOutcome::EntriesRefused);
  EXPECT_NE(shown().find("neither a statistical file nor a delimited file"), std::string::npos)
      << shown();
  // A given parameter file still wins over the heading line.
  files.write("one.par", "HEADINGS YES\nFIELD_DELIMITER COMMA\nVARIABLE \"First\" F ID\nVARIABLE \"Second\" S ID\n");
  ASSERT_EQ(load("a,b\n1,2\n", "one.csv", files.file("one.par")).outcome, LoadOutcome::Loaded);
  EXPECT_EQ(set_->vars[0].kind, ID);
  EXPECT_EQ(set_->vars[0].long_name, "First");
}

TEST_F(HeadedTextTest, KindChangesFollowWhatTheValuesAllow) {
  std::string text = "n,x,t\n";
  for (int i = 0; i < 30; ++i) text += format_text("%d,%d.5,w%d\n", i % 4, i, i % 2);
  ContentDescription d;
  ASSERT_TRUE(describe(text, d)) << diagnostics().text();
  EXPECT_TRUE(change_inferred_kind(d.set, d.sample, 0, CATEGORIAL));
  EXPECT_EQ(var(d, 0).category_codes, (std::vector<std::string>{"0", "1", "2", "3"}));
  EXPECT_EQ(var(d, 0).n_classes, 4);
  EXPECT_TRUE(change_inferred_kind(d.set, d.sample, 0, QUANTITATIVE));
  EXPECT_TRUE(var(d, 0).category_codes.empty());
  EXPECT_FALSE(change_inferred_kind(d.set, d.sample, 1, COUNT));  // decimals
  EXPECT_TRUE(change_inferred_kind(d.set, d.sample, 1, CATEGORIAL));  // 30 values
  EXPECT_FALSE(change_inferred_kind(d.set, d.sample, 2, QUANTITATIVE));  // texts
  EXPECT_TRUE(change_inferred_kind(d.set, d.sample, 2, ID));
  EXPECT_EQ(var(d, 2).kind, ID);
}

}  // namespace
}  // namespace kolm
