// kolmbatch and its scratch folder: runs side by side keep to their own folders, leave nothing
// others can read, refuse folders others could have a hand in, and say why whenever they fail.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using kolm::test::TempDir;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct BatchRun {
  int status = -1;
  std::string out;
  std::string err;
};

// One kolmbatch process, started with an argument vector and TMPDIR; its standard output and
// error go to files outside TMPDIR. file_limit > 0 caps the size of every file it writes.
class Batch {
 public:
  Batch(const TempDir& tmpdir, std::vector<std::string> arguments, std::string out = "", long file_limit = 0) {
    const std::string program = std::string(KOLM_BIN_DIR) + "/kolmbatch";
    arguments.insert(arguments.begin(), program);
    std::vector<std::string> env = {"TMPDIR=" + tmpdir.path().string(), "PATH=/usr/bin:/bin"};
    out_ = out.empty() ? capture_.file("out.txt") : out;
    err_ = capture_.file("err.txt");
    std::vector<char*> argv, envp;
    for (std::string& a : arguments) argv.push_back(a.data());
    for (std::string& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ != 0) return;
    const int o = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(127);
    if (file_limit > 0) {
      const rlimit limit{static_cast<rlim_t>(file_limit), static_cast<rlim_t>(file_limit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails as on a full disk
    }
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  BatchRun finish() {
    BatchRun run;
    int status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    if (fs::is_regular_file(out_)) run.out = slurp(out_);
    run.err = slurp(err_);
    return run;
  }

 private:
  TempDir capture_;
  std::string out_, err_;
  pid_t pid_ = -1;
};

BatchRun kolmbatch(const TempDir& tmpdir, std::vector<std::string> arguments) {
  return Batch(tmpdir, std::move(arguments)).finish();
}

std::string user_folder(const TempDir& tmpdir) { return tmpdir.file("KOLMEN-" + std::to_string(::geteuid())); }

unsigned mode_of(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFF;
}

pid_t ended_pid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// Two data sets of the same shape and length but different values, both named "same" (the name
// comes from the file name), large enough that two analyses at once overlap: six correlated
// QUANTITATIVE variables.
struct TwinData {
  TempDir dir;
  TwinData() {
    std::string description = "FIELD_DELIMITER COMMA\n";
    for (int k = 1; k <= 6; ++k) description += "VARIABLE \"V" + std::to_string(k) + "\" QUANTITATIVE\nDECIMALS 3\n";
    dir.write("same.txt", description);
    for (const char* set : {"a", "b"}) {
      fs::create_directory(dir.file(set));
      std::uint32_t seed = set[0] == 'a' ? 12345u : 987654u;
      const auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / (1u << 24) - 0.5;
      };
      std::ostringstream rows;
      rows.precision(6);
      for (int i = 0; i < 20000; ++i) {
        const double common = noise();
        for (int k = 1; k <= 6; ++k) rows << common * k * 0.3 + noise() << (k < 6 ? ',' : '\n');
      }
      dir.write(std::string(set) + "/same.csv", rows.str());
    }
  }
  // The statistics (data set named with --name) or a principal components analysis showing five
  // factors, so that its second page goes through the scratch folder, writing into out.
  std::vector<std::string> run(const std::string& verb, char set, const std::string& out) const {
    const std::string data = dir.file(std::string(1, set) + "/same.csv");
    if (verb == "stats") {
      return {"stats", "--param", dir.file("same.txt"), "--data", data, "--name", "same", "--report", out + "/same.stat"};
    }
    return {"pca", "--param", dir.file("same.txt"), "--data", data, "--out", out, "--active", "1-6", "--factors", "0,5,5,3"};
  }
};

// The files a run left in its output folder; the report's first line (the time of the run) and
// the .PCS file (which holds the output folder's path) are left out.
std::map<std::string, std::string> outputs_of(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".PCS")) continue;
    std::string text = slurp(entry.path().string());
    if (name.ends_with(".TXT")) text.erase(0, text.find('\n'));
    files[name] = text;
  }
  return files;
}

TEST(KolmbatchScratch, TwoRunsAtOnceWithTheSameNameKeepTheirOwnData) {
  TwinData data;
  for (const char* verb : {"stats", "pca"}) {
    SCOPED_TRACE(verb);
    BatchRun alone[2];
    std::map<std::string, std::string> alone_files[2];
    for (int s = 0; s < 2; ++s) {
      TempDir tmpdir, out;
      alone[s] = kolmbatch(tmpdir, data.run(verb, static_cast<char>('a' + s), out.path().string()));
      ASSERT_EQ(alone[s].status, 0) << alone[s].err;
      alone_files[s] = outputs_of(out.path().string());
    }
    ASSERT_NE(alone_files[0], alone_files[1]) << "the two data sets must differ";
    TempDir shared;
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      TempDir out_a, out_b;
      Batch a(shared, data.run(verb, 'a', out_a.path().string()));
      Batch b(shared, data.run(verb, 'b', out_b.path().string()));
      const BatchRun ra = a.finish(), rb = b.finish();
      ASSERT_EQ(ra.status, 0) << ra.err;
      ASSERT_EQ(rb.status, 0) << rb.err;
      EXPECT_EQ(ra.out, alone[0].out);
      EXPECT_EQ(rb.out, alone[1].out);
      EXPECT_TRUE(outputs_of(out_a.path().string()) == alone_files[0]);
      EXPECT_TRUE(outputs_of(out_b.path().string()) == alone_files[1]);
    }
  }
}

TEST(KolmbatchScratch, LeavesNothingOthersCanReadAndSweepsEndedRuns) {
  TempDir tmpdir, out;
  // An earlier version's open folder, with the leftovers of an ended run and the folder of a live one.
  const std::string user = user_folder(tmpdir);
  ASSERT_TRUE(fs::create_directory(user));
  ::chmod(user.c_str(), 0755);
  const std::string ended = user + "/run-" + std::to_string(ended_pid()) + "-Ab12Cd";
  const std::string live = user + "/run-" + std::to_string(::getpid()) + "-Ef34Gh";
  ASSERT_TRUE(fs::create_directory(ended));
  ASSERT_TRUE(fs::create_directory(live));
  ::chmod(live.c_str(), 0700);
  std::ofstream(ended + "/survey-00.bin") << "cache";

  const std::string fixtures = std::string(KOLM_FIXTURES);
  const BatchRun stats = kolmbatch(tmpdir, {"stats", "--param", fixtures + "/datasets/report.txt", "--data",
                                            fixtures + "/datasets/report.csv", "--report", out.file("r.stat")});
  EXPECT_EQ(stats.status, 0) << stats.err;
  EXPECT_NE(stats.err.find("'q'"), std::string::npos) << "the error listing is shown before it goes";
  const BatchRun ca = kolmbatch(tmpdir, {"ca", "--param", fixtures + "/factorial/sales.TXT", "--data",
                                         fixtures + "/factorial/sales.csv", "--out", out.path().string(),
                                         "--active", "2-5", "--supp", "6", "--label", "1"});
  EXPECT_EQ(ca.status, 0) << ca.err;

  EXPECT_FALSE(fs::exists(ended));
  EXPECT_TRUE(fs::exists(live));
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(tmpdir.path())) {
    left.push_back(entry.path().string());
    EXPECT_EQ(mode_of(entry.path()) & 077, 0u) << entry.path() << " is open to others";
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{user, live})) << "every run removed its own folder";
}

TEST(KolmbatchScratch, FoldersOthersCouldReachAreRefused) {
  const std::string fixtures = std::string(KOLM_FIXTURES) + "/datasets/";
  const std::vector<std::string> stats = {"stats", "--param", fixtures + "report.txt", "--data", fixtures + "report.csv"};
  struct Case {
    const char* what;
    void (*plant)(const std::string& user, const std::string& victim);
    int status;
    const char* reason;
  };
  const Case cases[] = {
      {"the user's folder is a link", [](const std::string& user, const std::string& victim) {
         fs::create_directory(victim);
         fs::create_symlink(victim, user);
       }, 1, "is a link"},
      {"the user's folder belongs to another user", [](const std::string& user, const std::string&) {
         fs::create_directory(user);
         ::chmod(user.c_str(), 0777);
         if (::chown(user.c_str(), 12345, 12345) != 0) FAIL() << "chown";
       }, 1, "belongs to another user"},
      {"a link in the old shared folder", [](const std::string& user, const std::string& victim) {
         std::ofstream(victim) << "victim\n";
         fs::create_directories(fs::path(user).parent_path() / "KOLMEN");
         fs::create_symlink(victim, fs::path(user).parent_path() / "KOLMEN" / "errors");
       }, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what).find("another user") != std::string::npos && ::geteuid() != 0) continue;  // chown needs root
    TempDir tmpdir, elsewhere;
    const std::string victim = elsewhere.file("victim");
    c.plant(user_folder(tmpdir), victim);
    std::vector<std::string> arguments = stats;
    arguments.insert(arguments.end(), {"--report", elsewhere.file("r.stat")});
    const BatchRun run = kolmbatch(tmpdir, arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    if (fs::is_directory(victim)) {
      EXPECT_TRUE(fs::is_empty(victim)) << "nothing was made through the link";
    }
    if (fs::is_regular_file(victim)) {
      EXPECT_EQ(slurp(victim), "victim\n");
    }
  }
}

TEST(KolmbatchScratch, ANameThatWouldLeaveTheScratchFolderIsRefused) {
  TempDir tmpdir, out;
  const std::string fixtures = std::string(KOLM_FIXTURES) + "/datasets/";
  const BatchRun run = kolmbatch(tmpdir, {"stats", "--param", fixtures + "report.txt", "--data", fixtures + "report.csv",
                                          "--name", "../../pwn", "--report", out.file("r.stat")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("../../pwn"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(out.file("r.stat")));
}

TEST(KolmbatchScratch, WriteFailuresSayWhy) {
  TwinData data;
  TempDir tmpdir, out;
  // The column cache outgrows what the process may write: as a full scratch folder would.
  const BatchRun full = Batch(tmpdir, data.run("stats", 'a', out.path().string()), "", 64 * 1024).finish();
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("same-00.bin"), std::string::npos) << full.err;
  // Standard output that cannot take the table.
  const BatchRun no_room = Batch(tmpdir, data.run("stats", 'a', out.path().string()), "/dev/full").finish();
  EXPECT_EQ(no_room.status, 1);
  EXPECT_NE(no_room.err.find("standard output"), std::string::npos) << no_room.err;
}

}  // namespace
