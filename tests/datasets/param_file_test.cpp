#include <gtest/gtest.h>

#include "data_set_fixture.h"
#include "datasets/param_file.h"
#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"

namespace kolm {
namespace {

using test::DataSetTest;

class ParamFileTest : public DataSetTest {
 protected:
  int read(const std::string& text) {
    DataSet& set = new_set("P" + std::to_string(++counter_), text, "");
    last_ = &set;
    return read_parameter_file(set);
  }
  DataSet* last_ = nullptr;
  int counter_ = 0;
};

struct OrderCase {
  const char* name;
  const char* text;
  int result;          // STATUS_OK, 88, or the first faulty line
  int message_number;  // the first text expected in message_buffer (0: none)
};

// Statements out of their place, and the errors they give. The line in a text is its index + 1.
TEST_F(ParamFileTest, OrderSwitchesTable) {
  const OrderCase cases[] = {
      {"variable before delimiter", "VARIABLE \"a\" QUANTITATIVE\nFIELD_DELIMITER COMMA\n", 1, 89},
      {"delimiter twice", "FIELD_DELIMITER COMMA\nFIELD_DELIMITER COMMA\n", 2, 89},
      {"unknown delimiter", "FIELD_DELIMITER PIPE\n", 1, 121},
      {"classes 0", "FIELD_DELIMITER COMMA\nVARIABLE \"n\" COUNT\nCLASSES 0\n", 3, 87},
      {"classes 101", "FIELD_DELIMITER COMMA\nVARIABLE \"n\" COUNT\nCLASSES 101\n", 3, 87},
      {"classes of a categorial",
       "FIELD_DELIMITER COMMA\nVARIABLE \"c\" CATEGORIAL 1\nVAL 1 \"one\"\nCLASSES 3\n", 4, 96},
      {"classes twice", "FIELD_DELIMITER COMMA\nVARIABLE \"q\" QUANTITATIVE\nCLASSES 3\nCLASSES 3\n", 4, 89},
      {"decimals after a count that follows a quantitative",
       "FIELD_DELIMITER COMMA\nVARIABLE \"q\" QUANTITATIVE\nVARIABLE \"n\" COUNT\nDECIMALS 2\n", STATUS_OK, 0},
      {"decimals after a categorial",
       "FIELD_DELIMITER COMMA\nVARIABLE \"q\" QUANTITATIVE\nVARIABLE \"c\" CATEGORIAL 1\nVAL 1 \"x\"\nDECIMALS 2\n", 5, 89},
      {"decimals after skip", "FIELD_DELIMITER COMMA\nVARIABLE \"q\" QUANTITATIVE\nSKIP 2\nDECIMALS 2\n", 4, 89},
      {"new weight before the categories",
       "FIELD_DELIMITER COMMA\nVARIABLE \"w\" QUANTITATIVE\nVARIABLE \"c\" CATEGORIAL 2\nWEIGHT w\nVAL 1 \"a\"\nVAL 2 \"b\"\n",
       STATUS_NO_MEMORY, 89},  // the refused categories also leave the variable incomplete
      {"new weight after the categories",
       "FIELD_DELIMITER COMMA\nVARIABLE \"w\" QUANTITATIVE\nVARIABLE \"c\" CATEGORIAL 2\nVAL 1 \"a\"\nVAL 2 \"b\"\nWEIGHT w\n", STATUS_OK, 0},
      {"weight of a count", "FIELD_DELIMITER COMMA\nVARIABLE \"w\" QUANTITATIVE\nVARIABLE \"n\" COUNT\nWEIGHT w\n", 4, 89},
      {"fixed columns need startlen", "FIELD_DELIMITER NONE\nVARIABLE \"a\" COUNT\nVARIABLE \"b\" COUNT\n", 3, 89},
      {"startlen in delimited data", "FIELD_DELIMITER COMMA\nVARIABLE \"a\" COUNT\nSTARTLEN 1 2\n", 3, 89},
      {"three fields ending in categorial", "FIELD_DELIMITER COMMA\nVARIABLE \"a\" CATEGORIAL\n", 2, 86},
      {"five fields without categorial", "FIELD_DELIMITER COMMA\nVARIABLE \"a\" A COUNT 3\n", 2, 86},
      {"unknown kind", "FIELD_DELIMITER COMMA\nVARIABLE \"a\" TEXT\n", 2, 87},
      {"unknown keyword", "FIELD_DELIMITER COMMA\nCOLOUR red\n", 2, 96},
      {"repeated code", "FIELD_DELIMITER COMMA\nVARIABLE \"c\" CATEGORIAL 2\nVAL a \"x\"\nVAL A \"y\"\n", 4, 91},
      {"code longer than five", "FIELD_DELIMITER COMMA\nVARIABLE \"c\" CATEGORIAL 1\nVAL ABCDEF \"x\"\nVAL B \"y\"\n", 3, 87},
      {"thresholds not ascending", "FIELD_DELIMITER COMMA\nVARIABLE \"q\" QUANTITATIVE\nTHRESHOLDS 1 3 2\n", 3, 288},
      {"threshold not a number", "FIELD_DELIMITER COMMA\nVARIABLE \"q\" QUANTITATIVE\nTHRESHOLDS 1 x\n", 3, 287},
      {"unknown weight", "FIELD_DELIMITER COMMA\nVARIABLE \"q\" QUANTITATIVE\nWEIGHT nobody\n", 3, 124},
      {"weight of the wrong kind",
       "FIELD_DELIMITER COMMA\nVARIABLE \"q\" QUANTITATIVE\nWEIGHT cc\nVARIABLE \"cc\" CATEGORIAL 1\nVAL 1 \"x\"\n", 3, 125},
      {"incomplete categorial", "FIELD_DELIMITER COMMA\nVARIABLE \"c\" CATEGORIAL 3\nVAL 1 \"x\"\n", STATUS_NO_MEMORY, 402},
      {"no variable at all", "FIELD_DELIMITER COMMA\n", 1, 89},
      {"units out of range", "N_UNITS 0\nFIELD_DELIMITER COMMA\nVARIABLE \"a\" COUNT\n", 1, 87},
      {"skip past the field limit", "FIELD_DELIMITER COMMA\nVARIABLE \"a\" COUNT\nSKIP 999999\n", 3, 861},
      {"variable past the field limit", "FIELD_DELIMITER COMMA\nVARIABLE \"a\" COUNT\nSKIP 998\nVARIABLE \"b\" COUNT\nVARIABLE \"c\" COUNT\n",
       5, 861},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read(c.text), c.result);
    const std::string& buffer = diagnostics().text();
    if (c.message_number == 0) {
      EXPECT_EQ(buffer, "");
      continue;
    }
    // The first text starts with the message's fixed words (up to its first placeholder).
    std::string head = message(c.message_number);
    head = head.substr(0, head.find('%'));
    EXPECT_EQ(buffer.substr(0, head.size()), head) << buffer;
  }
}

TEST_F(ParamFileTest, ReadsVariablesWithTheirSettings) {
  ASSERT_EQ(read("# header\nHEADINGS yes\nMISSING_VALUE 99\nFIELD_DELIMITER TAB\n"
                 "VARIABLE \"Monthly  income \" QUANTITATIVE\nDECIMALS 2\nweight \"Wt\"\nTHRESHOLDS 10 20 30\n"
                 "SKIP 2\nVARIABLE \"Weight of the unit\" wt COUNT\nCLASSES 4\n"
                 "VARIABLE \"Sex\" SEX CATEGORIAL 2\nVAL m \"Male\"\nVAL F \"Female\"\nWEIGHT WT\n"
                 "VARIABLE \"Code\" ID\n"),
            STATUS_OK)
      << diagnostics().text();
  const DataSet& set = *last_;
  EXPECT_EQ(set.delimiter, ' ');
  EXPECT_TRUE(set.headings);
  EXPECT_EQ(set.missing_code, 99);
  ASSERT_EQ(set.vars.size(), 4u);
  const Variable& income = set.vars[0];
  EXPECT_EQ(income.short_name, "Monthly__inc");
  EXPECT_EQ(income.decimals, 2);
  EXPECT_EQ(income.weight, 1);
  EXPECT_EQ(income.threshold_type, THRESHOLD_EXPLICIT);
  EXPECT_EQ(income.n_classes, 3);
  EXPECT_EQ(std::vector<double>(income.thresholds.begin(), income.thresholds.begin() + 3),
            (std::vector<double>{10, 20, 30}));
  EXPECT_EQ(set.vars[1].short_name, "wt");
  EXPECT_EQ(set.vars[1].column, 3);  // index 1 + two skipped fields
  EXPECT_EQ(set.vars[1].n_classes, 4);
  EXPECT_FALSE(set.vars[1].classes_default);
  EXPECT_EQ(set.vars[2].weight, 1);  // "WT" and "Wt" are one weight name
  EXPECT_EQ(set.vars[2].category_codes, (std::vector<std::string>{"m", "F"}));
  EXPECT_EQ(set.vars[2].width, 1);
  EXPECT_EQ(set.vars[3].kind, ID);
  EXPECT_EQ(set.n_columns, 6);
}

// A description keeps reading after the interface language changed: the decimals statement is
// taken in either language's word.
TEST_F(ParamFileTest, DecimalsStatementReadsUnderEitherLanguage) {
  for (int language : {LANGUAGE_ENGLISH, LANGUAGE_ITALIAN}) {
    shell().settings.language = language;
    ASSERT_EQ(load_string_table(), STATUS_OK);
    for (const char* word : {"DECIMALS", "DECIMALI", "decimali"}) {
      ASSERT_EQ(read(std::string("FIELD_DELIMITER COMMA\nVARIABLE \"q\" QUANTITATIVE\n") + word + " 3\n"), STATUS_OK)
          << word << ": " << diagnostics().text();
      EXPECT_EQ(last_->vars[0].decimals, 3) << word;
    }
  }
  shell().settings.language = LANGUAGE_ENGLISH;  // the message table outlives the test
  ASSERT_EQ(load_string_table(), STATUS_OK);
}

TEST_F(ParamFileTest, StopsAtTheSixthError) {
  std::string text = "FIELD_DELIMITER COMMA\n";
  for (int i = 0; i < 7; ++i) text += "BOGUS " + std::to_string(i) + "\n";
  EXPECT_EQ(read(text), 2);
  std::string expected;
  for (int line = 2; line <= 7; ++line) expected += format_message(message(96), line, "BOGUS");
  EXPECT_EQ(diagnostics().text(), expected);
  // Five faulty lines and two weights that name nobody: still six texts.
  text = "FIELD_DELIMITER COMMA\nVARIABLE \"q\" QUANTITATIVE\nWEIGHT w1\nVARIABLE \"r\" QUANTITATIVE\nWEIGHT w2\n";
  for (int i = 0; i < 5; ++i) text += "BOGUS\n";
  EXPECT_EQ(read(text), 6);
  expected.clear();
  for (int line = 6; line <= 10; ++line) expected += format_message(message(96), line, "BOGUS");
  EXPECT_EQ(diagnostics().text(), expected + format_message(message(124), "W1"));
}

// Each fault is reported once, and only real faults are.
TEST_F(ParamFileTest, NoKnockOnErrors) {
  // A bad threshold is left out of the order check.
  EXPECT_EQ(read("FIELD_DELIMITER COMMA\nVARIABLE \"q\" QUANTITATIVE\nTHRESHOLDS -5 x -3\n"), 3);
  EXPECT_EQ(diagnostics().text(), format_message(message(287), "q", "x"));
  // Reading stops at the sixth error: the categories still unread do not turn the result into a
  // plain failure, so the loader can still show the first faulty line.
  std::string text = "FIELD_DELIMITER COMMA\nVARIABLE \"c\" CATEGORIAL 1\n";
  for (int i = 0; i < 6; ++i) text += "BOGUS\n";
  text += "VAL 1 \"x\"\n";
  EXPECT_EQ(read(text), 3);
  EXPECT_EQ(diagnostics().text().find(format_message(message(402), "c")), std::string::npos);
}

// A misspelt kind is named with the kinds there are; the refused variable's own lines are not refused
// one by one after it, and the next variable is read as usual.
TEST_F(ParamFileTest, MisspeltKindIsNamedOnce) {
  const std::string named = "CATEGORICAL (QUANTITATIVE, COUNT, ID, CATEGORIAL n)";
  const std::string tail = "VAL N \"North\"\nVAL S \"South\"\nCLASSES 2\nVARIABLE \"Age\" AGE COUNT\nCLASSES 3\n";
  for (const char* head : {"VARIABLE \"Region\" REGION CATEGORICAL 2\n", "VARIABLE \"Region\" CATEGORICAL 2\n",
                           "VARIABLE \"Region\" CATEGORICAL\n"}) {
    SCOPED_TRACE(head);
    EXPECT_EQ(read("FIELD_DELIMITER COMMA\n" + std::string(head) + tail), 2);
    EXPECT_EQ(diagnostics().text(), format_message(message(87), 2, named.c_str()));
    ASSERT_EQ(last_->vars.size(), 1u);
    EXPECT_EQ(last_->vars[0].n_classes, 3);
  }
}

// Skipped fields add up to at most the 1000 fields a record is split into; the sum can no
// longer wrap round however many SKIP lines there are.
TEST_F(ParamFileTest, ColumnsStayWithinTheFieldLimit) {
  std::string text = "FIELD_DELIMITER COMMA\nVARIABLE \"a\" COUNT\n";
  for (int i = 0; i < 2148; ++i) text += "SKIP 999999\n";
  EXPECT_EQ(read(text), 3);
  std::string expected;
  for (int line = 3; line <= 8; ++line) expected += format_message(message(861), line, 1000);
  EXPECT_EQ(diagnostics().text(), expected);
  // Exactly 1000 fields: the last variable is the last field a record is split into.
  ASSERT_EQ(read("FIELD_DELIMITER COMMA\nVARIABLE \"a\" COUNT\nSKIP 998\nVARIABLE \"b\" COUNT\n"), STATUS_OK);
  EXPECT_EQ(last_->vars[1].column, 999);
  EXPECT_EQ(last_->n_columns, 1000);
  // Fixed columns place their fields by STARTLEN: skips there are no fault.
  text = "FIELD_DELIMITER NONE\nVARIABLE \"a\" COUNT\nSTARTLEN 1 2\n";
  for (int i = 0; i < 2148; ++i) text += "SKIP 999999\n";
  EXPECT_EQ(read(text + "VARIABLE \"b\" COUNT\nSTARTLEN 3 2\n"), STATUS_OK) << diagnostics().text();
}

TEST_F(ParamFileTest, MissingFileIsReportedAtOnce) {
  DataSet& set = new_set("M", "", "");
  set.param_path = files.file("nowhere.txt");
  EXPECT_EQ(read_parameter_file(set), 0);
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_NE(ui->boxes[0].text.find(set.param_path), std::string::npos);
}

TEST_F(ParamFileTest, UnwritableOutputIsReported) {
  ASSERT_EQ(read("FIELD_DELIMITER COMMA\nVARIABLE \"a\" COUNT\n"), STATUS_OK);
  EXPECT_FALSE(write_parameter_file(*last_, files.file("no/such/folder/x.txt"), ','));
  ASSERT_EQ(ui->boxes.size(), 1u);
}

}  // namespace
}  // namespace kolm
