// Saving data sets: what is saved loads back with the same values and statistics, the missing
// code fits its column, and a save that fails leaves the earlier files as they were.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <cmath>
#include <filesystem>
#include <random>

#include "core/diagnostics.h"
#include "datasets/cache_layout.h"
#include "datasets/data_set_fixture.h"
#include "datasets/data_set_save.h"
#include "datasets/data_text_writer.h"
#include "datasets/load_data_set.h"
#include "formats/cache_format.h"

namespace kolm {
namespace {

namespace fs = std::filesystem;
using test::DataSetTest;

std::string example(const std::string& name) { return std::string(KOLM_SOURCE_DIR) + "/examples/" + name; }

// A data set of every kind: decimals and negative values, missing and invalid values, categories
// with letter and digit codes, IDs with blanks, quotes and none at all, a weight, explicit
// thresholds and changed class counts.
const char* const MIXED_PARAM =
    "HEADINGS YES\nMISSING_VALUE -9999\nFIELD_DELIMITER SEMICOLON\n"
    "VARIABLE \"Name\" NAME ID\n"
    "VARIABLE \"Zone\" ZONE CATEGORIAL 5\nVAL n \"North\"\nVAL s \"South\"\nVAL 12 \"Twelve\"\n"
    "VAL \"s e\" \"South east\"\nVAL n,e \"North east\"\nWEIGHT WGT\n"
    "VARIABLE \"Weight\" WGT QUANTITATIVE\nDECIMALS 3\n"
    "VARIABLE \"Balance\" BAL QUANTITATIVE\nDECIMALS 2\nWEIGHT WGT\nTHRESHOLDS -50 0 10 100\n"
    "VARIABLE \"Kids\" KIDS COUNT\nCLASSES 3\n"
    "VARIABLE \"Level\" LEV QUANTITATIVE\nCLASSES 2\nTHRESHOLDS EQUAL_FREQUENCY\n";
const char* const MIXED_DATA =
    "N;Z;W;B;K;L\n"
    "\"Ann Lee\";n;1.250;-12.5;2;7\n"
    "\"\";s;0.5;x;-9999;-3\n"
    "Bo;q;2;1234.56;10;12\n"
    "\"O'Hara\";12;0.75;-0.01;0;-9999\n"
    "\"a;b\";\"s e\";1;0;1;0\n"
    "Cy;n,e;1.5;5;2;3\n";

SaveRequest save_request(int slot, const std::string& path, int delimiter, const std::string& missing_code = "") {
  SaveRequest request;
  request.slot = slot;
  request.output_path = path;
  request.delimiter = delimiter;
  request.missing_code = missing_code;
  return request;
}

class SaveTest : public DataSetTest {
 protected:
  DataSet& load(const std::string& name, const std::string& param, const std::string& data) {
    EXPECT_TRUE(new_data_set_slot());
    DataSet& set = *current_data_set();
    const LoadResult result = load_data_set(set, LoadRequest{data, param, name});
    EXPECT_EQ(result.outcome, LoadOutcome::Loaded) << diagnostics().text();
    ++data_sets().n_open_data_sets;
    return set;
  }
  int slot_of(const DataSet& set) { return find_data_set(set.name); }

  // Every unit's values, missing and invalid ones as one code: they are saved alike.
  static std::vector<std::vector<std::string>> unit_values(const DataSet& set) {
    std::vector<std::vector<std::string>> units;
    CacheReader reader;
    EXPECT_TRUE(reader.open(cache_path(set), set.record_size));
    const Settings& s = shell().settings;
    for (std::int32_t r = 0; r < set.n_units; ++r) {
      const unsigned char* record = reader.next();
      EXPECT_NE(record, nullptr);
      if (record == nullptr) break;
      std::vector<std::string> unit;
      for (size_t i = 0; i < set.vars.size(); ++i) {
        const Variable& v = set.vars[i];
        const unsigned char* at = record + set.value_offsets[i];
        if (v.kind == ID) {
          unit.emplace_back(reinterpret_cast<const char*>(at), strnlen(reinterpret_cast<const char*>(at), v.width + 1));
          while (!unit.back().empty() && unit.back().back() == ' ') unit.back().pop_back();
          continue;
        }
        const double x = record_value(set, record, static_cast<int>(i));
        const bool lost = x == s.missing_value_code || x == s.invalid_value_code ||
                          (v.kind == CATEGORIAL && (x < 0 || x >= v.n_classes));
        unit.push_back(lost ? "missing" : format_text("%.10g", x));
      }
      units.push_back(unit);
    }
    return units;
  }

  static void expect_same(const DataSet& a, const DataSet& b) {
    EXPECT_EQ(unit_values(a), unit_values(b));
    ASSERT_EQ(a.vars.size(), b.vars.size());
    for (size_t i = 0; i < a.vars.size(); ++i) {
      const Variable& x = a.vars[i];
      const Variable& y = b.vars[i];
      SCOPED_TRACE(x.short_name);
      EXPECT_EQ(x.kind, y.kind);
      EXPECT_EQ(x.weight, y.weight);
      EXPECT_EQ(x.category_codes, y.category_codes);
      EXPECT_EQ(x.n_valid, y.n_valid);
      EXPECT_EQ(x.n_missing + x.n_invalid, y.n_missing + y.n_invalid);
      EXPECT_EQ(x.n_classes, y.n_classes);
      EXPECT_EQ(x.threshold_type, y.threshold_type);
      if (!x.is_numeric()) continue;
      EXPECT_DOUBLE_EQ(x.mean, y.mean);
      EXPECT_DOUBLE_EQ(x.stdev, y.stdev);
      EXPECT_DOUBLE_EQ(x.min, y.min);
      EXPECT_DOUBLE_EQ(x.max, y.max);
      if (x.threshold_type == THRESHOLD_EXPLICIT) {
        const auto bounds = [](const Variable& v) {
          return std::vector<double>(v.thresholds.begin(), v.thresholds.begin() + v.n_classes + 1);
        };
        EXPECT_EQ(bounds(x), bounds(y));
      }
    }
  }
};

// Every example and a data set of every kind, saved in each delimiter (with and without the
// heading line and quoted IDs), loads back with the same values, statistics and classes.
TEST_F(SaveTest, SavedDataSetsLoadBackTheSame) {
  files.write("mixed.txt", MIXED_PARAM);
  files.write("mixed.csv", MIXED_DATA);
  const struct {
    const char* name;
    std::string param, data;
  } sources[] = {
      {"survey", example("survey.TXT"), example("survey.csv")},
      {"households", example("households.TXT"), example("households.dat")},
      {"shops", example("shops.TXT"), example("shops.csv")},
      {"mixed", files.file("mixed.txt"), files.file("mixed.csv")},
  };
  int copy = 0;
  for (const auto& source : sources) {
    DataSet& original = load(source.name, source.param, source.data);
    for (int choice = 0; choice < 3; ++choice) {
      for (bool flags : {false, true}) {
        SCOPED_TRACE(std::string(source.name) + " delimiter " + std::to_string(choice) + (flags ? " flags" : ""));
        SaveRequest request;
        request.slot = slot_of(original);
        request.output_path = files.file("copy" + std::to_string(++copy) + "." + data_extension_for(delimiter_of_choice(choice)));
        request.delimiter = delimiter_of_choice(choice);
        request.headings = flags;
        request.quote_ids = flags;
        ASSERT_EQ(save_data_set(request), STATUS_OK) << diagnostics().text();
        EXPECT_TRUE(original.saved);
        DataSet& back = load(format_text("c%d", copy), parameter_path_for(request.output_path), request.output_path);
        expect_same(original, back);
        EXPECT_EQ(back.headings, flags);
      }
    }
  }
}

// IDs read from fixed columns may hold a double quote (quotes group fields) and '#' (outside
// quotes it ends the text): written between quotes, the quote doubled, they load back as they were.
TEST_F(SaveTest, FixedColumnIdsStayReadable) {
  files.write("f.TXT", "N_UNITS 3\nFIELD_DELIMITER NONE\nVARIABLE \"Id\" ID ID\nSTARTLEN 1 6\n"
                       "VARIABLE \"K\" K COUNT\nSTARTLEN 7 2\n");
  files.write("f.dat", "Ann\"B  3\nx y\"z  4\nNo #1  5\n");
  DataSet& original = load("f", files.file("f.TXT"), files.file("f.dat"));
  for (int choice = 0; choice < 3; ++choice) {
    const std::string out = files.file(format_text("f%d.dat", choice));
    ASSERT_EQ(save_data_set(save_request(find_data_set("f"), out, delimiter_of_choice(choice))), STATUS_OK);
    DataSet& back = load(format_text("b%d", choice), parameter_path_for(out), out);
    const auto units = unit_values(back);
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0], (std::vector<std::string>{"Ann\"B", "3"}));
    EXPECT_EQ(units[1], (std::vector<std::string>{"x y\"z", "4"}));
    EXPECT_EQ(units[2], (std::vector<std::string>{"No #1", "5"}));
    EXPECT_EQ(back.vars[1].mean, original.vars[1].mean);
  }
}

// The missing code is printed right-aligned in the column of each kind, which is widened when the
// code is longer; valid values keep their format. Expected lines from Python's % formatting.
TEST_F(SaveTest, MissingCodeFitsEveryColumn) {
  const struct {
    const char* statement;  // the variable's kind and decimals
    const char* values;     // two units, the second missing
    int code;
    const char* expected;
  } cases[] = {
      {"COUNT", "7\nx\n", -9999, "    7\n-9999\n"},  // narrow integer column, an invalid value
      {"COUNT", "7\nx\n", -1, " 7\n-1\n"},
      {"COUNT", "7\n-9999\n", -1, "    7\n   -1\n"},  // the column is as wide as the data's own code
      {"QUANTITATIVE", "3\n-9999\n", -9999, "    3\n-9999\n"},   // no decimals
      {"QUANTITATIVE\nDECIMALS 2", "1.5\n-9999\n", -9999, " 1.50\n-9999\n"},
      {"QUANTITATIVE\nDECIMALS 3", "-12.345\n-9999\n", 99, "-12.345\n     99\n"},  // negative, wider than code
      {"QUANTITATIVE\nDECIMALS 1", "-0.4\nx\n", -123456, "   -0.4\n-123456\n"},
      {"CATEGORIAL 1\nVAL A \"a\"", "A\n-9999\n", -9999, "    A\n-9999\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.statement) + " code " + std::to_string(c.code));
    reset_data_sets();
    files.write("w.txt", std::string("FIELD_DELIMITER SPACE\nVARIABLE \"V\" V ") + c.statement + "\n");
    files.write("w.dat", c.values);
    DataSet& set = load("w", files.file("w.txt"), files.file("w.dat"));
    const SaveRequest request = save_request(find_data_set("w"), files.file("out.dat"), ' ', std::to_string(c.code));
    ASSERT_EQ(save_data_set(request), STATUS_OK) << diagnostics().text();
    EXPECT_EQ(files.read("out.dat"), c.expected);
    EXPECT_EQ(set.missing_code, c.code);
    EXPECT_NE(files.read("out.TXT").find("MISSING_VALUE " + std::to_string(c.code) + "\n"), std::string::npos);
  }
}

// The writer's number text is printf's, ties and near-ties included, for every magnitude.
TEST(SaveNumbers, FixedTextIsPrintfs) {
  std::vector<double> values = {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.375, 2.675, 1.005, 1.115, -0.001, 0.045,
                                999999.995, 123456789.5, 1e9, 4.35, 1e15 + 0.3, 1e-7, 1e99, -1e300, 5e-324};
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  for (int i = 0; i < 200000; ++i) values.push_back(mantissa(random) * std::pow(10.0, static_cast<int>(random() % 14) - 3));
  for (int i = 0; i < 20000; ++i) values.push_back(static_cast<double>(random() % 2000000) / 1000.0 + 0.0005);  // near ties
  char text[FIXED_TEXT_SIZE];
  char expected[FIXED_TEXT_SIZE];
  int differ = 0;
  for (double x : values) {
    for (int decimals : {0, 1, 2, 3, 6}) {
      std::snprintf(expected, sizeof expected, "%.*f", decimals, x);
      const size_t n = format_fixed(x, decimals, text);
      if (std::string(text, n) != expected && ++differ < 10) ADD_FAILURE() << x << " with " << decimals << ": " << std::string(text, n) << " vs " << expected;
    }
  }
}

TEST(SavePaths, ParameterFileBesideTheDataFile) {
  const struct {
    const char* data;
    const char* param;
  } cases[] = {
      {"/d/x.csv", "/d/x.TXT"}, {"/d/X.TXT", "/d/X.TXT1"}, {"/d/x.txt", "/d/x.TXT1"},
      {"/d/x", "/d/x.TXT"},     {"/d.v2/x", "/d.v2/x.TXT"}, {"/d/x.TXT1", "/d/x.TXT"},
  };
  for (const auto& c : cases) EXPECT_EQ(parameter_path_for(c.data), c.param) << c.data;
}

TEST_F(SaveTest, RequestsAreCheckedBeforeAnythingIsWritten) {
  DataSet& set = load("shops", example("shops.TXT"), example("shops.csv"));
  const int slot = find_data_set("shops");
  const struct {
    SaveRequest request;
    int message_number;
  } cases[] = {
      {save_request(-1, files.file("a.dat"), ' '), 184},
      {save_request(slot, "", ' '), 67},
      {save_request(slot, files.file("a.dat"), ' ', "abc"), 410},
      {save_request(slot, files.file("a.dat"), ' ', " "), 410},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(save_data_set(c.request), STATUS_FAIL);
    EXPECT_NE(diagnostics().text().find(message(c.message_number)), std::string::npos) << diagnostics().text();
  }
  EXPECT_FALSE(fs::exists(files.file("a.dat")));
  EXPECT_TRUE(set.saved);
}

// The cache holds the values, so a data set saved over its own data and parameter files is whole.
TEST_F(SaveTest, SavingOverItsOwnFiles) {
  fs::copy_file(example("survey.csv"), files.file("s.csv"));
  fs::copy_file(example("survey.TXT"), files.file("s.TXT"));
  DataSet& original = load("s", files.file("s.TXT"), files.file("s.csv"));
  SaveRequest request = save_request(find_data_set("s"), files.file("s.csv"), ',');
  request.headings = true;
  ASSERT_EQ(save_data_set(request), STATUS_OK) << diagnostics().text();
  expect_same(original, load("s2", files.file("s.TXT"), files.file("s.csv")));
}

class StopAtOnce : public Progress {
 public:
  bool advance(const char*, std::int64_t, std::int64_t) override { return false; }
};

// A failed save keeps both earlier files byte for byte and leaves no temporary behind.
TEST_F(SaveTest, FailedSaveKeepsTheEarlierFiles) {
  DataSet& set = load("survey", example("survey.TXT"), example("survey.csv"));
  const int slot = find_data_set("survey");
  set.saved = false;
  StopAtOnce stop;
  struct Case {
    const char* what;
    std::function<void(const fs::path& folder)> prepare;
    Progress* progress;
  } cases[] = {
      {"parameter file's name taken by a folder", [](const fs::path& d) { fs::create_directory(d / "out.TXT"); }, nullptr},
      {"read-only data file", [](const fs::path& d) { fs::permissions(d / "out.dat", fs::perms::owner_read); }, nullptr},
      {"stopped while writing", [](const fs::path&) {}, &stop},
      {"folder not writable", [](const fs::path& d) { fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec); },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir folder;
    folder.write("out.dat", "old data\n");
    if (std::strcmp(c.what, "parameter file's name taken by a folder") != 0) folder.write("out.TXT", "old description\n");
    c.prepare(folder.path());
    const bool root_writes_anyway = ::geteuid() == 0 && std::strcmp(c.what, "folder not writable") == 0;
    SaveRequest request = save_request(slot, folder.file("out.dat"), ',');
    request.progress = c.progress;
    if (!root_writes_anyway) {
      EXPECT_EQ(save_data_set(request), STATUS_FAIL);
      EXPECT_FALSE(diagnostics().empty());
      EXPECT_FALSE(set.saved);
    }
    fs::permissions(folder.path(), fs::perms::owner_all);
    if (root_writes_anyway) continue;  // permissions do not stop the superuser
    EXPECT_EQ(folder.read("out.dat"), "old data\n");
    if (fs::is_regular_file(folder.file("out.TXT"))) {
      EXPECT_EQ(folder.read("out.TXT"), "old description\n");
    }
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(folder.path())) entries += entry.is_regular_file() || entry.is_directory();
    EXPECT_EQ(entries, 2) << "a temporary was left behind";
  }
}

}  // namespace
}  // namespace kolm
