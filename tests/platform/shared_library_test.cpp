#include "platform/shared_library.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "platform/named_instance.h"
#include "platform/paths.h"
#include "support/temp_dir.h"

namespace kolm {
namespace {

TEST(SharedLibrary, LoadsAndFindsFunctions) {
  SharedLibrary lib;
  ASSERT_TRUE(lib.load("libm.so.6")) << lib.error();
  auto cosine = lib.find_function<double (*)(double)>("cos");
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(lib.find("no_such_function_kx"), nullptr);
  EXPECT_FALSE(lib.error().empty());
  lib.release();
  EXPECT_FALSE(lib.loaded());
  EXPECT_EQ(lib.find("cos"), nullptr);
}

TEST(SharedLibrary, MissingLibraryIsReported) {
  SharedLibrary lib;
  EXPECT_FALSE(lib.load("/nonexistent/libNomina.so"));
  EXPECT_FALSE(lib.loaded());
  EXPECT_NE(lib.error().find("libNomina.so"), std::string::npos);
  EXPECT_FALSE(lib.load(""));
}

// The names carry the pid so that parallel test runs do not meet.
std::string unique_name(const char* stem) { return std::string(stem) + "_" + std::to_string(::getpid()); }

TEST(NamedInstance, HeldNameIsSeenAndFreedOnRelease) {
  const std::string name = unique_name("Kolm_test_instance");
  EXPECT_FALSE(instance_running(name));
  {
    NamedInstance holder;
    ASSERT_TRUE(holder.acquire(name));
    EXPECT_TRUE(instance_running(name));
    NamedInstance second;
    EXPECT_FALSE(second.acquire(name));
  }
  EXPECT_FALSE(instance_running(name));
  NamedInstance again;
  EXPECT_TRUE(again.acquire(name));
  again.release();
  delete_file(instance_lock_path(name));
}

// The temporary folder is set to one of the test's own for its time.
class ScopedTmpdir {
 public:
  explicit ScopedTmpdir(const std::string& dir) {
    const char* before = std::getenv("TMPDIR");
    had_ = before != nullptr;
    if (had_) saved_ = before;
    ::setenv("TMPDIR", dir.c_str(), 1);
  }
  ~ScopedTmpdir() {
    if (had_) ::setenv("TMPDIR", saved_.c_str(), 1);
    else ::unsetenv("TMPDIR");
  }

 private:
  bool had_ = false;
  std::string saved_;
};

// The name is held in the user's own folder: a holder in the shared temporary folder (another
// user's display, or a planted lock) is not this user's display, and the running one is asked to
// show a tree through the request beside its lock.
TEST(NamedInstance, TheNameBelongsToTheUsersOwnFolder) {
  test::TempDir tmp;
  const ScopedTmpdir scoped(tmp.path().string());
  const std::string name = unique_name("Graphic_test");
  const std::string user = tmp.dir() + "KOLMEN-" + std::to_string(::geteuid()) + "/";
  EXPECT_EQ(instance_lock_path(name), user + name + ".lock");
  EXPECT_EQ(std::filesystem::status(user).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  // A lock in the shared folder, held by another process, as the old display held it.
  const std::string shared = tmp.dir() + name + ".lock";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t other = ::fork();
  if (other == 0) {
    const int fd = ::open(shared.c_str(), O_RDONLY | O_CREAT, 0644);
    ::flock(fd, LOCK_EX);
    char byte = 1;
    (void)!::write(ready[1], &byte, 1);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  EXPECT_FALSE(instance_running(name));
  NamedInstance mine;
  EXPECT_TRUE(mine.acquire(name));
  EXPECT_TRUE(instance_running(name));
  ::kill(other, SIGKILL);
  ::waitpid(other, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);

  EXPECT_EQ(read_instance_request(name), "");
  ASSERT_TRUE(send_instance_request(name, "/tmp/run-1/tree.grf"));
  ASSERT_TRUE(send_instance_request(name, "/tmp/run-2/tree.grf"));
  EXPECT_EQ(read_instance_request(name), "/tmp/run-2/tree.grf");
  EXPECT_EQ(instance_request_path(name), user + name + ".request");
}

// A per-user folder that another user could enter is not used for the name.
TEST(NamedInstance, AFolderOthersCouldEnterIsClosedOrRefused) {
  test::TempDir tmp;
  const ScopedTmpdir scoped(tmp.path().string());
  const std::string user = tmp.dir() + "KOLMEN-" + std::to_string(::geteuid());
  std::filesystem::create_directory_symlink(tmp.path(), user);  // a link in its place
  EXPECT_EQ(instance_lock_path("Graphic_is_running"), "");
  NamedInstance holder;
  EXPECT_FALSE(holder.acquire("Graphic_is_running"));
  EXPECT_FALSE(send_instance_request("Graphic_is_running", "x"));
}

TEST(NamedInstance, NamesThatAreNotPlainFileNamesAreRefused) {
  for (const char* bad : {"", "..", "../etc/x", "a/b", "a b"}) {
    NamedInstance holder;
    EXPECT_FALSE(holder.acquire(bad)) << bad;
    EXPECT_EQ(instance_lock_path(bad), "") << bad;
  }
}

}  // namespace
}  // namespace kolm
