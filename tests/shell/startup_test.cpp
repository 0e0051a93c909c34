/*
 * Checks that the log line follows whether a log is open, and that finish_engine stores the
 * working folder, closes the log and frees the message table. A second call, or an empty working
 * folder, must leave kostore.ini as it is.
 */
#include "shell/startup.h"

#include "shell/configuration.h"
#include "shell_fixture.h"

namespace kolm::test {
namespace {

class StartupTest : public ShellTest {};

TEST_F(StartupTest, LogLineSaysWhereTheLogIs) {
  EXPECT_EQ(log_status_line(), "No LOG file will be written.");
  ASSERT_TRUE(open_log(true));
  EXPECT_EQ(log_status_line(), "LOG file: <" + log_path() + ">.");
}

TEST_F(StartupTest, EndOfRunHappensOnce) {
  const std::string here = current_dir();
  shell().working_dir = "/work/folder/";
  ASSERT_TRUE(open_log(true));
  finish_engine();
  EXPECT_TRUE(shell().cleanup_done);
  EXPECT_FALSE(log_is_open());
  EXPECT_FALSE(string_table_loaded());
  EXPECT_EQ(scratch.read("kostore.ini"), "/work/folder/\n");

  // Changed between the two calls, so a second store would show as "/work/folder/" again.
  scratch.write("kostore.ini", "other\n");
  finish_engine();
  EXPECT_EQ(scratch.read("kostore.ini"), "other\n");
  EXPECT_EQ(current_dir(), here);
}

TEST_F(StartupTest, EndOfFailedStartUpKeepsTheRememberedFolder) {
  // Start-up ended before the remembered folder was read back: there is nothing to store.
  scratch.write("kostore.ini", "/work/folder/\n");
  shell().working_dir.clear();
  finish_engine();
  EXPECT_EQ(scratch.read("kostore.ini"), "/work/folder/\n");
}

}  // namespace
}  // namespace kolm::test
