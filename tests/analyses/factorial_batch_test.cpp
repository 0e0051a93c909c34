// kolmbatch pca / ca run the engine end to end: the files match the in-process analysis of the
// same table, and bad options end with status 1 and the reason on standard error.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <thread>

#include "factorial_engine_fixture.h"

namespace kolm::test {
namespace {

namespace fs = std::filesystem;

struct BatchRun {
  int status = -1;  // the exit status, -1 when the program did not exit
  bool killed = false;
  std::string err;
};

// Starts the built kolmbatch with an argument vector; its scratch folder goes under temp, its
// standard error to a file there. A file_size_limit makes every write past that many bytes fail
// in the program, as on a full disk.
pid_t start_kolmbatch(const TempDir& temp, std::vector<std::string> arguments, rlim_t file_size_limit = 0) {
  arguments.insert(arguments.begin(), std::string(KOLM_BIN_DIR) + "/kolmbatch");
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string tmp = "TMPDIR=" + temp.path().string();
  char* envp[] = {tmp.data(), nullptr};
  const std::string err_path = temp.file("stderr.txt");
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  // The child: only calls that are safe between fork and exec.
  const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int null = ::open("/dev/null", O_WRONLY);
  if (err < 0 || null < 0 || ::dup2(err, 2) < 0 || ::dup2(null, 1) < 0) ::_exit(126);
  if (file_size_limit > 0) {
    const rlimit limit{file_size_limit, file_size_limit};
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || ::sigaction(SIGXFSZ, &ignore, nullptr) != 0) ::_exit(126);
  }
  ::execve(argv[0], argv.data(), envp);
  ::_exit(127);
}

BatchRun finish_kolmbatch(const TempDir& temp, pid_t pid) {
  BatchRun run;
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }
  run.err = read_file(temp.file("stderr.txt"));
  return run;
}

BatchRun kolmbatch(const TempDir& temp, std::vector<std::string> arguments, rlim_t file_size_limit = 0) {
  return finish_kolmbatch(temp, start_kolmbatch(temp, std::move(arguments), file_size_limit));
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
      // Numbers past the field they go to are refused, not cut (4294967297 was read as 1).
      {{"--objects", "4294967297"}, "--objects 4294967297"},
      {{"--objects", "2,4294967296"}, "--objects 2,4294967296"},
      {{"--objects", "-1"}, "--objects -1"},
      {{"--weight", "4294967297"}, "--weight 4294967297"},
      {{"--label", "0"}, "--label 0"},
      {{"--supp", "4294967302"}, "--supp 4294967302"},
      {{"--groups", "65540"}, "--groups 65540"},
      {{"--factors", "65536,3,3,3"}, "--factors 65536,3,3,3"},
      {{"--factors", "0,99999999999999999999,3,3"}, "--factors"},
      {{"--replace"}, "sales.PCS", true},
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

// Every entry of a folder (hidden temporaries included) with its bytes.
std::map<std::string, std::string> folder_bytes(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    files[entry.path().filename().string()] = read_file(entry.path().string());
  return files;
}

std::vector<std::string> sales_ca(const TempDir& out, const std::string& factors) {
  return {"ca",      "--param", FIXTURES + "sales.TXT", "--data", FIXTURES + "sales.csv",
          "--out",   out.path().string(), "--active", "2-5", "--label", "1", "--factors", factors};
}

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& extra) {
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

TEST(FactorialBatch, AnEarlierResultSetIsReplacedOnlyWithReplace) {
  TempDir temp, out;
  ASSERT_EQ(kolmbatch(temp, sales_ca(out, "2,3,3,3")).status, 0);
  const auto earlier = folder_bytes(out);

  const BatchRun refused = kolmbatch(temp, sales_ca(out, "1,2,2,2"));
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find(out.file("sales.PCS")), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("--replace"), std::string::npos) << refused.err;
  EXPECT_EQ(folder_bytes(out), earlier);

  const BatchRun replaced = kolmbatch(temp, with(sales_ca(out, "1,2,2,2"), {"--replace"}));
  ASSERT_EQ(replaced.status, 0) << replaced.err;
  const auto now = folder_bytes(out);
  EXPECT_EQ(now.size(), earlier.size() + 1);  // the next numbered report; no temporary left
  EXPECT_EQ(now.at("ACORR000.TXT"), earlier.at("ACORR000.TXT"));
  EXPECT_TRUE(now.count("ACORR001.TXT"));
  for (const char* name : {"sales.PCS", "sales.vnt"}) EXPECT_NE(now.at(name), earlier.at(name)) << name;
}

TEST(FactorialBatch, ARunThatFailsAfterTheDataPassLeavesEarlierResultsAsTheyWere) {
  TempDir temp, out;
  ASSERT_EQ(kolmbatch(temp, sales_ca(out, "2,3,3,3")).status, 0);
  const auto earlier = folder_bytes(out);
  // Only the eigenvalues tell that 9 factors cannot be kept: the data pass has been written by then.
  const BatchRun run = kolmbatch(temp, with(sales_ca(out, "9,3,3,3"), {"--replace"}));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("a number from 0 to"), std::string::npos) << run.err;
  EXPECT_EQ(folder_bytes(out), earlier);  // no new report either
}

// An output that is an input is refused, with or without --replace: here the data file is named
// like the analysis matrix file the run would write next to it.
TEST(FactorialBatch, AResultFileOverTheDataFileIsRefused) {
  TempDir temp, out;
  fs::copy_file(FIXTURES + "sales.csv", out.file("q.tmp"));
  const auto before = folder_bytes(out);
  for (const std::vector<std::string>& extra : {std::vector<std::string>{}, {"--replace"}}) {
    const BatchRun run = kolmbatch(temp, with({"ca", "--param", FIXTURES + "sales.TXT", "--data", out.file("q.tmp"),
                                               "--out", out.dir() + ".", "--active", "2-5"},
                                              extra));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("input file"), std::string::npos) << run.err;
    EXPECT_EQ(folder_bytes(out), before);
  }
}

// A large table: the data pass and the result files take long enough to be stopped on the way.
struct LargeTable {
  std::string param, data;
};

LargeTable write_large_table(const TempDir& dir, const std::string& name, int records) {
  LargeTable t{dir.file(name + ".TXT"), dir.file(name + ".csv")};
  std::ofstream(t.param) << "FIELD_DELIMITER  COMMA\n#\n"
                            "VARIABLE \"Alpha\" A QUANTITATIVE\nVARIABLE \"Beta\" B QUANTITATIVE\n"
                            "VARIABLE \"Gamma\" C QUANTITATIVE\nVARIABLE \"Delta\" D QUANTITATIVE\n";
  std::ofstream data(t.data);
  for (int r = 0; r < records; ++r) {
    const int a = r % 97, b = (r * 7) % 89, c = (r * 13) % 83;
    data << a << "." << r % 10 << "," << b << "," << c << ".5," << (a + b) % 71 << "\n";
  }
  return t;
}

std::vector<std::string> large_pca(const LargeTable& t, const TempDir& out) {
  return {"pca", "--param", t.param, "--data", t.data, "--out", out.path().string(), "--active", "1-4",
          "--factors", "2,3,3,3"};
}

// Earlier results of the same data-set name (from a small table of the same shape) in out.
std::map<std::string, std::string> earlier_results(const TempDir& temp, const TempDir& out) {
  TempDir small_dir;
  const LargeTable small = write_large_table(small_dir, "big", 50);
  EXPECT_EQ(kolmbatch(temp, large_pca(small, out)).status, 0);
  return folder_bytes(out);
}

TEST(FactorialBatch, AKilledRunLeavesEarlierResultsAsTheyWere) {
  TempDir temp, out, data_dir;
  const auto earlier = earlier_results(temp, out);
  ASSERT_EQ(earlier.size(), 4u);
  const LargeTable big = write_large_table(data_dir, "big", 400000);
  const pid_t pid = start_kolmbatch(temp, with(large_pca(big, out), {"--replace"}));
  // Stopped in the middle of the data pass: once the analysis matrix file (under whatever name
  // the program writes it) has grown from what the earlier run left.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  const size_t earlier_matrix = earlier.at("big.tmp").size();
  bool writing = false;
  while (!writing && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(out.path(), ec)) {
      const std::string name = entry.path().filename().string();
      const bool matrix = name == "big.tmp" || name.rfind(".big.tmp.", 0) == 0;
      if (matrix && entry.file_size(ec) > earlier_matrix && !ec) writing = true;
    }
    if (::waitpid(pid, nullptr, WNOHANG) == pid) break;  // ended (the assertion below says so)
  }
  ::kill(pid, SIGKILL);
  const BatchRun run = finish_kolmbatch(temp, pid);
  ASSERT_TRUE(run.killed) << "the run ended before it was killed (status " << run.status << "): " << run.err;
  for (const auto& [name, bytes] : folder_bytes(out)) {
    const auto known = earlier.find(name);
    if (known != earlier.end()) {
      EXPECT_TRUE(known->second == bytes) << name << " changed";
    } else {
      EXPECT_EQ(name[0], '.') << name << ": only hidden temporaries may be left by a killed run";
    }
  }
  for (const auto& [name, bytes] : earlier) EXPECT_TRUE(fs::exists(out.file(name))) << name;
}

// A write the system refuses after the data set is loaded (the analysis matrix file outgrows the
// file-size limit, as on a full disk): the run fails with the file's name and leaves nothing new.
TEST(FactorialBatch, AFailedWriteLeavesEarlierResultsAsTheyWere) {
  TempDir temp, out, data_dir;
  const auto earlier = earlier_results(temp, out);
  const int records = 20000;
  const LargeTable big = write_large_table(data_dir, "big", records);
  // The cache holds 4 x 8 bytes per record, the matrix file label + weight + 4 x 8 bytes (and the
  // data file is only read): a limit between the two lets the load through and stops the matrix.
  const rlim_t cache = 32L * records, matrix = (7 + 8 + 32L) * records;
  const BatchRun run = kolmbatch(temp, with(large_pca(big, out), {"--replace"}), (cache + matrix) / 2);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(out.file("big.tmp")), std::string::npos) << run.err;
  EXPECT_EQ(folder_bytes(out), earlier);
}

}  // namespace
}  // namespace kolm::test
