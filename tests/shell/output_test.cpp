/*
 * Sends text through the output functions and checks where it arrives: in the calls made to a
 * recording surface, in the pane's own stored text, and in the log file. The fixture attaches the
 * surface after the base set-up, so each test starts with one listening. Tests that read the log
 * close it first and then look at the file in the scratch folder. The last test writes from two
 * threads at once and requires every log line to come out whole.
 */
#include "shell/output.h"

#include <array>
#include <thread>

#include "shell_fixture.h"

namespace kolm::test {
namespace {

// Records what the pane is told: the lines it finishes and each state of the open line.
class FakeSurface : public PaneSurface {
 public:
  std::vector<std::string> finished;
  std::vector<std::string> open_states;
  void finish_line(const std::string& text) override { finished.push_back(text); }
  void set_open_line(const std::string& text) override { open_states.push_back(text); }
};

class OutputTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    set_pane_surface(&surface);
  }
  FakeSurface surface;
};

TEST_F(OutputTest, ContinuedTextBuildsOneLineAndUncontinuedTextReplacesItsPart) {
  // The first number keeps the text as a base for what follows, the second finishes the line. So
  // "abc" stays, "de" is shown after it but not kept, and "f" lands behind "abc" to finish "abcf".
  print_line("abc", 1, 0);
  print_line("de", 0, 0);  // written after "abc"; the next text replaces it
  EXPECT_EQ(pane_open_line(), "abcde");
  print_line("f", 1, 1);
  // Finishing a line reports it through finish_line alone, so "abcf" is no open state.
  EXPECT_EQ(surface.open_states, (std::vector<std::string>{"abc", "abcde"}));
  EXPECT_EQ(surface.finished, (std::vector<std::string>{"abcf"}));
  print_line("whole", 0, 1);
  EXPECT_EQ(pane_text(), "abcf\nwhole\n");
  EXPECT_EQ(pane_line_count(), 2u);
  EXPECT_EQ(pane_open_line(), "");
}

TEST_F(OutputTest, ThePaneKeepsTheNewestLinesUpToItsLimitAndShowsThemToALateSurface) {
  set_pane_surface(nullptr);
  for (size_t k = 0; k < PANE_LINE_LIMIT + 5; ++k) print_line(std::to_string(k), 0, 1);
  print_line("open", 1, 0);
  // The count covers every line ever finished, including the five no longer stored.
  EXPECT_EQ(pane_line_count(), PANE_LINE_LIMIT + 5);
  const std::string text = pane_text();
  EXPECT_EQ(text.rfind("5\n", 0), 0u) << "lines 0 to 4 were dropped";
  FakeSurface late;
  // Attaching a surface replays the stored lines, oldest first, and then the open line.
  set_pane_surface(&late);
  ASSERT_EQ(late.finished.size(), PANE_LINE_LIMIT);
  EXPECT_EQ(late.finished.front(), "5");
  EXPECT_EQ(late.finished.back(), std::to_string(PANE_LINE_LIMIT + 4));
  EXPECT_EQ(late.open_states, std::vector<std::string>{"open"});
  // late is destroyed at the end of this test, so the pane must let go of it first.
  set_pane_surface(nullptr);
}

TEST_F(OutputTest, LogHeaderAndNameFollowTheFixedForms) {
  std::tm date{};
  // tm_year counts from 1900 and tm_mon from 0, so 107, 2 and 4 stand for 4 March 2007 and give
  // 070304.
  date.tm_year = 2007 - 1900;
  date.tm_mon = 2;
  date.tm_mday = 4;
  date.tm_wday = 0;
  date.tm_hour = 9;
  date.tm_min = 5;
  date.tm_sec = 7;
  EXPECT_EQ(log_file_name("/s/", date), "/s/070304.log");
  EXPECT_EQ(log_header(date), "\n\n**************************************\n\n Sun Mar  4 09:05:07 2007\n\n");
}

TEST_F(OutputTest, OutcomesGoToTheLogAndThePane) {
  ASSERT_TRUE(open_log(true));
  const std::string path = log_path();
  EXPECT_EQ(path.substr(0, scratch.dir().size()), scratch.dir());
  const std::string ok_text = std::string(" VENTRIK") + message(48);
  print_outcome("VENTRIK", true);
  EXPECT_TRUE(shell().line_buffer.empty()) << "the shared line buffer is left to the GUI thread";
  EXPECT_EQ(surface.finished, std::vector<std::string>{ok_text}) << "a complete line";

  shell().line_buffer = "plain line";
  // log_line takes its text from the shared line buffer set just above.
  log_line();
  EXPECT_EQ(surface.finished.back(), "plain line");

  // A successful clustering leaves its line open; its failure does not.
  shell().command_state = 5;
  print_outcome("NONGER", true);
  EXPECT_EQ(pane_line_count(), 2u);
  EXPECT_EQ(pane_open_line(), " NONGER" + std::string(message(48)));
  print_outcome("NONGER", false);
  EXPECT_EQ(pane_line_count(), 3u);
  close_log();

  const std::string content = scratch.read(file_name_of(path));
  // In the log the successful NONGER line ends with a newline as well, although the pane holds it
  // open.
  const std::string lines = ok_text + "\nplain line\n NONGER" + message(48) + "\n NONGER" + message(49) + "\n";
  ASSERT_GE(content.size(), lines.size());
  // Only the tail is compared, because the header before it carries the current time.
  EXPECT_EQ(content.substr(content.size() - lines.size()), lines);
  EXPECT_EQ(content.rfind("\n\n**************************************\n\n ", 0), 0u);
}

TEST_F(OutputTest, SecondStartAppendsAHeaderAndReopeningDoesNot) {
  ASSERT_TRUE(open_log(true));
  close_log();
  ASSERT_TRUE(open_log(true));
  close_log();
  ASSERT_TRUE(open_log(false));  // after the log was shown in the editor
  append_to_log("after\n");
  close_log();
  const std::string content = scratch.read(file_name_of(log_path()));
  size_t headers = 0;
  // Stepping 40 characters past each hit leaves the whole row of stars behind, so a header counts
  // once.
  for (size_t at = content.find("****"); at != std::string::npos; at = content.find("****", at + 40)) ++headers;
  EXPECT_EQ(headers, 2u);
  EXPECT_EQ(content.substr(content.size() - 6), "after\n");
}

TEST_F(OutputTest, WithoutALogThePaneStillShowsEveryLine) {
  // The folder does not exist, which makes opening the log fail.
  shell().user_dir = scratch.dir() + "missing/";
  EXPECT_FALSE(open_log(true));
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_EQ(ui->boxes[0].text, "Could not open <" + log_path() + "> for writing!");
  EXPECT_EQ(ui->boxes[0].caption, "KOLMEN error!");
  EXPECT_FALSE(log_is_open());
  print_outcome("ACOMP", false);
  EXPECT_EQ(surface.finished, std::vector<std::string>{std::string(" ACOMP") + message(49)});
}

TEST_F(OutputTest, WorkerAndGuiThreadWritesDoNotInterleave) {
  ASSERT_TRUE(open_log(true));
  std::thread worker([] {
    for (int i = 0; i < 200; ++i) print_outcome("WORKER", true);
  });
  for (int i = 0; i < 200; ++i) {
    append_to_log("GUI line\n");
  }
  // The worker has to finish before the log closes, or its remaining lines would miss the file.
  worker.join();
  close_log();
  const std::string content = scratch.read(file_name_of(log_path()));
  std::string expected_worker = std::string(" WORKER") + message(48);
  size_t worker_lines = 0, gui_lines = 0;
  // The 40 skips the stars and the blank line after them, so the next double newline is the one
  // behind the date, and the first written line starts after it.
  size_t start = content.find("\n\n", content.find("****") + 40) + 2;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    std::string line = content.substr(start, end - start);
    // A line must equal one of the two texts exactly; the totals of 200 then show that none was
    // lost.
    if (line == expected_worker) ++worker_lines;
    else if (line == "GUI line") ++gui_lines;
    else ADD_FAILURE() << "mixed line: " << line;
    start = end + 1;
  }
  EXPECT_EQ(worker_lines, 200u);
  EXPECT_EQ(gui_lines, 200u);
}

}  // namespace
}  // namespace kolm::test
