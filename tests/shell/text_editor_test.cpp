/*
 * Checks the argument list built for the external text editor and what opening a file does with
 * it. editor_arguments turns path, line and modes into eleven strings, and open_text_file passes
 * such a list to the scripted Ui, which records launches and boxes. For a data view a legend is
 * written beside the file first. The result also depends on shared state: language, window number
 * and the current data set's delimiter.
 */
#include "shell/text_editor.h"

#include "shell_fixture.h"

namespace kolm::test {
namespace {

class TextEditorTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Needs the base SetUp before it, which points the program folder at the temporary one.
    make_editor();
    editor = program_file_name(program.dir() + "DIDOVIDA.EXE");
    set_editor_window_number(4242);
  }
  void TearDown() override {
    // The number is set outside the fixture's own members, so it is put back to 0 for the tests
    // that follow.
    set_editor_window_number(0);
    ShellTest::TearDown();
  }
  std::string editor;
};

TEST_F(TextEditorTest, ElevenArgumentsDescribeTheFileKindAndTheLanguage) {
  struct Case {
    const char* path;
    int line, run_mode, plain;
    std::vector<std::string> tail;  // arguments after the editor
  };
  // The seventh argument is 1 for .dat in either letter case, but 0 when plain is 1; ".datum" gets
  // 0, so the whole extension counts. The eighth is the reverse of plain. 32 is the code of the
  // blank.
  const Case cases[] = {
      {"/w/report 1.txt", 1, 0, 0, {"/w/report 1.txt", "1", "4242", "0", "0", "1", "0", "1", "32", "0"}},
      {"/w/data.DAT", -3, 2, 0, {"/w/data.DAT", "-3", "4242", "2", "0", "1", "1", "1", "32", "0"}},
      {"/w/data.dat", 1, 0, 1, {"/w/data.dat", "1", "4242", "0", "1", "1", "0", "0", "32", "0"}},
      {"/w/x.datum", 1, 0, 0, {"/w/x.datum", "1", "4242", "0", "0", "1", "0", "1", "32", "0"}},
      {"/w/day.log", 1, 0, 1, {"/w/day.log", "1", "4242", "0", "1", "1", "0", "0", "32", "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<std::string> expected{editor};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(editor_arguments(c.path, c.line, c.run_mode, c.plain), expected);
  }
  // A new document gets the same arguments with an empty path, so that it too is in the language.
  EXPECT_EQ(editor_arguments("", 1, 0, 0),
            (std::vector<std::string>{editor, "", "1", "4242", "0", "0", "1", "0", "1", "32", "0"}));
  shell().settings.language = LANGUAGE_ITALIAN;
  EXPECT_EQ(editor_arguments("/w/day.log", 1, 0, 1).back(), "1");
  shell().settings.language = LANGUAGE_ENGLISH;
}

TEST_F(TextEditorTest, DataViewGetsItsLegendAndTheDataSetDelimiter) {
  ASSERT_TRUE(new_data_set_slot());
  DataSet* set = current_data_set();
  set->delimiter = ';';
  Variable v;
  v.long_name = "Age";
  v.kind = QUANTITATIVE;
  set->vars.push_back(v);
  // The count is a field of its own beside vars, so both are set to agree.
  set->n_vars = 1;
  const std::string view = scratch.file("K001.bin.DAT");

  open_text_file(view, 1, 0, 0);
  ASSERT_EQ(ui->launches.size(), 1u);
  const ProgramLaunch& launch = ui->launches[0];
  EXPECT_FALSE(launch.wait);
  ASSERT_EQ(launch.argv.size(), 11u);
  EXPECT_EQ(launch.argv[1], view);
  EXPECT_EQ(launch.argv[7], "2");
  // 59 is the character code of ';', taken from the data set.
  EXPECT_EQ(launch.argv[9], "59");
  // The legend's name swaps .DAT for .leg. Its first line is the number of variables, followed by
  // one line for each.
  EXPECT_EQ(scratch.read("K001.bin.leg"), "1\n\"Age\" 1\n");
  EXPECT_TRUE(ui->boxes.empty());

  set->delimiter = 0;  // fixed columns: the blank
  EXPECT_EQ(editor_arguments(view, 1, 0, 0)[9], "32");
}

TEST_F(TextEditorTest, LegendThatCannotBeWrittenIsShownAndTheEditorStartsAnyway) {
  const std::string view = scratch.dir() + "missing/K.bin.dat";  // no current data set either
  open_text_file(view, 1, 0, 0);
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_EQ(ui->boxes[0].text, format_message(message(62), (scratch.dir() + "missing/K.bin.leg").c_str()));
  EXPECT_EQ(ui->boxes[0].caption, "KOLMEN error!");
  EXPECT_EQ(ui->launches.size(), 1u);
}

TEST_F(TextEditorTest, OnlyAWaitedEditorReportsThatItCouldNotStart) {
  ui->start_succeeds = false;
  open_text_file("/w/a.txt", 1, 0, 0);
  EXPECT_TRUE(ui->boxes.empty());
  open_text_file("/w/a.txt", 1, EDITOR_WAIT, 0);
  // Failed starts are recorded as launches too, so both attempts are counted.
  ASSERT_EQ(ui->launches.size(), 2u);
  EXPECT_TRUE(ui->launches[1].wait);
  // Only the waited editor comes with the words that tell the user how to go on.
  EXPECT_EQ(ui->launches[0].waiting_text, "");
  EXPECT_EQ(ui->launches[1].waiting_text, format_message(message(971), "/w/a.txt"));
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_EQ(ui->boxes[0].text, format_message(message(282), editor.c_str()));
  EXPECT_EQ(ui->boxes[0].caption, "KOLMEN error!");
}

}  // namespace
}  // namespace kolm::test
