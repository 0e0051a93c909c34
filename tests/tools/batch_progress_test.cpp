// Long passes tell how far they are and stop when asked: kolmbatch --progress prints the reading,
// the data pass and the results on standard error, and a pass that is stopped fails without
// touching earlier results.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/batch_run.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// 10,000 units of two quantitative variables: enough for two progress steps of each pass.
void write_table(const kolm::test::TempDir& dir) {
  dir.write("t.txt", "FIELD_DELIMITER COMMA\nVARIABLE \"X\" X QUANTITATIVE\nVARIABLE \"Y\" Y QUANTITATIVE\n");
  std::string data;
  for (int r = 0; r < 10000; ++r) data.append(std::to_string(r % 97)).append(",").append(std::to_string((r * 7) % 89)).append("\n");
  dir.write("t.csv", data);
}

TEST(BatchProgress, ReportsEveryPassOnlyWhenAsked) {
  kolm::test::TempDir data, out, tmp;
  write_table(data);
  const std::vector<std::string> pca = {"pca", "--param", data.file("t.txt"), "--data", data.file("t.csv"),
                                        "--out", out.path().string(), "--active", "1-2", "--factors", "1,1,1,1"};
  const kolm::test::BatchRun quiet = kolm::test::run_kolmbatch(pca, "", tmp.path().string());
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err.find("kolmbatch: reading"), std::string::npos) << quiet.err;

  std::vector<std::string> told = pca;
  told.insert(told.begin() + 1, "--progress");
  told.push_back("--replace");
  const kolm::test::BatchRun run = kolm::test::run_kolmbatch(told, "", tmp.path().string());
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* line : {"kolmbatch: reading 4096 of 10000\n", "kolmbatch: reading 8192 of 10000\n",
                           "kolmbatch: analysis 8192 of 10000\n", "kolmbatch: results 4096 of 10000\n"})
    EXPECT_NE(run.err.find(line), std::string::npos) << line << run.err;
}

}  // namespace
