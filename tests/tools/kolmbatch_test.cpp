#include <gtest/gtest.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace {

struct BatchRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the built kolmbatch with an argument vector; its scratch folder goes under temp.
BatchRun kolmbatch(const kolm::test::TempDir& temp, std::vector<std::string> arguments) {
  const std::string program = std::string(KOLM_BIN_DIR) + "/kolmbatch";
  arguments.insert(arguments.begin(), program);
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = {"TMPDIR=" + temp.path().string(), "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = temp.file("stdout.txt");
  const std::string err = temp.file("stderr.txt");
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  BatchRun run;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = slurp(out);
  run.err = slurp(err);
  return run;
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
  // The same report as the Stats button, and the error listing in the scratch folder.
  EXPECT_EQ(slurp(temp.file("r.stat")), slurp(FIXTURES + "report.stat"));
  EXPECT_NE(slurp(temp.file("KOLMEN/errors")).find("'q'"), std::string::npos);
  EXPECT_FALSE(run.err.empty());  // the notice about the faulty value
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

}  // namespace
