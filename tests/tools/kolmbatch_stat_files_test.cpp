// kolmbatch save --to an SPSS or Stata file, and the verbs reading one through a parameter file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/batch_run.h"
#include "support/temp_dir.h"

namespace {

using kolm::test::BatchRun;

const std::string EXAMPLES = std::string(KOLM_FIXTURES) + "/../../examples/";

TEST(KolmbatchStatFiles, SaveWritesTheFileAloneAndStatsReadsItBack) {
  kolm::test::TempDir temp;
  const auto run = [&temp](const std::vector<std::string>& arguments) {
    return kolm::test::run_kolmbatch(arguments, "", temp.path().string());
  };
  const std::vector<std::string> load = {"--param", EXAMPLES + "survey.TXT", "--data", EXAMPLES + "survey.csv"};
  for (const char* name : {"out.sav", "out.dta"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> save = {"save"};
    save.insert(save.end(), load.begin(), load.end());
    save.insert(save.end(), {"--to", temp.file(name)});
    BatchRun saved = run(save);
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(saved.out, "Data set saved in " + temp.file(name) + "\n");
    EXPECT_FALSE(std::filesystem::exists(temp.file("out.TXT")));  // the file carries its description
    saved = run(save);
    EXPECT_EQ(saved.status, 1);  // an existing file is replaced only with --replace
    EXPECT_NE(saved.err.find(temp.file(name)), std::string::npos) << saved.err;

    // Read back through the same parameter file, the file gives the figures of the sample's own
    // .sav and .dta (written by the same writer).
    const BatchRun fresh = run({"stats", "--param", EXAMPLES + "survey.TXT", "--data", temp.file(name), "--report",
                                temp.file(std::string(name) + ".fresh.stat")});
    const BatchRun sample = run({"stats", "--param", EXAMPLES + "survey.TXT", "--data",
                                 EXAMPLES + (std::string(name) == "out.sav" ? "survey.sav" : "survey.dta"), "--report",
                                 temp.file(std::string(name) + ".sample.stat")});
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(fresh.out, sample.out);
    EXPECT_NE(fresh.out.find("4\tINCOME\tQUANTITATIVE\t305\t"), std::string::npos) << fresh.out;
  }
}

}  // namespace
