// kolmbatch convert: what it tells on standard error, and the outputs it refuses to touch.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/batch_run.h"
#include "support/temp_dir.h"

namespace {

using kolm::test::BatchRun;
using kolm::test::slurp;

// Converts small delimited files with kolmbatch and compares the messages and the written text,
// mostly word for word. Each test writes its inputs to a temporary folder, runs the verb through
// this helper, then reads the output back or checks that it is absent. Later runs in a test reuse
// files from earlier ones, so their order matters.
BatchRun kolmbatch(const kolm::test::TempDir& temp, const std::vector<std::string>& arguments) {
  return kolm::test::run_kolmbatch(arguments, "", temp.path().string());
}

TEST(KolmbatchConvert, TellsRemovedColumnsAndUnevenLines) {
  kolm::test::TempDir temp;
  temp.write("a.csv", "1,,x\n2,,y\n");
  BatchRun run = kolmbatch(temp, {"convert", "--in", temp.file("a.csv"), "--out", temp.file("a.dat")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  // The count comes first, then the column numbers in parentheses, starting from 1: one column,
  // the second. The run still succeeds, so this is a notice and not an error.
  EXPECT_EQ(run.err, "Columns without any value removed: 1 (2).\n");
  EXPECT_EQ(slurp(temp.file("a.dat")), "1 x\n2 y\n");

  temp.write("b.csv", "1,2\n3\n4,5\n6,7,8\n");
  run = kolmbatch(temp, {"convert", "--in", temp.file("b.csv"), "--out", temp.file("b.dat")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Not every line of the file " + temp.file("b.csv") +
                         " has 2 cells, as its first line has.\nLine 2: 1 cells\nLine 4: 3 cells\n2 lines listed.\n");
  EXPECT_FALSE(std::filesystem::exists(temp.file("b.dat")));
}

// An existing output is replaced only with --replace, the input never; a refused run leaves the
// file as it was.
TEST(KolmbatchConvert, RefusesOutputsItMayNotReplace) {
  kolm::test::TempDir temp;
  temp.write("s.csv", "1;2\n");
  temp.write("s.dat", "earlier");
  BatchRun run = kolmbatch(temp, {"convert", "--in", temp.file("s.csv"), "--out", temp.file("s.dat")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("--replace"), std::string::npos) << run.err;
  EXPECT_EQ(slurp(temp.file("s.dat")), "earlier");
  // Even --replace must not let the output overwrite its own input; the next run still needs s.csv
  // intact.
  run = kolmbatch(temp, {"convert", "--in", temp.file("s.csv"), "--out", temp.file("s.csv"), "--replace"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(slurp(temp.file("s.csv")), "1;2\n");
  run = kolmbatch(temp, {"convert", "--in", temp.file("s.csv"), "--out", temp.file("s.dat"), "--replace"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(slurp(temp.file("s.dat")), "1 2\n");
  run = kolmbatch(temp, {"convert", "--in", temp.file("none.csv"), "--out", temp.file("n.dat")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Cannot open the file " + temp.file("none.csv") + "\n");
}

}  // namespace
