#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "data_set_fixture.h"
#include "datasets/cache_layout.h"
#include "datasets/data_reader.h"
#include "datasets/documentation.h"
#include "datasets/param_file.h"
#include "core/diagnostics.h"

namespace kolm {
namespace {

using test::DataSetTest;

// The text of a file with its line ends made plain ("\r\n" and "\n" alike), so that the
// comparison is about the layout and the figures.
std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string plain = text.str();
  std::erase(plain, '\r');
  return plain;
}

class ReportTest : public DataSetTest {
 protected:
  DataSet& load_fixture() {
    EXPECT_TRUE(new_data_set_slot());
    DataSet& set = *current_data_set();
    set.name = "report";
    set.param_path = fixture("report.txt");
    set.data_path = fixture("report.csv");
    EXPECT_EQ(read_parameter_file(set), STATUS_OK) << diagnostics().text();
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
