/*
 * Runs real programs through run_process, both waited for and detached. A waited run gives the
 * exit code, while a program that cannot start is reported as not started in either mode. The
 * tests rely on /bin/true, /bin/false and a shell being present.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "support/temp_dir.h"

namespace kolm {
namespace {

TEST(Process, WaitedProgramsGiveTheirExitCodes) {
  ProcessOutcome ok = run_process({"/bin/true"}, true);
  EXPECT_TRUE(ok.started);
  EXPECT_EQ(ok.exit_code, 0);
  ProcessOutcome failed = run_process({"/bin/false"}, true);
  EXPECT_TRUE(failed.started);
  EXPECT_EQ(failed.exit_code, 1);
  // A name without a slash is looked up in the search path.
  ProcessOutcome searched = run_process({"sh", "-c", "exit 7"}, true);
  EXPECT_TRUE(searched.started);
  EXPECT_EQ(searched.exit_code, 7);
}

TEST(Process, MissingOrNotExecutableProgramIsNotStarted) {
  test::TempDir dir;
  dir.write("plain.txt", "not a program");
  ::chmod(dir.file("plain.txt").c_str(), 0644);
  // A detached start must report its failure too, before run_process returns. The cases include a
  // folder, which has execute permission but is no program.
  for (bool wait : {true, false}) {
    for (const std::string& program :
         {dir.file("missing-program"), dir.file("plain.txt"), dir.dir(), std::string("no-such-program-kx")}) {
      ProcessOutcome outcome = run_process({program}, wait);
      EXPECT_FALSE(outcome.started) << program << " wait=" << wait;
      EXPECT_FALSE(outcome.error.empty());
    }
  }
  EXPECT_FALSE(run_process({}, true).started);
}

TEST(Process, ArgumentsReachTheChildUnchanged) {
  test::TempDir dir;
  const std::string out = dir.file("arg.txt");
  // Quotes, a variable, a semicolon and a backslash would all change if a shell read them. Here
  // "x" fills $0, so this text arrives as $1 and the output path as $2.
  const std::string tricky = "a b \"c\" $HOME; 'd' \\e";
  ProcessOutcome outcome =
      run_process({"/bin/sh", "-c", "printf %s \"$1\" > \"$2\"", "x", tricky, out}, true);
  ASSERT_TRUE(outcome.started);
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(dir.read("arg.txt"), tricky);
}

TEST(Process, DetachedProgramRunsAndLeavesNoZombie) {
  test::TempDir dir;
  const std::string out = dir.file("done.txt");
  ProcessOutcome outcome = run_process({"/bin/sh", "-c", "echo done > \"$1\"", "x", out}, false);
  ASSERT_TRUE(outcome.started);
  // The background reaper collects it; afterwards this process has no child left to wait for.
  for (int i = 0; i < 200 && dir.read("done.txt").empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(dir.read("done.txt"), "done\n");
  bool reaped = false;
  // Polls for about two seconds at most, 200 rounds of 10 ms. ECHILD means no child is left,
  // running or ended.
  for (int i = 0; i < 200 && !reaped; ++i) {
    reaped = ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
    if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(reaped);
}

}  // namespace
}  // namespace kolm
