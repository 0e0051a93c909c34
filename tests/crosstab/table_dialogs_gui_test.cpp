// The cross-tabulation, saved-table list and correlation dialogs from the menu of a real main
// window, in both languages: their controls, the tables they write (the same as the logged
// kolmbatch command writes), the faulty condition shown in its field, the list of saved tables.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include <algorithm>
#include <filesystem>

#include "analyses/crosstab_list.h"
#include "analyses/ui/table_dialogs.h"
#include "analyses/ui/variable_choices.h"
#include "core/errors.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/load_data_set.h"
#include "platform/dialog.h"
#include "platform/paths.h"
#include "platform/qt/dialog_host.h"
#include "shell/menu_state.h"
#include "shell/output.h"
#include "shell/ui/main_window.h"
#include "support/batch_run.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"
#include "utilities/ui/set_var_dlg_box.h"

namespace kolm {
namespace {

using namespace test;
using K = ControlKind;

// Reads the list from index 0 to its end, so comparing the result with a whole vector checks the
// texts, their order and their count at once.
std::vector<std::string> items(Dialog& d, int id) {
  std::vector<std::string> out;
  for (int i = 0; i < d.item_count(id); ++i) out.push_back(d.item_text(id, i));
  return out;
}

// The words of a logged command line (single quotes only, as the log writes them).
std::vector<std::string> shell_words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  // A word counts as begun once a quote or any other non-blank character is seen. So '' gives an
  // empty word, while several spaces in a row give none: a 'b c' '' becomes three words, a, b c
  // and an empty one.
  bool quoted = false, any = false;
  for (char c : line) {
    // Quotes are dropped and only switch the state, so they need not stand at a word's edge: x'y
    // z' is the single word xy z.
    if (c == '\'') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  // The last word has no space after it to close it, so it is stored here.
  if (any) words.push_back(word);
  return words;
}

// The edit field whose text is text, in any open window.
QLineEdit* line_edit_holding(const std::string& text) {
  // The dialog is a window of its own, so every top-level widget is searched. The first match
  // wins: a caller needs a text that no other open field holds, and must look while the dialog is
  // still open.
  for (QWidget* top : QApplication::topLevelWidgets())
    for (QLineEdit* edit : top->findChildren<QLineEdit*>())
      if (edit->text().toStdString() == text) return edit;
  return nullptr;
}

// Runs each test once per language, the parameter being the language number. SetUp builds a fresh
// program state and a main window. A test then calls load_survey, or use_language alone if it
// needs no data, queues scripts that act on the dialogs, and sends menu commands to the window.
class TableDialogTest : public ::testing::TestWithParam<int> {
 protected:
  // A failed ASSERT here also keeps the test body from running, so the tests can rely on the
  // string table, the log and the window.
  void SetUp() override {
    reset_shell();
    reset_errors();
    shell().program_dir = std::string(KOLM_BIN_DIR) + "/";
    ASSERT_EQ(load_string_table(), STATUS_OK);
    // All three folders are the same temporary one, so the tests can look there for files under
    // fixed names such as CROSS000.TXT.
    shell().scratch_dir = scratch.dir();
    shell().user_dir = scratch.dir();
    shell().working_dir = scratch.dir();
    reset_data_sets();
    reset_crosstab_list();
    forget_variable_choices();  // each test starts as a new run of the program
    reset_dialog_host();
    // The text is looked up at each call, not stored, so dialogs opened after use_language get the
    // strings of the table loaded then.
    set_dialog_text_resolver([](int n) { return std::string(message(n)); });
    reset_output();
    ASSERT_TRUE(open_log(false));
    window = std::make_unique<MainWindow>();
  }
  void TearDown() override {
    // The window goes first, while the strings, data sets and dialog host it was built on still
    // exist.
    window.reset();
    reset_output();
    reset_dialog_host();
    reset_crosstab_list();
    reset_data_sets();
    free_string_table();
  }
  // Loads the sample survey into a new slot and only then changes the language, because the
  // parameter file has to be read with the English strings that SetUp loaded.
  void load_survey() {
    ASSERT_TRUE(new_data_set_slot());
    const std::string examples = std::string(KOLM_FIXTURES) + "/../../examples/";
    LoadRequest request{examples + "survey.csv", examples + "survey.TXT", "survey"};
    ASSERT_EQ(load_data_set(*current_data_set(), request).outcome, LoadOutcome::Loaded);
    // The test counts the data set as open itself, and only after a successful load: the ASSERT
    // above returns first otherwise.
    ++data_sets().n_open_data_sets;
    use_language();
  }
  // The sample parameter files are written in English; the dialogs then run in the language under test.
  void use_language() {
    // The old table is released before the setting changes, and the setting is changed before the
    // load, so that the new table is the one for the language under test.
    free_string_table();
    shell().settings.language = GetParam();
    ASSERT_EQ(load_string_table(), STATUS_OK);
  }
  // kolmbatch runs with the default settings, in English: only English reports compare.
  bool batch_speaks_the_language() const { return GetParam() == LANGUAGE_ENGLISH; }
  // The last logged command, run by kolmbatch with its report sent to batch_report.
  std::string replay_logged(const std::string& batch_report) {
    // Takes the text from the last "kolmbatch " in the log to the end of its line, splits it into
    // words and runs it again with another report path. EXPECT is used throughout because the
    // ASSERT macros need a function returning void, and this one returns the report.
    const std::string log = slurp(log_path());
    const size_t start = log.rfind("kolmbatch ");
    EXPECT_NE(start, std::string::npos);
    // If the line has no newline at its end, find gives npos and the count stays larger than the
    // rest of the log, so substr simply stops at the end.
    std::vector<std::string> words = shell_words(log.substr(start, log.find('\n', start) - start));
    // The first word is the program's own name; what remains are its arguments.
    words.erase(words.begin());
    // The word after --report is the menu's own report file. Replacing it keeps that file from
    // being overwritten, so the two reports remain separate and can be compared.
    const auto report = std::find(words.begin(), words.end(), "--report");
    EXPECT_NE(report, words.end());
    *(report + 1) = batch_report;
    TempDir tmp;
    const BatchRun run = run_kolmbatch(words, scratch.dir(), tmp.dir());
    EXPECT_EQ(run.status, 0) << run.err;
    return slurp(batch_report);
  }
  // The shell's folders point into scratch, while out takes the files a test names itself, such as
  // the batch report or the collected tables.
  TempDir scratch;
  TempDir out;
  ScopedScriptedUi ui;
  std::unique_ptr<MainWindow> window;
};

// Lists the id and kind of the controls in four dialogs and looks each one up in the dialog's
// resource. A renumbered, removed or retyped control fails here by name. The check goes one way: a
// control that is only in the resource is not reported. It needs neither window nor language,
// hence a plain TEST.
TEST(TableDialogResources, EveryIdTheProceduresUseExistsWithItsKind) {
  namespace c = cross_dlg_box;
  namespace l = cross_list_box;
  namespace r = correl_dlg_box;
  const std::vector<std::pair<int, K>> cross = {
      {c::DATA_SETS, K::List}, {c::DATA_BUTTON, K::Button}, {c::DOC_BUTTON, K::Button}, {c::STATS_BUTTON, K::Button},
      {c::VARIABLES_LABEL, K::Label}, {c::ROW_LIST, K::List}, {c::ROW_STAT, K::Button}, {c::COL_LIST, K::List},
      {c::COL_STAT, K::Button}, {c::WEIGHT_LABEL, K::Label}, {c::WEIGHT_LIST, K::List}, {c::ALL_CASES, K::Radio},
      {c::CONDITION_CASES, K::Radio}, {c::ALL_VARS, K::List}, {c::ALL_VARS_STAT, K::Button},
      {c::IDS_AS_NUMBERS, K::Check}, {c::CONDITION, K::Edit}, {c::MAKE, K::DefaultButton}, {c::LEAVE, K::Button},
      {c::SAVED_TABLES, K::Button}, {c::HELP_BUTTON, K::Button}};
  const std::vector<std::pair<int, K>> list = {{l::TEXT, K::Label}, {l::HEADING, K::Label}, {l::LIST, K::List},
                                               {l::VIEW, K::Button}, {l::DELETE, K::Button}, {l::COLLECT, K::Button},
                                               {l::CLOSE, K::DefaultButton}};
  const std::vector<std::pair<int, K>> correl = {
      {r::DATA_SETS, K::List}, {r::DATA_BUTTON, K::Button}, {r::DOC_BUTTON, K::Button}, {r::STATS_BUTTON, K::Button},
      {r::VARIABLES_LABEL, K::Label}, {r::VARIABLES, K::MultiList}, {r::VARIABLES_STATS, K::Button},
      {r::WEIGHT_LABEL, K::Label}, {r::WEIGHT_LIST, K::List}, {r::ALL_CASES, K::Radio},
      {r::CONDITION_CASES, K::Radio}, {r::ALL_VARS, K::List}, {r::ALL_VARS_STAT, K::Button},
      {r::IDS_AS_NUMBERS, K::Check}, {r::CONDITION, K::Edit}, {r::COMPUTE, K::DefaultButton}, {r::LEAVE, K::Button},
      {r::HELP_BUTTON, K::Button}};
  namespace v = set_var_dlg_box;
  const std::vector<std::pair<int, K>> setvar = {
      {v::DATA_SETS, K::List}, {v::DATA_BUTTON, K::Button}, {v::DOC_BUTTON, K::Button}, {v::VARIABLES, K::MultiList},
      {v::REPORT_CHOSEN, K::Button}, {v::REPORT_ALL, K::Button}, {v::CLASSES, K::Edit}, {v::TYPE_LIST, K::List},
      {v::THRESHOLDS, K::Edit}, {v::WEIGHT, K::Combo}, {v::APPLY, K::Button}, {v::KIND, K::Label},
      {v::CLOSE, K::DefaultButton}, {v::HELP_BUTTON, K::Button}, {v::CLASSES_CHANGED, K::Label},
      {v::ALL_CASES, K::Radio}, {v::CONDITION_CASES, K::Radio}, {v::REFS, K::List}, {v::REF_STAT, K::Button},
      {v::CONDITION, K::EditBox}, {v::OWN_BOUNDS, K::Radio}, {v::SELECTED_BOUNDS, K::Radio},
      {v::IDS_AS_NUMBERS, K::Check}};
  for (const auto& [resource, expected] : {std::pair{"CrossDlgBox", cross}, std::pair{"CrossListBox", list},
                                           std::pair{"CorrelDlgBox", correl}, std::pair{"SetVarDlgBox", setvar}}) {
    const std::vector<ControlInfo> controls = dialog_resource_controls(resource);
    // An empty list means the resource could not be read, so the reason is printed once instead of
    // a failure for each id.
    ASSERT_FALSE(controls.empty()) << resource << ": " << dialog_error();
    for (const auto& [id, kind] : expected) {
      // The capture id = id makes a copy, since before C++20 a lambda cannot capture a structured
      // binding directly.
      const auto it = std::find_if(controls.begin(), controls.end(), [id = id](const ControlInfo& ci) { return ci.id == id; });
      // This has to be an ASSERT, as the next line dereferences the iterator.
      ASSERT_NE(it, controls.end()) << resource << " " << id;
      EXPECT_EQ(it->kind, kind) << resource << " " << id;
    }
  }
}

TEST_P(TableDialogTest, CrossTabulationFromTheMenuMatchesItsBatchReplay) {
  load_survey();
  using namespace cross_dlg_box;
  // The expectations in the script count only if it runs. The flag is set on its last line, so a
  // dialog that never opened, or a script cut short, fails the test.
  bool checked = false;
  push_dialog_script([&](Dialog& d) {
    EXPECT_EQ(d.text(VARIABLES_LABEL), message(413));
    EXPECT_EQ(items(d, ROW_LIST), (std::vector<std::string>{"\"REGION\"", "\"EDUC\"", "\"JOB\"", "\"SATISF\""}));
    EXPECT_FALSE(d.enabled(MAKE));
    EXPECT_FALSE(d.enabled(SAVED_TABLES));
    EXPECT_TRUE(d.checked(ALL_CASES));
    EXPECT_FALSE(d.enabled(CONDITION));
    // Two variables weighted by the same variable propose it; others propose none.
    choose_item(d, ROW_LIST, 3);
    choose_item(d, COL_LIST, 3);
    EXPECT_TRUE(d.enabled(MAKE));
    EXPECT_EQ(d.item_text(WEIGHT_LIST, d.selection(WEIGHT_LIST)), "\"WEIGHT\"");
    choose_item(d, ROW_LIST, 0);
    choose_item(d, COL_LIST, 1);
    EXPECT_EQ(d.selection(WEIGHT_LIST), 0);
    choose_item(d, WEIGHT_LIST, 3);
    click(d, CONDITION_CASES);
    EXPECT_TRUE(d.enabled(CONDITION));
    type_text(d, CONDITION, "A3 > 40 AND A7 = EMP");
    click(d, MAKE);
    EXPECT_TRUE(d.enabled(SAVED_TABLES));
    // The answer is queued before the click, because the question appears while the click on Leave
    // is being handled.
    ui->box_answers = {ANSWER_NO};  // the leave question: do not collect
    click(d, LEAVE);
    checked = true;
  });
  window->command(CMD_CROSSTAB);
  ASSERT_TRUE(checked);
  EXPECT_EQ(shell().command_state, 8);
  // Answering no leaves the table in the list, so its path and weight can still be checked after
  // the dialog has closed.
  ASSERT_EQ(crosstab_list().tables.size(), 1u);
  const SavedTable& table = crosstab_list().tables[0];
  EXPECT_EQ(table.path, scratch.file("CROSS000.TXT"));
  EXPECT_TRUE(table.weighted);
  const std::string menu_report = slurp(table.path);
  EXPECT_NE(menu_report.find("\" A3 > 40 AND A7 = EMP \""), std::string::npos);
  if (batch_speaks_the_language()) {
    // The whole reports are compared, so any setting made in the dialog but missing from the
    // logged command shows up as a difference.
    EXPECT_EQ(replay_logged(out.file("batch.txt")), menu_report);
  }
  ASSERT_FALSE(ui->boxes.empty());
  // One table: the question speaks of it in the singular, under the command's own title.
  EXPECT_EQ(ui->boxes.back().text, format_message(message(934), 1, message(830)) + message(935));
  EXPECT_EQ(ui->boxes.back().caption, message(411));
}

// Tries Make with two bad conditions: an empty one, which must give message 261 in the first box,
// and one with a doubled sign, whose faulty part must be selected in the field.
TEST_P(TableDialogTest, FaultyConditionIsSelectedInItsField) {
  load_survey();
  using namespace cross_dlg_box;
  std::string selected;
  push_dialog_script([&](Dialog& d) {
    choose_item(d, ROW_LIST, 0);
    choose_item(d, COL_LIST, 1);
    click(d, CONDITION_CASES);
    click(d, MAKE);  // empty condition
    type_text(d, CONDITION, "A3 > > 40");
    click(d, MAKE);
    // The selection is read from the Qt field itself, and before Leave closes the dialog.
    if (QLineEdit* edit = line_edit_holding("A3 > > 40")) selected = edit->selectedText().toStdString();
    click(d, LEAVE);
  });
  window->command(CMD_CROSSTAB);
  ASSERT_GE(ui->boxes.size(), 2u);
  EXPECT_NE(ui->boxes[0].text.find(message(261)), std::string::npos);
  EXPECT_EQ(selected, ">");
  // A refused Make leaves no table waiting and no file behind, which is also why the script queues
  // no answer for the leave question.
  EXPECT_FALSE(crosstab_tables_waiting());
  EXPECT_FALSE(std::filesystem::exists(scratch.file("CROSS000.TXT")));
}

TEST_P(TableDialogTest, SavedTableListViewsDeletesAndCollects) {
  use_language();
  // Each file contains its own name, so the collected file shows which tables went into it. The
  // tables are entered in the list directly, so no data set is needed.
  for (const char* name : {"T1.TXT", "T2.TXT"}) {
    scratch.write(name, name);
    remember_table({"survey", "Region of residence", "Education", scratch.file(name), false});
  }
  using namespace cross_list_box;
  push_dialog_script([&](Dialog& d) {
    EXPECT_EQ(items(d, LIST), saved_table_lines());
    EXPECT_EQ(d.text(HEADING), saved_tables_heading());
    choose_item(d, LIST, 0);
    click(d, DELETE);
    EXPECT_EQ(d.item_count(LIST), 1);
    // The outer braces hold the answers for successive file choosers, the inner ones the paths
    // chosen in one of them.
    ui->file_answers = {{scratch.file("ALL.TXT")}};
    click(d, COLLECT);
    EXPECT_EQ(d.item_count(LIST), 0);
    EXPECT_FALSE(d.enabled(COLLECT));
    click(d, CLOSE);
  });
  run_cross_list_box();
  EXPECT_FALSE(std::filesystem::exists(scratch.file("T1.TXT")));
  // T1 was deleted, file included, so only T2 is collected: its text, two blank lines, a rule of
  // 80 dashes and two more blank lines.
  EXPECT_EQ(slurp(scratch.file("ALL.TXT")), "T2.TXT\n\n\n" + std::string(80, '-') + "\n\n\n");
  EXPECT_TRUE(crosstab_list().collected);
}

TEST_P(TableDialogTest, CorrelationsFromTheMenuMatchTheirBatchReplay) {
  load_survey();
  using namespace correl_dlg_box;
  push_dialog_script([&](Dialog& d) {
    EXPECT_EQ(d.text(VARIABLES_LABEL), message(491));
    ASSERT_EQ(d.item_count(VARIABLES), 5);  // AGE, INCOME, WEIGHT, HHSIZE, HOURS
    d.set_item_selected(VARIABLES, 0, true);
    // Only AGE is selected at this point. The refusal is the first box shown, and it is checked
    // below as boxes[0] with message 494.
    click(d, COMPUTE);  // a single variable: refused
    d.set_item_selected(VARIABLES, 1, true);
    d.set_item_selected(VARIABLES, 4, true);
    choose_item(d, WEIGHT_LIST, 3);
    click(d, COMPUTE);
    click(d, LEAVE);
  });
  window->command(CMD_CORREL);
  EXPECT_EQ(shell().command_state, 7);
  ASSERT_FALSE(ui->boxes.empty());
  EXPECT_NE(ui->boxes[0].text.find(message(494)), std::string::npos);
  const std::string menu_report = slurp(scratch.file("CORREL000.txt"));
  EXPECT_NE(menu_report.find(message(852)), std::string::npos);  // AGE and INCOME have missing values
  if (batch_speaks_the_language()) {
    EXPECT_EQ(replay_logged(out.file("batch.txt")), menu_report);
  }
}

// The variables of the last table and of the last correlations are chosen again when the dialog
// opens on the same data set; the collected tables' chooser opens where the last collection went.
TEST_P(TableDialogTest, LastChoicesAreOfferedAgainOnTheSameDataSet) {
  load_survey();
  push_dialog_script([&](Dialog& d) {
    using namespace cross_dlg_box;
    choose_item(d, ROW_LIST, 0);
    choose_item(d, COL_LIST, 2);
    choose_item(d, WEIGHT_LIST, 3);
    click(d, MAKE);
    ui->box_answers = {ANSWER_YES};  // the leave question: collect them
    ui->file_answers = {{out.file("tables/ALL.TXT")}};
    click(d, LEAVE);
  });
  // The script above is only queued so far. The folder exists by the time the command runs it and
  // the tables are collected there.
  std::filesystem::create_directory(out.file("tables"));
  window->command(CMD_CROSSTAB);
  ASSERT_TRUE(std::filesystem::exists(out.file("tables/ALL.TXT")));
  // These starting values differ from the expected ones, so a second dialog that never opened
  // cannot pass.
  int row = -1, col = -1, weight = -1;
  bool can_make = false;
  push_dialog_script([&](Dialog& d) {
    using namespace cross_dlg_box;
    // The choices are read before the script touches anything, so they are what the dialog offered
    // by itself.
    row = d.selection(ROW_LIST);
    col = d.selection(COL_LIST);
    weight = d.selection(WEIGHT_LIST);
    can_make = d.enabled(MAKE);
    // The first table has already been collected. A new one is needed for Leave to ask again and
    // open the second chooser.
    click(d, MAKE);
    ui->box_answers = {ANSWER_YES};
    ui->file_answers = {{}};  // the chooser cancelled
    click(d, LEAVE);
  });
  window->command(CMD_CROSSTAB);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(col, 2);
  EXPECT_EQ(weight, 3);
  EXPECT_TRUE(can_make);
  // One request for each collection. The second must start in the folder that received the first,
  // not in the program's default one.
  ASSERT_EQ(ui->file_requests.size(), 2u);
  EXPECT_EQ(ui->file_requests[1].initial_dir, folder_of(out.file("tables/ALL.TXT")));

  push_dialog_script([&](Dialog& d) {
    using namespace correl_dlg_box;
    for (int line : {1, 4}) d.set_item_selected(VARIABLES, line, true);
    choose_item(d, WEIGHT_LIST, 3);
    click(d, COMPUTE);
    click(d, LEAVE);
  });
  window->command(CMD_CORREL);
  std::vector<int> chosen;
  push_dialog_script([&](Dialog& d) {
    using namespace correl_dlg_box;
    chosen = d.selected_items(VARIABLES);
    weight = d.selection(WEIGHT_LIST);
    click(d, LEAVE);
  });
  window->command(CMD_CORREL);
  EXPECT_EQ(chosen, (std::vector<int>{1, 4}));
  EXPECT_EQ(weight, 3);

  // The same files loaded again as another data set keep nothing of the first one's name.
  ASSERT_TRUE(new_data_set_slot());
  const std::string examples = std::string(KOLM_FIXTURES) + "/../../examples/";
  LoadRequest request{examples + "survey.csv", examples + "survey.TXT", "survey2"};
  ASSERT_EQ(load_data_set(*current_data_set(), request).outcome, LoadOutcome::Loaded);
  ++data_sets().n_open_data_sets;
  // The expected result is an empty selection, so the variable starts with a value that only the
  // script can clear.
  chosen = {-1};
  push_dialog_script([&](Dialog& d) {
    using namespace correl_dlg_box;
    // The data set is found by its name in the line's text, so the test does not depend on its
    // place in the list. Choosing it makes the dialog show that set's variables.
    for (int k = 0; k < d.item_count(DATA_SETS); ++k)
      if (d.item_text(DATA_SETS, k).find("survey2") != std::string::npos) choose_item(d, DATA_SETS, k);
    chosen = d.selected_items(VARIABLES);
    click(d, LEAVE);
  });
  window->command(CMD_CORREL);
  EXPECT_TRUE(chosen.empty());
}

TEST_P(TableDialogTest, VariableSettingsApplyClassesAndReportUnderACondition) {
  load_survey();
  using namespace set_var_dlg_box;
  // A reference, not a copy: the script sees in it what each click on Apply has just changed.
  const DataSet& set = *current_data_set();
  std::string report, shown_bounds;
  push_dialog_script([&](Dialog& d) {
    // Line 2 + 3 is INCOME (variable 4), after the two heading lines and RESP, REGION, AGE.
    choose_item(d, VARIABLES, HEADING_LINES + 3);
    EXPECT_EQ(d.text(KIND), "QUANTITATIVE");
    EXPECT_EQ(d.item_count(TYPE_LIST), 3);
    choose_item(d, TYPE_LIST, 1);  // equal width
    type_text(d, CLASSES, "3");
    // The new class count has been typed but not applied, so the report is refused with message
    // 510, the first box shown. After Apply the same button works further down.
    click(d, REPORT_CHOSEN);  // refused once: the change is not applied
    click(d, APPLY);
    EXPECT_EQ(set.vars[3].n_classes, 3);
    EXPECT_EQ(set.vars[3].threshold_type, THRESHOLD_WIDTH);
    // Free thresholds come back in the variable's own format; Apply again keeps them as they are.
    choose_item(d, TYPE_LIST, 0);
    type_text(d, THRESHOLDS, "1234.567 2500.5");
    click(d, APPLY);
    const Variable& income = set.vars[3];
    // Only the first n_classes thresholds are in use. Two typed bounds separate three classes, and
    // three thresholds are expected.
    const std::vector<double> applied(income.thresholds.begin(), income.thresholds.begin() + income.n_classes);
    EXPECT_EQ(applied.size(), 3u);
    shown_bounds = d.text(THRESHOLDS);
    click(d, APPLY);
    // Apply reads back the text the dialog wrote, so that text must not lose digits: 1234.567
    // keeps its third decimal, while 2500.5 is shown as 2500.50, and the stored doubles must come
    // out exactly equal.
    EXPECT_EQ(std::vector<double>(income.thresholds.begin(), income.thresholds.begin() + income.n_classes), applied);
    click(d, CONDITION_CASES);
    type_text(d, CONDITION, "A2 = N");
    click(d, REPORT_CHOSEN);
    // The name is appended without a separator, so scratch_dir has to end with one. The report is
    // read while the dialog is still open.
    report = slurp(shell().scratch_dir + set.cache_name + ".stat");
    click(d, CLOSE);
  });
  window->command(CMD_DISTRIB);
  EXPECT_EQ(shell().command_state, 22);
  ASSERT_FALSE(ui->boxes.empty());
  EXPECT_NE(ui->boxes[0].text.find(message(510)), std::string::npos);
  EXPECT_NE(report.find("A2 = N"), std::string::npos);
  EXPECT_NE(shown_bounds.find(" 1234.567 2500.50 "), std::string::npos) << shown_bounds;
  // The condition typed for the report must not stay in force for the data set after the dialog
  // closes.
  EXPECT_FALSE(data_sets().condition_active);
}

// A double-clicked line of the list of all variables writes its reference at the end of the
// condition, in each dialog that has one.
TEST_P(TableDialogTest, DoubleClickedVariableGoesIntoTheCondition) {
  load_survey();
  // The control ids differ from dialog to dialog, so each row gives a menu command with the ids
  // that play the same part in its dialog.
  struct Dialogs {
    int command, condition_cases, all_vars, condition, leave;
  };
  const Dialogs dialogs[] = {
      {CMD_CROSSTAB, cross_dlg_box::CONDITION_CASES, cross_dlg_box::ALL_VARS, cross_dlg_box::CONDITION,
       cross_dlg_box::LEAVE},
      {CMD_CORREL, correl_dlg_box::CONDITION_CASES, correl_dlg_box::ALL_VARS, correl_dlg_box::CONDITION,
       correl_dlg_box::LEAVE},
      {CMD_DISTRIB, set_var_dlg_box::CONDITION_CASES, set_var_dlg_box::REFS, set_var_dlg_box::CONDITION,
       set_var_dlg_box::CLOSE}};
  for (const Dialogs& c : dialogs) {
    SCOPED_TRACE(c.command);
    std::string condition, focused;
    push_dialog_script([&](Dialog& d) {
      double_click_item(d, c.all_vars, 6);  // refused: the list is off while all cases are chosen
      EXPECT_EQ(d.text(c.condition), "");
      click(d, c.condition_cases);
      type_text(d, c.condition, "A3 > 40 AND");
      double_click_item(d, c.all_vars, 6);
      condition = d.text(c.condition);
      QWidget* focus = dynamic_cast<QtDialog&>(d).window()->focusWidget();
      // The property kolmId gives the control id of the widget with the focus. If nothing has the
      // focus the string stays empty and the comparison fails; the focus must be back in the
      // condition so that typing can go on.
      if (focus != nullptr) focused = std::to_string(focus->property("kolmId").toInt());
      click(d, c.leave);
    });
    window->command(c.command);
    EXPECT_EQ(condition, "A3 > 40 AND A7");
    EXPECT_EQ(focused, std::to_string(c.condition));
  }
}

// The cross-tabulation's close box leaves as its leave button does: waiting tables are offered.
TEST_P(TableDialogTest, CrossTabulationCloseBoxAsksAboutTheWaitingTables) {
  load_survey();
  using namespace cross_dlg_box;
  // The pass without a table comes first, because a table whose question is answered no stays in
  // the list and would still be there in a later pass.
  for (bool made : {false, true}) {
    SCOPED_TRACE(made ? "a table made" : "no table");
    // Boxes of the previous pass are removed, so that an earlier question is not taken for one of
    // this pass.
    ui->boxes.clear();
    push_dialog_script([&](Dialog& d) {
      if (made) {
        choose_item(d, ROW_LIST, 0);
        choose_item(d, COL_LIST, 1);
        click(d, MAKE);
      }
      ui->box_answers = {ANSWER_NO};
      // Closing the Qt window takes the path of the title bar's close box and bypasses the Leave
      // button.
      dynamic_cast<QtDialog&>(d).window()->close();
    });
    window->command(CMD_CROSSTAB);
    const std::string question = format_message(message(934), 1, message(830)) + message(935);
    // Only the exact question about one waiting table counts, so some other box would not pass for
    // it.
    const bool asked = !ui->boxes.empty() && ui->boxes.back().text == question;
    EXPECT_EQ(asked, made);
  }
}

// The suffix names the language in the test's full name, as in
// Languages/TableDialogTest.FaultyConditionIsSelectedInItsField/Italian. The suffixes must be
// unique, so a third language needs a name of its own here.
INSTANTIATE_TEST_SUITE_P(Languages, TableDialogTest, ::testing::Values(LANGUAGE_ENGLISH, LANGUAGE_ITALIAN),
                         [](const auto& info) { return info.param == LANGUAGE_ENGLISH ? "English" : "Italian"; });

}  // namespace
}  // namespace kolm
