/*
 * Checks that a data set survives being written out as text and read in again. Loading reads the
 * description first, because the data are read according to its variables, and leaves the records
 * in a cache. Saving takes the records from that cache and writes data and description as two
 * files, which are then loaded as a second data set and compared with the first. One test does
 * this with the shipped examples, the other pins the exact characters written.
 */
#include <gtest/gtest.h>

#include "data_set_fixture.h"
#include "datasets/cache_layout.h"
#include "datasets/data_reader.h"
#include "datasets/data_text_writer.h"
#include "datasets/param_file.h"
#include "core/diagnostics.h"

namespace kolm {
namespace {

using test::DataSetTest;

class SaveTest : public DataSetTest {
 protected:
  // Returns a reference into the current slot. Callers go on using an earlier reference after
  // loading another set, so opening a slot must not move the sets already there.
  DataSet& load(const std::string& name, const std::string& param_path, const std::string& data_path) {
    EXPECT_TRUE(new_data_set_slot());
    DataSet& set = *current_data_set();
    set.name = name;
    set.param_path = param_path;
    set.data_path = data_path;
    EXPECT_EQ(read_parameter_file(set), STATUS_OK) << diagnostics().text();
    // Zero or more is accepted, not just zero, because data with faulty values still load, as
    // those of WrittenLinesFollowTheFormats do.
    EXPECT_GE(read_data_file(set), 0);
    return set;
  }
  // Writes the data and the description, then loads them again as another data set.
  DataSet& save_and_reload(DataSet& set, int delimiter) {
    // The names come from the set's own: "survey" is saved as survey-saved.dat and
    // survey-saved.txt and comes back as "survey2".
    const std::string data = files.file(set.name + "-saved.dat");
    const std::string param = files.file(set.name + "-saved.txt");
    EXPECT_TRUE(write_data_text(set, cache_path(set), data, delimiter));
    // Both files need the same delimiter, since the description tells the reader how to split the
    // data.
    EXPECT_TRUE(write_parameter_file(set, param, delimiter));
    return load(set.name + "2", param, data);
  }
  static std::string example(const std::string& name) { return std::string(KOLM_FIXTURES) + "/../../examples/" + name; }
};

void expect_same_description(const DataSet& a, const DataSet& b) {
  // Fatal, because the loop below indexes both lists by the length of the first.
  ASSERT_EQ(a.vars.size(), b.vars.size());
  EXPECT_EQ(a.n_units, b.n_units);
  EXPECT_EQ(a.headings, b.headings);
  for (size_t i = 0; i < a.vars.size(); ++i) {
    const Variable& x = a.vars[i];
    const Variable& y = b.vars[i];
    SCOPED_TRACE(x.long_name);
    EXPECT_EQ(x.long_name, y.long_name);
    EXPECT_EQ(x.short_name, y.short_name);
    EXPECT_EQ(x.kind, y.kind);
    EXPECT_EQ(x.weight, y.weight);
    EXPECT_EQ(x.category_codes, y.category_codes);
    EXPECT_EQ(x.category_labels, y.category_labels);
    EXPECT_EQ(x.n_valid, y.n_valid);
    EXPECT_EQ(x.n_missing + x.n_invalid, y.n_missing + y.n_invalid);  // invalid values are saved as missing
    // Classes, thresholds and the range are compared for numeric variables only.
    if (!x.is_numeric()) continue;
    EXPECT_EQ(x.threshold_type, y.threshold_type);
    EXPECT_EQ(x.n_classes, y.n_classes);
    EXPECT_DOUBLE_EQ(x.mean, y.mean);
    EXPECT_DOUBLE_EQ(x.min, y.min);
    EXPECT_DOUBLE_EQ(x.max, y.max);
    // Explicit thresholds come from the description and must return exactly. For other types only
    // the type and the number of classes are compared. Entries beyond n_classes are left out.
    if (x.threshold_type == THRESHOLD_EXPLICIT) {
      EXPECT_EQ(std::vector<double>(x.thresholds.begin(), x.thresholds.begin() + x.n_classes),
                std::vector<double>(y.thresholds.begin(), y.thresholds.begin() + y.n_classes));
    }
  }
}

// Every example loads, and saving it (data and description) gives a data set that loads back the
// same, with each delimiter.
TEST_F(SaveTest, ExamplesSurviveSavingAndLoading) {
  const struct {
    const char* name;
    const char* param;
    const char* data;
    int delimiter;
  } examples[] = {
      {"survey", "survey.TXT", "survey.csv", ','},
      {"households", "households.TXT", "households.dat", ' '},
      {"shops", "shops.TXT", "shops.csv", ';'},
  };
  for (const auto& e : examples) {
    SCOPED_TRACE(e.name);
    DataSet& original = load(e.name, example(e.param), example(e.data));
    // The writer reads records from the cache, so without one there is nothing to save.
    ASSERT_FALSE(original.cache_name.empty());
    expect_same_description(original, save_and_reload(original, e.delimiter));
  }
}

TEST_F(SaveTest, WrittenLinesFollowTheFormats) {
  files.write("w.txt", "HEADINGS YES\nFIELD_DELIMITER COMMA\nVARIABLE \"Name\" NAME ID\n"
                       "VARIABLE \"Zone\" ZONE CATEGORIAL 2\nVAL n \"North\"\nVAL s \"South\"\n"
                       "VARIABLE \"Income\" INC QUANTITATIVE\nVARIABLE \"Kids\" KIDS COUNT\n");
  // The second record has an empty name, an invalid income and the missing code for kids; the
  // third has a zone, q, that is not among the categories.
  files.write("w.csv", "N,Z,I,K\n\"Ann Lee\",n,12.5,2\n\"\",s,x,-9999\nBo,q,7.25,10\n");
  DataSet& set = load("W", files.file("w.txt"), files.file("w.csv"));
  ASSERT_TRUE(write_data_text(set, cache_path(set), files.file("out.txt"), ';'));
  // Missing and invalid values print the missing code right-aligned; codes, not numbers, for
  // categories; IDs with a blank or empty ones are quoted so they read back as one field.
  EXPECT_EQ(files.read("out.txt"),
            "\"NAME\",\"ZONE\",\"INC\",\"KIDS\"\n"
            "\"Ann Lee\";    n;12.50;    2\n"
            "\"\"       ;    s;-9999;-9999\n"
            "Bo     ;-9999; 7.25;   10\n");
  // Describes out.txt by hand. Its heading line is written with commas although the records use
  // semicolons; HEADINGS YES keeps that line out of the records, so three units remain.
  files.write("w2.txt", "HEADINGS YES\nFIELD_DELIMITER SEMICOLON\nVARIABLE \"Name\" NAME ID\n"
                        "VARIABLE \"Zone\" ZONE CATEGORIAL 2\nVAL n \"North\"\nVAL s \"South\"\n"
                        "VARIABLE \"Income\" INC QUANTITATIVE\nVARIABLE \"Kids\" KIDS COUNT\n");
  DataSet& back = load("W3", files.file("w2.txt"), files.file("out.txt"));
  EXPECT_EQ(back.n_units, 3);
  // Zone q was invalid in the first load but was written as -9999, so it now counts as missing;
  // the income "x" went the same way.
  EXPECT_EQ(back.vars[1].n_missing, 1);
  EXPECT_EQ(back.vars[2].n_missing, 1);
  // The field was padded to "   10", and the blanks must not disturb the number.
  EXPECT_EQ(back.vars[3].max, 10);
}

}  // namespace
}  // namespace kolm
