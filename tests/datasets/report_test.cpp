#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data_set_fixture.h"
#include "datasets/cache_layout.h"
#include "datasets/data_reader.h"
#include "datasets/data_text_writer.h"
#include "datasets/documentation.h"
#include "datasets/param_file.h"
#include "core/diagnostics.h"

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

// Names in a folder, hidden ones included: a failed write leaves no temporary behind.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(ReportTest, AFailedReportLeavesTheEarlierOneAsItWas) {
  DataSet& set = load_fixture();
  for (Variable& v : set.vars) v.needs_classes = true;
  files.write("r.stat", "earlier report\n");
  std::filesystem::resize_file(cache_path(set), static_cast<std::uintmax_t>(set.record_size) * 2);
  EXPECT_EQ(distribution_report(set, cache_path(set), files.file("r.stat")), 0);
  EXPECT_NE(ui->boxes.back().text.find(message(280)), std::string::npos) << ui->boxes.back().text;
  EXPECT_EQ(files.read("r.stat"), "earlier report\n");
  EXPECT_EQ(names_in(files.path()), std::vector<std::string>{"r.stat"});
}

// Outputs that are the very files the data set was read from, or its cache, are refused and the
// files stay as they were (copies of the fixture stand in for the user's files).
TEST_F(ReportTest, AnOutputOverAnInputIsRefused) {
  DataSet& set = load_fixture();
  for (Variable& v : set.vars) v.needs_classes = true;
  std::filesystem::copy_file(fixture("report.csv"), files.file("report.csv"));
  std::filesystem::copy_file(fixture("report.txt"), files.file("report.txt"));
  set.data_path = files.file("report.csv");
  set.param_path = files.file("report.txt");
  const std::string data = files.read("report.csv"), param = files.read("report.txt");
  const std::string cache_bytes = read_whole(cache_path(set));
  std::filesystem::create_symlink(files.file("report.csv"), files.file("link.stat"));

  for (const std::string& report : {files.file("report.csv"), files.file("report.txt"), files.file("link.stat"),
                                    cache_path(set)}) {
    SCOPED_TRACE(report);
    ui->boxes.clear();
    EXPECT_EQ(distribution_report(set, cache_path(set), report), 0);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_NE(ui->boxes[0].text.find(format_message(message(62), report.c_str())), std::string::npos);
  }
  ui->boxes.clear();
  EXPECT_FALSE(write_data_text(set, cache_path(set), cache_path(set), ','));
  EXPECT_EQ(ui->boxes.size(), 1u);
  EXPECT_EQ(files.read("report.csv"), data);
  EXPECT_EQ(files.read("report.txt"), param);
  EXPECT_EQ(read_whole(cache_path(set)), cache_bytes);
}

}  // namespace
}  // namespace kolm
