// The case selection dialog end to end: pickers that build a condition, the new data set made
// from the menu command, and a faulty condition whose offending part is selected in the edit.

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <algorithm>

#include "core/diagnostics.h"
#include "datasets/data_reader.h"
#include "datasets/data_set_fixture.h"
#include "datasets/param_file.h"
#include "platform/dialog.h"
#include "platform/qt/dialog_host.h"
#include "shell/menu_state.h"
#include "shell/output.h"
#include "shell/ui/main_window.h"
#include "support/batch_run.h"
#include "utilities/ui/select1_dlg_box.h"

namespace kolm {
namespace {

using namespace select1_dlg_box;
using test::DataSetTest;

class Select1DlgBoxTest : public DataSetTest {
 protected:
  void SetUp() override {
    DataSetTest::SetUp();
    reset_dialog_host();
    set_dialog_text_resolver([](int n) { return std::string(message(n)); });
  }
  void TearDown() override {
    reset_dialog_host();
    DataSetTest::TearDown();
  }
  void load(const std::string& name, int n) {
    std::string data;
    const char* regions[] = {"N", "C", "S"};
    for (int i = 0; i < n; ++i)
      data.append("P").append(std::to_string(i)).append(",").append(std::to_string(20 + 7 * i)).append(",")
          .append(regions[i % 3]).append("\n");
    DataSet& set = new_set(name,
                           "FIELD_DELIMITER COMMA\nVARIABLE \"Person\" ID ID\nVARIABLE \"Age\" AGE COUNT\n"
                           "VARIABLE \"Region\" REG CATEGORIAL 3\nVAL N \"North\"\nVAL C \"Centre\"\nVAL S \"South\"\n",
                           data);
    ASSERT_EQ(read_parameter_file(set), STATUS_OK) << diagnostics().text();
    ASSERT_EQ(read_data_file(set), 0) << diagnostics().text();
    ++data_sets().n_open_data_sets;
  }
};

TEST_F(Select1DlgBoxTest, TheResourceHoldsEveryControlTheProcedureUses) {
  std::vector<std::pair<int, ControlKind>> expected = {
      {SOURCE, ControlKind::List},        {NAMED, ControlKind::MultiList},      {NAME, ControlKind::Edit},
      {LETTERS, ControlKind::List},       {VARIABLES, ControlKind::MultiList},  {CATEGORIES, ControlKind::List},
      {FACTS, ControlKind::Label},        {CONDITION, ControlKind::EditBox},    {IDS_AS_NUMBERS, ControlKind::Check},
      {OK_BUTTON, ControlKind::DefaultButton}, {CANCEL_BUTTON, ControlKind::Button}, {HELP_BUTTON, ControlKind::Button},
      {SHOW_DATA, ControlKind::Button},   {SHOW_DOC, ControlKind::Button},      {SHOW_STATS, ControlKind::Button},
      {DISTRIBUTIONS, ControlKind::Button}, {INSERT_VARIABLE, ControlKind::Button}, {INSERT_CATEGORY, ControlKind::Button},
      {IDS_LABEL, ControlKind::Label},    {CATEGORIES_LABEL, ControlKind::Label}, {SOURCE_LABEL, ControlKind::Label},
      {NAMED_LABEL, ControlKind::Label},  {NAME_LABEL, ControlKind::Label},     {LETTERS_LABEL, ControlKind::Label},
      {LETTERS_HINT, ControlKind::Label}, {VARIABLES_LABEL, ControlKind::Label}, {LOGICAL_LABEL, ControlKind::Label},
      {ARITHMETIC_LABEL, ControlKind::Label}, {COMPARISON_LABEL, ControlKind::Label}, {CONDITION_LABEL, ControlKind::Label},
  };
  for (int id = AND_BUTTON; id <= NOT_BUTTON; ++id) expected.emplace_back(id, ControlKind::Button);
  for (int id = OPEN_BUTTON; id <= DIVIDE_BUTTON; ++id) expected.emplace_back(id, ControlKind::Button);
  for (int id = LESS_BUTTON; id <= DIFFERENT_BUTTON; ++id) expected.emplace_back(id, ControlKind::Button);
  const std::vector<ControlInfo> controls = dialog_resource_controls("Select1DlgBox");
  ASSERT_FALSE(controls.empty()) << dialog_error();
  for (const auto& [id, kind] : expected) {
    const auto it = std::find_if(controls.begin(), controls.end(), [id = id](const ControlInfo& c) { return c.id == id; });
    ASSERT_NE(it, controls.end()) << id;
    EXPECT_EQ(it->kind, kind) << id;
  }
}

TEST_F(Select1DlgBoxTest, ThePickersWriteTheConditionAndOkMakesTheDataSet) {
  load("people", 9);
  load("others", 4);
  SelectionOutcome outcome;
  push_dialog_script([&](Dialog& d) {
    EXPECT_TRUE(d.enabled(CONDITION)) << "a condition can be typed at once";
    choose_item(d, SOURCE, 0);
    choose_item(d, NAMED, 1);  // four cases against nine: refused and deselected
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_NE(ui->boxes[0].text.find(message(251)), std::string::npos);
    EXPECT_EQ(d.item_count(LETTERS), 0);
    choose_item(d, NAMED, 0);
    ASSERT_EQ(d.item_count(LETTERS), 1);
    EXPECT_EQ(d.item_text(LETTERS, 0), "'A'  people");
    choose_item(d, LETTERS, 0);
    ASSERT_EQ(d.item_count(VARIABLES), 3);
    choose_item(d, VARIABLES, 1);  // Age: its facts
    EXPECT_NE(d.text(FACTS).find("Age"), std::string::npos);
    click(d, INSERT_VARIABLE);
    click(d, LESS_BUTTON + 1);  // ">"
    type_text(d, CONDITION, d.text(CONDITION) + "40");
    EXPECT_FALSE(d.enabled(SOURCE));
    click(d, AND_BUTTON + 1);  // " OR "
    choose_item(d, VARIABLES, 1);
    choose_item(d, VARIABLES, 2);  // Region alone: its categories
    EXPECT_TRUE(d.visible(CATEGORIES));
    ASSERT_EQ(d.item_count(CATEGORIES), 3);
    double_click_item(d, VARIABLES, 2);
    click(d, LESS_BUTTON + 2);  // " = "
    choose_item(d, CATEGORIES, 1);
    click(d, INSERT_CATEGORY);
    EXPECT_EQ(d.text(CONDITION), "a2 > 40 OR a3 = C");
    type_text(d, NAME, "chosen");
    click(d, OK_BUTTON);
  });
  ASSERT_EQ(run_select1_dlg_box(outcome), DIALOG_OK) << diagnostics().text();
  const DataSet& made = *data_set_at(outcome.slot);
  EXPECT_EQ(made.name, "chosen");
  // Ages 20, 27, ..., 76 and regions N, C, S in turn: ages above 40 are cases 3 to 8, Centre 1, 4, 7.
  EXPECT_EQ(made.n_units, 7);
  EXPECT_EQ(outcome.replay, "kolmbatch select --param " + files.file("people.par") + " --data " +
                                files.file("people-data.txt") + " --condition 'a2 > 40 OR a3 = C' --name chosen");
}

// A condition typed with short names is logged with references; a category code that is also a
// short name is inserted in quotes, which reads as the code.
TEST_F(Select1DlgBoxTest, NamesAreLoggedAsReferencesAndACodeThatIsANameGoesInQuotes) {
  DataSet& set = new_set("named",
                         "FIELD_DELIMITER COMMA\nVARIABLE \"Age\" AGE COUNT\n"
                         "VARIABLE \"Region\" REG CATEGORIAL 2\nVAL N \"North\"\nVAL S \"South\"\n"
                         "VARIABLE \"Nights\" N COUNT\n",
                         "30,N,1\n50,S,2\n60,N,3\n45,N,4\n");
  ASSERT_EQ(read_parameter_file(set), STATUS_OK) << diagnostics().text();
  ASSERT_EQ(read_data_file(set), 0) << diagnostics().text();
  ++data_sets().n_open_data_sets;
  SelectionOutcome outcome;
  push_dialog_script([&](Dialog& d) {
    choose_item(d, SOURCE, 0);
    choose_item(d, NAMED, 0);
    choose_item(d, LETTERS, 0);
    choose_item(d, VARIABLES, 1);  // Region: its categories
    type_text(d, CONDITION, "age > 40 AND N < 4 AND REG = ");
    choose_item(d, CATEGORIES, 0);
    click(d, INSERT_CATEGORY);
    EXPECT_EQ(d.text(CONDITION), "age > 40 AND N < 4 AND REG = 'N'");
    type_text(d, NAME, "older");
    click(d, OK_BUTTON);
  });
  ASSERT_EQ(run_select1_dlg_box(outcome), DIALOG_OK) << diagnostics().text();
  EXPECT_EQ(data_set_at(outcome.slot)->n_units, 1);  // 60, North, 3 nights
  EXPECT_NE(outcome.replay.find(" --condition 'A1 > 40 AND A3 < 4 AND A2 = '\\''N'\\''' --name older"),
            std::string::npos)
      << outcome.replay;
}

// The condition takes typing before anything is chosen, and what the buttons insert goes where
// the user is writing: at the caret, or in place of the selected text.
TEST_F(Select1DlgBoxTest, TypedTextStaysAndInsertionsGoAtTheCaret) {
  load("people", 6);
  push_dialog_script([&](Dialog& d) {
    type_text(d, CONDITION, "A2 > 40");
    EXPECT_EQ(d.text(CONDITION), "A2 > 40");
    EXPECT_TRUE(d.enabled(NAMED)) << "typed first, the condition still lets the data sets be named";
    choose_item(d, SOURCE, 0);
    choose_item(d, NAMED, 0);
    choose_item(d, LETTERS, 0);
    EXPECT_EQ(d.text(CONDITION), "A2 > 40") << "what was typed stays";
    type_text(d, CONDITION, "A2 > 4");
    EXPECT_FALSE(d.enabled(NAMED)) << "the named data sets stay as they are while their condition is written";
    type_text(d, CONDITION, "");
    EXPECT_TRUE(d.enabled(NAMED)) << "an emptied condition lets them be chosen again";
    type_text(d, CONDITION, "A2 > 40");
    auto* edit = qobject_cast<QPlainTextEdit*>(dynamic_cast<QtDialog&>(d).control_widget(CONDITION));
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->document()->isUndoAvailable());
    d.set_selected_range(CONDITION, 0, 0);
    click(d, OPEN_BUTTON);  // "("
    EXPECT_EQ(d.text(CONDITION), "(A2 > 40");
    EXPECT_TRUE(edit->document()->isUndoAvailable()) << "an insertion can be undone like typing";
    int start = -1, end = -1;
    d.selected_range(CONDITION, start, end);
    EXPECT_EQ(start, 1) << "the caret after what was inserted";
    EXPECT_EQ(end, 1);
    d.set_selected_range(CONDITION, 6, 8);  // "40"
    choose_item(d, VARIABLES, 1);
    click(d, INSERT_VARIABLE);
    EXPECT_EQ(d.text(CONDITION), "(A2 > a2");
    d.set_selected_range(CONDITION, 8, 8);
    click(d, OPEN_BUTTON + 1);  // ")"
    click(d, AND_BUTTON);
    EXPECT_EQ(d.text(CONDITION), "(A2 > a2) AND ");
    // Typing goes on where the insertion left the caret, as in any edit.
    edit->insertPlainText("A2 < 70");
    EXPECT_EQ(d.text(CONDITION), "(A2 > a2) AND A2 < 70");
    click(d, CANCEL_BUTTON);
  });
  SelectionOutcome outcome;
  EXPECT_EQ(run_select1_dlg_box(outcome), DIALOG_CANCEL);
}

TEST_F(Select1DlgBoxTest, AFaultyConditionIsSelectedInTheEdit) {
  load("people", 6);
  int start = -1, end = -1;
  push_dialog_script([&](Dialog& d) {
    choose_item(d, SOURCE, 0);
    choose_item(d, NAMED, 0);
    choose_item(d, LETTERS, 0);
    type_text(d, NAME, "bad");
    type_text(d, CONDITION, "A2 > 30 AND A3 = 'é' ");
    click(d, OK_BUTTON);
    auto* edit = qobject_cast<QPlainTextEdit*>(dynamic_cast<QtDialog&>(d).control_widget(CONDITION));
    ASSERT_NE(edit, nullptr);
    start = edit->textCursor().selectionStart();
    end = edit->textCursor().selectionEnd();
    click(d, CANCEL_BUTTON);
  });
  SelectionOutcome outcome;
  EXPECT_EQ(run_select1_dlg_box(outcome), DIALOG_CANCEL);
  ASSERT_EQ(ui->boxes.size(), 1u);
  // A quoted text facing a categorial variable is one of its codes; this one is none.
  EXPECT_NE(ui->boxes[0].text.find(format_message(message(457), "é", "Region")), std::string::npos)
      << ui->boxes[0].text;
  EXPECT_EQ(start, 17);  // 'é', three characters (four bytes)
  EXPECT_EQ(end, 20);
  EXPECT_EQ(find_data_set("bad"), -1);
}

// From the menu, in both languages: the new data set, its lines in the log, and the logged kolmbatch
// command, which makes the same data set again.
TEST_F(Select1DlgBoxTest, TheMenuCommandLogsACommandThatReplaysTheSelection) {
  load("people", 9);
  for (int language : {LANGUAGE_ENGLISH, LANGUAGE_ITALIAN}) {
    shell().settings.language = language;
    ASSERT_EQ(load_string_table(), STATUS_OK);
    reset_output();
    ASSERT_TRUE(open_log(false));
    auto window = std::make_unique<MainWindow>();
    const std::string name = language == LANGUAGE_ENGLISH ? "older" : "anziani";
    std::string title;
    push_dialog_script([&](Dialog& d) {
      title = d.text(SOURCE_LABEL);
      choose_item(d, SOURCE, 0);
      choose_item(d, NAMED, 0);
      choose_item(d, LETTERS, 0);
      type_text(d, CONDITION, "a2 > " + std::string(message(83)) + " a2");  // above the mean age, 48
      type_text(d, NAME, name);
      click(d, OK_BUTTON);
    });
    window->command(CMD_SELECT);
    EXPECT_EQ(title, message(240));
    const int slot = find_data_set(name);
    ASSERT_GE(slot, 0) << diagnostics().text();
    EXPECT_EQ(data_set_at(slot)->n_units, 4);  // 55, 62, 69, 76
    const std::string log = test::slurp(log_path());
    EXPECT_NE(log.find(std::string(message(384)) + format_message(message(390), 4, name.c_str())), std::string::npos)
        << log;
    const size_t at = log.find("kolmbatch select ");
    ASSERT_NE(at, std::string::npos) << log;
    const std::string line = log.substr(at + 10, log.find('\n', at) - at - 10);
    std::vector<std::string> words;  // the paths and the name hold no blank; the condition is quoted
    for (size_t i = 0; i < line.size();) {
      if (line[i] == ' ') { ++i; continue; }
      const bool quoted = line[i] == '\'';
      const size_t end = quoted ? line.find('\'', i + 1) : line.find(' ', i);
      words.push_back(line.substr(quoted ? i + 1 : i, (end == std::string::npos ? line.size() : end) - (quoted ? i + 1 : i)));
      i = end == std::string::npos ? line.size() : end + 1;
    }
    const test::BatchRun replay = test::run_kolmbatch(words, files.dir(), scratch.dir());
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_NE(replay.out.find("\tAGE\tCOUNT\t4\t0\t0\t55\t76\t"), std::string::npos) << replay.out;
    window.reset();
    free_data_set(slot);
    --data_sets().n_open_data_sets;
    shell().settings.language = LANGUAGE_ENGLISH;
  }
  reset_output();
}

}  // namespace
}  // namespace kolm
