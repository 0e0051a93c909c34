// Outputs land whole or not at all: the earlier file stays readable and unchanged until the commit,
// an abandoned or failed output leaves nothing behind, and files committed together are put back
// together when one of them cannot land.

#include "platform/output_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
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
