#include <gtest/gtest.h>

#include <filesystem>

#include "data_set_fixture.h"
#include "platform/byte_io.h"
#include "datasets/cache_layout.h"
#include "datasets/data_reader.h"
#include "core/field_splitter.h"
#include "core/fields.h"
#include "datasets/documentation.h"
#include "datasets/statistics.h"
#include "datasets/load_data_set.h"
#include "datasets/param_file.h"
#include "core/diagnostics.h"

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
    EXPECT_EQ(read_parameter_file(set), STATUS_OK) << diagnostics().text();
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
  // A bad value per kind in record 3, record 4 short in both passes, and the weight of record 5
  // written as the invalid-value code.
  EXPECT_EQ(errors, 3 + 2 + 1);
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
  EXPECT_EQ(set.vars[4].n_valid, 3);    // -998 read from the file is the invalid-value code
  EXPECT_EQ(set.vars[4].n_invalid, 1);

  const std::string expected_listing = listed(format_message(message(159), 4)) + "Rec. 3:\n" +
                                       listed(format_message(message(139), 1, "Income", "abc")) +
                                       listed(format_message(message(139), 2, "Children", "x1")) +
                                       listed(format_message(message(139), 3, "Sex", "Q")) +
                                       listed(format_message(message(138), 4, 5, 2)) + "Rec. 5:\n" +
                                       listed(format_message(message(862), 5, "Weight", "-998"));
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

struct StoredRecord {
  std::string unit;
  double age;
  double income;
  std::int32_t kids;
  std::int32_t region;  // category number
};

struct DelimiterFamilyCase {
  const char* name;
  std::string param;
  std::string data;
  std::vector<StoredRecord> stored;
  int short_record;  // listed as having too few fields (four)
};

std::string slurp_fixture(const std::string& path) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  std::string text;
  char chunk[4096];
  for (size_t got; in != nullptr && (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;) text.append(chunk, got);
  if (in != nullptr) std::fclose(in);
  return text;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Comma and semicolon: an empty field is the missing value of its variable and "" in quotes is
// one quote; nothing moves to another variable. Blank: a run of blanks is one separator, so an
// empty value is written as "".
TEST_F(DataReaderTest, EmptyFieldsKeepEveryValueInItsVariable) {
  const double m = -9999.0;  // the configured missing-value codes
  const std::int32_t mi = -9999;
  const std::string param = slurp_fixture(fixture("empty_fields.txt"));
  const std::string data = slurp_fixture(fixture("empty_fields.csv"));
  const std::vector<StoredRecord> delimited = {
      {"u1", 34, 2100, 1, 1}, {"u2", m, 1800, 2, 0}, {"u\"3", 51, m, 0, 1}, {"u4", m, 1500, mi, 0}, {"u6", 45, 1600, 1, 1}};
  const DelimiterFamilyCase cases[] = {
      {"comma", param, data, delimited, 5},
      {"semicolon", replaced(param, "COMMA", "SEMICOLON"), replaced(data, ",", ";"), delimited, 5},
      {"blank", replaced(param, "COMMA", "TAB"), "u1 34 2100 1 8\nu2  1800 2 7\n\"u 3\"  51 \"\" 0 8\nu4\t\t41\t1500 2 7\n",
       {{"u1", 34, 2100, 1, 1}, {"u 3", 51, m, 0, 1}, {"u4", 41, 1500, 2, 0}}, 2},
  };
  for (const DelimiterFamilyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(load(std::string("E") + c.name, c.param, c.data), 2);
    EXPECT_EQ(listing(), listed(format_message(message(159), c.short_record)) +
                             listed(format_message(message(138), c.short_record, 5, 4)));
    const DataSet& set = *set_;
    ASSERT_EQ(set.n_units, static_cast<std::int32_t>(c.stored.size()));
    const std::vector<unsigned char> bytes = cache_bytes();
    ASSERT_EQ(bytes.size(), c.stored.size() * static_cast<size_t>(set.record_size));
    int missing_age = 0;
    for (size_t r = 0; r < c.stored.size(); ++r) {
      const StoredRecord& want = c.stored[r];
      const auto at = [&](int variable) {
        return bytes.data() + r * static_cast<size_t>(set.record_size) + set.value_offsets[static_cast<size_t>(variable)];
      };
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(at(0))), want.unit) << r;
      EXPECT_EQ(get_le_double(at(1)), want.age) << r;
      EXPECT_EQ(get_le_double(at(2)), want.income) << r;
      EXPECT_EQ(get_le32(at(3)), want.kids) << r;
      EXPECT_EQ(get_le32(at(4)), want.region) << r;
      missing_age += want.age == m;
    }
    EXPECT_EQ(set.vars[1].n_missing, missing_age);
    EXPECT_EQ(set.vars[1].n_invalid + set.vars[2].n_invalid + set.vars[3].n_invalid + set.vars[4].n_invalid, 0);
  }
}

// A value written as the configured missing or invalid code counts as that code at load, in the
// statistics pass and in the report alike, and the error listing says so for each such value.
TEST_F(DataReaderTest, ValuesEqualToACodeCountAsThatCodeEverywhere) {
  const std::string param =
      "MISSING_VALUE 99\nFIELD_DELIMITER COMMA\nVARIABLE \"Score\" SCORE QUANTITATIVE\nWEIGHT W\n"
      "VARIABLE \"Visits\" VISITS COUNT\nVARIABLE \"Zone\" ZONE CATEGORIAL 2\nVAL n \"North\"\nVAL s \"South\"\n"
      "VARIABLE \"Weight\" W QUANTITATIVE\n";
  const std::string data = "1.5,2,n,1\n-998,3,s,2\n-9999,-998,-998,1\n4,-9999,n,-998.0\n99,1,-9999,2\n";
  ASSERT_EQ(load("Codes", param, data), 7);
  struct Counts {
    int valid, missing, invalid;
  };
  const Counts want[] = {{2, 2, 1}, {3, 1, 1}, {3, 1, 1}, {4, 0, 1}};
  const auto check = [&](const char* pass) {
    for (size_t i = 0; i < 4; ++i) {
      const Variable& v = set_->vars[i];
      EXPECT_EQ(v.n_valid, want[i].valid) << pass << " " << v.long_name;
      EXPECT_EQ(v.n_missing, want[i].missing) << pass << " " << v.long_name;
      EXPECT_EQ(v.n_invalid, want[i].invalid) << pass << " " << v.long_name;
    }
    // Only the first score has a usable weight: the 4 of record 4 is weighted by the invalid code.
    EXPECT_DOUBLE_EQ(set_->vars[0].mean, 1.5) << pass;
    EXPECT_DOUBLE_EQ(set_->vars[0].total_weight, 1.0) << pass;
  };
  check("load");
  EXPECT_EQ(listing(), "Rec. 2:\n" + listed(format_message(message(862), 1, "Score", "-998")) + "Rec. 3:\n" +
                           listed(format_message(message(863), 1, "Score", "-9999")) +
                           listed(format_message(message(862), 2, "Visits", "-998")) +
                           listed(format_message(message(862), 3, "Zone", "-998")) + "Rec. 4:\n" +
                           listed(format_message(message(863), 2, "Visits", "-9999")) +
                           listed(format_message(message(862), 4, "Weight", "-998.0")) + "Rec. 5:\n" +
                           listed(format_message(message(863), 3, "Zone", "-9999")));
  for (Variable& v : set_->vars) v.needs_classes = v.is_numeric();
  ASSERT_EQ(compute_statistics(*set_, false), 1);
  check("statistics");
  for (Variable& v : set_->vars) v.needs_classes = true;
  const std::string report = files.file("codes.stat");
  ASSERT_EQ(distribution_report(*set_, cache_path(*set_), report), 1);
  check("report");
  const std::string text = slurp_fixture(report);
  for (const Counts& c : want) {
    EXPECT_NE(text.find(format_message(message(165), c.invalid, c.missing)), std::string::npos) << text;
  }
}

// A weight is a code only by the codes of its own kind: with the real missing-value code 2.5
// (whole-number code 2), a QUANTITATIVE weight of 2 weighs 2 at load and in the statistics.
TEST_F(DataReaderTest, WeightsAreCodesOnlyByTheirOwnKind) {
  shell().settings.missing_value_code = 2.5;
  shell().settings.missing_value_int = 2;
  ASSERT_EQ(load("Weighted", "FIELD_DELIMITER COMMA\nVARIABLE \"Score\" QUANTITATIVE\nWEIGHT W\nVARIABLE \"W\" QUANTITATIVE\n",
                 "1,2\n3,1\n"), 0);
  const Variable& score = set_->vars[0];
  EXPECT_DOUBLE_EQ(score.total_weight, 3.0);
  EXPECT_DOUBLE_EQ(score.mean, 5.0 / 3.0);
  set_->vars[0].needs_classes = true;
  ASSERT_EQ(compute_statistics(*set_, false), 1);
  EXPECT_DOUBLE_EQ(score.total_weight, 3.0);
  EXPECT_DOUBLE_EQ(score.mean, 5.0 / 3.0);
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
  // The box says the file is empty, not that 0 records were expected.
  EXPECT_NE(ui->boxes.back().text.find(format_message(message(1051), set_->data_path.c_str())), std::string::npos)
      << ui->boxes.back().text;
  EXPECT_TRUE(set_->cache_name.empty());
  // A binary file: no record has the two fields, and the reading stops early.
  std::string binary;
  for (int i = 0; i < 4000; ++i) binary += static_cast<char>((i * 37) % 256);
  EXPECT_EQ(load("Binary", param, binary), -1);
  // A line past the line limit is listed once and left out; a record of 1001 fields is read.
  std::string wide = "1,2";
  for (int i = 0; i < 999; ++i) wide += ",9";
  EXPECT_EQ(load("Long", param, "5," + std::string(20000, '7') + "\n" + wide + "\n6," + std::string(41, '7') + "\n"), 2);
  EXPECT_EQ(set_->n_units, 2);
  EXPECT_EQ(set_->vars[0].n_valid, 2);
  EXPECT_EQ(set_->vars[1].n_invalid, 1);  // forty digits or more are not a number
  EXPECT_EQ(listing().find(listed(format_message(message(860), 1, 8191))), 0u) << listing();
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

// Blank-delimited records keep the shared tokenizer's rules: the splitter's fast path must give
// exactly its fields.
TEST(SplitRecord, BlankDelimiterAgreesWithTheSharedTokenizer) {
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
    const int max_fields = round % 7 == 0 ? 2 : MAX_FIELDS;
    std::string a = line;
    std::string b = line;
    int status = 0;
    const int n_fast = split_record(a.data(), a.size(), max_fields, ' ', fast);
    const int n_full = split_fields_inplace(b.data(), b.size(), max_fields, ' ', status, full);
    ASSERT_EQ(n_fast, n_full) << "[" << line << "]";
    for (int f = 0; f < n_fast; ++f) {
      ASSERT_EQ(fast[static_cast<size_t>(f)], full[static_cast<size_t>(f)]) << "[" << line << "]";
    }
  }
}

struct SplitCase {
  const char* line;
  char delimiter;
  std::vector<std::string> fields;
};

std::vector<std::string> split_copy(std::string line, char delimiter, int max_fields = MAX_FIELDS) {
  std::vector<std::string_view> views;
  const int n = split_record(line.data(), line.size(), max_fields, delimiter, views);
  EXPECT_EQ(n, static_cast<int>(views.size()));
  return {views.begin(), views.end()};
}

// Comma and semicolon: an empty field is a field; "" in quotes is one quote. Blank: a run of
// blanks (or tabs) is one separator.
TEST(SplitRecord, EmptyFieldsAndDoubledQuotes) {
  const SplitCase cases[] = {
      {"u2,,1800,2,7", ',', {"u2", "", "1800", "2", "7"}},
      {"u2;;1800;2;7", ';', {"u2", "", "1800", "2", "7"}},
      {",a", ',', {"", "a"}},
      {"a,", ',', {"a", ""}},
      {"a,b, ", ',', {"a", "b", ""}},
      {"1, ,3", ',', {"1", "", "3"}},
      {" a , b", ',', {"a ", "b"}},  // blanks before a field are skipped, after it kept
      {"a\tb,c", ',', {"a b", "c"}},
      {"\"u\"\"2\",1800", ',', {"u\"2", "1800"}},
      {"\"\"\"\"", ';', {"\""}},
      {"\"\",x", ',', {"", "x"}},
      {"\"a,b\",c", ',', {"a,b", "c"}},
      {"a,b;c", ';', {"a,b", "c"}},
      {"\"ab\" ,c", ',', {"ab", "c"}},  // blanks after the closing quote are dropped
      {"\"ab\"x y,c", ',', {"abx y", "c"}},
      {"x\"y\"z,c", ',', {"x\"y\"z", "c"}},  // a quote inside an unquoted field is text
      {"\"open,c", ',', {"open,c"}},
      {"a,b#c,d", ',', {"a", "b"}},
      {"", ',', {}},
      {"  \t ", ';', {}},
      {"a  b", ' ', {"a", "b"}},
      {"a\t\tb ", ' ', {"a", "b"}},
      {"\"\" b", ' ', {"", "b"}},
      {"a,,b", ' ', {"a,,b"}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(split_copy(c.line, c.delimiter), c.fields) << "[" << c.line << "] " << c.delimiter;
  }
  EXPECT_EQ(split_copy("a,,b,c", ',', 2), (std::vector<std::string>{"a", ""}));
}

// Fields written the usual way (each quoted, inner quotes doubled) come back as they were.
TEST(SplitRecord, QuotedFieldsComeBackWhole) {
  const char alphabet[] = {'a', ' ', ',', ';', '"', '7'};
  unsigned seed = 777;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };
  for (int round = 0; round < 5000; ++round) {
    for (char delimiter : {',', ';'}) {
      std::vector<std::string> fields(1 + next() % 6);
      std::string line;
      for (size_t f = 0; f < fields.size(); ++f) {
        for (unsigned k = next() % 6; k > 0; --k) fields[f] += alphabet[next() % 6];
        std::string quoted = "\"";
        for (char c : fields[f]) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        line += (f == 0 ? "" : std::string(1, delimiter)) + quoted + "\"";
      }
      ASSERT_EQ(split_copy(line, delimiter), fields) << "[" << line << "]";
    }
  }
}

}  // namespace
}  // namespace kolm
