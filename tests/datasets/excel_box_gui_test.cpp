// The spreadsheet conversion from the menu: the dialog "ExcelBox", the look at the input in the
// editor, the converted file and what the pane, the log and the boxes tell.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "data_set_fixture.h"
#include "datasets/spreadsheet_conversion.h"
#include "datasets/ui/excel_box.h"
#include "platform/dialog.h"
#include "platform/paths.h"
#include "shell/menu_state.h"
#include "shell/output.h"
#include "shell/ui/main_window.h"
#include "support/batch_run.h"

namespace kolm {
namespace {

using namespace excel_box;
using test::DataSetTest;

class ExcelBoxTest : public DataSetTest {
 protected:
  void SetUp() override {
    DataSetTest::SetUp();
    reset_dialog_host();
    reset_conversion_settings();
    set_dialog_text_resolver([](int n) { return std::string(message(n)); });
  }
  void TearDown() override {
    reset_dialog_host();
    reset_conversion_settings();
    DataSetTest::TearDown();
  }
};

TEST_F(ExcelBoxTest, ResourceHoldsEveryControlTheProcedureUses) {
  const std::pair<int, ControlKind> expected[] = {
      {INPUT_LABEL, ControlKind::Label},     {OUTPUT_LABEL, ControlKind::Label},   {HEADINGS, ControlKind::Check},
      {HELP_BUTTON, ControlKind::Button},    {CHOOSE_INPUT, ControlKind::Button},  {CHOOSE_OUTPUT, ControlKind::Button},
      {INPUT_PATH, ControlKind::Edit},       {OUTPUT_PATH, ControlKind::Edit},     {OK_BUTTON, ControlKind::DefaultButton},
      {CANCEL_BUTTON, ControlKind::Button}};
  const std::vector<ControlInfo> controls = dialog_resource_controls("ExcelBox");
  for (const auto& [id, kind] : expected) {
    const auto it = std::find_if(controls.begin(), controls.end(), [id = id](const ControlInfo& c) { return c.id == id; });
    ASSERT_NE(it, controls.end()) << id;
    EXPECT_EQ(it->kind, kind) << id;
  }
}

// The headings box follows the input's extension, the output is proposed beside it; OK checks the
// entries and asks before replacing a file; the dialog shows the last entries when it opens again.
TEST_F(ExcelBoxTest, EntriesAreProposedCheckedAndKept) {
  files.write("sheet.csv", "a,b\n");
  files.write("sheet.DAT", "earlier");
  ui->file_answers.push_back({files.file("sheet.csv")});
  ui->box_answers = {ANSWER_OK, ANSWER_NO, ANSWER_YES};
  bool enabled_at_start = true, enabled_for_csv = false, enabled_for_txt = true, stayed = false;
  std::string proposed, typed_proposal;
  push_dialog_script([&](Dialog& d) {
    enabled_at_start = d.enabled(HEADINGS);
    click(d, OK_BUTTON);  // nothing given: one box with both texts
    type_text(d, INPUT_PATH, files.file("notes.txt"));
    enabled_for_txt = d.enabled(HEADINGS);
    typed_proposal = d.text(OUTPUT_PATH);
    click(d, CHOOSE_INPUT);
    enabled_for_csv = d.enabled(HEADINGS);
    proposed = d.text(OUTPUT_PATH);
    d.set_checked(HEADINGS, true);
    click(d, OK_BUTTON);  // sheet.DAT exists: "No" keeps the dialog open
    stayed = d.has_control(OK_BUTTON);
    click(d, OK_BUTTON);  // "Yes"
  });
  EXPECT_EQ(run_excel_box(), DIALOG_OK);
  EXPECT_FALSE(enabled_at_start);
  EXPECT_FALSE(enabled_for_txt);
  EXPECT_TRUE(enabled_for_csv);
  EXPECT_EQ(typed_proposal, files.file("notes.DAT"));
  EXPECT_EQ(proposed, files.file("sheet.DAT"));
  EXPECT_TRUE(stayed);
  ASSERT_EQ(ui->boxes.size(), 3u);
  EXPECT_NE(ui->boxes[0].text.find(message(72)), std::string::npos);
  EXPECT_NE(ui->boxes[0].text.find(message(73)), std::string::npos);
  EXPECT_EQ(ui->boxes[1].text, format_message(message(321), files.file("sheet.DAT").c_str()));
  const ConversionRequest& last = conversion_settings().last;
  EXPECT_EQ(last.input_path, files.file("sheet.csv"));
  EXPECT_EQ(last.output_path, files.file("sheet.DAT"));
  EXPECT_TRUE(last.first_line_headings);
  EXPECT_EQ(files.read("sheet.DAT"), "earlier");  // the dialog only gathers the request

  std::string shown_input, shown_output;
  bool checked = true;
  push_dialog_script([&](Dialog& d) {
    shown_input = d.text(INPUT_PATH);
    shown_output = d.text(OUTPUT_PATH);
    checked = d.checked(HEADINGS);
    click(d, CANCEL_BUTTON);
  });
  EXPECT_EQ(run_excel_box(), DIALOG_CANCEL);
  EXPECT_EQ(shown_input, files.file("sheet.csv"));
  EXPECT_EQ(shown_output, files.file("sheet.DAT"));
  EXPECT_FALSE(checked);
}

// The dialog speaks the language of the message table.
TEST_F(ExcelBoxTest, ShowsTheItalianTexts) {
  shell().settings.language = LANGUAGE_ITALIAN;
  ASSERT_EQ(load_string_table(), STATUS_OK);
  std::string input_label, headings;
  push_dialog_script([&](Dialog& d) {
    input_label = d.text(INPUT_LABEL);
    headings = d.text(HEADINGS);
    click(d, CANCEL_BUTTON);
  });
  EXPECT_EQ(run_excel_box(), DIALOG_CANCEL);
  EXPECT_EQ(input_label, "File in ingresso:");
  EXPECT_EQ(headings, message(642));
  EXPECT_NE(headings, "Headings in the first line");
}

class ConversionCommandTest : public ExcelBoxTest {
 protected:
  void SetUp() override {
    ExcelBoxTest::SetUp();
    reset_output();
    ASSERT_TRUE(open_log(false));
    window = std::make_unique<MainWindow>();
  }
  void TearDown() override {
    window.reset();
    reset_output();
    ExcelBoxTest::TearDown();
  }
  void run(const std::string& input, const std::string& output, bool headings) {
    push_dialog_script([this, input, output, headings](Dialog& d) {
      type_text(d, INPUT_PATH, files.file(input));
      type_text(d, OUTPUT_PATH, files.file(output));
      d.set_checked(HEADINGS, headings);
      click(d, OK_BUTTON);
    });
    window->command(CMD_EXCEL_TEXT);
  }
  std::string log() const { return scratch.read(file_name_of(log_path())); }
  std::unique_ptr<MainWindow> window;
};

// The input is shown in the editor (waiting) before it is read; the outcome and the removed
// columns reach the pane and the log with the kolmbatch line that repeats the conversion.
TEST_F(ConversionCommandTest, ConvertsAfterTheLookInTheEditor) {
  files.write("shop.csv", "item;price;note\npen;1,5;\nink;;\n");
  run("shop.csv", "shop.dat", true);
  EXPECT_EQ(shell().command_state, 18);
  ASSERT_GE(ui->boxes.size(), 1u);
  EXPECT_EQ(ui->boxes[0].text, format_message(message(204), files.file("shop.csv").c_str()) + message(205) +
                                   message(206) + message(207));
  ASSERT_EQ(ui->launches.size(), 1u);
  EXPECT_TRUE(ui->launches[0].wait);
  EXPECT_NE(std::find(ui->launches[0].argv.begin(), ui->launches[0].argv.end(), files.file("shop.csv")),
            ui->launches[0].argv.end());
  EXPECT_EQ(ui->boxes.size(), 1u);
  EXPECT_EQ(files.read("shop.dat"), "pen    1,5\nink -9999.\n");
  const std::string text = log();
  EXPECT_NE(text.find(std::string(" ") + message(201) + message(48)), std::string::npos) << text;
  EXPECT_NE(text.find(format_message(message(809), 1, "3")), std::string::npos) << text;

  const size_t at = text.find("kolmbatch convert ");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_EQ(text.substr(at, text.find('\n', at) - at),
            "kolmbatch convert --in " + files.file("shop.csv") + " --out " + files.file("shop.dat") +
                " --headings --replace");
}

// Lines with another cell count: nothing is written, the listing is offered and opened on "Yes".
TEST_F(ConversionCommandTest, UnevenLinesAreOfferedAsAListing) {
  files.write("bad.csv", "1,2\n3\n");
  ui->box_answers = {ANSWER_OK, ANSWER_YES};
  run("bad.csv", "bad.dat", false);
  ASSERT_EQ(ui->boxes.size(), 2u);
  EXPECT_EQ(ui->boxes[1].caption, message(213));
  EXPECT_EQ(ui->boxes[1].text, format_message(message(208), files.file("bad.csv").c_str(), 2) + message(209));
  EXPECT_FALSE(file_exists(files.file("bad.dat")));
  EXPECT_EQ(scratch.read("errors"), "Line 2: 1 cells\n1 lines listed.\n");
  ASSERT_EQ(ui->launches.size(), 2u);
  EXPECT_FALSE(ui->launches[1].wait);
  EXPECT_EQ(log().find("kolmbatch convert"), std::string::npos);
}

// A refused input (no separator) is told in a plain box; Cancel does nothing at all.
TEST_F(ConversionCommandTest, RefusalsAndCancel) {
  files.write("plain.txt", "one\ntwo\n");
  run("plain.txt", "plain.dat", false);
  ASSERT_EQ(ui->boxes.size(), 2u);
  EXPECT_EQ(ui->boxes[1].text,
            format_message(message(214), files.file("plain.txt").c_str()) + message(811));
  EXPECT_EQ(ui->boxes[1].caption, "");

  ui->boxes.clear();
  ui->launches.clear();
  push_dialog_script([](Dialog& d) { click(d, CANCEL_BUTTON); });
  window->command(CMD_EXCEL_TEXT);
  EXPECT_TRUE(ui->boxes.empty());
  EXPECT_TRUE(ui->launches.empty());
}

}  // namespace
}  // namespace kolm
