#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/batch_run.h"
#include "support/temp_dir.h"

namespace {

using kolm::test::BatchRun;
using kolm::test::slurp;

// Runs the built kolmbatch with an argument vector; its scratch folder goes under temp.
BatchRun kolmbatch(const kolm::test::TempDir& temp, const std::vector<std::string>& arguments) {
  return kolm::test::run_kolmbatch(arguments, "", temp.path().string());
}

const std::string FIXTURES = std::string(KOLM_FIXTURES) + "/datasets/";

TEST(Kolmbatch, StatsPrintsOneLinePerVariableAndWritesTheReport) {
  kolm::test::TempDir temp;
  const BatchRun run = kolmbatch(temp, {"stats", "--param", FIXTURES + "report.txt", "--data", FIXTURES + "report.csv",
                                   "--name", "report", "--report", temp.file("r.stat")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "number\tshort_name\tkind\tn_valid\tn_missing\tn_invalid\tmin\tmax\tmean\tstdev\n"
            "1\tPerson\tID\t6\t0\t0\t\t\t\t\n"
            "2\tZONE\tCATEGORIAL\t5\t0\t1\t\t\t\t\n"
            "3\tSCORE\tQUANTITATIVE\t5\t1\t0\t1.5\t7\t3.6\t1.984943324\n"
            "4\tVISITS\tCOUNT\t6\t0\t0\t0\t9\t3.5\t3.095695937\n"
            "5\tCONST\tCOUNT\t6\t0\t0\t4\t4\t4\t0\n"
            "6\tW\tQUANTITATIVE\t6\t0\t0\t0.5\t2\t1.25\t0.5590169944\n");
  // The same report as the Stats button; the notice about the faulty value and the error
  // listing, which goes with the run's scratch folder, on standard error.
  EXPECT_EQ(slurp(temp.file("r.stat")), slurp(FIXTURES + "report.stat"));
  EXPECT_NE(run.err.find("'q'"), std::string::npos) << run.err;
}

// A variable without a valid value prints no statistics (all missing, or values whose squares no
// double holds, listed as invalid); a column around 5,000,000 keeps its standard deviation, here
// checked against the two-pass form.
TEST(Kolmbatch, StatsPrintsOnlyStatisticsThatExist) {
  kolm::test::TempDir temp;
  temp.write("gaps.txt",
             "FIELD_DELIMITER COMMA\nMISSING_VALUE -1\nVARIABLE \"None\" NONE QUANTITATIVE\n"
             "VARIABLE \"Huge\" HUGE QUANTITATIVE\nVARIABLE \"Large\" LARGE QUANTITATIVE\n");
  const std::vector<double> large = {5000006.19, 5000003.69, 5000004.73, 5000006.24, 5000003.17, 5000003.57};
  std::string data;
  for (size_t k = 0; k < large.size(); ++k)
    data += std::string("-1,") + (k % 2 ? "-" : "") + "1.7e308," + std::to_string(large[k]) + "\n";
  temp.write("gaps.csv", data);
  const BatchRun run = kolmbatch(temp, {"stats", "--param", temp.file("gaps.txt"), "--data", temp.file("gaps.csv"),
                                        "--report", temp.file("gaps.stat")});
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::vector<std::string> line(4);
  for (std::string& l : line) std::getline(lines, l);
  EXPECT_EQ(line[1], "1\tNONE\tQUANTITATIVE\t0\t6\t0\t\t\t\t");
  EXPECT_EQ(line[2], "2\tHUGE\tQUANTITATIVE\t0\t0\t6\t\t\t\t");
  double mean = 0, squares = 0;
  for (double x : large) mean += x / static_cast<double>(large.size());
  for (double x : large) squares += (x - mean) * (x - mean);
  const double sd = std::sqrt(squares / static_cast<double>(large.size()));
  const double printed = std::stod(line[3].substr(line[3].rfind('\t') + 1));
  EXPECT_NEAR(printed, sd, 1e-9 * sd) << line[3];
  const std::string report = slurp(temp.file("gaps.stat"));
  for (const char* wrong : {"inf", "nan", "e+20"}) EXPECT_EQ(report.find(wrong), std::string::npos) << wrong;
}

TEST(Kolmbatch, FailuresExitWithOneAndTheirText) {
  kolm::test::TempDir temp;
  temp.write("bad.txt", "FIELD_DELIMITER COMMA\nVARIABLE \"a\" COUNT\nCLASSES 0\n");
  const BatchRun faulty = kolmbatch(temp, {"stats", "--param", temp.file("bad.txt"), "--data", FIXTURES + "report.csv"});
  EXPECT_EQ(faulty.status, 1);
  EXPECT_NE(faulty.err.find("Line 3"), std::string::npos) << faulty.err;
  EXPECT_TRUE(faulty.out.empty());

  const BatchRun missing = kolmbatch(temp, {"stats", "--param", temp.file("none.txt"), "--data", temp.file("none.csv")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("none.csv"), std::string::npos);
  EXPECT_NE(missing.err.find("none.txt"), std::string::npos);

  EXPECT_EQ(kolmbatch(temp, {"stats", "--param"}).status, 1);
  EXPECT_EQ(kolmbatch(temp, {"frobnicate"}).status, 1);
}

// The report replaces an existing file only with --replace, and never an input: here copies of
// the fixture stand in for the user's files, named in other spellings and through a link.
TEST(Kolmbatch, StatsReplacesAReportOnlyWhenAskedAndNeverAnInput) {
  kolm::test::TempDir temp, files;
  std::filesystem::copy_file(FIXTURES + "report.csv", files.file("survey.csv"));
  std::filesystem::copy_file(FIXTURES + "report.txt", files.file("survey.txt"));
  std::filesystem::create_symlink(files.file("survey.csv"), files.file("link.stat"));
  const std::string data = files.read("survey.csv"), param = files.read("survey.txt");
  const std::vector<std::string> load = {"stats", "--param", files.file("survey.txt"), "--data", files.file("survey.csv"),
                                         "--name", "report"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = load;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  for (const std::string& report : {files.file("survey.csv"), files.dir() + "./survey.txt", files.file("link.stat")}) {
    for (const bool replace : {false, true}) {
      const BatchRun run = kolmbatch(temp, with(replace ? std::vector<std::string>{"--report", report, "--replace"}
                                                        : std::vector<std::string>{"--report", report}));
      EXPECT_EQ(run.status, 1) << report;
      EXPECT_NE(run.err.find("input file"), std::string::npos) << run.err;
      EXPECT_TRUE(run.out.empty());
    }
  }
  EXPECT_EQ(files.read("survey.csv"), data);
  EXPECT_EQ(files.read("survey.txt"), param);

  files.write("r.stat", "an earlier report\n");
  const BatchRun refused = kolmbatch(temp, with({"--report", files.file("r.stat")}));
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("--replace"), std::string::npos) << refused.err;
  EXPECT_EQ(files.read("r.stat"), "an earlier report\n");
  const BatchRun replaced = kolmbatch(temp, with({"--report", files.file("r.stat"), "--replace"}));
  ASSERT_EQ(replaced.status, 0) << replaced.err;
  std::string report = files.read("r.stat");
  std::erase(report, '\r');
  EXPECT_EQ(report, slurp(FIXTURES + "report.stat"));
}

// save refuses a missing code that real values equal (here zeros of a count): status 1, the
// variable and the value on standard error, no file written.
TEST(Kolmbatch, SaveRefusesAMissingCodeThatIsAValue) {
  kolm::test::TempDir temp;
  temp.write("kids.txt", "FIELD_DELIMITER COMMA\nVARIABLE \"Children at home\" KIDS COUNT\nVARIABLE \"Id\" ID ID\n");
  temp.write("kids.csv", "0,a\n2,b\n,c\n0,d\n");
  const std::vector<std::string> save = {"save", "--param", temp.file("kids.txt"), "--data", temp.file("kids.csv"),
                                         "--to", temp.file("out.csv"), "--delimiter", "COMMA", "--missing"};
  std::vector<std::string> args = save;
  args.push_back("0");
  const BatchRun refused = kolmbatch(temp, args);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("Variable 1 (Children at home) holds the value 0"), std::string::npos) << refused.err;
  EXPECT_FALSE(std::filesystem::exists(temp.file("out.csv")));
  EXPECT_FALSE(std::filesystem::exists(temp.file("out.TXT")));
  args.back() = "-1";
  const BatchRun saved = kolmbatch(temp, args);
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(temp.read("out.csv"), " 0,a\n 2,b\n-1,c\n 0,d\n");
}

// A factorial analysis run with a relative --out names its matrix and plane files whole in the
// .PCS file, so a clustering started from another folder finds them; after the folder has moved,
// they are found beside the .PCS file.
TEST(Kolmbatch, ClusteringFindsTheFilesOfARelativeOutFolder) {
  kolm::test::TempDir temp, work, elsewhere;
  const std::string examples = std::string(KOLM_SOURCE_DIR) + "/examples/";
  std::filesystem::create_directory(work.path() / "res");
  const BatchRun pca = kolm::test::run_kolmbatch(
      {"pca", "--param", examples + "survey.TXT", "--data", examples + "survey.csv", "--out", "res", "--active",
       "4,5,10", "--label", "1", "--factors", "2,0,0,2"},
      work.dir(), temp.path().string());
  ASSERT_EQ(pca.status, 0) << pca.err;
  const std::string head = work.read("res/survey.PCS");
  const std::string stored = head.substr(2, head.find('\0', 2) - 2);
  EXPECT_EQ(stored, work.file("res/survey.tmp"));
  const std::vector<std::string> cluster = {"--runs", "3", "--kept", "2", "--classes", "4", "--choose", "3"};
  for (const char* folder : {"res", "moved"}) {
    SCOPED_TRACE(folder);
    if (std::string(folder) == "moved") std::filesystem::rename(work.path() / "res", work.path() / "moved");
    std::vector<std::string> args = {"cluster", "--pcs", work.file(std::string(folder) + "/survey.PCS")};
    args.insert(args.end(), cluster.begin(), cluster.end());
    const BatchRun run = kolm::test::run_kolmbatch(args, elsewhere.dir(), temp.path().string());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(work.file(std::string(folder) + "/NGCLAS03.CSV")));
  }
}

// Two data files of the same name from different folders: --name tells them apart, and the project
// loads both back.
TEST(Kolmbatch, ProjectSaveNamesEachDataSet) {
  kolm::test::TempDir temp, other;
  const std::string examples = std::string(KOLM_SOURCE_DIR) + "/examples/";
  for (const char* file : {"shops.TXT", "shops.csv"}) std::filesystem::copy_file(examples + file, other.file(file));
  const std::vector<std::string> first = {"--param", examples + "shops.TXT", "--data", examples + "shops.csv"};
  std::vector<std::string> save = {"project", "--save", temp.file("p.APF")};
  save.insert(save.end(), first.begin(), first.end());
  save.insert(save.end(), {"--param", other.file("shops.TXT"), "--data", other.file("shops.csv")});
  const BatchRun unnamed = kolmbatch(temp, save);
  EXPECT_EQ(unnamed.status, 1);
  EXPECT_NE(unnamed.err.find("shops"), std::string::npos) << unnamed.err;
  save.insert(save.end(), {"--name", "other shops"});
  const BatchRun named = kolmbatch(temp, save);
  ASSERT_EQ(named.status, 0) << named.err;
  const BatchRun loaded = kolmbatch(temp, {"project", "--load", temp.file("p.APF")});
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_NE(loaded.out.find("# shops\n"), std::string::npos) << loaded.out;
  EXPECT_NE(loaded.out.find("# other shops\n"), std::string::npos) << loaded.out;
  EXPECT_EQ(kolmbatch(temp, {"project", "--save", temp.file("q.APF"), "--name", "x"}).status, 1);
}

}  // namespace
