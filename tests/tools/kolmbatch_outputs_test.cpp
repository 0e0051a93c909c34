// Where the batch verbs' files go and what they never replace: a device or a FIFO named as an
// output is written into and stays what it is, other things that are not regular files are
// refused before anything is read, the files of one run land together, numbered reports of runs
// side by side never take one number, and a received merge script writes only beside itself.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/batch_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using kolm::test::BatchRun;
using kolm::test::TempDir;

const std::string EXAMPLES = std::string(KOLM_SOURCE_DIR) + "/examples/";
const std::string SURVEY_PARAM = EXAMPLES + "survey.TXT";
const std::string SURVEY_DATA = EXAMPLES + "survey.csv";

BatchRun kolmbatch(const TempDir& temp, const std::vector<std::string>& arguments, const std::string& working = "") {
  return kolm::test::run_kolmbatch(arguments, working, temp.path().string());
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void make_socket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

// The report of stats named as a device, a FIFO, a folder or a socket, with --replace as a user
// discarding a report would give it.
TEST(KolmbatchOutputs, AReportIsWrittenIntoADeviceOrFifoAndRefusedForAnythingElseNotAFile) {
  struct Case {
    const char* target;
    int status;
    const char* says;  // in standard error
  };
  const Case cases[] = {
      {"device", 0, ""},
      {"fifo", 0, ""},
      {"folder", 1, "is a folder"},
      {"socket", 1, "is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    TempDir temp, out;
    const std::string target = c.target;
    std::string path = out.file(target);
    if (target == "device") path = "/dev/null";
    if (target == "fifo") {
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    }
    if (target == "folder") fs::create_directory(path);
    if (target == "socket") make_socket(path);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    std::string received;
    std::thread reader;
    if (target == "fifo") {
      reader = std::thread([&path, &received] {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        received = all.str();
      });
    }
    const BatchRun run = kolmbatch(temp, {"stats", "--param", SURVEY_PARAM, "--data", SURVEY_DATA, "--report", path,
                                          "--replace"});
    if (reader.joinable()) reader.join();
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);  // /dev/null stays a device
    EXPECT_EQ(after.st_ino, before.st_ino);
    if (target == "fifo") {
      EXPECT_NE(received.find("Net monthly income"), std::string::npos);
    }
    if (target != "device") {
      EXPECT_EQ(names_in(out.path()).size(), 1u);  // no temporary beside it
    }
  }
}

// The .PCS and matrix files are read again by the run: a FIFO there is refused before the run.
TEST(KolmbatchOutputs, AFactorialRunRefusesAFifoForTheFilesItReadsBack) {
  TempDir temp, out;
  ASSERT_EQ(::mkfifo(out.file("survey.PCS").c_str(), 0600), 0);
  const BatchRun run = kolmbatch(temp, {"pca", "--param", SURVEY_PARAM, "--data", SURVEY_DATA, "--out", out.dir(),
                                        "--active", "4,5,10", "--replace"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("survey.PCS is not a regular file"), std::string::npos) << run.err;
  EXPECT_EQ(names_in(out.path()), std::vector<std::string>{"survey.PCS"});
}

// select and merge write a data file and its parameter file: when the second cannot be written
// (here an earlier description the user made read-only), the first does not land either, and the
// earlier pair stays a pair.
TEST(KolmbatchOutputs, TheDataAndParameterFilesOfANewDataSetLandTogether) {
  for (const char* verb_name : {"select", "merge"}) {
    const std::string verb = verb_name;
    SCOPED_TRACE(verb);
    TempDir temp, out;
    out.write("north.csv", "earlier data");
    out.write("north.TXT", "earlier description");
    fs::permissions(out.file("north.TXT"), fs::perms::owner_read, fs::perm_options::replace);
    std::vector<std::string> arguments;
    if (verb == "select") {
      arguments = {"select", "--param", SURVEY_PARAM, "--data", SURVEY_DATA, "--condition", "A2 = N", "--name",
                   "north", "--save-param", out.file("north.TXT"), "--save-data", out.file("north.csv"), "--replace"};
    } else {
      out.write("m.merge", "DATASET " + SURVEY_PARAM + " " + SURVEY_DATA + "\nNAME north\nCOPY A1 A3\n");
      arguments = {"merge", "--script", out.file("m.merge"), "--save-param", out.file("north.TXT"), "--save-data",
                   out.file("north.csv"), "--replace"};
    }
    const BatchRun run = kolmbatch(temp, arguments);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("north.TXT"), std::string::npos) << run.err;
    EXPECT_EQ(kolm::test::slurp(out.file("north.csv")), "earlier data");
    EXPECT_EQ(kolm::test::slurp(out.file("north.TXT")), "earlier description");
    std::vector<std::string> expected = {"north.TXT", "north.csv"};
    if (verb == "merge") expected.insert(expected.begin(), "m.merge");
    EXPECT_EQ(names_in(out.path()), expected);
  }
}

// The clustering's class list and its parameter file are a pair as well.
TEST(KolmbatchOutputs, AClassListLandsOnlyWithItsParameterFile) {
  TempDir temp, out;
  const BatchRun pca = kolmbatch(temp, {"pca", "--param", SURVEY_PARAM, "--data", SURVEY_DATA, "--out", out.dir(),
                                        "--active", "4,5,10", "--label", "1", "--factors", "3,2,2,2"});
  ASSERT_EQ(pca.status, 0) << pca.err;
  out.write("NGCLAS03.TXT", "earlier description");
  fs::permissions(out.file("NGCLAS03.TXT"), fs::perms::owner_read, fs::perm_options::replace);
  const BatchRun run = kolmbatch(temp, {"cluster", "--pcs", out.file("survey.PCS"), "--runs", "4", "--kept", "2",
                                        "--classes", "6", "--choose", "3"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_FALSE(fs::exists(out.file("NGCLAS03.CSV")));
  EXPECT_EQ(kolm::test::slurp(out.file("NGCLAS03.TXT")), "earlier description");
}

// Runs side by side in one folder, each without --report: every report lands under its own
// number and stays after the run (it is not in the run's scratch folder).
TEST(KolmbatchOutputs, TablesWithoutAReportNameTakeTheNextFreeNumberInTheWorkingFolder) {
  constexpr int RUNS = 8;
  TempDir working;
  std::vector<TempDir> scratch(RUNS);
  std::vector<BatchRun> runs(RUNS);
  std::vector<std::thread> threads;
  for (int i = 0; i < RUNS; ++i) {
    threads.emplace_back([&, i] {
      const std::vector<std::string> arguments =
          i % 2 == 0 ? std::vector<std::string>{"crosstab", "--param", SURVEY_PARAM, "--data", SURVEY_DATA, "--row",
                                                "2", "--col", "6"}
                     : std::vector<std::string>{"correl", "--param", SURVEY_PARAM, "--data", SURVEY_DATA, "--vars",
                                                "3-4"};
      runs[static_cast<size_t>(i)] = kolm::test::run_kolmbatch(arguments, working.path().string(),
                                                               scratch[static_cast<size_t>(i)].path().string());
    });
  }
  for (std::thread& t : threads) t.join();
  std::set<std::string> told;
  for (const BatchRun& run : runs) {
    ASSERT_EQ(run.status, 0) << run.err;
    // The path told on standard error names the file that stays.
    const size_t at = run.err.find("./C");
    ASSERT_NE(at, std::string::npos) << run.err;
    const std::string path = run.err.substr(at + 2, run.err.find('\n', at) - at - 2);
    EXPECT_TRUE(fs::is_regular_file(working.path() / path)) << path;
    told.insert(path);
  }
  EXPECT_EQ(told.size(), static_cast<size_t>(RUNS));
  EXPECT_EQ(names_in(working.path()),
            (std::vector<std::string>{"CORREL000.txt", "CORREL001.txt", "CORREL002.txt", "CORREL003.txt",
                                      "CROSS000.TXT", "CROSS001.TXT", "CROSS002.TXT", "CROSS003.TXT"}));
}

// Analyses side by side write their numbered reports into one output folder: none is lost.
TEST(KolmbatchOutputs, FactorialRunsSideBySideKeepEveryReport) {
  constexpr int RUNS = 6;
  TempDir out;
  std::vector<TempDir> scratch(RUNS);
  std::vector<BatchRun> runs(RUNS);
  std::vector<std::thread> threads;
  for (int i = 0; i < RUNS; ++i) {
    threads.emplace_back([&, i] {
      runs[static_cast<size_t>(i)] = kolm::test::run_kolmbatch(
          {"pca", "--param", SURVEY_PARAM, "--data", SURVEY_DATA, "--out", out.dir(), "--active", "4,5,10",
           "--name", "s" + std::to_string(i)},
          "", scratch[static_cast<size_t>(i)].path().string());
    });
  }
  for (std::thread& t : threads) t.join();
  for (const BatchRun& run : runs) EXPECT_EQ(run.status, 0) << run.err;
  int reports = 0;
  for (const std::string& name : names_in(out.path())) reports += name.rfind("ACOMP", 0) == 0 ? 1 : 0;
  EXPECT_EQ(reports, RUNS);
}

// A received script with --replace must not overwrite what lies outside its folder.
TEST(KolmbatchOutputs, AMergeScriptSavesOnlyInItsOwnFolderUnlessTheCommandLineSaysWhere) {
  struct Case {
    std::string save;  // the SAVE line's two files
    bool allowed;
  };
  TempDir outside;
  const std::vector<Case> cases = {
      {"../victim.TXT ../victim.txt", false},
      {outside.file("victim.TXT") + " " + outside.file("victim.txt"), false},
      {"link/victim.TXT link/victim.txt", false},  // a link in the folder leading out of it
      {"sub/made.TXT sub/made.txt", true},
      {"made.TXT made.txt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.save);
    TempDir temp, root;
    fs::create_directory(root.path() / "scripts");
    fs::create_directory(root.path() / "scripts" / "sub");
    fs::create_directory_symlink(outside.path(), root.path() / "scripts" / "link");
    root.write("victim.TXT", "keep");
    outside.write("victim.TXT", "keep");
    const std::string script = (root.path() / "scripts" / "m.merge").string();
    std::ofstream(script) << "DATASET " << SURVEY_PARAM << " " << SURVEY_DATA << "\nNAME made\nCOPY A1 A3\nSAVE "
                          << c.save << "\n";
    const BatchRun run = kolmbatch(temp, {"merge", "--script", script, "--replace"});
    EXPECT_EQ(run.status, c.allowed ? 0 : 1) << run.err;
    EXPECT_EQ(kolm::test::slurp(root.file("victim.TXT")), "keep");
    EXPECT_EQ(kolm::test::slurp(outside.file("victim.TXT")), "keep");
    if (!c.allowed) {
      EXPECT_NE(run.err.find("--save-param"), std::string::npos) << run.err;
    }
  }
  // The command line may name any place.
  TempDir temp, root;
  const std::string script = root.file("m.merge");
  std::ofstream(script) << "DATASET " << SURVEY_PARAM << " " << SURVEY_DATA << "\nNAME made\nCOPY A1\nSAVE ../x.TXT ../x.txt\n";
  const BatchRun run = kolmbatch(temp, {"merge", "--script", script, "--save-param", outside.file("made.TXT"),
                                        "--save-data", outside.file("made.txt")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_regular_file(outside.file("made.txt")));
}

}  // namespace
