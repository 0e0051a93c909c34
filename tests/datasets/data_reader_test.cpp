#include <gtest/gtest.h>

#include <filesystem>

#include "data_set_fixture.h"
#include "datasets/byte_order.h"
#include "datasets/cache_format.h"
#include "datasets/data_reader.h"
#include "datasets/field_splitter.h"
#include "shell/fields.h"
#include "datasets/load_data_set.h"
#include "datasets/param_file.h"

namespace kolm {
namespace {

using test::DataSetTest;

// A listing line: the message text on one line of its own.
std::string listed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text + "\n";
}

class DataReaderTest : public DataSetTest {
 protected:
  // Reads the description and the data; returns read_data_file's result.
  int load(const std::string& name, const std::string& param, const std::string& data) {
    DataSet& set = new_set(name, param, data);
    set_ = &set;
    EXPECT_EQ(read_parameter_file(set), STATUS_OK) << shell().message_buffer;
    return read_data_file(set);
  }
  std::vector<unsigned char> cache_bytes() const { return to_bytes(scratch.read(set_->cache_name)); }
  static std::vector<unsigned char> to_bytes(const std::string& text) { return {text.begin(), text.end()}; }
  DataSet* set_ = nullptr;
};

const char* const MIXED_PARAM =
    "HEADINGS YES\nMISSING_VALUE 99\nFIELD_DELIMITER COMMA\n"
    "VARIABLE \"Income\" INC QUANTITATIVE\nWEIGHT W\n"
    "VARIABLE \"Children\" KIDS COUNT\n"
    "VARIABLE \"Sex\" SEX CATEGORIAL 2\nVAL M \"Male\"\nVAL F \"Female\"\n"
    "VARIABLE \"Name\" NAME ID\n"
    "VARIABLE \"Weight\" W QUANTITATIVE\n";

TEST_F(DataReaderTest, DelimitedRecordsGiveExactCacheRecords) {
  const int errors = load("Mixed", MIXED_PARAM,
                          "INC,KIDS,SEX,NAME,W\n"
                          "3.25,2,m,\" Ann \",2\n"
                          "-12.5,99,F,Bob,1\n"
                          "abc,x1,Q,Cy,0.5\n"
                          "1,2\n"
                          "99,\"\",\"  \",\"\",-998\n");
  // A bad value per kind in record 3, and record 4 short in both passes.
  EXPECT_EQ(errors, 3 + 2);
  const DataSet& set = *set_;
  EXPECT_EQ(set.n_units, 4);
  EXPECT_EQ(set.record_size, 8 + 4 + 4 + 4 + 8);  // NAME is 3 wide: "Ann", "Bob"
  EXPECT_EQ(set.cache_name, "Mixed-00.bin");
  const std::vector<unsigned char> bytes = cache_bytes();
  ASSERT_EQ(bytes.size(), static_cast<size_t>(set.n_units * set.record_size));
  const auto at = [&](int record, int variable) { return bytes.data() + record * set.record_size + set.value_offsets[static_cast<size_t>(variable)]; };
  EXPECT_EQ(get_le_double(at(0, 0)), 3.25);
  EXPECT_EQ(get_le32(at(0, 1)), 2);
  EXPECT_EQ(get_le32(at(0, 2)), 0);  // "m" matches "M"
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(at(0, 3))), "Ann");
  EXPECT_EQ(get_le32(at(1, 1)), -9999);  // the data set's missing code 99 is stored as the configured one
  EXPECT_EQ(get_le_double(at(2, 0)), -998.0);
  EXPECT_EQ(get_le32(at(2, 1)), -998);
  EXPECT_EQ(get_le32(at(2, 2)), -998);
  EXPECT_EQ(get_le_double(at(3, 0)), -9999.0);  // 99 equals the missing code
  EXPECT_EQ(get_le32(at(3, 2)), -9999);         // blanks are missing
  EXPECT_EQ(at(3, 3)[0], 0);

  const Variable& income = set.vars[0];
  EXPECT_EQ(income.int_digits, 3);  // "-12" of -12.5
  EXPECT_EQ(income.decimals, 2);    // "25" of 3.25
  EXPECT_EQ(income.n_missing, 1);
  EXPECT_EQ(income.n_invalid, 1);
  EXPECT_EQ(income.n_valid, 2);
  // Weighted by W (which stands after it): (2*3.25 + 1*-12.5) / 3.
  EXPECT_DOUBLE_EQ(income.mean, (2 * 3.25 - 12.5) / 3);
  EXPECT_DOUBLE_EQ(income.total_weight, 3);
  EXPECT_EQ(set.vars[1].n_missing, 2);  // 99 and ""
  EXPECT_EQ(set.vars[2].n_missing, 1);
  EXPECT_EQ(set.vars[4].n_valid, 4);    // -998 read from the file is a value like any other

  const std::string expected_listing = listed(format_message(message(159), 4)) + "Rec. 3:\n" +
                                       listed(format_message(message(139), 1, "Income", "abc")) +
                                       listed(format_message(message(139), 2, "Children", "x1")) +
                                       listed(format_message(message(139), 3, "Sex", "Q")) +
                                       listed(format_message(message(138), 4, 5, 2));
  EXPECT_EQ(listing(), expected_listing);
}

struct MissingCase {
  const char* kind_line;
  const char* text;
  const char* expect;  // "valid", "missing" or "invalid"
};

// Missing against invalid for each kind, with the data set's missing code 0.
TEST_F(DataReaderTest, MissingAgainstInvalidPerKind) {
  const MissingCase cases[] = {
      {"QUANTITATIVE", "0", "missing"},     {"QUANTITATIVE", "\" \"", "missing"},
      {"QUANTITATIVE", "1e3", "valid"},     {"QUANTITATIVE", "1,5x", "invalid"},
      {"QUANTITATIVE", "12345678901234567890123456789012345678901", "invalid"},
      {"COUNT", "0", "missing"},            {"COUNT", "+7", "valid"},
      {"COUNT", "7.5", "invalid"},          {"COUNT", "99999999999", "invalid"},
      {"CATEGORIAL 1\nVAL a \"A\"", "A", "valid"},
      {"CATEGORIAL 1\nVAL a \"A\"", "zz", "missing"},   // no leading number: reads as 0, the missing code
      {"CATEGORIAL 1\nVAL a \"A\"", "\"A \"", "missing"},  // not the code; atol of it is 0
      {"CATEGORIAL 1\nVAL a \"A\"", "7", "invalid"},
  };
  int k = 0;
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(std::string(c.kind_line) + " / " + c.text);
    const std::string param = std::string("MISSING_VALUE 0\nFIELD_DELIMITER SEMICOLON\nVARIABLE \"v\" ") +
                              c.kind_line + "\nVARIABLE \"k\" COUNT\n";
    ASSERT_GE(load(std::string("K").append(std::to_string(++k)), param, std::string(c.text) + ";1\n"), 0);
    const Variable& v = set_->vars[0];
    EXPECT_EQ(v.n_valid + v.n_missing + v.n_invalid, 1);
    const std::string got = v.n_valid == 1 ? "valid" : v.n_missing == 1 ? "missing" : "invalid";
    EXPECT_EQ(got, c.expect);
  }
}

TEST_F(DataReaderTest, FixedColumnsDropShortRecords) {
  const std::string param =
      "FIELD_DELIMITER NONE\nVARIABLE \"Id\" ID\nSTARTLEN 1 3\n"
      "VARIABLE \"Rent\" QUANTITATIVE\nSTARTLEN 4 6\nDECIMALS 1\n"
      "VARIABLE \"Zone\" CATEGORIAL 2\nSTARTLEN 10 1\nVAL A \"a\"\nVAL B \"b\"\n";
  EXPECT_EQ(load("Fixed", param, "x01 123.5A\nx02  99.2B\nshort\nx03  -1.0b\nx04\n"), 2);
  EXPECT_EQ(set_->n_units, 3);  // five records read, two too short
  EXPECT_EQ(listing(), listed(format_message(message(143), 3)) + listed(format_message(message(143), 5)));
  const Variable& rent = set_->vars[1];
  EXPECT_EQ(rent.n_valid, 3);
  EXPECT_DOUBLE_EQ(rent.min, -1.0);
  EXPECT_DOUBLE_EQ(rent.max, 123.5);
  EXPECT_EQ(set_->vars[2].n_valid, 3);  // "b" matches the code "B"
  EXPECT_EQ(set_->vars[0].width, 3);
}

TEST_F(DataReaderTest, DelimitedUnitsFollowTheParameterFile) {
  EXPECT_EQ(load("Few", "N_UNITS 2\nFIELD_DELIMITER SPACE\nVARIABLE \"a\" COUNT\n", "1\n2\n3\n"), 0);
  EXPECT_EQ(set_->n_units, 2);
  EXPECT_EQ(set_->vars[0].max, 2);
}

// Inputs that must be refused or listed, never crash, each with its text.
TEST_F(DataReaderTest, HostileInputs) {
  const std::string param = "FIELD_DELIMITER COMMA\nVARIABLE \"a\" COUNT\nVARIABLE \"b\" QUANTITATIVE\n";
  // An empty data file: nothing to load.
  EXPECT_EQ(load("Empty", param, ""), -1);
  EXPECT_NE(ui->boxes.back().text.find(format_message(message(141), 0, 0)), std::string::npos);
  EXPECT_TRUE(set_->cache_name.empty());
  // A binary file: no record has the two fields, and the reading stops early.
  std::string binary;
  for (int i = 0; i < 4000; ++i) binary += static_cast<char>((i * 37) % 256);
  EXPECT_EQ(load("Binary", param, binary), -1);
  // A line far past 8192 characters and a record of 1001 fields are read whole.
  std::string wide = "1,2";
  for (int i = 0; i < 999; ++i) wide += ",9";
  EXPECT_EQ(load("Long", param, "5," + std::string(20000, '7') + "\n" + wide + "\n"), 1);
  EXPECT_EQ(set_->n_units, 2);
  EXPECT_EQ(set_->vars[0].n_valid, 2);
  EXPECT_EQ(set_->vars[1].n_invalid, 1);  // forty digits or more are not a number
  // Thousands of bad values are all listed and counted.
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "x,y\n";
  EXPECT_EQ(load("Many", param, many), 10000);
  EXPECT_EQ(set_->vars[1].n_invalid, 5000);
}

TEST_F(DataReaderTest, EarlyStopRefusesTheDataSet) {
  std::string lines;
  for (int i = 0; i < 20; ++i) lines += "1\n";
  EXPECT_EQ(load("Narrow", "FIELD_DELIMITER COMMA\nVARIABLE \"a\" COUNT\nVARIABLE \"b\" COUNT\n", lines), -1);
  EXPECT_EQ(ui->boxes.size(), 1u);
  EXPECT_TRUE(set_->cache_name.empty());
  EXPECT_EQ(listing(), [] {
    std::string text;
    for (int r = 1; r <= 11; ++r) text += listed(format_message(message(159), r));
    return text;
  }());
}

TEST_F(DataReaderTest, MissingDataFileAndScratchFolder) {
  DataSet& set = new_set("Gone", "FIELD_DELIMITER COMMA\nVARIABLE \"a\" COUNT\n", "1\n");
  ASSERT_EQ(read_parameter_file(set), STATUS_OK);
  std::filesystem::remove(set.data_path);  // disappears between the loader's check and the reading
  EXPECT_EQ(read_data_file(set), -1);
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_NE(ui->boxes[0].text.find(format_message(message(61), set.data_path.c_str())), std::string::npos);
  files.write("again.txt", "1\n");
  set.data_path = files.file("again.txt");
  shell().scratch_dir = files.dir() + "missing-folder/";
  EXPECT_EQ(read_data_file(set), -1);
  EXPECT_EQ(ui->boxes.size(), 2u);
}

TEST_F(DataReaderTest, FreeingRemovesTheScratchFiles) {
  ASSERT_EQ(load("Tidy", "FIELD_DELIMITER COMMA\nVARIABLE \"a\" COUNT\n", "1\n2\n"), 0);
  const std::string cache = scratch.file(set_->cache_name);
  files.write("unused", "");
  std::FILE* view = std::fopen((cache + ".dat").c_str(), "w");
  std::fclose(view);
  ASSERT_TRUE(std::filesystem::exists(cache));
  // A second data set of the same name would get the next cache number.
  ASSERT_EQ(load("Tidy", "FIELD_DELIMITER COMMA\nVARIABLE \"a\" COUNT\n", "1\n"), 0);
  EXPECT_EQ(set_->cache_name, "Tidy-01.bin");
  free_data_set(0);
  EXPECT_FALSE(std::filesystem::exists(cache));
  EXPECT_FALSE(std::filesystem::exists(cache + ".dat"));
  EXPECT_EQ(data_set_at(0), nullptr);
}

}  // namespace
}  // namespace kolm

namespace kolm {
namespace {

// The record splitter's fast path must give exactly the shared tokenizer's fields.
TEST(SplitRecord, AgreesWithTheSharedTokenizer) {
  const char alphabet[] = {'a', '7', ',', ';', ' ', ' ', '"', '\t', '#', '.'};
  unsigned seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };
  std::vector<std::string_view> fast;
  std::vector<std::string_view> full;
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    const unsigned length = next() % 24;
    const bool plain = round % 2 == 0;  // half the lines keep to the fast path's characters
    for (unsigned k = 0; k < length; ++k) line += alphabet[next() % (plain ? 6 : 10)];
    for (int delimiter : {',', ';', ' '}) {
      const int max_fields = round % 7 == 0 ? 2 : MAX_FIELDS;
      std::string a = line;
      std::string b = line;
      int status = 0;
      const int n_fast = split_record(a.data(), a.size(), max_fields, delimiter, fast);
      const int n_full = split_fields_inplace(b.data(), b.size(), max_fields, delimiter, status, full);
      ASSERT_EQ(n_fast, n_full) << "[" << line << "] " << static_cast<char>(delimiter);
      for (int f = 0; f < n_fast; ++f) {
        ASSERT_EQ(fast[static_cast<size_t>(f)], full[static_cast<size_t>(f)]) << "[" << line << "]";
      }
    }
  }
}

}  // namespace
}  // namespace kolm
