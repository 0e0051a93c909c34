// kolmbatch pca / ca run the engine end to end: the files match the in-process analysis of the
// same table, and bad options end with status 1 and the reason on standard error.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "factorial_engine_fixture.h"

extern char** environ;

namespace kolm::test {
namespace {

struct BatchRun {
  int status = -1;
  std::string err;
};

BatchRun kolmbatch(const TempDir& temp, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), std::string(KOLM_BIN_DIR) + "/kolmbatch");
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string tmp = "TMPDIR=" + temp.path().string();
  char* envp[] = {tmp.data(), nullptr};
  const std::string err_path = temp.file("stderr.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  BatchRun run;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.err = read_file(err_path);
  return run;
}

const std::string FIXTURES = std::string(KOLM_FIXTURES) + "/factorial/";

TEST(FactorialBatch, CorrespondencesGiveTheEngineFiles) {
  TempDir temp, out;
  const BatchRun run = kolmbatch(temp, {"ca", "--param", FIXTURES + "sales.TXT", "--data", FIXTURES + "sales.csv",
                                        "--out", out.path().string(), "--active", "2-5", "--supp", "6",
                                        "--label", "1", "--factors", "0,3,3,3"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* name : {"ACORR000.TXT", "sales.PCS", "sales.tmp", "sales.vnt"})
    EXPECT_TRUE(std::filesystem::exists(out.file(name))) << name;
  // Same counts as the in-process correspondence case: the same numbers, with the file's names.
  EXPECT_EQ(plane_numbers(out.file("sales.vnt"), 0), plane_numbers(FIXTURES + "ca_plane.vnt", 0));
  const auto lines = lines_of(read_file(out.file("sales.vnt")));
  EXPECT_EQ(lines[4].substr(0, 11), "North_Mall ");
  EXPECT_EQ(lines[10].substr(0, 6), "BREAD ");
}

// Object names reach the plane file whole: the viewer keeps 40 characters, the file keeps them all.
TEST(FactorialBatch, PlaneFileKeepsLongObjectNames) {
  TempDir temp, out;
  const std::string name = "North Mall of the Province of Reggio nell'Emilia, second floor";
  std::string data = read_file(FIXTURES + "sales.csv");
  data.replace(data.find("North Mall"), 10, name);
  temp.write("sales.csv", data);
  const BatchRun run = kolmbatch(temp, {"ca", "--param", FIXTURES + "sales.TXT", "--data", temp.file("sales.csv"),
                                        "--out", out.path().string(), "--active", "2-5", "--label", "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string written = name;
  std::replace(written.begin(), written.end(), ' ', '_');
  const auto lines = lines_of(read_file(out.file("sales.vnt")));
  ASSERT_GT(lines.size(), 4u);
  EXPECT_EQ(lines[4].substr(0, written.size() + 1), written + " ");
}

TEST(FactorialBatch, PrincipalComponentsWithDefaultFactors) {
  TempDir temp, out;
  const BatchRun run = kolmbatch(temp, {"pca", "--param", FIXTURES + "sales.TXT", "--data", FIXTURES + "sales.csv",
                                        "--out", out.path().string(), "--active", "2,3", "--covariance"});
  // COUNT variables are not offered to principal components.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Bread"), std::string::npos) << run.err;
}

TEST(FactorialBatch, BadOptionsFailWithTheReason) {
  struct Case {
    std::vector<std::string> extra;
    std::string reason;
    bool pcs_is_a_folder = false;  // the run itself fails and reports through its error box
  };
  const std::vector<Case> cases = {
      {{"--factors", "0,7,0,0"}, "a number from 0 to 3"},
      {{"--factors", "1,2"}, "--factors"},
      {{"--objects", "9"}, "out of range"},
      {{"--groups", "3"}, "--groups"},
      {{}, "sales.PCS", true},
  };
  for (const Case& c : cases) {
    TempDir temp, out;
    if (c.pcs_is_a_folder) std::filesystem::create_directory(out.file("sales.PCS"));
    std::vector<std::string> args = {"ca", "--param", FIXTURES + "sales.TXT", "--data", FIXTURES + "sales.csv",
                                     "--out", out.path().string(), "--active", "2-5"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const BatchRun run = kolmbatch(temp, args);
    EXPECT_EQ(run.status, 1) << c.reason;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    // The message table's line breaks reach the console as '\n' only.
    EXPECT_EQ(run.err.find('\r'), std::string::npos) << run.err;
    EXPECT_EQ(std::filesystem::is_directory(out.file("sales.PCS")), c.pcs_is_a_folder) << c.reason;
    EXPECT_FALSE(std::filesystem::is_regular_file(out.file("sales.PCS"))) << c.reason;
  }
}

}  // namespace
}  // namespace kolm::test
