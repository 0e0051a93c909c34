// A data file read on several threads in chunks of any size gives the cache, the error listing,
// the statistics and the failure of a reading on one thread in one chunk.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "data_set_fixture.h"
#include "datasets/content_description.h"
#include "datasets/data_reader.h"
#include "datasets/param_file.h"

namespace kolm {
namespace {

// Every figure the reading sets, as bit patterns, with its result, cache and listing.
struct Reading {
  int result = -1;
  std::string message;
  std::string cache;
  std::string listing;
  std::vector<std::uint64_t> figures;
};

class ChunkedReadingTest : public test::DataSetTest {
 protected:
  // The reading plan belongs to the whole program, not to one data set, so the default is put back
  // before the next test.
  void TearDown() override {
    set_reading_plan(ReadingPlan{});
    test::DataSetTest::TearDown();
  }

  // Loads one data set under the plan, copies out what the comparison needs and only then frees
  // the set, because freeing also deletes its cache file. A set of the same name that stayed
  // loaded would give the next reading another cache number.
  Reading read(const ReadingPlan& plan, const std::string& param, const std::string& data) {
    set_reading_plan(plan);
    DataSet& set = new_set("Chunks", param, data);
    EXPECT_EQ(read_parameter_file(set), STATUS_OK) << diagnostics().text();
    diagnostics().clear();
    Reading reading;
    reading.result = read_data_file(set);
    reading.message = diagnostics().text();
    reading.listing = scratch.read("errors");
    // A failed reading leaves no cache name, so there is no file to fetch and cache stays empty.
    if (reading.result >= 0) reading.cache = scratch.read(set.cache_name);
    reading.figures.push_back(static_cast<std::uint64_t>(set.n_units));
    for (const Variable& v : set.vars) {
      for (double x : {static_cast<double>(v.n_missing), static_cast<double>(v.n_invalid),
                       static_cast<double>(v.n_valid), static_cast<double>(v.width),
                       static_cast<double>(v.display_width), static_cast<double>(v.int_digits),
                       static_cast<double>(v.decimals), v.min, v.max, v.mean, v.stdev, v.sum, v.total_weight}) {
        // Comparing bits is stricter than ==, which takes 0.0 and -0.0 as equal. Sums of doubles
        // depend on the order of adding, so a mean or stdev joined from chunk subtotals could
        // differ in its last bit and would fail here.
        reading.figures.push_back(std::bit_cast<std::uint64_t>(x));
      }
      for (double x : v.thresholds) reading.figures.push_back(std::bit_cast<std::uint64_t>(x));
      for (std::int32_t n : v.class_counts) reading.figures.push_back(static_cast<std::uint64_t>(n));
    }
    free_data_set(data_sets().current_data_set);
    return reading;
  }

  // Reads data on one thread in one chunk, then in every other plan, and compares.
  void expect_same_everywhere(const std::string& param, const std::string& data) {
    // One mebibyte is far more than the data of these tests, so the reference reading meets no
    // chunk border.
    const Reading whole = read(ReadingPlan{1, size_t{1} << 20}, param, data);
    // Chunks of a few bytes spread a line over several chunks, and the plan with one thread and 5
    // bytes tests the borders without concurrency. The last plan takes the file in one chunk but
    // sets the size for records to 64 bytes.
    for (const ReadingPlan& plan : {ReadingPlan{2, 1}, ReadingPlan{3, 7}, ReadingPlan{4, 64}, ReadingPlan{2, 9000},
                                    ReadingPlan{1, 5}, ReadingPlan{2, 1 << 20, 64}}) {
      SCOPED_TRACE("threads " + std::to_string(plan.threads) + ", chunks of " + std::to_string(plan.chunk_bytes) +
                   " bytes, " + std::to_string(plan.record_bytes) + " of records");
      const Reading chunked = read(plan, param, data);
      EXPECT_EQ(chunked.result, whole.result);
      EXPECT_EQ(chunked.message, whole.message);
      EXPECT_EQ(chunked.listing, whole.listing);
      EXPECT_TRUE(chunked.cache == whole.cache);
      EXPECT_EQ(chunked.figures, whole.figures);
    }
  }
};

// Income is weighted by a variable declared after it, and its equal-frequency thresholds depend on
// the values of the whole file, so they agree only if every chunk has been counted.
const char* const DELIMITED =
    "FIELD_DELIMITER COMMA\nMISSING_VALUE 99\n"
    "VARIABLE \"Income\" INC QUANTITATIVE\nWEIGHT W\nTHRESHOLDS EQUAL_FREQUENCY\nCLASSES 3\n"
    "VARIABLE \"Children\" KIDS COUNT\n"
    "VARIABLE \"Sex\" SEX CATEGORIAL 2\nVAL M \"Male\"\nVAL F \"Female\"\n"
    "VARIABLE \"Weight\" W QUANTITATIVE\n";

// Faulty records everywhere: a line longer than any line may be, records without every field,
// quoted fields holding the delimiter and a line end, CRLF line ends, values that cannot be read,
// and a last line without its line end.
std::string faulty_records() {
  std::string data;
  for (int r = 0; r < 40; ++r) {
    data += std::to_string(r * 3.25) + "," + std::to_string(r % 4) + "," + (r % 3 == 0 ? "F" : "m") + "," +
            std::to_string(1 + r % 5) + (r % 2 == 0 ? "\r\n" : "\n");
    if (r == 5) data += std::string(9000, '7') + "\n";
    if (r == 9) data += "1,2\n";
    if (r == 14) data += "\"1,5\",2,\"F\nM\",1\n";
    // The first three fields cannot be read as their kinds, and the weight is the code for invalid
    // values. The line added at r 27 holds missing values instead: the missing code 99, an empty
    // field and a blank one.
    if (r == 20) data += "abc,x1,Q,-998\n";
    if (r == 27) data += "99,\"\",\"  \",\"2\"\r\n";
  }
  return data + "12.5,3,F,2";
}

TEST_F(ChunkedReadingTest, FaultyRecordsAcrossChunkBordersGiveTheSameReading) {
  const std::string data = faulty_records();
  expect_same_everywhere(DELIMITED, data);
  // An ID is measured before the records are built: the same file with one.
  expect_same_everywhere(std::string(DELIMITED) + "VARIABLE \"Name\" NAME ID\n",
                         [&] {
                           // Adds a name of 4 to 10 characters to each line, so the width of the
                           // ID depends on the longest name in the whole file. Lines are cut at
                           // every line feed, even the one inside quotes; that is enough, as each
                           // plan gets the same text.
                           std::string with_names;
                           size_t start = 0;
                           for (int r = 0; start < data.size(); ++r) {
                             size_t end = data.find('\n', start);
                             if (end == std::string::npos) end = data.size();
                             std::string line = data.substr(start, end - start);
                             const bool cr = !line.empty() && line.back() == '\r';
                             if (cr) line.pop_back();
                             with_names += line + ",name" + std::string(static_cast<size_t>(r % 7), 'x') +
                                           (cr ? "\r" : "") + (end < data.size() ? "\n" : "");
                             start = end + 1;
                           }
                           return with_names;
                         }());
  expect_same_everywhere("HEADINGS YES\n" + std::string(DELIMITED), "INC,KIDS,SEX,W\n" + data);
}

TEST_F(ChunkedReadingTest, FixedColumnsAndUnitLimitsGiveTheSameReading) {
  std::string data;
  for (int r = 0; r < 30; ++r) {
    data += (r % 4 == 0 ? " 1.5" : r % 4 == 1 ? "22.0" : r % 4 == 2 ? "  x " : " -.5") + std::string(r % 3 == 0 ? "A" : "b");
    // Two characters do not reach column 5, so this record is too short; the 8500 blanks at r 12
    // exceed the line limit of 8191.
    if (r == 8) data += "\n12";
    if (r == 12) data += "\n" + std::string(8500, ' ');
    data += r % 2 == 0 ? "\r\n" : "\n";
  }
  const std::string fixed =
      "FIELD_DELIMITER NONE\nVARIABLE \"x\" QUANTITATIVE\nSTARTLEN 1 4\n"
      "VARIABLE \"g\" CATEGORIAL 2\nSTARTLEN 5 1\nVAL A \"a\"\nVAL B \"b\"\n";
  expect_same_everywhere(fixed, data);
  // The limit falls in the middle of the data, so records that another thread has already read
  // beyond the 17th unit must not add to the cache or the counts.
  expect_same_everywhere("N_UNITS 17\n" + fixed, data);
  expect_same_everywhere("N_UNITS 17\n" + std::string(DELIMITED), faulty_records());
}

TEST_F(ChunkedReadingTest, EarlyStopAndEmptyFilesFailAlike) {
  std::string refused;
  for (int r = 0; r < 30; ++r) refused += "1,2\n";
  expect_same_everywhere(DELIMITED, refused);
  expect_same_everywhere(DELIMITED, "");
  // Ten lines without a field are one fewer than the eleven short records that end a reading, and
  // a full record follows.
  expect_same_everywhere(DELIMITED, std::string(10, '\n') + "1,2,M,1\n");
  // Chunks of 3 bytes are shorter than the four-byte lines. The text must name record 11 even if
  // another thread meets a later short record first.
  const Reading stopped = read(ReadingPlan{2, 3}, DELIMITED, refused);
  EXPECT_EQ(stopped.result, -1);
  std::string eleventh = format_message(message(159), 11);
  while (!eleventh.empty() && (eleventh.back() == '\n' || eleventh.back() == '\r')) eleventh.pop_back();
  EXPECT_NE(stopped.message.find(eleventh), std::string::npos) << stopped.message;
}

// A headed file described in stretches on several threads gets the description, the sample and
// the refusal of one described line by line.
TEST_F(ChunkedReadingTest, HeadedFilesGetTheSameDescription) {
  // Joins the status, messages, description file and sample into one text, so a single comparison
  // covers them all. The file has the same name for each plan, so a path in the text cannot make a
  // difference.
  const auto described = [this](const ReadingPlan& plan, const std::string& text) {
    set_reading_plan(plan);
    files.write("headed.csv", text);
    ContentDescription d;
    diagnostics().clear();
    const int status = describe_data_file(files.file("headed.csv"), d);
    std::string seen = std::to_string(status) + diagnostics().text() + "\n";
    if (status == STATUS_OK && write_description_file(d.set, files.file("headed.txt"))) seen += files.read("headed.txt");
    seen += std::to_string(d.sample.measured.records) + (d.sample.measured_complete ? " complete\n" : "\n");
    for (size_t c = 0; c < d.sample.columns.size(); ++c) {
      const SampledColumn& column = d.sample.columns[c];
      seen += std::to_string(d.sample.measured.widths[c]) + (column.too_many_values ? " many" : "") +
              (column.padded ? " padded" : "") + " " + std::to_string(column.decimals) + ":";
      for (const std::string& v : column.first_values) seen += " " + v;
      seen += " |";
      for (const std::string& v : column.categories) seen += " " + v;
      seen += "\n";
    }
    return seen;
  };
  std::string mixed = "Town;Income;Children;Code\n";
  for (int r = 0; r < 120; ++r) {
    // The first 60 rows know seven towns and the rest raise the number to 60; row 90 alone has a
    // Code that is no number. What one stretch finds therefore has to be joined with the others.
    std::string line = "Town" + std::to_string(r % (r < 60 ? 7 : 70)) + ";" + std::to_string(r * 7 % 1000) + "," +
                       std::to_string(r % 3) + ";" + std::to_string(r % 5) + ";" + (r == 90 ? "x7" : std::to_string(r));
    mixed += line + (r % 4 == 0 ? "\r\n" : "\n");
    if (r == 30) mixed += "NA; NA ;;\n";
    if (r == 45) mixed += std::string(9000, 'z') + "\n";
  }
  std::string ragged = "a,b\n";
  // Rows 0, 3, 6 and so on, 14 of the 40, lack the second field.
  for (int r = 0; r < 40; ++r) ragged += r % 3 == 0 ? "1\n" : "1,2\n";
  for (const std::string& text : {mixed, ragged, std::string("a,b\n1,2")}) {
    const std::string whole = described(ReadingPlan{1, size_t{1} << 20}, text);
    for (const ReadingPlan& plan : {ReadingPlan{3, 1}, ReadingPlan{2, 40}, ReadingPlan{4, 333}}) {
      EXPECT_EQ(described(plan, text), whole) << plan.threads << " threads, chunks of " << plan.chunk_bytes;
    }
  }
}

}  // namespace
}  // namespace kolm
