/*
 * Runs the load dialog without a user and checks what it leaves behind. A test first queues what
 * the user would do: a script that types and clicks, and answers for file choosers and message
 * boxes in ui. run_load_data_box then opens the dialog and the script acts on it from inside that
 * call, so queuing has to come before the run. Afterwards the test looks at the returned button
 * code, the current data set, and the boxes, beeps, file requests and launches that ui recorded.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "data_set_fixture.h"
#include "datasets/ui/load_data_box.h"
#include "platform/dialog.h"
#include "platform/qt/dialog_host.h"
#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"

#include <QRegularExpression>

namespace kolm {
namespace {

using namespace load_data_box;
using test::DataSetTest;

class LoadDataBoxTest : public DataSetTest {
 protected:
  void SetUp() override {
    DataSetTest::SetUp();
    reset_dialog_host();
    // The resolver asks message at each lookup and hands back a copy, so no text is kept from a
    // string table that a test later frees and reloads.
    set_dialog_text_resolver([](int n) { return std::string(message(n)); });
    // The dialog loads into the current slot, which the tests read back through current_data_set.
    // A fatal failure here keeps the test body from running.
    ASSERT_TRUE(new_data_set_slot());
    // The pair shares the stem "s" so that one name can be proposed from the other. The second
    // record holds "x" where a number is due, which gives exactly one faulty value.
    files.write("s.TXT", "FIELD_DELIMITER COMMA\nVARIABLE \"a\" COUNT\nVARIABLE \"b\" QUANTITATIVE\n");
    files.write("s.csv", "1,2.5\n3,x\n");
  }
  void TearDown() override {
    reset_dialog_host();
    DataSetTest::TearDown();
  }
};

TEST_F(LoadDataBoxTest, ResourcesHoldEveryControlTheProceduresUse) {
  const std::pair<int, ControlKind> load_controls[] = {
      {DATA_LABEL, ControlKind::Label},   {DATA_PATH, ControlKind::Edit},       {CHOOSE_DATA, ControlKind::Button},
      {SHOW_DATA, ControlKind::Button},   {PARAM_LABEL, ControlKind::Label},    {PARAM_PATH, ControlKind::Edit},
      {CHOOSE_PARAM, ControlKind::Button}, {SHOW_PARAM, ControlKind::Button},   {LOOK_FOR_TABS, ControlKind::Button},
      {NAME_LABEL, ControlKind::Label},   {NAME, ControlKind::Edit},            {HELP_BUTTON, ControlKind::Button},
      {SHOW_ANY_FILE, ControlKind::Button}, {READING_LABEL, ControlKind::Label}, {OK_BUTTON, ControlKind::DefaultButton},
      {CANCEL_BUTTON, ControlKind::Button}};
  const std::pair<int, ControlKind> box_controls[] = {{ERROR_TEXT, ControlKind::EditBox},
                                                      {ERROR_FILE, ControlKind::Label},
                                                      {OPEN_AT_ERROR, ControlKind::DefaultButton},
                                                      {CLOSE_BOX, ControlKind::Button}};
  // The lambda returns void, so a failed ASSERT_NE leaves only this call: the rest of that
  // resource is skipped, but the other resource is still checked.
  const auto check = [](const std::string& resource, const auto& expected) {
    const std::vector<ControlInfo> controls = dialog_resource_controls(resource);
    for (const auto& [id, kind] : expected) {
      // The init capture copies id because C++17 does not let a lambda capture a structured
      // binding directly.
      const auto it = std::find_if(controls.begin(), controls.end(), [id = id](const ControlInfo& c) { return c.id == id; });
      ASSERT_NE(it, controls.end()) << resource << " " << id;
      EXPECT_EQ(it->kind, kind) << resource << " " << id;
    }
  };
  check("LoadDataBox", load_controls);
  check("MyDialogBox", box_controls);
}

TEST_F(LoadDataBoxTest, OpensWithTheDataFileFieldToTypeIn) {
  QWidget* focused = nullptr;
  QWidget* data_path = nullptr;
  // The script captures locals by reference, which holds because it runs within run_load_data_box,
  // before they go out of scope.
  push_dialog_script([&](Dialog& d) {
    auto& host = dynamic_cast<QtDialog&>(d);
    focused = host.window()->focusWidget();
    data_path = host.control_widget(DATA_PATH);
    click(d, CANCEL_BUTTON);
  });
  run_load_data_box();
  // Without this check two null pointers would compare equal below and the test would pass with no
  // field found.
  ASSERT_NE(data_path, nullptr);
  EXPECT_EQ(focused, data_path);
}

TEST_F(LoadDataBoxTest, ChoosingTheDataFileProposesItsDescriptionAndLoads) {
  ui->file_answers.push_back({files.file("s.csv")});
  ui->box_answers.push_back(ANSWER_NO);  // do not show the error listing
  push_dialog_script([](Dialog& d) {
    click(d, CHOOSE_DATA);
    EXPECT_EQ(d.text(NAME), "s");
    click(d, OK_BUTTON);
  });
  EXPECT_EQ(run_load_data_box(), DIALOG_OK);
  const DataSet& set = *current_data_set();
  EXPECT_EQ(set.name, "s");
  // The script never enters a description: choosing s.csv alone has to fill in s.TXT from the same
  // folder.
  EXPECT_EQ(set.param_path, files.file("s.TXT"));
  // The record with the faulty "x" still counts as a unit; only its value is lost.
  EXPECT_EQ(set.n_units, 2);
  EXPECT_TRUE(set.saved);
  ASSERT_EQ(ui->boxes.size(), 1u);  // the faulty value "x"
  EXPECT_EQ(ui->boxes[0].caption, message(213));
  EXPECT_TRUE(ui->launches.empty());
}

// The chooser offers every kind the package reads, first all together, then each, then all files,
// named in the language in use; the patterns are those a file manager would match.
TEST_F(LoadDataBoxTest, DataFileChooserOffersEveryReadableKindInBothLanguages) {
  // A filter holds several wildcards separated by semicolons, and one match is enough. The
  // converted expression is anchored, so "*.sav" takes "a.sav" but not "a.sav.bak".
  const auto matches = [](const FileFilter& filter, const std::string& name) {
    for (const QString& p : QString::fromStdString(filter.pattern).split(QLatin1Char(';'))) {
      const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(p));
      if (re.match(QString::fromStdString(name)).hasMatch()) return true;
    }
    return false;
  };
  const struct {
    std::string name;
    std::string kind_label;  // English start of the label of its own filter
  } files_read[] = {{"a.sav", "SPSS files"},     {"a.zsav", "SPSS files"},         {"a.por", "SPSS files"},
                    {"a.dta", "Stata files"},    {"a.sas7bdat", "SAS files"},      {"a.xpt", "SAS files"},
                    {"a.csv", "Delimited text"}, {"a.tsv", "Delimited text"},      {"a.txt", "Delimited text"},
                    {"a.dat", "Data files ("}};
  // Filled in the English pass and compared against in the Italian one, so English has to stay
  // first in the loop.
  std::vector<std::string> english_labels;
  for (int language : {LANGUAGE_ENGLISH, LANGUAGE_ITALIAN}) {
    // The language setting is read when the table is loaded, so the old table is released and the
    // setting changed before loading.
    free_string_table();
    shell().settings.language = language;
    ASSERT_EQ(load_string_table(), STATUS_OK);
    ui->file_answers.push_back({});  // cancelled
    push_dialog_script([](Dialog& d) {
      click(d, CHOOSE_DATA);
      click(d, CANCEL_BUTTON);
    });
    run_load_data_box();
    ASSERT_FALSE(ui->file_requests.empty());
    const std::vector<FileFilter> filters = ui->file_requests.back().filters;
    // The combined filter, at least one kind of its own, and all files. This also keeps the range
    // from begin() + 1 to end() - 1 below valid.
    ASSERT_GE(filters.size(), 3u);
    EXPECT_EQ(filters.back().pattern, "*");
    // A name without a dot tells "*" from "*.*", which would not match it.
    EXPECT_TRUE(matches(filters.back(), "README"));
    EXPECT_FALSE(matches(filters.front(), "notes.doc"));
    for (const auto& f : files_read) {
      SCOPED_TRACE(f.name);
      EXPECT_TRUE(matches(filters.front(), f.name));
      if (language == LANGUAGE_ENGLISH) {
        // Leaves out the first and last filters, since the combined one and "*" would match the
        // name anyway. rfind with position 0 tests for a label that starts with the given text.
        const bool own = std::any_of(filters.begin() + 1, filters.end() - 1, [&](const FileFilter& filter) {
          return filter.label.rfind(f.kind_label, 0) == 0 && matches(filter, f.name);
        });
        EXPECT_TRUE(own);
      }
    }
    for (const FileFilter& filter : filters) {
      if (language == LANGUAGE_ENGLISH) {
        english_labels.push_back(filter.label);
      } else {
        // Each label is the Italian one (the product names alone stay as they are).
        EXPECT_EQ(std::count(english_labels.begin(), english_labels.end(), filter.label), 0) << filter.label;
      }
    }
  }
  // Only the English pass adds labels, so this is the number of filters in one chooser: seven
  // kinds between the combined filter and all files.
  EXPECT_EQ(english_labels.size(), 9u);
}

TEST_F(LoadDataBoxTest, FaultyEntriesAndDescriptionsKeepTheDialogOpen) {
  files.write("bad.TXT", "FIELD_DELIMITER COMMA\nVARIABLE \"a\" COUNT\nCLASSES 0\n");
  bool still_open = false;
  push_dialog_script([&](Dialog& d) {
    click(d, OK_BUTTON);  // three empty entries, one box
    type_text(d, DATA_PATH, files.file("s.csv"));
    type_text(d, PARAM_PATH, files.file("bad.TXT"));
    type_text(d, NAME, "bad");
    click(d, OK_BUTTON);  // the description's error box opens beside the dialog
    // Asked after the failed OK and before Cancel, the only moment that shows whether the dialog
    // survived the error.
    still_open = d.has_control(OK_BUTTON);
    click(d, CANCEL_BUTTON);
  });
  EXPECT_EQ(run_load_data_box(), DIALOG_CANCEL);
  EXPECT_TRUE(still_open);
  // Only the empty entries raise a message box; the description's errors go to the separate error
  // box, so they add nothing here.
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_NE(ui->boxes[0].text.find(message(187)), std::string::npos);
  EXPECT_EQ(ui->beeps, 2);  // the box's beep and the faulty description's
  EXPECT_EQ(diagnostics().text(), format_message(message(87), 3, "0"));
}

// Names typed without a folder are files of the working folder, wherever the process happens to be.
TEST_F(LoadDataBoxTest, TypedNamesAreTakenInTheWorkingFolder) {
  // The working folder holds the files while the process is moved to another one, so a name
  // resolved against the process folder would not be found.
  shell().working_dir = files.dir();
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(scratch.path());
  ui->box_answers.push_back(ANSWER_NO);  // do not show the error listing
  push_dialog_script([](Dialog& d) {
    type_text(d, DATA_PATH, "s.csv");
    type_text(d, PARAM_PATH, "s.TXT");
    type_text(d, NAME, "s");
    click(d, OK_BUTTON);
  });
  const int result = run_load_data_box();
  // Restored before the first ASSERT, which would return at once and leave later tests in the
  // wrong folder.
  std::filesystem::current_path(before);
  ASSERT_EQ(result, DIALOG_OK) << diagnostics().text();
  EXPECT_EQ(current_data_set()->data_path, files.file("s.csv"));
  EXPECT_EQ(current_data_set()->n_units, 2);
}

// The buttons that look into the data file refuse a pipe (which would block the dialog) by name.
TEST_F(LoadDataBoxTest, ButtonsRefuseAPipeAsDataFile) {
  const std::string pipe = files.file("pipe");
  // Nothing ever writes to this pipe, so a plain open for reading would wait forever and hang the
  // test.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  push_dialog_script([&](Dialog& d) {
    type_text(d, DATA_PATH, pipe);
    click(d, LOOK_FOR_TABS);
    click(d, SHOW_DATA);
    click(d, CANCEL_BUTTON);
  });
  EXPECT_EQ(run_load_data_box(), DIALOG_CANCEL);
  // One box for each of the two buttons; Cancel adds none.
  ASSERT_EQ(ui->boxes.size(), 2u);
  for (const auto& box : ui->boxes) EXPECT_NE(box.text.find(format_message(message(858), pipe.c_str())), std::string::npos);
  EXPECT_TRUE(ui->launches.empty());
}

// A description that begins with [Dictionary] is read as a dictionary, the data in fixed columns;
// a faulty dictionary opens the error box, whose button shows the dictionary at its first error.
TEST_F(LoadDataBoxTest, LoadsADictionaryAndShowsItsErrors) {
  files.write("hh.dcf", "[Dictionary]\n[Id]\nLabel=Household\nName=HH\nStart=1\nLen=3\n"
                        "[Item]\nLabel=Tenure\nName=TENURE\nStart=4\nLen=1\n[ValueSet]\nValue='1';Owned\nValue='2';Rented\n"
                        "[Item]\nLabel=Rooms\nName=ROOMS\nStart=5\nLen=2\n");
  // By columns, "0011 4" is household 001, tenure 1, rooms 4, and "0022 2" is household 002,
  // tenure 2, rooms 2.
  files.write("hh.dat", "0011 4\n0022 2\n");
  files.write("bad.dcf", "[Dictionary]\n[Item]\nLabel=Rooms\nStart=1\nLen=x\n");
  bool error_box_open = false;
  push_dialog_script([&](Dialog& d) {
    type_text(d, DATA_PATH, files.file("hh.dat"));
    type_text(d, PARAM_PATH, files.file("bad.dcf"));
    type_text(d, NAME, "hh");
    click(d, OK_BUTTON);
    // The error box is modeless, so it can be found and clicked while the load dialog is still
    // open behind it.
    const std::shared_ptr<Dialog> box = find_modeless_dialog("MyDialogBox");
    error_box_open = box != nullptr;
    if (box) click(*box, OPEN_AT_ERROR);
    // Only the description is replaced; the data path and name typed before the error must still
    // be in their fields for this second OK to succeed.
    type_text(d, PARAM_PATH, files.file("hh.dcf"));
    click(d, OK_BUTTON);
  });
  EXPECT_EQ(run_load_data_box(), DIALOG_OK);
  EXPECT_TRUE(error_box_open);
  ASSERT_EQ(ui->launches.size(), 1u);  // the editor, at line 5 of the faulty dictionary
  const std::vector<std::string>& argv = ui->launches[0].argv;
  ASSERT_GE(argv.size(), 3u);
  EXPECT_EQ(argv[1], files.file("bad.dcf"));
  EXPECT_EQ(argv[2], "5");
  const DataSet& set = *current_data_set();
  EXPECT_TRUE(set.from_dictionary);
  EXPECT_EQ(set.n_units, 2);
  ASSERT_EQ(set.n_vars, 3);
  // The kind follows from the dictionary: the [Id] section gives ID, an item with a value set
  // CATEGORIAL, and an item without one QUANTITATIVE.
  EXPECT_EQ(set.vars[0].kind, ID);
  EXPECT_EQ(set.vars[1].kind, CATEGORIAL);
  EXPECT_EQ(set.vars[1].n_valid, 2);
  EXPECT_EQ(set.vars[2].kind, QUANTITATIVE);
  // Rooms are 4 and 2, so the mean is 6 / 2 = 3.
  EXPECT_EQ(set.vars[2].mean, 3.0);
}

}  // namespace
}  // namespace kolm
