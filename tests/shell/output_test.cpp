#include "shell/output.h"

#include <array>
#include <thread>

#include "shell_fixture.h"

namespace kolm::test {
namespace {

// Records what the pane asks of its picture; every character is 10 pixels wide, lines 20 high.
class FakeSurface : public PaneSurface {
 public:
  struct Text {
    int x, y;
    std::string text;
  };
  std::vector<Text> texts;
  std::vector<int> scrolls;
  int full_repaints = 0;
  std::vector<std::array<int, 4>> rect_repaints;

  int line_height() const override { return 20; }
  int text_width(const std::string& text) const override { return 10 * static_cast<int>(text.size()); }
  void draw_text(int x, int y, const std::string& text) override { texts.push_back({x, y, text}); }
  void scroll_up(int pixels) override { scrolls.push_back(pixels); }
  void invalidate_all() override { ++full_repaints; }
  void invalidate_rect(int x, int y, int w, int h) override { rect_repaints.push_back({x, y, w, h}); }
};

class OutputTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    set_pane_surface(&surface);
    PaneGeometry g;
    g.client_width = 400;
    g.client_height = 100;  // five visible lines
    g.window_width = 420;
    g.window_height = 200;  // lines advance while pen_y < 200 - 5 * 20
    g.average_char_width = 7;
    set_pane_geometry(g);
  }
  FakeSurface surface;
};

TEST_F(OutputTest, LinesAdvanceUntilFiveLinesFromTheBottomThenScroll) {
  const int expected_y[] = {25, 45, 65, 85, 105, 105, 105};
  for (int y : expected_y) {
    print_line("x", 0, 1);
    EXPECT_EQ(pane_pen_y(), y);
    EXPECT_EQ(pane_pen_x(), 5);
  }
  EXPECT_EQ(surface.scrolls, (std::vector<int>{20, 20}));
  // After a scroll the row the next text will use is wiped with (420 / 7) + 10 blanks.
  const FakeSurface::Text& wipe = surface.texts.back();
  EXPECT_EQ(wipe.x, 5);
  EXPECT_EQ(wipe.y, 105);
  EXPECT_EQ(wipe.text, std::string(70, ' '));
  EXPECT_EQ(surface.full_repaints, 7);
}

TEST_F(OutputTest, ContinuedTextMovesThePenAndRepaintsOnlyWhatChanged) {
  print_line("abc", 1, 0);
  EXPECT_EQ(pane_pen_x(), 35);
  EXPECT_EQ(pane_pen_y(), 5);
  print_line("de", 0, 0);  // drawn in place: only its rectangle is repainted
  EXPECT_EQ(pane_pen_x(), 35);
  ASSERT_EQ(surface.rect_repaints.size(), 1u);
  EXPECT_EQ(surface.rect_repaints[0], (std::array<int, 4>{35, 5, 20, 20}));
  print_line("f", 1, 1);
  EXPECT_EQ(pane_pen_x(), 5);
  EXPECT_EQ(pane_pen_y(), 25);
  ASSERT_EQ(surface.texts.size(), 3u);
  EXPECT_EQ(surface.texts[2].x, 35);
}

TEST_F(OutputTest, PaintShowsTheWrittenLineOneAboveTheBottom) {
  // Five visible lines: the source row is pen_y - 3 lines, never below 0.
  EXPECT_EQ(pane_source_row(), 0);
  for (int i = 0; i < 4; ++i) print_line("x", 0, 1);
  EXPECT_EQ(pane_pen_y(), 85);
  EXPECT_EQ(pane_source_row(), 25);
  int painted = -1;
  paint_pane([&](int row) { painted = row; });
  EXPECT_EQ(painted, 25);
}

TEST_F(OutputTest, LogHeaderAndNameFollowTheFixedForms) {
  std::tm date{};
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
  ASSERT_EQ(surface.texts.size(), 1u);
  EXPECT_EQ(surface.texts[0].text, ok_text);
  EXPECT_EQ(pane_pen_y(), 25) << "a complete line";

  shell().line_buffer = "plain line";
  log_line();
  EXPECT_EQ(surface.texts.back().text, "plain line");

  // A successful clustering leaves the pen on its line; its failure does not.
  shell().command_state = 5;
  print_outcome("NONGER", true);
  EXPECT_EQ(pane_pen_y(), 45);
  EXPECT_GT(pane_pen_x(), 5);
  print_outcome("NONGER", false);
  EXPECT_EQ(pane_pen_y(), 65);
  close_log();

  const std::string content = scratch.read(file_name_of(path));
  const std::string lines = ok_text + "\nplain line\n NONGER" + message(48) + "\n NONGER" + message(49) + "\n";
  ASSERT_GE(content.size(), lines.size());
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
  for (size_t at = content.find("****"); at != std::string::npos; at = content.find("****", at + 40)) ++headers;
  EXPECT_EQ(headers, 2u);
  EXPECT_EQ(content.substr(content.size() - 6), "after\n");
}

TEST_F(OutputTest, WithoutALogThePaneStillShowsEveryLine) {
  shell().user_dir = scratch.dir() + "missing/";
  EXPECT_FALSE(open_log(true));
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_EQ(ui->boxes[0].text, "Could not open <" + log_path() + "> for writing!");
  EXPECT_EQ(ui->boxes[0].caption, "KOLMEN error!");
  EXPECT_FALSE(log_is_open());
  print_outcome("ACOMP", false);
  ASSERT_EQ(surface.texts.size(), 1u);
  EXPECT_EQ(surface.texts[0].text, std::string(" ACOMP") + message(49));
}

TEST_F(OutputTest, WorkerAndGuiThreadWritesDoNotInterleave) {
  ASSERT_TRUE(open_log(true));
  std::thread worker([] {
    for (int i = 0; i < 200; ++i) print_outcome("WORKER", true);
  });
  for (int i = 0; i < 200; ++i) {
    append_to_log("GUI line\n");
  }
  worker.join();
  close_log();
  const std::string content = scratch.read(file_name_of(log_path()));
  std::string expected_worker = std::string(" WORKER") + message(48);
  size_t worker_lines = 0, gui_lines = 0;
  size_t start = content.find("\n\n", content.find("****") + 40) + 2;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    std::string line = content.substr(start, end - start);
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
