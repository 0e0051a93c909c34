// The program's folders in the temporary folder: private to the user and to the running program,
// refused when someone else could have a hand in them, and gone at the end of the run.

#include "platform/private_file.h"
#include "shell/scratch_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "datasets/load_data_set.h"
#include "shell/configuration.h"
#include "shell/startup.h"
#include "shell_fixture.h"
#include "core/diagnostics.h"

namespace kolm::test {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, because the stream iterators meet at
// once. The comparisons below therefore fail on a missing file instead of stopping the test.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Looks at the entry itself with lstat, so a link never reports the mode of its target. The mask
// 07777 keeps the permission bits with setuid, setgid and sticky. A failed lookup gives 0xFFFF,
// which lies outside that mask and so matches no real mode.
unsigned mode_of(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFF;
}

// Points TMPDIR at the test's own temporary folder for the test's duration.
class ScratchFolderTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The old value is copied before setenv, which may invalidate the string getenv returned.
    // had_tmpdir_ tells an unset variable from an empty one, so that TearDown can restore either.
    const char* old = std::getenv("TMPDIR");
    had_tmpdir_ = old != nullptr;
    if (had_tmpdir_) old_tmpdir_ = old;
    ::setenv("TMPDIR", temp.path().c_str(), 1);
    // ShellTest::SetUp has pointed both at a folder of its own. They are emptied so that a test
    // sees only what open_scratch_folders sets, and can check that a refusal leaves them empty.
    shell().scratch_dir.clear();
    shell().user_dir.clear();
  }
  void TearDown() override {
    // Comes first, while TMPDIR and the shell state are still those of the test.
    close_scratch_folders();
    if (had_tmpdir_) ::setenv("TMPDIR", old_tmpdir_.c_str(), 1); else ::unsetenv("TMPDIR");
    ShellTest::TearDown();
  }
  std::string user_folder() const { return temp.dir() + "KOLMEN-" + std::to_string(::geteuid()) + "/"; }

  TempDir temp;

 private:
  bool had_tmpdir_ = false;
  std::string old_tmpdir_;
};

TEST_F(ScratchFolderTest, EachRunHasItsOwnFolderInsideTheUsersFolder) {
  ASSERT_EQ(open_scratch_folders(), STATUS_OK);
  EXPECT_EQ(shell().user_dir, user_folder());
  const std::string scratch = shell().scratch_dir;
  // The final slash is cut off, otherwise the last path component would be empty instead of the
  // run folder's name. On the next line, rfind with position 0 is a test for the beginning of the
  // name.
  ASSERT_EQ(folder_of(scratch.substr(0, scratch.size() - 1)), user_folder());
  EXPECT_EQ(file_name_of(scratch.substr(0, scratch.size() - 1)).rfind("run-" + std::to_string(::getpid()) + "-", 0), 0u);
  EXPECT_EQ(mode_of(user_folder()), 0700u);
  EXPECT_EQ(mode_of(scratch), 0700u);

  // The log and the remembered folder are shared by the user's runs; the rest goes with the run.
  shell().working_dir = "/work/folder/";
  ASSERT_TRUE(open_log(true));
  EXPECT_EQ(folder_of(log_path()), user_folder());
  const std::string listing = scratch + "errors";
  ASSERT_TRUE(recreate_exclusive_file(listing));
  finish_engine();
  EXPECT_FALSE(fs::exists(scratch));
  EXPECT_TRUE(shell().scratch_dir.empty());
  // The loop limits which files may stay and with what mode; the read after it shows that
  // kostore.ini is really there.
  for (const auto& entry : fs::directory_iterator(user_folder())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "kostore.ini" || name == file_name_of(log_path())) << name;
    EXPECT_EQ(mode_of(entry.path().string()), 0600u) << name;
  }
  EXPECT_EQ(read_file(user_folder() + "kostore.ini"), "/work/folder/\n");
}

TEST_F(ScratchFolderTest, AUsersFolderThatIsNotOursAloneIsRefused) {
  ASSERT_TRUE(fs::create_directory(temp.file("victim")));
  const struct {
    const char* what;
    std::function<void(const std::string&)> plant;
    const char* reason;
  } cases[] = {
      {"link", [&](const std::string& at) { fs::create_symlink(temp.file("victim"), at); }, "is a link"},
      {"file", [&](const std::string& at) { std::ofstream(at) << "x"; }, "is not a folder"},
      {"other owner",
       [&](const std::string& at) {
         fs::create_directory(at);
         // An ASSERT returns from the lambda only, not from the test, and needs a function
         // returning void.
         ASSERT_EQ(::chown(at.c_str(), 12345, 12345), 0);
       },
       "belongs to another user"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "other owner" && ::geteuid() != 0) continue;  // chown needs the superuser
    // Without the final slash the path names the link itself. With it the system would resolve the
    // link, so neither planting nor removing would work on the entry meant.
    const std::string at = user_folder().substr(0, user_folder().size() - 1);
    c.plant(at);
    // The boxes of the case before must go, since each case expects exactly one.
    ui->boxes.clear();
    EXPECT_EQ(open_scratch_folders(), STATUS_FAIL);
    EXPECT_TRUE(shell().scratch_dir.empty());
    EXPECT_TRUE(shell().user_dir.empty());
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].caption, INIT_ERROR_CAPTION);
    EXPECT_NE(ui->boxes[0].text.find(at), std::string::npos) << ui->boxes[0].text;
    EXPECT_NE(ui->boxes[0].text.find(c.reason), std::string::npos) << ui->boxes[0].text;
    EXPECT_TRUE(fs::is_empty(temp.file("victim"))) << "nothing is made through the link";
    fs::remove_all(at);  // a link goes itself, not what it points to
  }
}

TEST_F(ScratchFolderTest, LinksPlantedInTheFoldersAreNotFollowed) {
  // The folders are opened first, so the links are planted inside folders already accepted and
  // under names the program is about to use.
  ASSERT_EQ(open_scratch_folders(), STATUS_OK);
  const std::string scratch = shell().scratch_dir;
  temp.write("victim.txt", "victim\n");
  std::tm date{};
  const std::time_t now = std::time(nullptr);
  localtime_r(&now, &date);
  fs::create_symlink(temp.file("victim.txt"), log_file_name(shell().user_dir, date));
  fs::create_symlink(temp.file("victim.txt"), shell().user_dir + "kostore.ini");
  fs::create_symlink(temp.file("victim.txt"), scratch + "errors");
  // The target does not exist, so a write that followed this link would create chosen.bin, which
  // the end of the test looks for.
  fs::create_symlink(temp.file("chosen.bin"), scratch + "report-00.bin");  // "receive the cache here"

  // The two files are treated differently: the log stays closed when its name is taken by a link,
  // while the remembered folder is still stored, in a kostore.ini that no longer leads to
  // victim.txt.
  EXPECT_FALSE(open_log(true));
  shell().working_dir = "/work/folder/";
  EXPECT_TRUE(store_working_dir());
  ASSERT_TRUE(new_data_set_slot());
  const std::string fixtures = std::string(KOLM_FIXTURES) + "/datasets/";
  const LoadResult loaded = load_data_set(*data_set_at(0), {fixtures + "report.csv", fixtures + "report.txt", "report"});
  EXPECT_EQ(loaded.outcome, LoadOutcome::NotRead);
  EXPECT_NE(diagnostics().text().find(scratch + "report-00.bin"), std::string::npos) << diagnostics().text();

  EXPECT_EQ(temp.read("victim.txt"), "victim\n");
  EXPECT_FALSE(fs::exists(temp.file("chosen.bin")));
  EXPECT_EQ(read_file(shell().user_dir + "kostore.ini"), "/work/folder/\n");
  EXPECT_FALSE(fs::is_symlink(scratch + "errors")) << "the listing replaced the link";
}

}  // namespace
}  // namespace kolm::test
