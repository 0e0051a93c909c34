// The mapping of a statistical file's description onto ours, without files: dates, formats, codes
// and the kinds chosen from what the values showed.

#include <gtest/gtest.h>

#include "datasets/stat_file_mapping.h"
#include "support/program_fixture.h"

namespace kolm {
namespace {

TEST(StatFileMapping, DatesBecomeDaysSince1970) {
  struct Case {
    ForeignFormat format;
    const char* print_format;
    double value;
    double days;
  };
  // 12219379200 seconds are 141428 days, the distance from SPSS's starting date to 1970, and 3653
  // days lead from 1960 to 1970. Durations have no starting date to subtract: 3600 seconds are
  // 1/24 day. Stata counts 52 weeks to a year, so week 521 is ten years and one week, day 7;
  // taking 521 * 7 - 3653 would give -6. Months, quarters and half-years likewise go through the
  // calendar: 42 quarters reach July 1970, day 181.
  const Case cases[] = {
      {ForeignFormat::Sav, "DATE11", 12219379200.0, 0},               // SPSS: seconds from 14 October 1582
      {ForeignFormat::Sav, "ADATE10", 12219379200.0 + 86400 * 59, 59},  // 1 March 1970
      {ForeignFormat::Por, "DATETIME20", 12219379200.0 + 43200, 0.5},
      {ForeignFormat::Sav, "TIME8", 3600, 1.0 / 24},                 // a duration
      {ForeignFormat::Dta, "%td", 3653, 0},                          // Stata: days from 1 January 1960
      {ForeignFormat::Dta, "%tdDD/NN/CCYY", 0, -3653},
      {ForeignFormat::Dta, "%tc", 3653 * 86400000.0 + 21600000, 0.25},
      {ForeignFormat::Dta, "%tm", 121, 31},                          // February 1970
      {ForeignFormat::Dta, "%tq", 42, 181},                          // third quarter of 1970
      {ForeignFormat::Dta, "%th", 21, 181},                          // second half of 1970
      {ForeignFormat::Dta, "%ty", 1971, 365},
      {ForeignFormat::Dta, "%tw", 521, 7},                           // second week of 1970
      {ForeignFormat::Sas7bdat, "DATE9", 3653, 0},                   // SAS: days from 1 January 1960
      {ForeignFormat::Xport, "DATETIME20", 3653 * 86400.0, 0},
      {ForeignFormat::Sas7bdat, "TIME8", 43200, 0.5},
  };
  for (const Case& c : cases) {
    // The rule depends on the file format as well as the print format: DATE11 in SPSS counts
    // seconds, while DATE9 in SAS counts days.
    const DateConversion conversion = date_conversion_of(c.format, c.print_format);
    ASSERT_NE(conversion.rule, DateRule::None) << c.print_format;
    EXPECT_NEAR(to_days(conversion, c.value), c.days, 1e-9) << c.print_format;
  }
  // Ordinary numeric formats must give no date rule; otherwise plain numbers would be shifted and
  // scaled as if they were dates.
  for (const char* plain : {"F8.2", "N5", "COMMA10.2", "E10.3"}) {
    EXPECT_EQ(date_conversion_of(ForeignFormat::Sav, plain).rule, DateRule::None) << plain;
  }
  EXPECT_EQ(date_conversion_of(ForeignFormat::Dta, "%9.0g").rule, DateRule::None);
  EXPECT_EQ(date_conversion_of(ForeignFormat::Sas7bdat, "BEST12").rule, DateRule::None);
}

TEST(StatFileMapping, PrintFormatsGiveDecimals) {
  struct Case {
    ForeignFormat format;
    const char* print_format;
    int decimals;  // -1: general, the values decide
  };
  // The digits after the point count only for fixed formats: %10.0fc gives 0, but %9.0g is general
  // and gives -1 despite its 0. An F format without a point, such as F8, means whole numbers.
  const Case cases[] = {
      {ForeignFormat::Sav, "F8.2", 2},          {ForeignFormat::Sav, "F8", 0},
      {ForeignFormat::Sav, "COMMA10.3", 3},     {ForeignFormat::Dta, "%9.2f", 2},
      {ForeignFormat::Dta, "%9.0g", -1},        {ForeignFormat::Dta, "%10.0fc", 0},
      {ForeignFormat::Dta, "%12s", -1},         {ForeignFormat::Sas7bdat, "BEST12", -1},
      {ForeignFormat::Sas7bdat, "8.2", 2},      {ForeignFormat::Xport, "", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(format_decimals(c.format, c.print_format), c.decimals) << c.print_format;
  EXPECT_EQ(decimals_needed(12.5, 0), 1);
  EXPECT_EQ(decimals_needed(0.125, 0), 3);
  // One third has no finite decimal form, so the count stops at the limit.
  EXPECT_EQ(decimals_needed(1.0 / 3, 0), MAX_MEASURED_DECIMALS);
  EXPECT_EQ(number_text(2.5), "2.5");
  EXPECT_EQ(number_text(0.1), "0.1");
  // Negative zero loses its sign, so that it does not get a text different from that of plain
  // zero.
  EXPECT_EQ(number_text(-0.0), "0");
}

// A test fills description.variables and values in parallel, calls describe() and then inspects
// set and notices. No file is involved; the values stand where a reader would deliver them.
class StatFileDescription : public test::ProgramTest {
 protected:
  static ForeignVariable variable(const char* name, bool is_string, const char* format = "F8.2") {
    ForeignVariable v;
    v.name = name;
    v.is_string = is_string;
    v.format = format;
    v.storage_width = is_string ? 20 : 8;
    return v;
  }
  // Needs an entry in values for each variable, even an empty one, since values is indexed by the
  // variable's position. The profiles must be complete before the mapping, which chooses kinds
  // from them. Resizing keeps profiles already there, so call this once per test.
  void describe() {
    profiles.resize(description.variables.size());
    for (size_t i = 0; i < description.variables.size(); ++i) {
      const ForeignVariable& v = description.variables[i];
      for (const ForeignValue& value : values[i]) profile_value(profiles[i], v, wants_distinct_numbers(v), value);
    }
    describe_foreign(description, profiles, set, notices);
  }
  static ForeignValue number(double x) { return ForeignValue{false, x, {}}; }
  static ForeignValue text(const char* t) { return ForeignValue{false, 0, t}; }

  ForeignDescription description;
  std::vector<std::vector<ForeignValue>> values;
  std::vector<ForeignProfile> profiles;
  DataSet set;
  std::vector<std::string> notices;
};

TEST_F(StatFileDescription, KindsAndCodesFollowTheValues) {
  description.format = ForeignFormat::Sav;
  ForeignVariable answer = variable("answer", false, "F6.0");
  answer.labels = {{1, "", "Yes"}, {2, "", "No"}, {99, "", "Refused"}};
  // The missing range 99 to 99 covers a single value. Although 99 has a label, it gets no category
  // below.
  answer.missing = {{99, 99, ""}};
  ForeignVariable texts = variable("texts", true, "A20");
  ForeignVariable scale = variable("scale", false, "F8.0");
  scale.measure = ForeignMeasure::Nominal;  // nominal, but too many values for categories
  ForeignVariable count = variable("Var one", false, "F4.0");
  // Differs from the variable before only in case and in the blank, which becomes an underscore,
  // so it ends up as var_one_2.
  ForeignVariable same = variable("var_one", false, "F4.0");  // fractions in a whole-number format
  ForeignVariable free_text = variable("comment", true, "A20");
  ForeignVariable income = variable("income", false, "F8.2");
  income.labels = {{-1, "", "Refused"}};  // names a declared missing value only
  income.missing = {{-1, -1, ""}};
  description.variables = {answer, texts, scale, count, same, free_text, income};
  // An index from 0, so this is var_one; the notices count from 1 and call it variable 5.
  description.weight = 4;
  values.resize(description.variables.size());
  for (double x : {1.0, 2.0, 7.0, 100000.0, 99.0}) values[0].push_back(number(x));
  values[0][4].missing = true;  // 99: declared missing, the reader passes it as missing
  // Trailing blanks do not count, so "a  " is the same text as "a" and three categories remain.
  for (const char* t : {"a", "A", "Long text", "a  "}) values[1].push_back(text(t));
  // One value more than the limit on categories. All of them are whole numbers, so the variable
  // becomes COUNT.
  for (int k = 0; k < MAX_NUMBER_CATEGORIES + 1; ++k) values[2].push_back(number(k));
  for (double x : {3.0, 4.0}) values[3].push_back(number(x));
  for (double x : {3.0, 4.5}) values[4].push_back(number(x));
  // One text more than the limit, which makes the variable an ID. The strings stay in a named
  // vector until describe() has run, so the pointers passed to text() remain valid.
  const std::vector<std::string> comments = [] {
    std::vector<std::string> out;
    for (int k = 0; k <= MAX_TEXT_CATEGORIES; ++k) out.push_back("comment number " + std::to_string(k));
    return out;
  }();
  for (const std::string& c : comments) values[5].push_back(text(c.c_str()));
  for (double x : {1200.5, 1500.25, 1800.0}) values[6].push_back(number(x));
  describe();
  ASSERT_EQ(set.vars.size(), 7u);

  const Variable& a = set.vars[0];
  EXPECT_EQ(a.kind, CATEGORIAL);
  // 7 has no label and is named by its number. 100000 gets the generated code C1 and its number in
  // brackets as label.
  EXPECT_EQ(a.category_codes, (std::vector<std::string>{"1", "2", "7", "C1"}));
  EXPECT_EQ(a.category_labels, (std::vector<std::string>{"Yes", "No", "7", "[100000]"}));
  std::vector<CategoryKey> numbers, keys;
  category_keys(a, numbers, keys);
  ASSERT_EQ(numbers.size(), 4u);
  // The code C1 does not show the number, yet the keys must still lead from 100000 to category 3.
  EXPECT_EQ(numbers.back().number, 100000);
  EXPECT_EQ(numbers.back().category, 3);

  // "a" and "A" would match each other's code: every code is generated, the texts are the names.
  const Variable& t = set.vars[1];
  EXPECT_EQ(t.kind, CATEGORIAL);
  // The order is by character code, with capitals before small letters.
  EXPECT_EQ(t.category_labels, (std::vector<std::string>{"A", "Long text", "a"}));
  EXPECT_EQ(t.category_codes, (std::vector<std::string>{"C1", "C2", "C3"}));

  EXPECT_EQ(set.vars[2].kind, COUNT);
  EXPECT_EQ(set.vars[3].kind, COUNT);
  EXPECT_EQ(set.vars[3].short_name, "Var_one");
  EXPECT_EQ(set.vars[4].short_name, "var_one_2");
  // The value 4.5 overrules the whole-number format F4.0 and sets one decimal.
  EXPECT_EQ(set.vars[4].kind, QUANTITATIVE);
  EXPECT_EQ(set.vars[4].decimals, 1);
  EXPECT_EQ(set.vars[5].kind, ID);
  // The longest text is "comment number " with a two-digit number: 15 + 2 characters.
  EXPECT_EQ(set.vars[5].width, 17);
  // The only label belongs to the declared missing value -1, so it does not turn the variable into
  // categories.
  EXPECT_EQ(set.vars[6].kind, QUANTITATIVE);
  EXPECT_EQ(set.vars[6].decimals, 2);

  // The weight variable weights the QUANTITATIVE and CATEGORIAL variables.
  EXPECT_EQ(set.vars[0].weight, 4);
  EXPECT_EQ(set.vars[1].weight, 4);
  EXPECT_EQ(set.vars[6].weight, 4);
  EXPECT_EQ(set.vars[2].weight, -1);
  // QUANTITATIVE, but it is the weight variable itself and is not weighted by its own values.
  EXPECT_EQ(set.vars[4].weight, -1);

  // The notices are joined and searched by fragments, so their order and further notices do not
  // matter.
  std::string all;
  for (const std::string& n : notices) all += n + "\n";
  for (const char* expected : {"Variable 3 (scale): more than 1000 different values",
                               "Variable 4 (Var one): its name does not fit", "Variable 5 (var_one): its name",
                               "Variable 5 (var_one): its format shows whole numbers",
                               "Variable 6 (comment): more than 50 different texts: read as ID",
                               "Variable 5 (var_one) is the file's weight variable"}) {
    EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;
  }
}

TEST(StatFileMapping, TextsAreSafeInParameterFiles) {
  // Names in a parameter file stand between double quotes, so a double quote inside one becomes a
  // single quote. The # turns into "No." and the trailing tab is dropped.
  EXPECT_EQ(description_text("Size \"big\" # of rooms\t"), "Size 'big' No. of rooms");
}

}  // namespace
}  // namespace kolm
