// Outputs land whole or not at all: the earlier file stays readable and unchanged until the commit,
// an abandoned or failed output leaves nothing behind, and files committed together are put back
// together when one of them cannot land.

#include "platform/output_file.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace kolm::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void put(OutputFile& file, const std::string& text) {
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file.get()), text.size());
}

TEST(OutputFile, EarlierFileStaysUntilTheCommitAndTheTemporaryIsPrivateToItsName) {
  TempDir dir;
  dir.write("report.txt", "earlier");
  OutputFile out;
  ASSERT_TRUE(out.open(dir.file("report.txt")));
  put(out, "new text");
  ASSERT_TRUE(out.flush());
  // Written next to its final name, under a hidden name nobody could have guessed or planted.
  EXPECT_EQ(fs::path(out.temp_path()).parent_path(), dir.path());
  EXPECT_EQ(fs::path(out.temp_path()).filename().string().rfind(".report.txt.", 0), 0u) << out.temp_path();
  OutputFile second;
  ASSERT_TRUE(second.open(dir.file("report.txt")));
  EXPECT_NE(second.temp_path(), out.temp_path());
  second.abandon();
  EXPECT_EQ(dir.read("report.txt"), "earlier");
  EXPECT_EQ(dir.read(fs::path(out.temp_path()).filename().string()), "new text");

  ASSERT_TRUE(out.commit());
  EXPECT_EQ(dir.read("report.txt"), "new text");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"report.txt"});
}

TEST(OutputFile, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirPermissions) {
  TempDir dir;
  const mode_t old_mask = ::umask(027);
  OutputFile fresh;
  ASSERT_TRUE(fresh.open(dir.file("fresh.txt")));
  ASSERT_TRUE(fresh.commit());
  dir.write("kept.txt", "x");
  fs::permissions(dir.file("kept.txt"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read,
                  fs::perm_options::replace);
  OutputFile kept;
  ASSERT_TRUE(kept.open(dir.file("kept.txt")));
  ASSERT_TRUE(kept.commit());
  ::umask(old_mask);
  EXPECT_EQ(fs::status(dir.file("fresh.txt")).permissions(), static_cast<fs::perms>(0640));
  EXPECT_EQ(fs::status(dir.file("kept.txt")).permissions(), static_cast<fs::perms>(0604));
}

TEST(OutputFile, AbandonedOrDestroyedOutputsLeaveOnlyTheEarlierFile) {
  TempDir dir;
  dir.write("data.PCS", "earlier");
  {
    OutputFile dropped;
    ASSERT_TRUE(dropped.open(dir.file("data.PCS")));
    put(dropped, "half");
  }
  OutputFile abandoned;
  ASSERT_TRUE(abandoned.open(dir.file("data.PCS")));
  put(abandoned, "half");
  ASSERT_TRUE(abandoned.finish());
  abandoned.abandon();
  EXPECT_FALSE(abandoned.commit());  // nothing left to land
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"data.PCS"});
  EXPECT_EQ(dir.read("data.PCS"), "earlier");
}

TEST(OutputFile, ALinkAtTheFinalNameIsReplacedNotWrittenThrough) {
  TempDir dir, elsewhere;
  elsewhere.write("victim", "keep me");
  fs::create_symlink(elsewhere.file("victim"), dir.file("out.vnt"));
  OutputFile out;
  ASSERT_TRUE(out.open(dir.file("out.vnt")));
  put(out, "plane");
  ASSERT_TRUE(out.commit());
  EXPECT_EQ(elsewhere.read("victim"), "keep me");
  EXPECT_FALSE(fs::is_symlink(dir.file("out.vnt")));
  EXPECT_EQ(dir.read("out.vnt"), "plane");
}

TEST(OutputFile, AFolderOrAReadOnlyFileAtTheFinalNameIsRefusedBeforeAnythingIsWritten) {
  TempDir dir;
  fs::create_directory(dir.file("data.PCS"));
  dir.write("KOLMEN.INI", "LANGUAGE ENGLISH\n");
  fs::permissions(dir.file("KOLMEN.INI"), fs::perms::owner_read | fs::perms::group_read, fs::perm_options::replace);
  OutputFile out;
  EXPECT_FALSE(out.open(dir.file("data.PCS")));
  EXPECT_EQ(errno, EISDIR);
  EXPECT_FALSE(out.open(dir.file("KOLMEN.INI")));
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"KOLMEN.INI", "data.PCS"}));
  EXPECT_EQ(dir.read("KOLMEN.INI"), "LANGUAGE ENGLISH\n");
}

TEST(OutputFile, FilesCommittedTogetherAllLandOrNoneDoes) {
  TempDir dir;
  dir.write("a.tmp", "earlier a");
  dir.write("c.PCS", "earlier c");
  OutputFile a, b, c;
  ASSERT_TRUE(a.open(dir.file("a.tmp")));
  ASSERT_TRUE(b.open(dir.file("b.vnt")));
  ASSERT_TRUE(c.open(dir.file("c.PCS")));
  put(a, "new a");
  put(b, "new b");
  put(c, "new c");
  // c cannot land (a folder took its name after it was opened): a and b must not stay either.
  fs::remove(dir.file("c.PCS"));
  fs::create_directory(dir.file("c.PCS"));
  dir.write("c.PCS/inside", "");
  std::string failed;
  EXPECT_FALSE(commit_outputs({&a, &b, &c}, failed));
  EXPECT_EQ(failed, dir.file("c.PCS"));
  EXPECT_EQ(dir.read("a.tmp"), "earlier a");
  EXPECT_FALSE(fs::exists(dir.file("b.vnt")));
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"a.tmp", "c.PCS"}));

  OutputFile d, e;
  ASSERT_TRUE(d.open(dir.file("a.tmp")));
  ASSERT_TRUE(e.open(dir.file("b.vnt")));
  put(d, "second a");
  put(e, "second b");
  OutputFile never_opened;
  ASSERT_TRUE(commit_outputs({&d, nullptr, &never_opened, &e}, failed));
  EXPECT_EQ(dir.read("a.tmp"), "second a");
  EXPECT_EQ(dir.read("b.vnt"), "second b");
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"a.tmp", "b.vnt", "c.PCS"}));
}

// A write that the system refuses (here: past the process's file-size limit, as on a full disk)
// fails the commit; the earlier file stays and the temporary goes.
TEST(OutputFile, AFailedWriteFailsTheCommitAndKeepsTheEarlierFile) {
  TempDir dir;
  dir.write("big.tmp", "earlier");
  OutputFile out;
  ASSERT_TRUE(out.open(dir.file("big.tmp")));
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string block(1 << 16, 'x');
  std::fwrite(block.data(), 1, block.size(), out.get());
  const bool committed = out.commit();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(committed);
  EXPECT_EQ(dir.read("big.tmp"), "earlier");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"big.tmp"});
}

// What stands at an output's name decides what a commit may do: a regular file is replaced, a
// FIFO or a character device is written into and stays what it was, anything else is refused
// before a byte is written.
struct TargetCase {
  const char* name;
  bool streamable;      // as OutputFile::open is asked
  bool opens;           // open succeeds
  int error;            // errno when it does not
  bool stays_special;   // after the commit the name still holds what stood there
};

std::string make_target(const TempDir& dir, const std::string& name) {
  const std::string path = dir.file(name);
  if (name == "fifo" || name == "fifo-read-back") {
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
  }
  if (name == "folder") fs::create_directory(path);
  if (name == "socket") {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }
  if (name == "device") return "/dev/null";
  return path;
}

TEST(OutputFile, OnlyARegularFileIsReplacedAFifoOrDeviceIsWrittenIntoAndTheRestRefused) {
  const TargetCase cases[] = {
      {"device", true, true, 0, true},
      {"fifo", true, true, 0, true},
      {"fifo-read-back", false, false, ENOTSUP, true},  // the .PCS and matrix files are read back
      {"folder", true, false, EISDIR, true},
      {"socket", true, false, ENOTSUP, true},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = make_target(dir, c.name);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    // A FIFO's writer waits for its reader: the reader takes every byte in the meantime.
    std::string received;
    std::thread reader;
    if (std::string(c.name) == "fifo") {
      reader = std::thread([&path, &received] {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        received = all.str();
      });
    }
    OutputFile out;
    errno = 0;
    const bool opened = out.open(path, c.streamable);
    EXPECT_EQ(opened, c.opens);
    if (opened) {
      EXPECT_TRUE(out.streamed());
      put(out, "report text\n");
      EXPECT_TRUE(out.commit());
    } else {
      EXPECT_EQ(errno, c.error);
    }
    if (reader.joinable()) reader.join();
    if (std::string(c.name) == "fifo") {
      EXPECT_EQ(received, "report text\n");
    }
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    EXPECT_EQ(after.st_ino, before.st_ino);
    if (path != "/dev/null") {
      EXPECT_EQ(names_in(dir).size(), 1u);  // no temporary left beside it
    }
  }
}

// Something else takes the name between the open and the commit: the rename does not go over it.
TEST(OutputFile, ACommitNeverRenamesOverAFifoThatTookTheNameMeanwhile) {
  TempDir dir;
  dir.write("a.txt", "earlier a");
  OutputFile a, b;
  ASSERT_TRUE(a.open(dir.file("a.txt")));
  ASSERT_TRUE(b.open(dir.file("b.txt")));
  put(a, "new a");
  put(b, "new b");
  ASSERT_EQ(::mkfifo(dir.file("b.txt").c_str(), 0600), 0);
  std::string failed;
  EXPECT_FALSE(commit_outputs({&a, &b}, failed));
  EXPECT_EQ(failed, dir.file("b.txt"));
  EXPECT_TRUE(fs::is_fifo(dir.file("b.txt")));
  EXPECT_EQ(dir.read("a.txt"), "earlier a");  // put back with the other
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// Numbered reports take their number when they land, exclusively: runs that chose the same free
// number at their start still land side by side, and a file that took a number meanwhile stays.
TEST(OutputFile, NumberedOutputsClaimTheirNumberWhenTheyLand) {
  TempDir dir;
  const std::string stem = dir.file("ACOMP");
  OutputFile first, second;
  ASSERT_TRUE(first.open_numbered(stem, 3, ".TXT"));
  ASSERT_TRUE(second.open_numbered(stem, 3, ".TXT"));
  EXPECT_EQ(first.path(), dir.file("ACOMP000.TXT"));
  EXPECT_EQ(second.path(), dir.file("ACOMP000.TXT"));
  dir.write("ACOMP000.TXT", "another run's report");
  put(first, "first");
  put(second, "second");
  ASSERT_TRUE(first.commit());
  ASSERT_TRUE(second.commit());
  EXPECT_EQ(first.path(), dir.file("ACOMP001.TXT"));
  EXPECT_EQ(second.path(), dir.file("ACOMP002.TXT"));
  EXPECT_EQ(dir.read("ACOMP000.TXT"), "another run's report");
  EXPECT_EQ(dir.read("ACOMP001.TXT"), "first");
  EXPECT_EQ(dir.read("ACOMP002.TXT"), "second");

  // Many writers at once (threads here, processes in the batch tests): one file each.
  constexpr int WRITERS = 24;
  TempDir crowd;
  std::vector<std::thread> threads;
  for (int i = 0; i < WRITERS; ++i) {
    threads.emplace_back([&crowd, i] {
      OutputFile out;
      if (!out.open_numbered(crowd.file("NG"), 3, ".TXT")) return;
      const std::string text = std::to_string(i);
      std::fwrite(text.data(), 1, text.size(), out.get());
      out.commit();
    });
  }
  for (std::thread& t : threads) t.join();
  std::set<std::string> texts;
  for (const std::string& name : names_in(crowd)) texts.insert(crowd.read(name));
  EXPECT_EQ(names_in(crowd).size(), static_cast<size_t>(WRITERS));
  EXPECT_EQ(texts.size(), static_cast<size_t>(WRITERS));
}

// A process number that no longer runs.
pid_t ended_process() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// A killed run leaves its temporaries; the next output opened in the folder removes those whose
// writer is gone, and nothing else.
TEST(OutputFile, TheTemporariesOfEndedRunsGoWhenTheFolderIsWrittenAgain) {
  TempDir dir;
  const std::string dead = std::to_string(ended_process());
  const std::string live = std::to_string(::getppid());
  dir.write(".big.tmp.kolm" + dead + "-abcdefABCDEF", "600 MB of a killed run");
  dir.write(".big.PCS.kolm" + dead + "-0123456789ab", "half");
  dir.write(".big.vnt.kolm" + live + "-abcdefABCDEF", "a run still going");
  dir.write(".held.kolm" + dead + "-abcdefABCDEF", "a writer of another process space");
  dir.write(".notes.kolm" + dead + "-short", "not a temporary's name");
  dir.write("report.kolm" + dead + "-abcdefABCDEF", "not hidden: the user's");
  const int held = ::open(dir.file(".held.kolm" + dead + "-abcdefABCDEF").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  OutputFile out;
  ASSERT_TRUE(out.open(dir.file("new.txt")));
  ASSERT_TRUE(out.commit());
  ::close(held);
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{".big.vnt.kolm" + live + "-abcdefABCDEF",
                                                     ".held.kolm" + dead + "-abcdefABCDEF",
                                                     ".notes.kolm" + dead + "-short", "new.txt",
                                                     "report.kolm" + dead + "-abcdefABCDEF"}));
  // The run's own temporary is named so a later run can tell whose it is.
  OutputFile mine;
  ASSERT_TRUE(mine.open(dir.file("x.txt")));
  EXPECT_NE(fs::path(mine.temp_path()).filename().string().find(".kolm" + std::to_string(::getpid()) + "-"),
            std::string::npos);
}

TEST(SameFile, OneFileWhateverPathReachesIt) {
  TempDir dir;
  dir.write("data.csv", "1,2\n");
  dir.write("other.csv", "1,2\n");
  fs::create_hard_link(dir.file("data.csv"), dir.file("hard.csv"));
  fs::create_symlink(dir.file("data.csv"), dir.file("soft.csv"));
  const std::string dotted = dir.dir() + "./data.csv";
  EXPECT_TRUE(same_file(dir.file("data.csv"), dotted));
  EXPECT_TRUE(same_file(dir.file("data.csv"), dir.file("hard.csv")));
  EXPECT_TRUE(same_file(dir.file("soft.csv"), dir.file("data.csv")));
  EXPECT_FALSE(same_file(dir.file("data.csv"), dir.file("other.csv")));  // equal bytes, other file
  EXPECT_FALSE(same_file(dir.file("data.csv"), dir.file("missing.csv")));
  EXPECT_FALSE(same_file(dir.file("missing.csv"), dir.file("missing.csv")));
  EXPECT_FALSE(same_file("", dir.file("data.csv")));
}

}  // namespace
}  // namespace kolm::test
