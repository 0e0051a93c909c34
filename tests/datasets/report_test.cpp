#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data_set_fixture.h"
#include "datasets/cache_format.h"
#include "datasets/data_reader.h"
#include "datasets/documentation.h"
#include "datasets/param_file.h"

namespace kolm {
namespace {

using test::DataSetTest;

// The bytes of a file: reports end their lines with '\n' only, so they are compared as they are.
std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ReportTest : public DataSetTest {
 protected:
  DataSet& load_fixture() {
    EXPECT_TRUE(new_data_set_slot());
    DataSet& set = *current_data_set();
    set.name = "report";
    set.param_path = fixture("report.txt");
    set.data_path = fixture("report.csv");
    EXPECT_EQ(read_parameter_file(set), STATUS_OK) << shell().message_buffer;
    EXPECT_EQ(read_data_file(set), 1);  // the zone "q"
    return set;
  }
};

// The report of the Stats button on a weighted sample with every kind of variable; the expected
// file was checked by hand (bounds, counts, percentages and bars).
TEST_F(ReportTest, GoldenStatisticsReport) {
  DataSet& set = load_fixture();
  for (Variable& v : set.vars) v.needs_classes = true;
  const std::string report = files.file("report.stat");
  ASSERT_EQ(distribution_report(set, cache_path(set), report), 1);
  EXPECT_EQ(read_whole(report), read_whole(fixture("report.stat")));
}

// The Italian texts lay the report out line for line as the English ones, with '\n' line ends only.
TEST_F(ReportTest, ItalianReportKeepsTheLayout) {
  DataSet& set = load_fixture();
  for (Variable& v : set.vars) v.needs_classes = true;
  shell().settings.language = LANGUAGE_ITALIAN;
  ASSERT_EQ(load_string_table(), STATUS_OK);
  const std::string report = files.file("report.stat");
  ASSERT_EQ(distribution_report(set, cache_path(set), report), 1);
  const std::string italian = read_whole(report);
  const std::string english = read_whole(fixture("report.stat"));
  EXPECT_EQ(italian.find('\r'), std::string::npos);
  EXPECT_EQ(std::count(italian.begin(), italian.end(), '\n'), std::count(english.begin(), english.end(), '\n'));
}

TEST_F(ReportTest, DocumentationTable) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(files.path());
  shell().settings.test_table = true;
  DataSet& set = load_fixture();
  (void)set;
  std::filesystem::current_path(before);
  EXPECT_EQ(files.read("report_doc.csv"),
            "NORD,VAR_SHORT, VAR_LONG, NVALID ,MIN,MAX, AVERAGE,STDEV,MATRIX,# VAR\n"
            "  3,         SCORE,Score,5,         1.5000,         7.0000,         3.6000,         1.9849,\n"
            "  4,        VISITS,Visits,6,         0.0000,         9.0000,         3.5000,         3.0957,\n"
            "  5,         CONST,Constant,6,         4.0000,         4.0000,         4.0000,         0.0000,\n"
            "  6,             W,Weight,6,         0.5000,         2.0000,         1.2500,         0.5590,\n");
}

TEST_F(ReportTest, UnwritableReportIsRefused) {
  DataSet& set = load_fixture();
  EXPECT_EQ(distribution_report(set, cache_path(set), files.file("no/folder/r.stat")), 0);
  ASSERT_FALSE(ui->boxes.empty());
  EXPECT_NE(ui->boxes.back().text.find("no/folder/r.stat"), std::string::npos);
}

}  // namespace
}  // namespace kolm
