// The factorial set-up dialog offscreen: roles moved between the lists, weight and object-name
// rules, the refusals at OK, and the short-names library called (and gone back from) at OK.

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <deque>
#include <functional>

#include "datasets/load_data_set.h"
#include "platform/paths.h"
#include "factorial_dialogs_fixture.h"

namespace kolm {
namespace {

using namespace afatt_dlg_box;
using test::FactorialDialogTest;
using Lines = std::vector<std::string>;

class AfattSetupTest : public FactorialDialogTest {
 protected:
  int run(int command_state) {
    shell().command_state = command_state;
    return run_afatt_dlg_box();
  }
  // Fills the fields a valid set-up needs: Income active, the output folder.
  void make_valid(Dialog& d) {
    select_lines(d, AVAILABLE_LIST, {0});
    click(d, AVAILABLE_TO_ACTIVE);
    type_text(d, FOLDER, out.dir());
  }
};

TEST_F(AfattSetupTest, PrincipalComponentsMovesRolesBetweenTheLists) {
  DataSet& set = add_survey();
  push_dialog_script([&](Dialog& d) {
    EXPECT_EQ(d.item_count(DATA_SETS), 1);
    EXPECT_EQ(d.selection(DATA_SETS), 0);
    EXPECT_TRUE(d.visible(COVARIANCE));
    EXPECT_TRUE(d.checked(CORRELATION));
    EXPECT_FALSE(d.checked(COVARIANCE));
    EXPECT_EQ(d.text(ACTIVE_OBJECTS), "10");
    EXPECT_EQ(d.text(SUPP_OBJECTS), "0");
    EXPECT_EQ(d.text(FOLDER), "");
    // Region (3 categories) and the COUNT are not offered; Sex has two categories.
    EXPECT_EQ(items(d, AVAILABLE_LIST), (Lines{"QUA \"Income\"", "QUA \"Age\"", "BIN \"Sex\"", "QUA \"Weight\""}));
    EXPECT_EQ(items(d, LABEL_VAR), (Lines{message(286), "\"Code\""}));
    EXPECT_EQ(items(d, WEIGHT), (Lines{message(285), "\"INC\"", "\"AGE\"", "\"KIDS\"", "\"WGT\""}));

    click(d, AVAILABLE_TO_ACTIVE);  // nothing selected: nothing moves
    EXPECT_EQ(d.item_count(ACTIVE_LIST), 0);
    select_lines(d, AVAILABLE_LIST, {0, 2});
    click(d, AVAILABLE_TO_ACTIVE);
    EXPECT_EQ(items(d, ACTIVE_LIST), (Lines{"QUA \"INC\"", "BIN \"SEX\""}));
    EXPECT_EQ(d.text(ACTIVE_HEADER), std::string("2 ") + message(224));
    select_lines(d, AVAILABLE_LIST, {0});
    click(d, AVAILABLE_TO_SUPP);
    EXPECT_EQ(items(d, SUPP_LIST), (Lines{"QUA \"AGE\""}));
    EXPECT_EQ(d.text(SUPP_HEADER), std::string("1 ") + message(226));
    EXPECT_EQ(items(d, AVAILABLE_LIST), (Lines{"QUA \"Weight\""}));
    select_lines(d, ACTIVE_LIST, {1});
    click(d, ACTIVE_TO_AVAILABLE);
    EXPECT_EQ(items(d, ACTIVE_LIST), (Lines{"QUA \"INC\""}));
    EXPECT_EQ(items(d, AVAILABLE_LIST), (Lines{"BIN \"Sex\"", "QUA \"Weight\""}));

    // Selecting in one list clears the others.
    select_lines(d, SUPP_LIST, {0});
    choose_item(d, AVAILABLE_LIST, 0);
    EXPECT_TRUE(d.selected_items(SUPP_LIST).empty());
    click(d, CANCEL_BUTTON);
  });
  EXPECT_EQ(run(3), 0);
  EXPECT_EQ(set.vars[1].role, ROLE_ACTIVE);
  EXPECT_EQ(set.vars[2].role, ROLE_SUPPLEMENTARY);
  EXPECT_EQ(set.vars[3].role, ROLE_AVAILABLE);
  EXPECT_EQ(set.vars[4].role, ROLE_NONE);
  EXPECT_TRUE(ui->boxes.empty());
}

TEST_F(AfattSetupTest, WeightLeavesItsListAndAQuantitativeOneComesBack) {
  DataSet& set = add_survey();
  push_dialog_script([&](Dialog& d) {
    select_lines(d, AVAILABLE_LIST, {0});
    click(d, AVAILABLE_TO_ACTIVE);       // Income active
    choose_item(d, WEIGHT, 1);           // Income as weight: taken out of the active list
    EXPECT_EQ(d.item_count(ACTIVE_LIST), 0);
    EXPECT_EQ(set.vars[1].role, ROLE_NONE);
    choose_item(d, WEIGHT, 4);           // Weight instead: Income comes back as available
    EXPECT_EQ(items(d, AVAILABLE_LIST), (Lines{"QUA \"Income\"", "QUA \"Age\"", "BIN \"Sex\""}));
    choose_item(d, WEIGHT, 0);           // none: Weight comes back too
    EXPECT_EQ(items(d, AVAILABLE_LIST), (Lines{"QUA \"Income\"", "QUA \"Age\"", "BIN \"Sex\"", "QUA \"Weight\""}));
    click(d, CANCEL_BUTTON);
  });
  EXPECT_EQ(run(3), 0);
}

TEST_F(AfattSetupTest, CorrespondencesKeepTheTableOneKind) {
  add_survey();
  push_dialog_script([&](Dialog& d) {
    EXPECT_FALSE(d.visible(COVARIANCE));
    EXPECT_FALSE(d.visible(CORRELATION));
    EXPECT_EQ(items(d, AVAILABLE_LIST), (Lines{"CAT \"Sex\"", "CAT \"Region\"", "CNT \"Children\""}));
    select_lines(d, AVAILABLE_LIST, {1, 2});  // a category and a count together
    click(d, AVAILABLE_TO_ACTIVE);
    EXPECT_EQ(d.item_count(ACTIVE_LIST), 0);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_NE(ui->boxes[0].text.find(message(580)), std::string::npos);

    select_lines(d, AVAILABLE_LIST, {2});
    click(d, AVAILABLE_TO_ACTIVE);           // counts: the weight list is off
    EXPECT_FALSE(d.enabled(WEIGHT));
    select_lines(d, AVAILABLE_LIST, {0});
    click(d, AVAILABLE_TO_SUPP);             // a category next to counts
    EXPECT_EQ(ui->boxes.size(), 2u);
    EXPECT_EQ(d.item_count(SUPP_LIST), 0);
    select_lines(d, ACTIVE_LIST, {0});
    click(d, ACTIVE_TO_AVAILABLE);           // empty table: undecided again
    EXPECT_TRUE(d.enabled(WEIGHT));
    select_lines(d, AVAILABLE_LIST, {0, 1});
    click(d, AVAILABLE_TO_SUPP);
    EXPECT_EQ(items(d, SUPP_LIST), (Lines{"CAT \"SEX\"", "CAT \"REG\""}));
    EXPECT_TRUE(d.enabled(WEIGHT));
    EXPECT_EQ(ui->boxes.size(), 2u);
    click(d, CANCEL_BUTTON);
  });
  EXPECT_EQ(run(4), 0);
}

TEST_F(AfattSetupTest, ChoosingAnotherDataSetStartsItsRolesAfresh) {
  add_survey("first");
  DataSet& second = add_survey("second");
  second.n_units = 7;
  push_dialog_script([&](Dialog& d) {
    select_lines(d, AVAILABLE_LIST, {2});
    click(d, AVAILABLE_TO_ACTIVE);
    EXPECT_FALSE(d.enabled(WEIGHT));
    choose_item(d, DATA_SETS, 1);
    EXPECT_EQ(d.item_count(ACTIVE_LIST), 0);
    EXPECT_EQ(d.item_count(AVAILABLE_LIST), 3);
    EXPECT_TRUE(d.enabled(WEIGHT));
    EXPECT_EQ(d.text(ACTIVE_OBJECTS), "7");
    click(d, CANCEL_BUTTON);
  });
  EXPECT_EQ(run(4), 0);
}

// A double click moves a variable as the arrow beside its list would, and back again.
TEST_F(AfattSetupTest, DoubleClickMovesAVariableLikeItsArrow) {
  add_survey();
  push_dialog_script([&](Dialog& d) {
    double_click_item(d, AVAILABLE_LIST, 0);
    EXPECT_EQ(items(d, ACTIVE_LIST), (Lines{"QUA \"INC\""}));
    EXPECT_EQ(d.item_count(AVAILABLE_LIST), 3);
    double_click_item(d, ACTIVE_LIST, 0);
    EXPECT_EQ(d.item_count(ACTIVE_LIST), 0);
    EXPECT_EQ(d.item_count(AVAILABLE_LIST), 4);
    click(d, CANCEL_BUTTON);
  });
  EXPECT_EQ(run(3), 0);
}

TEST_F(AfattSetupTest, RefusalsAreShownTogetherAndKeepTheDialogOpen) {
  add_survey();
  const std::string range = message(621);
  struct Case {
    const char* what;
    std::function<void(Dialog&, const std::string& folder)> edit;
    std::vector<std::string> expected;
    std::vector<int> answers = {};  // to the questions asked before the refusals
  };
  const std::string missing = out.file("missing");
  const std::vector<Case> cases = {
      {"nothing chosen", [](Dialog& d, const std::string&) { type_text(d, FOLDER, ""); },
       {message(532), message(579)}},
      {"active objects 0", [](Dialog& d, const std::string&) { type_text(d, ACTIVE_OBJECTS, "0"); },
       {std::string(message(618)) + range}},
      {"active objects past the units", [](Dialog& d, const std::string&) { type_text(d, ACTIVE_OBJECTS, "11"); },
       {std::string(message(618)) + range}},
      {"active objects empty", [](Dialog& d, const std::string&) { type_text(d, ACTIVE_OBJECTS, " "); },
       {message(620)}},
      {"supplementary past the rest",
       [](Dialog& d, const std::string&) {
         type_text(d, ACTIVE_OBJECTS, "8");
         type_text(d, SUPP_OBJECTS, "3");
       },
       {std::string(message(619)) + range}},
      {"letters", [](Dialog& d, const std::string&) { type_text(d, SUPP_OBJECTS, "2x"); },
       {std::string(message(619)) + range}},
      {"folder missing", [missing](Dialog& d, const std::string&) { type_text(d, FOLDER, missing); },
       {format_message(message(578), missing.c_str())}, {ANSWER_NO}},
  };
  for (const Case& c : cases) {
    ui->boxes.clear();
    ui->box_answers.assign(c.answers.begin(), c.answers.end());
    std::string folder_after;
    push_dialog_script([&](Dialog& d) {
      if (std::string(c.what) != "nothing chosen") make_valid(d);
      c.edit(d, out.dir());
      const std::string typed = d.text(ACTIVE_OBJECTS);
      click(d, OK_BUTTON);
      EXPECT_EQ(d.text(ACTIVE_OBJECTS), typed) << c.what;  // fields keep what was typed
      click(d, CANCEL_BUTTON);
    });
    EXPECT_EQ(run(3), 0) << c.what;
    ASSERT_EQ(ui->boxes.size(), 1u + c.answers.size()) << c.what;
    for (const std::string& text : c.expected) {
      EXPECT_NE(ui->boxes.back().text.find(text), std::string::npos) << c.what << ": " << ui->boxes.back().text;
    }
    EXPECT_EQ(ui->boxes.back().caption, message(260)) << c.what;
  }
  // Three supplementary objects fit after seven active ones.
  ui->boxes.clear();
  shell().program_dir = out.dir();  // no library: the valid set-up reaches the library step
  push_dialog_script([&](Dialog& d) {
    make_valid(d);
    type_text(d, ACTIVE_OBJECTS, "7");
    type_text(d, SUPP_OBJECTS, "3");
    click(d, OK_BUTTON);
    click(d, CANCEL_BUTTON);
  });
  EXPECT_EQ(run(3), 0);
  ASSERT_EQ(ui->boxes.size(), 1u);
  const std::string library = out.dir() + "libNomina.so";
  EXPECT_EQ(ui->boxes[0].text, format_message(message(838), library.c_str()));
  EXPECT_EQ(ui->boxes[0].caption, message(289));
}

// An earlier result set of the data set in the output folder is replaced only when the user says
// Yes (No is the default answer); a result file that is the data set's own data file is refused.
TEST_F(AfattSetupTest, EarlierResultsAreReplacedOnlyWhenTheUserSaysSo) {
  DataSet& set = add_survey();
  shell().program_dir = out.dir();  // no library: a set-up that goes on stops at the library step
  out.write("survey.vnt", "earlier plane\n");
  const std::string library_box = format_message(message(838), (out.dir() + "libNomina.so").c_str());
  struct Case {
    const char* what;
    std::deque<int> answers;
    bool goes_on;
  };
  for (const Case& c : {Case{"default", {}, false}, Case{"no", {ANSWER_NO}, false}, Case{"yes", {ANSWER_YES}, true}}) {
    ui->boxes.clear();
    ui->box_answers = c.answers;
    push_dialog_script([&](Dialog& d) {
      make_valid(d);
      click(d, OK_BUTTON);
      click(d, CANCEL_BUTTON);
    });
    EXPECT_EQ(run(3), 0) << c.what;
    ASSERT_EQ(ui->boxes.size(), c.goes_on ? 2u : 1u) << c.what;
    EXPECT_EQ(ui->boxes[0].text, format_message(message(321), out.file("survey.vnt").c_str())) << c.what;
    EXPECT_EQ(ui->boxes[0].style & 0xFu, static_cast<unsigned>(BOX_YES_NO)) << c.what;
    EXPECT_NE(ui->boxes[0].style & BOX_DEFAULT_SECOND, 0u) << c.what;
    if (c.goes_on) {
      EXPECT_EQ(ui->boxes[1].text, library_box);
    }
  }
  EXPECT_EQ(out.read("survey.vnt"), "earlier plane\n");

  // The data were read from the name the analysis matrix file would take: refused, nothing asked.
  out.write("survey.tmp", "1 2 3\n");
  set.data_path = out.file("survey.tmp");
  ui->boxes.clear();
  ui->box_answers = {ANSWER_YES};
  push_dialog_script([&](Dialog& d) {
    make_valid(d);
    click(d, OK_BUTTON);
    click(d, CANCEL_BUTTON);
  });
  EXPECT_EQ(run(3), 0);
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_NE(ui->boxes[0].text.find(format_message(message(62), out.file("survey.tmp").c_str())), std::string::npos)
      << ui->boxes[0].text;
  EXPECT_EQ(out.read("survey.tmp"), "1 2 3\n");
}

// The last analysis's folder is offered again. A folder typed without its path is one of the working
// folder; a missing one is created when the user agrees, and the process's current folder never moves.
TEST_F(AfattSetupTest, TypedOutputFolderIsTheWorkingFoldersAndIsCreatedOnRequest) {
  add_survey();
  shell().working_dir = out.dir();
  shell().program_dir = out.dir();  // no library: a valid set-up stops at the library step
  const std::string here = current_dir();
  ui->box_answers = {ANSWER_YES};
  factorial().output_dir = out.dir();  // the folder of the last analysis
  push_dialog_script([&](Dialog& d) {
    EXPECT_EQ(d.text(FOLDER), out.dir()) << "offered again";
    make_valid(d);
    type_text(d, FOLDER, "results");
    click(d, OK_BUTTON);
    click(d, CANCEL_BUTTON);
  });
  EXPECT_EQ(run(3), 0);
  ASSERT_FALSE(ui->boxes.empty());
  EXPECT_EQ(ui->boxes[0].text, format_message(message(895), out.file("results").c_str()));
  EXPECT_TRUE(is_directory(out.file("results")));
  EXPECT_EQ(current_dir(), here);
}

TEST_F(AfattSetupTest, OutputFolderChooserSetsTheFolderOrWarns) {
  add_survey();
  ui->folder_answers = {out.file("nowhere"), out.dir()};
  push_dialog_script([&](Dialog& d) {
    click(d, CHOOSE_FOLDER);
    EXPECT_EQ(d.text(FOLDER), "");
    click(d, CHOOSE_FOLDER);
    EXPECT_EQ(d.text(FOLDER), out.dir());
    click(d, CANCEL_BUTTON);
  });
  EXPECT_EQ(run(3), 0);
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_EQ(ui->boxes[0].caption, "KOLMEN error!");
  EXPECT_NE(ui->boxes[0].text.find(out.file("nowhere")), std::string::npos);
  EXPECT_EQ(factorial().output_dir, out.dir());
}

TEST_F(AfattSetupTest, StatisticsCoverTheSelectedVariablesOnly) {
  EXPECT_TRUE(new_data_set_slot());
  DataSet& set = *current_data_set();
  const std::string fixtures = std::string(KOLM_FIXTURES) + "/datasets/";
  ASSERT_EQ(load_data_set(set, {fixtures + "report.csv", fixtures + "report.txt", "report"}).outcome,
            LoadOutcome::Loaded);
  ++data_sets().n_open_data_sets;
  push_dialog_script([&](Dialog& d) {
    click(d, STATISTICS);  // nothing selected: nothing written
    EXPECT_TRUE(ui->launches.empty());
    ASSERT_EQ(items(d, AVAILABLE_LIST), (Lines{"QUA \"Score\"", "QUA \"Weight\""}));
    select_lines(d, AVAILABLE_LIST, {0});
    click(d, STATISTICS);
    click(d, CANCEL_BUTTON);
  });
  EXPECT_EQ(run(3), 0);
  const std::string report = scratch.dir() + set.cache_name + ".stat";
  ASSERT_EQ(ui->launches.size(), 1u);
  EXPECT_EQ(ui->launches[0].argv.at(1), report);
  EXPECT_TRUE(set.vars[2].needs_classes);
  EXPECT_FALSE(set.vars[5].needs_classes);
  const std::string text = scratch.read(set.cache_name + ".stat");
  EXPECT_NE(text.find(": Score"), std::string::npos);
  EXPECT_EQ(text.find(": Weight"), std::string::npos) << text;
}

// ---- the library, loaded from the program folder and driven from a timer inside its modal call

QWidget* visible_top_level(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->objectName() == name) return w;
  }
  return nullptr;
}

// Acts on the short-names window once it shows.
void when_names_shown(QObject* owner, std::function<void(QWidget*)> act) {
  auto* timer = new QTimer(owner);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (QWidget* w = visible_top_level("TForm1")) {
      timer->stop();
      act(w);
    }
  });
  timer->start();
}

void press(QWidget* form, const char* button) { form->findChild<QPushButton*>(button)->click(); }

TEST_F(AfattSetupTest, GoingBackFromTheLibraryKeepsTheDialogAndItsChoices) {
  DataSet& set = add_survey();
  QObject owner;
  when_names_shown(&owner, [](QWidget* form) { press(form, "Button3"); });
  push_dialog_script([&](Dialog& d) {
    make_valid(d);
    choose_item(d, WEIGHT, 4);
    click(d, OK_BUTTON);
    EXPECT_EQ(items(d, ACTIVE_LIST), (Lines{"QUA \"INC\""}));
    click(d, CANCEL_BUTTON);
  });
  EXPECT_EQ(run(3), 0);
  EXPECT_TRUE(ui->boxes.empty());
  EXPECT_EQ(set.vars[6].role, ROLE_NONE);  // still the weight
  EXPECT_TRUE(set.saved);
}

TEST_F(AfattSetupTest, ConfirmedNamesAreCopiedBackAndTheSetUpIsKept) {
  DataSet& set = add_survey();
  QObject owner;
  when_names_shown(&owner, [](QWidget* form) {
    auto* grid = form->findChild<QTableWidget*>("StringGrid1");
    grid->item(1, 2)->setText("Revenue");  // Income
    grid->item(2, 2)->setText("sex");      // letter case only
    press(form, "Button1");
  });
  push_dialog_script([&](Dialog& d) {
    make_valid(d);
    select_lines(d, AVAILABLE_LIST, {1});  // Sex
    click(d, AVAILABLE_TO_ACTIVE);
    select_lines(d, AVAILABLE_LIST, {0});  // Age
    click(d, AVAILABLE_TO_SUPP);
    choose_item(d, WEIGHT, 4);
    choose_item(d, LABEL_VAR, 1);
    click(d, COVARIANCE);
    type_text(d, ACTIVE_OBJECTS, "6");
    type_text(d, SUPP_OBJECTS, "4");
    click(d, OK_BUTTON);
  });
  EXPECT_EQ(run(3), STATUS_OK);
  EXPECT_TRUE(ui->boxes.empty());
  const FactorialState& s = factorial();
  EXPECT_EQ(s.params.data_set, &set);
  EXPECT_EQ(s.params.is_pca, 1);
  EXPECT_EQ(s.params.covariance, 1);
  EXPECT_EQ(s.params.weight_var, 6);
  EXPECT_EQ(s.params.label_var, 0);
  EXPECT_EQ(s.params.n_active_vars, 2);
  EXPECT_EQ(s.params.n_supp_vars, 1);
  EXPECT_EQ(s.params.n_cols_total, 3);
  EXPECT_EQ(s.params.n_active_objects, 6);
  EXPECT_EQ(s.params.n_supp_objects, 4);
  EXPECT_EQ(column_name(0), "Revenue");
  EXPECT_EQ(column_name(1), "SEX");
  EXPECT_EQ(column_name(2), "AGE");
  EXPECT_EQ(set.vars[1].short_name, "Revenue");
  EXPECT_TRUE(set.vars[1].short_name_changed);
  EXPECT_EQ(set.vars[3].short_name, "SEX");
  EXPECT_FALSE(set.saved);
  EXPECT_TRUE(set.names_changed);
  EXPECT_EQ(s.output_dir + "/", out.dir());

  // Opened again on the data set, the analysis offers the roles, weight and label confirmed; the
  // other analysis keeps its own (none yet).
  Lines active, supplementary;
  int weight = -1, label = -1;
  push_dialog_script([&](Dialog& d) {
    active = items(d, ACTIVE_LIST);
    supplementary = items(d, SUPP_LIST);
    weight = d.selection(WEIGHT);
    label = d.selection(LABEL_VAR);
    click(d, CANCEL_BUTTON);
  });
  EXPECT_EQ(run(3), 0);
  EXPECT_EQ(active, (Lines{"QUA \"Revenue\"", "BIN \"SEX\""}));
  EXPECT_EQ(supplementary, (Lines{"QUA \"AGE\""}));
  EXPECT_EQ(weight, 4);
  EXPECT_EQ(label, 1);
  push_dialog_script([&](Dialog& d) {
    EXPECT_EQ(d.item_count(ACTIVE_LIST), 0);
    click(d, CANCEL_BUTTON);
  });
  EXPECT_EQ(run(4), 0);
}

TEST_F(AfattSetupTest, TableOfCountsTakesTheLibrarysGroupsAndNoWeight) {
  DataSet& set = add_survey();
  set.vars.push_back(variable("Adults", "ADULTS", COUNT));
  set.vars.push_back(variable("Pets", "PETS", COUNT));
  set.n_vars = static_cast<int>(set.vars.size());
  QObject owner;
  when_names_shown(&owner, [](QWidget* form) {
    auto* grid = form->findChild<QTableWidget*>("StringGrid1");
    grid->item(2, 2)->setText("*ADULTS");  // groups: Children + Adults, then Pets
    press(form, "Button1");
  });
  push_dialog_script([&](Dialog& d) {
    choose_item(d, WEIGHT, 4);  // chosen before the table became one of counts
    select_lines(d, AVAILABLE_LIST, {2, 3, 4});
    click(d, AVAILABLE_TO_ACTIVE);
    type_text(d, FOLDER, out.dir());
    click(d, OK_BUTTON);
  });
  EXPECT_EQ(run(4), STATUS_OK);
  const FactorialState& s = factorial();
  EXPECT_EQ(s.params.ca_mode, CA_MODE_COUNT);
  EXPECT_EQ(s.params.weight_var, -1);
  EXPECT_EQ(s.params.n_active_groups, 2);
  EXPECT_EQ(s.params.n_supp_groups, 0);
  ASSERT_GE(s.group_sizes.size(), 2u);
  EXPECT_EQ(s.group_sizes[0], 2);
  EXPECT_EQ(s.group_sizes[1], 1);
  EXPECT_EQ(column_name(1), "ADULTS");
}

}  // namespace
}  // namespace kolm
