// Private files and folders in a shared temporary folder: nothing already there is opened or
// followed, only the owner gets in, and only the folders of ended programs are swept.

#include "platform/private_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/private_folder.h"
#include "support/temp_dir.h"

namespace kolm {
namespace {

namespace fs = std::filesystem;
// A bare number is enough: the superuser can give a file to a user number that has no account.
constexpr uid_t OTHER_USER = 12345;

// Looks at the path itself, not at what a link points to. A missing path gives 0xFFFF, which no
// masked mode can equal (the highest is 07777, or 0xFFF), so a comparison with a real mode fails.
unsigned mode_of(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFF;
}

bool is_link(const std::string& path) { return fs::is_symlink(fs::symlink_status(path)); }

// A process number that no process has any more: a child that has ended and been waited for.
pid_t ended_pid() {
  // Until the wait, the ended child still holds its number and would count as existing. The child
  // leaves by _exit so that it does not run the test program's exit handlers or write out its
  // copied buffers.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// A refused open (null file) and a failed write both give false. The flush brings a write error
// out here and lets the test read the text back at once.
bool write_text(const FilePtr& file, const std::string& text) {
  return file && std::fputs(text.c_str(), file.get()) >= 0 && std::fflush(file.get()) == 0;
}

// What stands at the path before a file is made there.
enum class Planted { Nothing, File, LinkToVictim, DanglingLink, HardLinkOfVictim };

// A fresh folder with one kind of obstacle at path. The victim is the file that a careless open
// would reach through a link. dir has to stay the first member, because path and victim are built
// from it.
struct Place {
  test::TempDir dir;
  std::string path = dir.file("scratch.bin");
  std::string victim = dir.file("victim.txt");

  explicit Place(Planted planted) {
    // The victim is not written in this case, so the link points at nothing.
    if (planted == Planted::DanglingLink) fs::create_symlink(victim, path);
    if (planted == Planted::Nothing || planted == Planted::DanglingLink) return;
    dir.write("victim.txt", "victim's own text\n");
    if (planted == Planted::File) dir.write("scratch.bin", "earlier\n");
    if (planted == Planted::LinkToVictim) fs::create_symlink(victim, path);
    if (planted == Planted::HardLinkOfVictim) fs::create_hard_link(victim, path);
  }
  // The victim is as it was (or still missing, for a dangling link).
  bool victim_intact(Planted planted) const {
    // Creating a file through the dangling link would make the victim appear, so its absence is
    // the proof. With Nothing or File planted, no link leads to the victim and there is nothing to
    // compare.
    if (planted == Planted::DanglingLink) return !fs::exists(victim);
    return planted == Planted::Nothing || planted == Planted::File || dir.read("victim.txt") == "victim's own text\n";
  }
};

// Each helper gets a Place of its own, since the one before may have changed what stands at the
// path.
TEST(PrivateFile, NewFilesAreNeverOpenedThroughWhatStandsThere) {
  const struct {
    Planted planted;
    bool create_ok;    // create_exclusive_file
    // Only the File row differs from create_ok: appending accepts an ordinary earlier file. A hard
    // link to the victim is also a regular file of the same owner, but has a link count of 2 and
    // must be refused.
    bool append_ok;    // open_private_append
  } cases[] = {
      {Planted::Nothing, true, true},
      {Planted::File, false, true},
      {Planted::LinkToVictim, false, false},
      {Planted::DanglingLink, false, false},
      {Planted::HardLinkOfVictim, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.planted));
    {
      Place place(c.planted);
      EXPECT_EQ(write_text(create_exclusive_file(place.path), "new\n"), c.create_ok);
      EXPECT_TRUE(place.victim_intact(c.planted));
      if (c.create_ok) {
        EXPECT_EQ(mode_of(place.path), 0600u);
      }
    }
    {
      // A rewritten file replaces whatever stood there, itself.
      Place place(c.planted);
      // For the hard link this means a new file under the name: emptying the old one in place
      // would empty the victim too.
      ASSERT_TRUE(write_text(recreate_exclusive_file(place.path), "new\n"));
      EXPECT_TRUE(place.victim_intact(c.planted));
      EXPECT_FALSE(is_link(place.path));
      EXPECT_EQ(place.dir.read("scratch.bin"), "new\n");
      EXPECT_EQ(mode_of(place.path), 0600u);
    }
    {
      Place place(c.planted);
      EXPECT_EQ(write_text(open_private_append(place.path), "more\n"), c.append_ok);
      EXPECT_TRUE(place.victim_intact(c.planted));
      if (c.append_ok) {
        EXPECT_EQ(place.dir.read("scratch.bin"), (c.planted == Planted::File ? "earlier\nmore\n" : "more\n"));
      }
    }
    {
      Place place(c.planted);
      ASSERT_TRUE(replace_private_text(place.path, "/work/folder/\n"));
      EXPECT_TRUE(place.victim_intact(c.planted));
      EXPECT_FALSE(is_link(place.path));
      EXPECT_EQ(place.dir.read("scratch.bin"), "/work/folder/\n");
      EXPECT_EQ(mode_of(place.path), 0600u);
      // Only the file and the victim may remain, so a temporary left by the replacement shows up
      // here.
      for (const auto& entry : fs::directory_iterator(place.dir.path())) {
        EXPECT_TRUE(entry.path() == place.path || entry.path() == place.victim) << "left behind: " << entry.path();
      }
    }
  }
}

TEST(PrivateFile, AppendingClosesAnOpenFileAndRefusesAnotherUsersFile) {
  test::TempDir dir;
  dir.write("day.log", "first\n");
  ::chmod(dir.file("day.log").c_str(), 0644);
  ASSERT_TRUE(write_text(open_private_append(dir.file("day.log")), "second\n"));
  // The file was made 0644; opening it for appending narrows it to 0600 and keeps its text.
  EXPECT_EQ(mode_of(dir.file("day.log")), 0600u);
  EXPECT_EQ(dir.read("day.log"), "first\nsecond\n");
  // The skip ends the test here, after the checks that any user can run.
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs the superuser";
  ASSERT_EQ(::chown(dir.file("day.log").c_str(), OTHER_USER, OTHER_USER), 0);
  EXPECT_FALSE(open_private_append(dir.file("day.log")));
}

TEST(PrivateFolder, OnlyARealFolderOfOursIsUsed) {
  test::TempDir dir;
  // Its mode of 0755 differs from the private 0700, so a mode change made through the link would
  // be seen below.
  ASSERT_TRUE(fs::create_directory(dir.file("elsewhere")));
  ::chmod(dir.file("elsewhere").c_str(), 0755);
  fs::create_symlink(dir.file("elsewhere"), dir.file("link"));
  fs::create_symlink(dir.file("nowhere"), dir.file("dangling"));
  dir.write("file", "");
  ASSERT_TRUE(fs::create_directory(dir.file("open")));
  ::chmod(dir.file("open").c_str(), 0777);
  const struct {
    const char* name;
    FolderRefusal refusal;
  } cases[] = {
      {"new", FolderRefusal::None},       {"open", FolderRefusal::None},
      {"link", FolderRefusal::Link},      {"dangling", FolderRefusal::Link},
      {"file", FolderRefusal::NotAFolder}, {"missing/parent", FolderRefusal::CannotCreate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The closing slash matters: with it, the system resolves "link/" to the folder behind the
    // link, yet the link must still be noticed and refused.
    EXPECT_EQ(make_private_folder(dir.file(c.name) + "/"), c.refusal);
    if (c.refusal == FolderRefusal::None) {
      EXPECT_EQ(mode_of(dir.file(c.name)), 0700u);
    }
  }
  EXPECT_EQ(mode_of(dir.file("elsewhere")), 0755u) << "a link's target is left as it is";
  EXPECT_FALSE(fs::exists(dir.file("nowhere")));

  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs the superuser";
  ASSERT_TRUE(fs::create_directory(dir.file("theirs")));
  ::chmod(dir.file("theirs").c_str(), 0777);
  ASSERT_EQ(::chown(dir.file("theirs").c_str(), OTHER_USER, OTHER_USER), 0);
  EXPECT_EQ(make_private_folder(dir.file("theirs")), FolderRefusal::OtherOwner);
  // The superuser could have changed this mode, so 0777 shows that the refusal left the folder
  // alone.
  EXPECT_EQ(mode_of(dir.file("theirs")), 0777u) << "another user's folder is not touched";
}

// Each folder kept below fails one condition for removal: its process still runs, its lock is
// held, or its name does not have the full form.
TEST(PrivateFolder, SweepingRemovesOnlyTheFoldersOfEndedPrograms) {
  test::TempDir user;
  InstanceFolder mine;
  ASSERT_TRUE(make_instance_folder(user.dir(), mine));
  // mine.path ends in a separator, so parent_path() only strips that and filename() then gives the
  // folder's own name. It is taken now because removal empties the path.
  const std::string mine_name = fs::path(mine.path).parent_path().filename().string();
  EXPECT_EQ(mine_name.rfind("run-" + std::to_string(::getpid()) + "-", 0), 0u) << mine_name;
  EXPECT_EQ(mode_of(mine.path), 0700u);

  // Left by an ended program: files, a sub-folder and a link to a file that must survive.
  const std::string dead = user.file("run-" + std::to_string(ended_pid()) + "-a1B2c3");
  ASSERT_TRUE(fs::create_directories(dead + "/sub"));
  user.write("outside.txt", "kept\n");
  fs::create_symlink(user.file("outside.txt"), dead + "/link");
  // Points back at the folder being swept: a removal that followed links would delete everything
  // here.
  fs::create_symlink(user.path(), dead + "/sub/folder-link");
  std::ofstream(dead + "/survey-00.bin") << "cache";
  // An ended process number whose folder is still locked: a program in another process space.
  const std::string locked = user.file("run-" + std::to_string(ended_pid()) + "-d4E5f6");
  ASSERT_TRUE(fs::create_directory(locked));
  // An flock belongs to this one opening of the folder, so the sweep meets a held lock even though
  // it runs in the same process.
  const int lock = ::open(locked.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  // A live process (this one), and names that are not instance folders at all.
  const std::string live = user.file("run-" + std::to_string(::getpid()) + "-g7H8i9");
  ASSERT_TRUE(fs::create_directory(live));
  // The number has ended and no lock is held, so only the short last part, "x" in place of six
  // characters, keeps this one.
  const std::string other = user.file("run-" + std::to_string(ended_pid()) + "-x");
  ASSERT_TRUE(fs::create_directory(other));
  user.write("kostore.ini", "/w/\n");

  sweep_ended_instance_folders(user.dir());
  EXPECT_FALSE(fs::exists(fs::symlink_status(dead)));
  EXPECT_EQ(user.read("outside.txt"), "kept\n");
  for (const std::string& kept : {locked, live, other, mine.path, user.file("kostore.ini")}) {
    EXPECT_TRUE(fs::exists(kept)) << kept;
  }
  ::close(lock);

  // Besides deleting the folder, this resets the caller's record, so no old path or lock number is
  // left to use again.
  remove_instance_folder(mine);
  EXPECT_TRUE(mine.path.empty());
  EXPECT_EQ(mine.lock, -1);
  EXPECT_FALSE(fs::exists(user.file(mine_name)));
}

}  // namespace
}  // namespace kolm
