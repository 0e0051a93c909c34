// Projects saved and loaded again, with their failures undone; the shut-down's questions and the
// scratch files it deletes.

#include <gtest/gtest.h>

#include <filesystem>

#include "analyses/factorial_params.h"
#include "core/diagnostics.h"
#include "datasets/cache_layout.h"
#include "datasets/data_set_fixture.h"
#include "datasets/data_set_save.h"
#include "datasets/load_data_set.h"
#include "shell/data_set_closing.h"
#include "shell/output.h"
#include "shell/project_file.h"
#include "shell/shutdown.h"

namespace kolm {
namespace {

namespace fs = std::filesystem;
using test::DataSetTest;

std::string example(const std::string& name) { return std::string(KOLM_SOURCE_DIR) + "/examples/" + name; }

class LifecycleTest : public DataSetTest {
 protected:
  void SetUp() override {
    DataSetTest::SetUp();
    reset_shutdown_state();
    reset_factorial();
  }
  void TearDown() override {
    reset_shutdown_state();
    DataSetTest::TearDown();
  }
  int load(const std::string& name, const std::string& param, const std::string& data) {
    EXPECT_TRUE(new_data_set_slot());
    const int slot = data_sets().current_data_set;
    EXPECT_EQ(load_data_set(*data_set_at(slot), LoadRequest{data, param, name}).outcome, LoadOutcome::Loaded);
    ++data_sets().n_open_data_sets;
    return slot;
  }
  std::vector<std::string> open_names() const {
    std::vector<std::string> names;
    for (const auto& set : data_sets().open_data_sets) {
      if (set) names.push_back(set->name);
    }
    return names;
  }
};

TEST(ProjectLine, QuotedFieldsReadBack) {
  DataSet set;
  set.data_path = "/my data/a b.csv";
  set.param_path = "/my data/a b.TXT";
  set.name = "ab";
  std::string data, param, name;
  ASSERT_TRUE(parse_project_line(project_line(set), data, param, name));
  EXPECT_EQ(data, set.data_path);
  EXPECT_EQ(param, set.param_path);
  EXPECT_EQ(name, set.name);
  for (const char* faulty : {"\"a\" \"b\"", "\"a\" \"b\" \"\"", "\"a\" \"b\" \"c", "a b"}) {
    EXPECT_FALSE(parse_project_line(faulty, data, param, name)) << faulty;
  }
}

// Any folder or name a data set can have loads back through the project: "#" and quotes inside
// the quoted fields are text, blanks and UTF-8 or Latin-1 bytes pass as they are, and lines of
// earlier projects (quoted without escapes, or written by hand without quotes) still read.
TEST_F(LifecycleTest, ProjectRoundTripsAnyFolderAndName) {
  const struct {
    const char* folder;
    const char* name;
  } cases[] = {
      {"wave #2", "wave"},           {"say \"hi\"", "quoted"},     {"two  blanks", "blanks"},
      {"citt\xC3\xA0", "utf8"},       {"caf\xE9", "latin1"},        {"plain", "No # \"one\""},
      {"end quote\"", "#first"},
  };
  for (const auto& c : cases) {
    const fs::path folder = files.path() / c.folder;
    fs::create_directory(folder);
    for (const char* file : {"shops.TXT", "shops.csv"}) fs::copy_file(example(file), folder / file);
    load(c.name, (folder / "shops.TXT").string(), (folder / "shops.csv").string());
  }
  ASSERT_EQ(write_project_file(files.file("p.APF")), STATUS_OK) << diagnostics().text();
  std::vector<std::vector<std::string>> before;  // name, data file, parameter file
  for (const auto& set : data_sets().open_data_sets) {
    if (set) before.push_back({set->name, set->data_path, set->param_path});
  }
  reset_data_sets();
  ProjectLoad project;
  ASSERT_EQ(load_project_file(files.file("p.APF"), project), PROJECT_LOADED) << diagnostics().text();
  ASSERT_EQ(project.slots.size(), before.size());
  for (size_t k = 0; k < before.size(); ++k) {
    const DataSet& loaded = *data_set_at(project.slots[k]);
    SCOPED_TRACE(before[k][0]);
    EXPECT_EQ((std::vector<std::string>{loaded.name, loaded.data_path, loaded.param_path}), before[k]);
    EXPECT_EQ(loaded.n_units, 12);
  }

  std::string data, param, name;
  ASSERT_TRUE(parse_project_line("\"C:\\old\\a.csv\" \"C:\\old\\a.TXT\" \"a\"  # a comment", data, param, name));
  EXPECT_EQ(data, "C:\\old\\a.csv");
  EXPECT_EQ(name, "a");
  ASSERT_TRUE(parse_project_line("/x/a.csv /x/a.TXT a", data, param, name));
  EXPECT_EQ(param, "/x/a.TXT");
  for (const char* faulty : {"\"a\" \"b\" \"c\" \"d\"", "\"a\" \"b # c\"", "\"a\" \"b\" \"c\"\""}) {
    EXPECT_FALSE(parse_project_line(faulty, data, param, name)) << faulty;
  }
}

// A data set that has no files of its own cannot be listed: the project is refused with the
// reason, and an earlier project file stays as it was.
TEST_F(LifecycleTest, ProjectRefusesADataSetWithoutFiles) {
  load("shops", example("shops.TXT"), example("shops.csv"));
  const int made = load("made", example("survey.TXT"), example("survey.csv"));
  data_set_at(made)->data_path.clear();
  data_set_at(made)->param_path.clear();
  files.write("p.APF", "earlier");
  EXPECT_EQ(write_project_file(files.file("p.APF")), STATUS_FAIL);
  EXPECT_EQ(diagnostics().text(), format_message(message(922), "made"));
  EXPECT_EQ(files.read("p.APF"), "earlier");
}

// Saved data sets are listed and load back; an unsaved one (its save cancelled) has no line.
TEST_F(LifecycleTest, ProjectSavesAndLoadsItsDataSets) {
  load("survey", example("survey.TXT"), example("survey.csv"));
  load("shops", example("shops.TXT"), example("shops.csv"));
  const int changed = load("house", example("households.TXT"), example("households.dat"));
  data_set_at(changed)->saved = false;
  ui->file_answers.push_back({});  // the save of the changed data set is cancelled
  save_all_data_sets();
  ASSERT_EQ(write_project_file(files.file("p.APF")), STATUS_OK);
  EXPECT_EQ(files.read("p.APF"), "\"" + example("survey.csv") + "\" \"" + example("survey.TXT") + "\" \"survey\"\n\"" +
                                     example("shops.csv") + "\" \"" + example("shops.TXT") + "\" \"shops\"\n");
  reset_data_sets();
  ProjectLoad project;
  ASSERT_EQ(load_project_file(files.file("p.APF"), project), PROJECT_LOADED) << diagnostics().text();
  EXPECT_EQ(open_names(), (std::vector<std::string>{"survey", "shops"}));
  EXPECT_EQ(data_sets().n_open_data_sets, 2);
  EXPECT_EQ(data_set_at(project.slots[0])->n_units, 320);
}

// A project moved with its files finds each one beside it; faults undo the whole load.
TEST_F(LifecycleTest, ProjectLoadFallsBackOrUndoes) {
  test::TempDir moved;
  for (const char* name : {"shops.TXT", "shops.csv", "survey.TXT", "survey.csv"}) {
    fs::copy_file(example(name), moved.file(name));
  }
  const std::string gone = "/nowhere/at/all/";
  const std::string good = "\"" + gone + "shops.csv\" \"C:\\old\\shops.TXT\" \"shops\"\n";
  const std::string second = "\"" + gone + "survey.csv\" \"" + gone + "survey.TXT\" \"survey\"\n";
  const struct {
    const char* what;
    std::string text;
    int result;
    std::string expected_text;
  } cases[] = {
      {"moved", good + second, PROJECT_LOADED, ""},
      {"name twice", good + good, PROJECT_FAULTY, format_message(message(185), "shops")},
      {"file missing", good + "\"" + gone + "none.csv\" \"" + gone + "survey.TXT\" \"x\"\n", PROJECT_FAULTY, "none.csv"},
      {"faulty line", good + "\"only two\" \"fields\"\n", PROJECT_FAULTY, message(829)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset_data_sets();
    load("kept", example("shops.TXT"), example("shops.csv"));
    moved.write("p.APF", c.text);
    ProjectLoad project;
    EXPECT_EQ(load_project_file(moved.file("p.APF"), project), c.result) << diagnostics().text();
    EXPECT_NE(diagnostics().text().find(c.expected_text), std::string::npos) << diagnostics().text();
    if (c.result != PROJECT_LOADED) {
      undo_project_load(project);
      EXPECT_EQ(open_names(), std::vector<std::string>{"kept"});
      EXPECT_EQ(data_sets().n_open_data_sets, 1);
    } else {
      EXPECT_EQ(open_names(), (std::vector<std::string>{"kept", "shops", "survey"}));
      EXPECT_EQ(data_set_at(find_data_set("shops"))->data_path, moved.file("shops.csv"));
    }
  }
}

TEST_F(LifecycleTest, ClosingClearsTheFactorialSetUp) {
  const int slot = load("shops", example("shops.TXT"), example("shops.csv"));
  const std::string cache = cache_path(*data_set_at(slot));
  factorial().data_set_slot = slot;
  factorial().params.data_set = data_set_at(slot);
  close_open_data_set(slot);
  EXPECT_EQ(factorial().params.data_set, nullptr);
  EXPECT_EQ(factorial().data_set_slot, -1);
  EXPECT_EQ(data_sets().n_open_data_sets, 0);
  EXPECT_FALSE(fs::exists(cache));
}

// Two unsaved data sets: both asked about ("No" writes nothing); the scratch folder keeps the log,
// the error listing and the user's own files, and loses every file of ours; kostore.ini holds the
// working folder; a second call does nothing.
TEST_F(LifecycleTest, ShutDownAsksOnceAndCleansTheScratchFolder) {
  for (const char* name : {"survey", "shops"}) {
    data_set_at(load(name, example(std::string(name) + ".TXT"), example(std::string(name) + ".csv")))->saved = false;
  }
  for (const char* ours : {"quality.txt", "survey-01.bin.stat", "a.leg", "b.doc", "c.dat", "d.bin"}) {
    scratch.write(ours, "x");
  }
  const char* const users[] = {"260101.log", "errors", "notes.csv", "keep.TXT"};
  for (const char* user : users) scratch.write(user, "mine");
  fs::create_directory(scratch.path() / "folder.dat");
  shell().working_dir = "/work/place/";
  int crosstab_questions = 0;
  shutdown_state().before_shutdown_crosstab = [&] { return ++crosstab_questions > 0; };
  ui->box_answers = {ANSWER_NO, ANSWER_NO};
  shutdown_cleanup();
  shutdown_cleanup();
  EXPECT_EQ(crosstab_questions, 1);
  ASSERT_EQ(ui->boxes.size(), 2u);
  EXPECT_NE(ui->boxes[0].text.find("survey"), std::string::npos);
  EXPECT_NE(ui->boxes[1].text.find("shops"), std::string::npos);
  EXPECT_TRUE(shell().cleanup_done);
  EXPECT_EQ(data_sets().n_open_data_sets, 0);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(scratch.path())) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"260101.log", "errors", "folder.dat", "keep.TXT", "kostore.ini", "notes.csv"}));
  EXPECT_EQ(scratch.read("kostore.ini"), "/work/place/\n");
  EXPECT_TRUE(ui->file_requests.empty());
}

// "Yes" saves the data set (here through the short path) before it goes.
TEST_F(LifecycleTest, ShutDownSavesWhatTheUserKeeps) {
  data_set_at(load("shops", example("shops.TXT"), example("shops.csv")))->saved = false;
  ui->box_answers = {ANSWER_YES};
  ui->file_answers.push_back({files.file("kept.DAT")});
  shutdown_cleanup();
  EXPECT_TRUE(fs::exists(files.file("kept.DAT")));
  EXPECT_TRUE(fs::exists(files.file("kept.TXT")));
}

}  // namespace
}  // namespace kolm
