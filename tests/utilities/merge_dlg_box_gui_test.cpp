// The new-variables dialog end to end: two data sets named, copies, a wildcard formula over two
// variables and an IF ... VAL variable made through their dialogs, and the data set OK makes,
// checked against values worked out here; the rules of the list of new variables; OK's refusals
// and a failed OK that keeps the definitions for a second one.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>
#include <filesystem>

#include "core/diagnostics.h"
#include "datasets/cache_layout.h"
#include "datasets/data_reader.h"
#include "datasets/data_set_fixture.h"
#include "datasets/param_file.h"
#include "platform/dialog.h"
#include "platform/qt/dialog_host.h"
#include "shell/menu_state.h"
#include "shell/output.h"
#include "shell/ui/main_window.h"
#include "support/batch_run.h"
#include "utilities/merge_definitions.h"
#include "utilities/ui/category_names_box.h"
#include "utilities/ui/category_names_c_box.h"
#include "utilities/ui/recode_c_box.h"
#include "utilities/ui/recode_q_box.h"
#include "utilities/ui/merge_dlg_box.h"
#include "utilities/ui/new_variable_dialogs.h"

namespace kolm {
namespace {

using namespace merge_dlg_box;
namespace nc = new_var_c_dlg_box;
namespace nl = new_var_l_dlg_box;
namespace cn = categ_names_l_box;
using test::DataSetTest;

constexpr double MISSING = -9999;
constexpr double INVALID = -998;

// people: id, income ("" missing), region, age ("" missing); homes: rooms, heating.
struct Person {
  // Kept as text exactly as written into the data file; value_of turns a field into the number
  // expected from the cache.
  const char *id, *income, *region, *age;
  int rooms;
};
// Eight cases: P02 has no income, P06 has no age and P03 has no rooms. The tests below work out
// their expected values from this table and not from the program's reading of it.
const std::vector<Person> PEOPLE = {
    {"P01", "1200.5", "N", "34", 3}, {"P02", "", "S", "51", 2},   {"P03", "980", "C", "29", 0},
    {"P04", "2500", "N", "62", 5},   {"P05", "310", "N", "18", 1}, {"P06", "3100.25", "S", "", 4},
    {"P07", "450", "C", "50", 2},    {"P08", "1800", "N", "30", 3},
};

// Gives an empty field the same code that the parameter text declares as MISSING_VALUE, so
// expected and cached values can be compared directly.
double value_of(const std::string& text) { return text.empty() ? MISSING : std::stod(text); }

// Drives the real dialogs through scripts. A test queues one script for each dialog in the order
// they will open, then runs the command; the scripts work on the controls while it runs.
class MergeDlgBoxTest : public DataSetTest {
 protected:
  void SetUp() override {
    DataSetTest::SetUp();
    // Reset before and after each test, so nothing set up for one test's dialogs reaches
    // another's.
    reset_dialog_host();
    // Looks the message up at each call, so the dialogs follow a string table loaded later, as the
    // test in two languages needs.
    set_dialog_text_resolver([](int n) { return std::string(message(n)); });
  }
  void TearDown() override {
    reset_dialog_host();
    DataSetTest::TearDown();
  }
  // Opens people first and homes second, which gives them slots 0 and 1 and, once named in that
  // order, the letters A and B.
  void load_both() {
    std::string people, homes;
    for (const Person& p : PEOPLE) {
      people.append(p.id).append(",").append(p.income).append(",").append(p.region).append(",").append(p.age).append("\n");
      // Heating follows from the rooms: an even number, 0 included, gives G and an odd one E.
      homes.append(std::to_string(p.rooms)).append(p.rooms % 2 == 0 ? ",G\n" : ",E\n");
    }
    open_set("people", "FIELD_DELIMITER COMMA\nMISSING_VALUE -9999\nVARIABLE \"Person\" ID ID\n"
         "VARIABLE \"Income\" INC QUANTITATIVE\nDECIMALS 2\n"
         "VARIABLE \"Region\" REG CATEGORIAL 3\nVAL N \"North\"\nVAL C \"Centre\"\nVAL S \"South\"\n"
         "VARIABLE \"age\" AGE COUNT\n", people);
    open_set("homes", "FIELD_DELIMITER COMMA\nMISSING_VALUE -9999\nVARIABLE \"Rooms\" ROOMS COUNT\n"
         "VARIABLE \"Heating\" HEAT CATEGORIAL 2\nVAL G \"Gas\"\nVAL E \"Electric\"\n", homes);
  }
  std::vector<std::string> items(const Dialog& d, int id) {
    std::vector<std::string> out;
    for (int i = 0; i < d.item_count(id); ++i) out.push_back(d.item_text(id, i));
    return out;
  }
  // Looks for the message inside the box's text, since a box may show more than that one message.
  bool shows(const std::string& box, int number) { return box.find(message(number)) != std::string::npos; }
  // The last message box's text; every box is checked once.
  std::string last_box() {
    EXPECT_FALSE(ui->boxes.empty());
    // The expectation above does not stop the test, so this return keeps back() from being called
    // on an empty list.
    if (ui->boxes.empty()) return "";
    const std::string text = ui->boxes.back().text;
    // Emptying the list lets a later check for no boxes find those that no script has read.
    ui->boxes.clear();
    return text;
  }
  // Names both data sets and shows the variables of the one at `letter`.
  static void name_both(Dialog& d, int letter) {
    // Choosing an item in a list with multiple selection switches its state, so both data sets are
    // named after these two calls.
    choose_item(d, DATA_SETS, 0);
    choose_item(d, DATA_SETS, 1);
    choose_item(d, NAMED, letter);
  }
};

// The selected range (in characters) of an edit.
std::pair<int, int> selected(Dialog& d, int id) {
  // The cast to a reference throws if the dialog is not a Qt one, so the test fails rather than
  // going on with a null pointer.
  QWidget* w = dynamic_cast<QtDialog&>(d).control_widget(id);
  // A multi-line edit without a selection gives its cursor position twice, while a single-line
  // edit gives -1 twice.
  if (auto* box = qobject_cast<QPlainTextEdit*>(w)) return {box->textCursor().selectionStart(), box->textCursor().selectionEnd()};
  if (auto* line = qobject_cast<QLineEdit*>(w)) return {line->selectionStart(), line->selectionStart() + static_cast<int>(line->selectedText().size())};
  return {-1, -1};
}

// The procedures address controls by number, so a resource with a control missing or of another
// kind would fail only when used. This test finds it directly.
TEST_F(MergeDlgBoxTest, TheResourcesHoldEveryControlTheProceduresUse) {
  using K = ControlKind;
  const std::vector<std::pair<std::string, std::vector<std::pair<int, ControlKind>>>> resources = {
      {"MergeDlgBox",
       {{DATA_SETS_LABEL, K::Label}, {DATA_SETS, K::MultiList}, {NAMED_LABEL, K::Label}, {NAMED, K::List},
        {NAME_LABEL, K::Label}, {NAME, K::Edit}, {CATEGORIES_LABEL, K::Label}, {CATEGORIES, K::List},
        {FACTS, K::Label}, {VARIABLES_LABEL, K::Label}, {VARIABLES, K::MultiList}, {COPY_LABEL, K::Label},
        {COPY, K::Button}, {DISTRIBUTIONS, K::Button}, {NEW_VARIABLE, K::Button}, {NEW_LIST_LABEL, K::Label},
        {NEW_LIST, K::MultiList}, {MOVE_UP, K::Button}, {MOVE_LABEL, K::Label}, {MOVE_DOWN, K::Button},
        {DELETE_LINES, K::Button}, {CHANGE, K::Button}, {GROUP_LABEL, K::Label}, {FORMULA_RADIO, K::Radio},
        {IF_VAL_RADIO, K::Radio}, {RECODE_RADIO, K::Radio}, {NEXT_STEP, K::Button}, {GROUP_CANCEL, K::Button},
        {GROUP_HELP, K::Button}, {HELP_BUTTON, K::Button}, {EDIT_LABEL, K::Label}, {FORMULA_EDIT, K::EditBox},
        {HINT, K::Label}, {IF_VAL_EDIT, K::EditBox}, {SHOW_DATA, K::Button}, {SHOW_DOC, K::Button},
        {SHOW_STATS, K::Button}, {OK_BUTTON, K::DefaultButton}, {CANCEL_BUTTON, K::Button}}},
      {"NewVarCDlgBox",
       {{nc::FORMULA_LABEL, K::Label}, {nc::FORMULA, K::EditBox}, {nc::NAME_LABEL, K::Label}, {nc::NAME, K::Edit},
        {nc::KIND_LABEL, K::Label}, {nc::KIND, K::Combo}, {nc::DEFINE, K::DefaultButton}, {nc::HELP_BUTTON, K::Button},
        {nc::SHOW_NAMES, K::Button}, {nc::DECIMALS_LABEL, K::Label}, {nc::DECIMALS, K::Combo},
        {nc::CANCEL_BUTTON, K::Button}}},
      {"NewVarLDlgBox",
       {{nl::LINES_LABEL, K::Label}, {nl::LINES, K::EditBox}, {nl::NAME_LABEL, K::Label}, {nl::NAME, K::Edit},
        {nl::DEFINE, K::DefaultButton}, {nl::HELP_BUTTON, K::Button}, {nl::SHOW_NAMES, K::Button},
        {nl::CANCEL_BUTTON, K::Button}}},
      {"CategNamesLBox",
       {{cn::HEADING, K::Label}, {cn::CODE_LABEL, K::Label}, {cn::NAME_LABEL, K::Label}, {cn::NAMES, K::EditBox},
        {cn::OK_BUTTON, K::DefaultButton}, {cn::CANCEL_BUTTON, K::Button}}},
  };
  for (const auto& [resource, expected] : resources) {
    const std::vector<ControlInfo> controls = dialog_resource_controls(resource);
    // An empty list means that the resource could not be loaded; going on would report each
    // control as missing.
    ASSERT_FALSE(controls.empty()) << resource << ": " << dialog_error();
    for (const auto& [id, kind] : expected) {
      // Controls are found by number, so their order and extra ones do not matter. The capture
      // copies the number under its own name because C++17 does not let a lambda capture a
      // structured binding directly.
      const auto it = std::find_if(controls.begin(), controls.end(), [id = id](const ControlInfo& c) { return c.id == id; });
      // Stops here because the next line reads through the iterator.
      ASSERT_NE(it, controls.end()) << resource << " " << id;
      EXPECT_EQ(it->kind, kind) << resource << " " << id;
    }
  }
}

// Two data sets, two copies, the formula "A? * 2 + B1" for Income and age (one QUANTITATIVE with
// one decimal, one COUNT), and an IF ... VAL variable whose categories are named: OK makes the
// data set whose every value is worked out here from the raw data.
TEST_F(MergeDlgBoxTest, TheDefinitionsMakeTheDataSetCaseByCase) {
  load_both();
  // Filled by the scripts through references and compared after the dialog has closed, so they
  // must outlive the run below.
  std::vector<std::string> shown_formulas, category_text, with_names;
  std::string heading;
  // The script of the main dialog. It is suspended whenever a click opens another dialog, whose
  // own script then runs to its end.
  push_dialog_script([&](Dialog& d) {
    EXPECT_FALSE(d.enabled(NEW_VARIABLE));
    EXPECT_FALSE(d.visible(FORMULA_RADIO));
    name_both(d, 0);
    EXPECT_EQ(items(d, NAMED), (std::vector<std::string>{"'A'  people", "'B'  homes"}));
    EXPECT_TRUE(d.enabled(NEW_VARIABLE));
    // An ASSERT in a script leaves only the script, not the test, so the checks after the run
    // still have to tell success from failure.
    ASSERT_EQ(d.item_count(VARIABLES), 4);
    EXPECT_EQ(d.item_text(VARIABLES, 1).substr(0, 2), "A2");
    choose_item(d, VARIABLES, 2);  // Region: its categories
    EXPECT_TRUE(d.visible(CATEGORIES));
    EXPECT_EQ(d.item_text(CATEGORIES, 1), " C  \"Centre\"");
    click(d, COPY);
    // The first line in the list fixes the named data sets: its letters would mean something else
    // if they changed.
    EXPECT_FALSE(d.enabled(DATA_SETS));
    EXPECT_TRUE(d.selected_items(VARIABLES).empty());
    choose_item(d, NAMED, 1);
    double_click_item(d, VARIABLES, 0);  // Rooms, as the arrow would
    choose_item(d, NAMED, 0);
    // Income and age are chosen for the wildcard; the choice made for the copy has been cleared.
    choose_item(d, VARIABLES, 1);
    choose_item(d, VARIABLES, 3);
    click(d, NEW_VARIABLE);
    EXPECT_TRUE(d.visible(FORMULA_RADIO));
    click(d, FORMULA_RADIO);
    click(d, NEXT_STEP);
    EXPECT_TRUE(d.visible(FORMULA_EDIT));
    type_text(d, FORMULA_EDIT, "A? * 2 + B1");
    // The wildcard stands for the number of each chosen variable in turn, giving "A2 * 2 + B1" and
    // "A4 * 2 + B1".
    click(d, NEXT_STEP);  // NewVarCDlgBox, once for each chosen variable
    EXPECT_FALSE(d.visible(FORMULA_EDIT));
    EXPECT_TRUE(d.selected_items(VARIABLES).empty());
    click(d, NEW_VARIABLE);
    click(d, IF_VAL_RADIO);
    click(d, NEXT_STEP);
    // Keywords in small letters, an empty line and a quoted value with a space are all accepted.
    type_text(d, IF_VAL_EDIT, "IF A4 < 30 VAL = young\n\nif B1 >= 3 val = \"large home\"\nELSE VAL = other");
    click(d, NEXT_STEP);  // NewVarLDlgBox, then CategNamesLBox
    // Lines stand in the order they were made, and each kind of definition has its own numbering.
    EXPECT_EQ(items(d, NEW_LIST), (std::vector<std::string>{"A3  \"REG\"", "B1  \"ROOMS\"", "N1 \"Income x2\"",
                                                            "N2 \"AGE\"", "L1 \"Profile\""}));
    type_text(d, NAME, "derived");
    click(d, OK_BUTTON);
  });
  // One dialog serves both variables: the first Define moves on to age and the second closes it,
  // so one script covers the two.
  push_dialog_script([&](Dialog& d) {  // the formula, for Income then age
    EXPECT_EQ(d.text(nc::NAME), "\"INC\"");
    shown_formulas.push_back(d.text(nc::FORMULA));
    click(d, nc::SHOW_NAMES);
    // Reads the box with the names and removes it, so the check for leftover boxes after the run
    // still holds.
    with_names.push_back(last_box());
    // The quotes and the blanks at the end are not part of the name, which ends up as Income x2.
    type_text(d, nc::NAME, "\"Income x2\"  ");
    choose_item(d, nc::KIND, 0);
    choose_item(d, nc::DECIMALS, 1);
    click(d, nc::DEFINE);
    EXPECT_EQ(d.text(nc::NAME), "\"AGE\"");
    EXPECT_EQ(d.selection(nc::DECIMALS), 1);  // the choice is remembered
    shown_formulas.push_back(d.text(nc::FORMULA));
    choose_item(d, nc::KIND, 1);
    click(d, nc::DEFINE);
  });
  push_dialog_script([&](Dialog& d) {
    click(d, nl::SHOW_NAMES);
    with_names.push_back(last_box());
    type_text(d, nl::NAME, "Profile");
    click(d, nl::DEFINE);
  });
  push_dialog_script([&](Dialog& d) {
    heading = d.text(cn::HEADING);
    category_text.push_back(d.text(cn::NAMES));
    // The layout is free: extra blanks around the codes and names are accepted. Labels change
    // while the codes stay the same.
    type_text(d, cn::NAMES, "\"young\" \"Under 30\"\n  \"large\"   \"Three rooms or more\"\n\"other\" \"Others\"\n");
    click(d, cn::OK_BUTTON);
  });
  MergeOutcome outcome;
  ASSERT_EQ(run_merge_dlg_box(outcome), DIALOG_OK) << diagnostics().text();
  // A message box that no script has read would be an unexpected complaint; its text is fetched
  // only if the check fails.
  EXPECT_TRUE(ui->boxes.empty()) << ui->boxes.front().text;
  EXPECT_EQ(shown_formulas, (std::vector<std::string>{"A2 * 2 + B1", "A4 * 2 + B1"}));
  EXPECT_EQ(with_names, (std::vector<std::string>{
                            "\"Income\" * 2 + \"Rooms\"",
                            "IF \"age\" < 30 VAL = young\n\nif \"Rooms\" >= 3 val = \"large home\"\nELSE VAL = other"}));
  EXPECT_EQ(heading, format_message(message(371), "Profile", 3) + message(487));
  ASSERT_EQ(category_text.size(), 1u);
  // The value "large home" has become the code "large", and the dialog offers a numbered name
  // until one is typed.
  EXPECT_NE(category_text[0].find("\"large\"            \"cat2\""), std::string::npos) << category_text[0];

  const DataSet& made = *data_set_at(outcome.slot);
  EXPECT_EQ(made.name, "derived");
  ASSERT_EQ(made.n_vars, 5);
  EXPECT_EQ(made.vars[2].long_name, "Income x2");
  EXPECT_EQ(made.vars[2].kind, QUANTITATIVE);
  EXPECT_EQ(made.vars[2].decimals, 1);
  EXPECT_EQ(made.vars[3].kind, COUNT);
  EXPECT_EQ(made.vars[4].category_codes, (std::vector<std::string>{"young", "large", "other"}));
  EXPECT_EQ(made.vars[4].category_labels, (std::vector<std::string>{"Under 30", "Three rooms or more", "Others"}));
  const std::vector<std::vector<double>> got = cache_values(made);
  ASSERT_EQ(got.size(), PEOPLE.size());
  // A category is stored as its position in the VAL lines of the parameter text: N is 0, C is 1
  // and S is 2.
  const std::vector<std::string> regions = {"N", "C", "S"};
  for (size_t i = 0; i < PEOPLE.size(); ++i) {
    const Person& p = PEOPLE[i];
    const double income = value_of(p.income);
    const double age = value_of(p.age);
    const double region = static_cast<double>(std::find(regions.begin(), regions.end(), p.region) - regions.begin());
    // Without an age the first line has no value: the case is missing, not "other".
    const double profile = age == MISSING ? MISSING : age < 30 ? 0 : p.rooms >= 3 ? 1 : 2;
    // The columns in the order of the list. P01 gives region 0, 3 rooms, 1200.5 * 2 + 3 = 2404, 34
    // * 2 + 3 = 71 and profile 1.
    const std::vector<double> want = {region, static_cast<double>(p.rooms),
                                      income == MISSING ? MISSING : income * 2 + p.rooms,
                                      age == MISSING ? MISSING : age * 2 + p.rooms, profile};
    for (size_t v = 0; v < want.size(); ++v) EXPECT_NEAR(got[i][v], want[v], 1e-9) << "case " << i << " variable " << v;
  }
  // One missing value each: P02 lacks the income and P06 the age, and a calculation with a missing
  // value is missing too.
  EXPECT_EQ(made.vars[2].n_missing, 1);
  EXPECT_EQ(made.vars[3].n_missing, 1);
  // The dialog leaves the job filled for its caller, which releases it; the menu command tested
  // below does so.
  EXPECT_EQ(merge_job().result, outcome.slot);
  EXPECT_EQ(merge_job().line_counts[0], 2);
  EXPECT_NE(outcome.script.find("FORMULA COUNT 0 \"AGE\" = A4 * 2 + B1\n"), std::string::npos) << outcome.script;
}

// Moving needs consecutive lines; deleting frees definitions and, once the list is empty, lets
// the named data sets change again; change runs the definition dialog on the chosen line.
TEST_F(MergeDlgBoxTest, TheListOfNewVariablesMovesDeletesAndChanges) {
  load_both();
  std::vector<std::string> after_up, after_down, after_change;
  std::string edit_shown;
  push_dialog_script([&](Dialog& d) {
    name_both(d, 0);
    // Person, Income and Region, which become the lines A1, A2 and A3 in that order.
    for (int v : {0, 1, 2}) choose_item(d, VARIABLES, v);
    click(d, COPY);  // A1 A2 A3
    click(d, NEW_VARIABLE);
    click(d, NEXT_STEP);  // the formula radio is the one first offered
    type_text(d, FORMULA_EDIT, "A2 / B1");
    click(d, NEXT_STEP);  // N1
    ASSERT_EQ(d.item_count(NEW_LIST), 4);
    choose_item(d, NEW_LIST, 1);
    choose_item(d, NEW_LIST, 2);
    click(d, MOVE_UP);
    after_up = items(d, NEW_LIST);
    EXPECT_EQ(d.selected_items(NEW_LIST), (std::vector<int>{0, 1}));
    // A move past the end of the list changes nothing and gives no message.
    click(d, MOVE_UP);  // already at the top
    EXPECT_EQ(items(d, NEW_LIST), after_up);
    click(d, MOVE_DOWN);
    click(d, MOVE_DOWN);
    after_down = items(d, NEW_LIST);
    EXPECT_EQ(d.selected_items(NEW_LIST), (std::vector<int>{2, 3}));
    EXPECT_TRUE(ui->boxes.empty());
    choose_item(d, NEW_LIST, 2);  // now 3 alone, with 0: not consecutive
    choose_item(d, NEW_LIST, 0);
    click(d, MOVE_DOWN);
    EXPECT_TRUE(shows(last_box(), 318));
    // The refusal also clears the selection, so the choices below start from nothing.
    EXPECT_TRUE(d.selected_items(NEW_LIST).empty());
    EXPECT_EQ(items(d, NEW_LIST), after_down);

    choose_item(d, NEW_LIST, 1);  // N1, and a copy line, which change leaves
    choose_item(d, NEW_LIST, 3);
    // Opens a definition dialog for N1 alone, which is why only one edit script is queued.
    click(d, CHANGE);
    after_change = items(d, NEW_LIST);
    // The change goes into the same entry, so the line keeps its number N1 and its position in the
    // list.
    EXPECT_EQ(merge_job().formulas[0].formula, "B1 / A2");

    // Sets each line's state outright instead of switching it, so it does not depend on what the
    // change left selected.
    for (int i = 0; i < d.item_count(NEW_LIST); ++i) d.set_item_selected(NEW_LIST, i, i == 1 || i == 3);
    click(d, DELETE_LINES);  // non-consecutive lines may be deleted
    EXPECT_EQ(items(d, NEW_LIST), (std::vector<std::string>{"A1  \"ID\"", "A2  \"INC\""}));
    // Deleting the line frees its entry for the next formula.
    EXPECT_TRUE(merge_job().formulas[0].formula.empty());
    // Two copy lines remain and still refer to data set A, so the named data sets stay fixed until
    // those go as well.
    EXPECT_FALSE(d.enabled(DATA_SETS));
    choose_item(d, NEW_LIST, 0);
    choose_item(d, NEW_LIST, 1);
    click(d, DELETE_LINES);
    EXPECT_EQ(d.item_count(NEW_LIST), 0);
    EXPECT_TRUE(d.enabled(DATA_SETS));
    click(d, CANCEL_BUTTON);
  });
  // Queued for the formula made first; the edit script after it serves the change button. Swapping
  // the two would give each dialog the wrong script.
  push_dialog_script([&](Dialog& d) {  // create: N1
    type_text(d, nc::NAME, "Per room");
    click(d, nc::DEFINE);
  });
  push_dialog_script([&](Dialog& d) {  // edit: the definition as it stands
    // Records what the dialog shows before anything is typed, to prove that the edit starts from
    // the stored definition.
    edit_shown = d.text(nc::NAME) + " " + d.text(nc::FORMULA);
    type_text(d, nc::FORMULA, "B1 / A2");
    type_text(d, nc::NAME, "\"Rooms per income\"");
    click(d, nc::DEFINE);
  });
  MergeOutcome outcome;
  EXPECT_EQ(run_merge_dlg_box(outcome), DIALOG_CANCEL);
  EXPECT_EQ(after_up, (std::vector<std::string>{"A2  \"INC\"", "A3  \"REG\"", "A1  \"ID\"", "N1 \"Per room\""}));
  EXPECT_EQ(after_down, (std::vector<std::string>{"A1  \"ID\"", "N1 \"Per room\"", "A2  \"INC\"", "A3  \"REG\""}));
  EXPECT_EQ(edit_shown, "\"Per room\" A2 / B1");
  EXPECT_EQ(after_change, (std::vector<std::string>{"A1  \"ID\"", "N1 \"Rooms per income\"", "A2  \"INC\"", "A3  \"REG\""}));
}

// OK refuses an empty list, a missing name, an open data set's name and a named data set's name;
// a failure while the data set is made keeps the dialog and its definitions, and a second OK
// makes the data set with them.
TEST_F(MergeDlgBoxTest, OkRefusesAndAFailedOkKeepsTheDefinitions) {
  load_both();
  // A third data set with a single case: it cannot be merged with people, and its name is taken.
  open_set("other", "FIELD_DELIMITER COMMA\nVARIABLE \"x\" X COUNT\n", "1\n");
  // The test moves this file away later to make an otherwise sound merge fail.
  const std::string people_cache = cache_path(*data_set_at(0));
  std::vector<std::string> refusals;
  bool missing_cache_reported = false;
  push_dialog_script([&](Dialog& d) {
    choose_item(d, DATA_SETS, 0);
    choose_item(d, DATA_SETS, 2);  // one case against eight: refused and deselected
    EXPECT_TRUE(shows(last_box(), 306));
    EXPECT_EQ(d.selected_items(DATA_SETS), (std::vector<int>{0}));
    choose_item(d, NAMED, 0);
    // Expects a refusal: last_box() fails the test if OK gave no message. It must be called after
    // each click so that each refusal is read separately.
    const auto ok_with = [&](const std::string& name) {
      type_text(d, NAME, name);
      click(d, OK_BUTTON);
      refusals.push_back(last_box());
    };
    // The name is good but the list is still empty, so the list is what gets refused.
    ok_with("derived");
    choose_item(d, VARIABLES, 3);
    click(d, COPY);
    click(d, NEW_VARIABLE);
    click(d, NEXT_STEP);
    type_text(d, FORMULA_EDIT, "A4 * 12");
    click(d, NEXT_STEP);
    ok_with("");
    ok_with("other");
    // Differs from "people" only in its capital letter, so the comparison of names ignores case.
    ok_with("People");
    // All checks on the input pass now and the failure comes while the data set is being made,
    // when the cache of people cannot be read.
    std::filesystem::rename(people_cache, people_cache + ".away");
    ok_with("derived");
    missing_cache_reported = refusals.back().find(people_cache) != std::string::npos;
    // A failed attempt must leave no data set under the new name, or the second OK would be
    // refused because of it.
    EXPECT_EQ(find_data_set("derived"), -1);
    std::filesystem::rename(people_cache + ".away", people_cache);
    EXPECT_EQ(d.item_count(NEW_LIST), 2);
    // The name typed for the failed attempt is still in the edit, so nothing has to be entered
    // again.
    click(d, OK_BUTTON);
  });
  push_dialog_script([&](Dialog& d) {
    type_text(d, nc::NAME, "Months");
    choose_item(d, nc::KIND, 1);
    click(d, nc::DEFINE);
  });
  MergeOutcome outcome;
  ASSERT_EQ(run_merge_dlg_box(outcome), DIALOG_OK) << diagnostics().text();
  ASSERT_EQ(refusals.size(), 5u);
  EXPECT_TRUE(shows(refusals[0], 393)) << refusals[0];
  EXPECT_TRUE(shows(refusals[1], 77)) << refusals[1];
  EXPECT_TRUE(shows(refusals[2], 279)) << refusals[2];
  EXPECT_NE(refusals[3].find(format_message(message(278), "People")), std::string::npos) << refusals[3];
  // The message has to name the file that could not be read.
  EXPECT_TRUE(missing_cache_reported) << refusals[4];
  const DataSet& made = *data_set_at(outcome.slot);
  EXPECT_EQ(made.name, "derived");
  ASSERT_EQ(made.n_vars, 2);
  const std::vector<std::vector<double>> got = cache_values(made);
  ASSERT_EQ(got.size(), PEOPLE.size());
  for (size_t i = 0; i < PEOPLE.size(); ++i) {
    const double age = value_of(PEOPLE[i].age);
    EXPECT_EQ(got[i][1], age == MISSING ? MISSING : age * 12) << i;
  }
  // Three data sets opened by the test and one made: the failed attempt has not been counted.
  EXPECT_EQ(data_sets().n_open_data_sets, 4);
}

// Faults in the typed formulas and lines: each is reported and its text selected in the edit
// where it was typed, and the dialog stays for the fault to be mended.
TEST_F(MergeDlgBoxTest, DefinitionFaultsAreReportedWithTheirTextSelected) {
  load_both();
  struct Case {
    // The control that the text is typed into; it also decides which radio button the script
    // clicks.
    int edit;           // of the new-variable group
    std::string text;
    std::string shown;  // the message, or "" when only the place is checked
    std::pair<int, int> selection;
  };
  const std::vector<Case> cases = {
      {FORMULA_EDIT, "  ", message(261), {-1, -1}},
      {FORMULA_EDIT, "A2 + A77 * 2", "", {5, 8}},
      {FORMULA_EDIT, "A? * 2", message(351), {-1, -1}},  // a wildcard and no variable chosen
      {IF_VAL_EDIT, "IF A4 < 30 VAL = young\nIF A4 > 2 VAL x", format_message(message(481), 2, "=", message(818)), {23, 38}},
      {IF_VAL_EDIT, "\nIF A4 < 30 young", format_message(message(481), 2, "VAL", ""), {1, 17}},
      {IF_VAL_EDIT, "A4 < 30 VAL = young", format_message(message(481), 1, "IF", ""), {0, 19}},
      {IF_VAL_EDIT, "IF A4 < 30 VAL = a\nIF A4 < < 30 VAL = b", format_message(message(482), 2), {19, 39}},
      {IF_VAL_EDIT, "IF A4 < 30 VAL = a\nIF B9 < 30 VAL = b", "", {22, 24}},
  };
  std::vector<std::string> boxes;
  std::vector<std::pair<int, int>> places;
  std::string name_fault, lines_fault, category_faults;
  std::pair<int, int> formula_place{-1, -1}, lines_place{-1, -1}, category_place{-1, -1};
  push_dialog_script([&](Dialog& d) {
    name_both(d, 0);
    // All cases run in the same open dialog, each starting the group afresh, so a fault must not
    // leave anything behind that disturbs the next.
    for (const Case& c : cases) {
      click(d, NEW_VARIABLE);
      click(d, c.edit == FORMULA_EDIT ? FORMULA_RADIO : IF_VAL_RADIO);
      click(d, NEXT_STEP);
      type_text(d, c.edit, c.text);
      click(d, NEXT_STEP);
      boxes.push_back(last_box());
      // Read before the group is cancelled, while the edit still shows its selection.
      places.push_back(selected(d, c.edit));
      EXPECT_TRUE(d.visible(c.edit)) << c.text;  // the group stays for the text to be mended
      click(d, GROUP_CANCEL);
    }
    // None of the refused texts may have left a line in the list.
    EXPECT_EQ(d.item_count(NEW_LIST), 0);
    EXPECT_TRUE(d.enabled(DATA_SETS));  // an unused edit does not hold the named data sets
    click(d, NEW_VARIABLE);
    click(d, IF_VAL_RADIO);
    click(d, NEXT_STEP);
    click(d, FORMULA_RADIO);  // another kind while the lines are open: OK takes the formula
    EXPECT_FALSE(d.visible(IF_VAL_EDIT));
    click(d, NEXT_STEP);
    EXPECT_TRUE(d.visible(FORMULA_EDIT));
    click(d, GROUP_CANCEL);
    click(d, NEW_VARIABLE);
    click(d, FORMULA_RADIO);
    click(d, NEXT_STEP);
    type_text(d, FORMULA_EDIT, "A2 * 2");
    // Its script first makes the formula faulty and then leaves out the name, so this click
    // returns only after both have been put right.
    click(d, NEXT_STEP);  // NewVarCDlgBox: a faulty change of the formula, then no name
    click(d, NEW_VARIABLE);
    click(d, IF_VAL_RADIO);
    click(d, NEXT_STEP);
    type_text(d, IF_VAL_EDIT, "IF A4 < 30 VAL = young\nELSE VAL = old");
    click(d, NEXT_STEP);  // NewVarLDlgBox and CategNamesLBox
    EXPECT_EQ(items(d, NEW_LIST), (std::vector<std::string>{"N1 \"Twice\"", "L1 \"Age group\""}));
    click(d, CANCEL_BUTTON);
  });
  push_dialog_script([&](Dialog& d) {
    type_text(d, nc::FORMULA, "A2 * (A77 + 1)");
    type_text(d, nc::NAME, "Twice");
    click(d, nc::DEFINE);
    // The text is not needed, but the call checks that a box was shown and removes it, so the next
    // last_box() reads its own.
    last_box();
    formula_place = selected(d, nc::FORMULA);
    type_text(d, nc::FORMULA, "A2 * 2");
    // Quotes with nothing between them count as no name.
    type_text(d, nc::NAME, "\"\" ");
    click(d, nc::DEFINE);
    name_fault = last_box();
    type_text(d, nc::NAME, "Twice");
    click(d, nc::DEFINE);
  });
  push_dialog_script([&](Dialog& d) {
    // The lines typed in the main dialog arrive unchanged, line break included.
    EXPECT_EQ(d.text(nl::LINES), "IF A4 < 30 VAL = young\nELSE VAL = old");
    click(d, nl::DEFINE);  // no name
    EXPECT_TRUE(shows(last_box(), 489));
    // The first line takes 23 characters with its line break and the faulty second one is 19 long,
    // so 23 to 42 is expected to be selected.
    type_text(d, nl::LINES, "IF A4 < 30 VAL = young\nIF A4 >= 30 VAL old");
    type_text(d, nl::NAME, "Age group");
    click(d, nl::DEFINE);
    lines_fault = last_box();
    lines_place = selected(d, nl::LINES);
    type_text(d, nl::LINES, "IF A4 < 30 VAL = young\nELSE VAL = old");
    click(d, nl::DEFINE);
  });
  push_dialog_script([&](Dialog& d) {
    // The closing quote of the second line is missing. The first line takes 16 characters with its
    // line break and the second has 10, which gives the selection 16 to 26.
    type_text(d, cn::NAMES, "\"young\" \"Young\"\n\"old\" \"Old");
    click(d, cn::OK_BUTTON);
    category_faults = last_box();
    category_place = selected(d, cn::NAMES);
    // Here the second line has one item too many, which is reported by a different message from
    // the open quote.
    type_text(d, cn::NAMES, "\"young\" \"Young\"\n\"old\" \"Old\" \"extra\"");
    click(d, cn::OK_BUTTON);
    // Added to the earlier text, since the final checks only ask whether each message occurred.
    category_faults += last_box();
    type_text(d, cn::NAMES, "\"young\" \"Young\"\n\"elder\" \"Old\"");
    click(d, cn::OK_BUTTON);  // a changed code is kept as it was, with a warning
    category_faults += last_box();
  });
  MergeOutcome outcome;
  EXPECT_EQ(run_merge_dlg_box(outcome), DIALOG_CANCEL);
  ASSERT_EQ(boxes.size(), cases.size());
  for (size_t k = 0; k < cases.size(); ++k) {
    // An empty expected text is found in any box, so those rows are really checked by their place
    // alone.
    EXPECT_NE(boxes[k].find(cases[k].shown), std::string::npos) << cases[k].text << "\n" << boxes[k];
    // A negative start marks the rows that expect no place.
    if (cases[k].selection.first >= 0) {
      EXPECT_EQ(places[k], cases[k].selection) << cases[k].text;
    }
  }
  // In "A2 * (A77 + 1)" the unknown reference takes characters 6 to 9; the rest of the formula is
  // left unselected.
  EXPECT_EQ(formula_place, std::make_pair(6, 9));
  EXPECT_TRUE(shows(name_fault, 489));
  EXPECT_NE(lines_fault.find(format_message(message(481), 2, "=", message(818))), std::string::npos) << lines_fault;
  EXPECT_EQ(lines_place, std::make_pair(23, 42));
  EXPECT_NE(category_faults.find(format_message(message(474), 2)), std::string::npos) << category_faults;
  EXPECT_NE(category_faults.find(format_message(message(86), 2)), std::string::npos) << category_faults;
  EXPECT_TRUE(shows(category_faults, 488)) << category_faults;
  EXPECT_EQ(category_place, std::make_pair(16, 26));
}


// From the menu, in both languages: the new data set, its lines in the log, and the logged
// kolmbatch script, which makes the same data set again; the job is released afterwards. A
// cancelled dialog reports the command as failed.
TEST_F(MergeDlgBoxTest, TheMenuCommandLogsAScriptThatReplaysTheMerge) {
  load_both();
  // Both rounds use the same two data sets, so each must undo what it has made before the next
  // begins.
  for (int language : {LANGUAGE_ENGLISH, LANGUAGE_ITALIAN}) {
    shell().settings.language = language;
    // The new language takes effect only with this load, which must come before the window and its
    // dialogs fetch their texts.
    ASSERT_EQ(load_string_table(), STATUS_OK);
    // Gives each language a log of its own, so the searches below cannot find lines of the round
    // before.
    reset_output();
    ASSERT_TRUE(open_log(false));
    auto window = std::make_unique<MainWindow>();
    const std::string name = language == LANGUAGE_ENGLISH ? "derived" : "derivato";
    std::string title;
    push_dialog_script([&](Dialog& d) {
      title = d.text(NEW_LIST_LABEL);
      name_both(d, 1);
      click(d, COPY);  // nothing chosen: nothing copied
      EXPECT_EQ(d.item_count(NEW_LIST), 0);
      double_click_item(d, VARIABLES, 1);
      choose_item(d, NAMED, 0);
      double_click_item(d, VARIABLES, 2);
      click(d, NEW_VARIABLE);
      click(d, NEXT_STEP);
      // A formula over two lines also has to get through the log and back into a script.
      type_text(d, FORMULA_EDIT, "A2 /\nB1");
      click(d, NEXT_STEP);
      click(d, NEW_VARIABLE);
      click(d, IF_VAL_RADIO);
      click(d, NEXT_STEP);
      // Compares a category by its code and has no ELSE, unlike the lines in the earlier tests.
      type_text(d, IF_VAL_EDIT, "IF A4 < 30 VAL = young\nIF A4 >= 30 AND B2 = G VAL = \"gas heated\"");
      click(d, NEXT_STEP);
      type_text(d, NAME, name);
      click(d, OK_BUTTON);
    });
    push_dialog_script([&](Dialog& d) {
      type_text(d, nc::NAME, "Income per room");
      choose_item(d, nc::DECIMALS, 3);
      click(d, nc::DEFINE);
    });
    push_dialog_script([&](Dialog& d) {
      type_text(d, nl::NAME, "Young or gas");
      click(d, nl::DEFINE);
    });
    // Accepts the category names as offered.
    push_dialog_script([&](Dialog& d) { click(d, cn::OK_BUTTON); });
    // Runs the whole dialog before returning, so the results can be checked at once.
    window->command(CMD_MERGE);
    EXPECT_EQ(title, message(314));
    EXPECT_EQ(shell().command_state, 10);
    const int slot = find_data_set(name);
    ASSERT_GE(slot, 0) << diagnostics().text();
    const DataSet& made = *data_set_at(slot);
    ASSERT_EQ(made.n_vars, 4);
    // The command releases the job once the merge is logged, while the data set it made stays
    // open.
    EXPECT_TRUE(merge_job().named.empty() && merge_job().formulas.empty() && merge_job().if_vals.empty());
    const std::string log = test::slurp(log_path());
    EXPECT_NE(log.find(std::string(message(384)) + format_message(message(397), 4, name.c_str())), std::string::npos)
        << log;
    const std::string file = name + ".merge";
    EXPECT_NE(log.find("kolmbatch merge --script " + file + "\n"), std::string::npos) << log;
    // The script stands in the log between a heading line with its file name and an end line. Both
    // start with "#", and both go into the file that is replayed.
    const size_t from = log.find("# " + file + ":\n");
    const std::string last = "# (end of " + file + ")\n";
    const size_t to = log.find(last);
    // Both marks must be found, since the length below is worked out from their positions.
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << log;
    // The end mark's own length is added so that the last line is copied whole.
    files.write(file, log.substr(from, to + last.size() - from));
    const test::BatchRun replay = test::run_kolmbatch({"merge", "--script", files.file(file)}, files.dir(), scratch.dir());
    EXPECT_EQ(replay.status, 0) << replay.err << log;
    for (int v = 0; v < made.n_vars; ++v) {
      const Variable& x = made.vars[static_cast<size_t>(v)];
      // The replay prints a line for each variable that starts with its number and short name. The
      // tallies of valid, missing and invalid values are looked for from there on.
      const std::string counts = format_text("%d\t%s\t", v + 1, x.short_name.c_str());
      const std::string tallies = format_text("\t%d\t%d\t%d\t", x.n_valid, x.n_missing, x.n_invalid);
      const size_t at = replay.out.find(counts);
      ASSERT_NE(at, std::string::npos) << replay.out;
      EXPECT_NE(replay.out.find(tallies, at), std::string::npos) << x.long_name << "\n" << replay.out;
    }

    // The second command is cancelled at once and must be logged as failed, although the one
    // before it succeeded.
    push_dialog_script([](Dialog& d) { click(d, CANCEL_BUTTON); });
    window->command(CMD_MERGE);
    EXPECT_NE(test::slurp(log_path()).find(std::string(" MERGE") + message(49)), std::string::npos);
    window.reset();
    // Leaves just people and homes for the next round, so the positions in the list of data sets
    // are the same again.
    free_data_set(slot);
    // Freeing the slot does not lower the count, so it is done here.
    --data_sets().n_open_data_sets;
    shell().settings.language = LANGUAGE_ENGLISH;
  }
  reset_output();
}


// Recoding from the group: the ID variable among the chosen ones is refused and left out, the
// QUANTITATIVE one is classed and the CATEGORIAL one grouped in their dialogs; the change button
// renames the classes; OK makes the data set with both, checked case by case.
TEST_F(MergeDlgBoxTest, RecodedVariablesComeFromTheRecodingDialogs) {
  namespace rq = recode_q_box;
  namespace rc = recode_c_box;
  load_both();
  std::vector<std::string> after_recode, after_change, chosen_after;
  push_dialog_script([&](Dialog& d) {
    name_both(d, 0);
    // One variable of each kind, so a single step leads to a refusal, a classing and a grouping.
    for (int v : {0, 1, 2}) choose_item(d, VARIABLES, v);  // Person (ID), Income, Region
    click(d, NEW_VARIABLE);
    click(d, RECODE_RADIO);
    click(d, NEXT_STEP);
    // Read after both recoding dialogs have closed. The refusal of the ID does not stop the other
    // two variables.
    EXPECT_TRUE(shows(last_box(), 362));
    after_recode = items(d, NEW_LIST);
    chosen_after.push_back(std::to_string(d.selected_items(VARIABLES).size()));
    EXPECT_FALSE(d.visible(RECODE_RADIO));
    EXPECT_FALSE(d.enabled(DATA_SETS));
    // Only the first line is chosen, so the change leads to one more recoding dialog and one for
    // its names.
    choose_item(d, NEW_LIST, 0);
    click(d, CHANGE);
    after_change = items(d, NEW_LIST);
    type_text(d, NAME, "recoded");
    click(d, OK_BUTTON);
  });
  // The remaining scripts follow the order in which the dialogs open: Income and its names, Region
  // and its names, then Income again for the change.
  push_dialog_script([&](Dialog& d) {  // Income: free bounds
    choose_item(d, rq::TYPE_LIST, THRESHOLD_EXPLICIT);
    type_text(d, rq::CLASSES, "3");
    // Two bounds for three classes: below 1000, from 1000 to below 2000, and 2000 or more.
    type_text(d, rq::THRESHOLDS, "1000 2000");
    type_text(d, rq::NAME, "Income band");
    click(d, rq::DEFINE);
  });
  push_dialog_script([&](Dialog& d) { click(d, category_names_box::OK_BUTTON); });
  push_dialog_script([&](Dialog& d) {  // Region: North and Centre together, South alone
    choose_item(d, rc::LEFT, 0);
    choose_item(d, rc::LEFT, 1);
    click(d, rc::PUT);
    choose_item(d, rc::GROUPS, 0);
    // South is item 0 by now, because North and Centre have left this list for their group.
    double_click_item(d, rc::LEFT, 0);
    type_text(d, rc::NAME, "Area");
    click(d, rc::DEFINE);
  });
  push_dialog_script([&](Dialog& d) { click(d, category_names_c_box::OK_BUTTON); });
  push_dialog_script([&](Dialog& d) {  // the change: the same classes, another name
    // Only the name is typed, so the classes have to come from the stored definition.
    type_text(d, rq::NAME, "Income class");
    click(d, rq::DEFINE);
  });
  push_dialog_script([&](Dialog& d) { click(d, category_names_box::OK_BUTTON); });
  MergeOutcome outcome;
  ASSERT_EQ(run_merge_dlg_box(outcome), DIALOG_OK) << diagnostics().text();
  // The lists show that a change renames the line in place and leaves the other one alone.
  EXPECT_EQ(after_recode, (std::vector<std::string>{"R1 \"Income band\"", "R2 Area"}));
  EXPECT_EQ(chosen_after, (std::vector<std::string>{"0"}));
  EXPECT_EQ(after_change, (std::vector<std::string>{"R1 \"Income class\"", "R2 Area"}));
  const DataSet& made = *data_set_at(outcome.slot);
  ASSERT_EQ(made.n_vars, 2);
  EXPECT_EQ(made.vars[0].long_name, "Income class");
  // The groups get the codes 1 and 2, while the cached values count from 0.
  EXPECT_EQ(made.vars[1].category_codes, (std::vector<std::string>{"1", "2"}));
  const std::vector<std::vector<double>> got = cache_values(made);
  ASSERT_EQ(got.size(), PEOPLE.size());
  for (size_t i = 0; i < PEOPLE.size(); ++i) {
    const double income = value_of(PEOPLE[i].income);
    // A bound belongs to the class above it. P03 with 980 is in class 0, P01 with 1200.5 in class
    // 1 and P04 with 2500 in class 2; P02 has no income and stays missing.
    const double band = income == MISSING ? MISSING : income < 1000 ? 0 : income < 2000 ? 1 : 2;
    const double area = std::string(PEOPLE[i].region) == "S" ? 1 : 0;
    EXPECT_EQ(got[i][0], band) << i;
    EXPECT_EQ(got[i][1], area) << i;
  }
  EXPECT_EQ(made.vars[0].n_missing, 1);
  // The script carries the bounds and the new name, so it describes the recoding as changed and
  // not as first defined.
  EXPECT_NE(outcome.script.find("RECODE A2 \"Income class\" THRESHOLDS 1000 2000 NAMES"), std::string::npos)
      << outcome.script;
  EXPECT_NE(outcome.script.find("RECODE A3 \"Area\" GROUPS N,C / S NAMES"), std::string::npos) << outcome.script;
}

}  // namespace
}  // namespace kolm
