// The menu commands that save and close data sets and projects, and the questions of the main
// window's close, through the dialogs with the scripted Ui.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "datasets/cache_layout.h"
#include "datasets/data_set_fixture.h"
#include "datasets/data_set_save.h"
#include "datasets/load_data_set.h"
#include "datasets/ui/save_data_box.h"
#include "platform/qt/menu_resource.h"
#include "shell/menu_state.h"
#include "shell/output.h"
#include "shell/shutdown.h"
#include "shell/ui/main_window.h"

namespace kolm {
namespace {

namespace fs = std::filesystem;
using namespace save_data_box;

std::string example(const std::string& name) { return std::string(KOLM_FIXTURES) + "/../../examples/" + name; }

class SaveCommandsTest : public test::DataSetTest {
 protected:
  void SetUp() override {
    DataSetTest::SetUp();
    reset_output();
    reset_dialog_host();
    reset_shutdown_state();
    set_dialog_text_resolver([](int n) { return std::string(message(n)); });
    shell().program_dir = program.dir();
    shell().working_dir = files.dir();
    window = std::make_unique<MainWindow>();
    ASSERT_TRUE(window->load_menu(LANGUAGE_ENGLISH)) << window->menu().error();
  }
  void TearDown() override {
    window.reset();
    reset_dialog_host();
    reset_output();
    reset_shutdown_state();
    DataSetTest::TearDown();
  }
  int load(const std::string& stem, const std::string& ext, bool saved = true) {
    EXPECT_TRUE(new_data_set_slot());
    const int slot = data_sets().current_data_set;
    LoadRequest request{example(stem + ext), example(stem + ".TXT"), stem};
    EXPECT_EQ(load_data_set(*data_set_at(slot), request).outcome, LoadOutcome::Loaded);
    ++data_sets().n_open_data_sets;
    data_set_at(slot)->saved = saved;
    window->set_data_menu_state(false);
    return slot;
  }
  std::int32_t units_of_saved(const std::string& data, const std::string& param) {
    DataSet copy;
    const LoadResult result = load_data_set(copy, LoadRequest{data, param, "copy"});
    EXPECT_EQ(result.outcome, LoadOutcome::Loaded) << data;
    std::remove(cache_path(copy).c_str());
    return copy.n_units;
  }

  test::TempDir program;
  std::unique_ptr<MainWindow> window;
};

TEST_F(SaveCommandsTest, ResourceHoldsEveryControlTheProcedureUses) {
  using K = ControlKind;
  const std::pair<int, ControlKind> expected[] = {
      {LIST_LABEL, K::Label},     {DATA_SETS, K::List},         {DATA_BUTTON, K::Button},   {DOC_BUTTON, K::Button},
      {STATS_BUTTON, K::Button},  {DELIMITER_LABEL, K::Label},  {DELIMITER, K::Combo},      {ACTIONS_LABEL, K::Label},
      {SAVE_LABEL, K::Label},     {SAVE_BOX, K::Check},         {CLOSE_LABEL, K::Label},    {CLOSE_BOX, K::Check},
      {OUTPUT_LABEL, K::Label},   {OUTPUT_PATH, K::Edit},       {CHOOSE_OUTPUT, K::Button}, {HELP_BUTTON, K::Button},
      {MISSING_LABEL, K::Label},  {MISSING_CODE, K::Edit},      {OK_BUTTON, K::DefaultButton},
      {LEAVE_BUTTON, K::Button},  {QUOTE_LABEL, K::Label},      {QUOTE_IDS, K::Check},      {HEADINGS, K::Check},
      {HEADINGS_LABEL, K::Label}, {WRITING_LABEL, K::Label}};
  const std::vector<ControlInfo> controls = dialog_resource_controls("SaveDataBox");
  ASSERT_FALSE(controls.empty()) << dialog_error();
  for (const auto& [id, kind] : expected) {
    const auto it = std::find_if(controls.begin(), controls.end(), [id = id](const ControlInfo& c) { return c.id == id; });
    ASSERT_NE(it, controls.end()) << id;
    EXPECT_EQ(it->kind, kind) << id;
  }
}

// The proposal follows the delimiter; OK saves the pair, says so, and keeps the dialog for the
// data sets still open.
TEST_F(SaveCommandsTest, SaveDialogProposesAndWrites) {
  load("shops", ".csv");
  ASSERT_TRUE(open_log(false));
  std::vector<std::string> proposals;
  bool stayed_open = false;
  push_dialog_script([&](Dialog& d) {
    EXPECT_TRUE(d.checked(SAVE_BOX));
    EXPECT_FALSE(d.checked(CLOSE_BOX));
    choose_item(d, DATA_SETS, 0);
    proposals.push_back(d.text(OUTPUT_PATH));
    choose_item(d, DELIMITER, 0);
    proposals.push_back(d.text(OUTPUT_PATH));
    choose_item(d, DELIMITER, 2);
    EXPECT_TRUE(d.checked(HEADINGS)) << "the data set's own heading line is proposed";
    click(d, OK_BUTTON);
    stayed_open = d.has_control(OK_BUTTON);
    click(d, LEAVE_BUTTON);
  });
  ui->box_answers = {ANSWER_OK};
  window->command(CMD_SAVE_DATA_SET);
  EXPECT_EQ(proposals, (std::vector<std::string>{files.file("shops.CSV"), files.file("shops.DAT")}));
  ASSERT_TRUE(fs::exists(files.file("shops.CSV")));
  EXPECT_EQ(files.read("shops.CSV").substr(0, 7), "\"SHOP\",") << "the heading line";
  EXPECT_NE(files.read("shops.TXT").find("FIELD_DELIMITER  SEMICOLON"), std::string::npos);
  EXPECT_EQ(units_of_saved(files.file("shops.CSV"), files.file("shops.TXT")), 12);
  ASSERT_FALSE(ui->boxes.empty());
  EXPECT_EQ(ui->boxes.back().text, format_message(message(332), files.file("shops.CSV").c_str()));
  EXPECT_TRUE(stayed_open);
  EXPECT_EQ(data_sets().n_open_data_sets, 1);
  close_log();
  const std::string replay = "kolmbatch save --param " + example("shops.TXT") + " --data " + example("shops.csv") +
                             " --to " + files.file("shops.CSV") + " --delimiter SEMICOLON --headings --missing -9999\n";
  std::ifstream log(log_path());
  const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(logged.find(replay), std::string::npos) << logged;
}

// A missing code that a food count equals would turn that count into missing: OK shows why,
// writes nothing and the dialog stays for another code.
TEST_F(SaveCommandsTest, SaveDialogRefusesAMissingCodeThatIsAValue) {
  const int slot = load("shops", ".csv");
  push_dialog_script([&](Dialog& d) {
    choose_item(d, DATA_SETS, 0);
    d.set_text(MISSING_CODE, "75");
    click(d, OK_BUTTON);
    EXPECT_TRUE(d.has_control(OK_BUTTON));
    click(d, LEAVE_BUTTON);
  });
  ui->box_answers = {ANSWER_OK};
  window->command(CMD_SAVE_DATA_SET);
  ASSERT_FALSE(ui->boxes.empty());
  EXPECT_NE(ui->boxes.back().text.find(format_message(message(897), 2, "Food", "75", 75)), std::string::npos)
      << ui->boxes.back().text;
  EXPECT_FALSE(fs::exists(files.file("shops.CSV")));
  EXPECT_EQ(data_set_at(slot)->missing_code, -9999);
}

// The working folder holds the user's shops.csv and shops.TXT: the proposal replaces neither (a
// name differing only in case counts as taken), a typed name that would replace the parameter file
// asks about it ("No" writes nothing), and the save moves the data set to its new files, which a
// project saved without an extension (it gets .APF) lists and loads back.
TEST_F(SaveCommandsTest, SaveDialogReplacesNoFileUnaskedAndMovesTheDataSet) {
  files.write("shops.csv", "mine");
  files.write("shops.TXT", "mine");
  load("shops", ".csv");
  std::string proposal;
  push_dialog_script([&](Dialog& d) {
    choose_item(d, DATA_SETS, 0);
    choose_item(d, DELIMITER, 1);
    proposal = d.text(OUTPUT_PATH);
    d.set_text(OUTPUT_PATH, files.file("shops.CSV"));
    click(d, OK_BUTTON);
    d.set_text(OUTPUT_PATH, proposal);
    click(d, OK_BUTTON);
    click(d, LEAVE_BUTTON);
  });
  ui->box_answers = {ANSWER_NO, ANSWER_OK};
  window->command(CMD_SAVE_DATA_SET);
  EXPECT_EQ(proposal, files.file("shops001.CSV"));
  ASSERT_GE(ui->boxes.size(), 1u);
  EXPECT_EQ(ui->boxes[0].text, format_message(message(321), files.file("shops.TXT").c_str()));
  EXPECT_FALSE(fs::exists(files.file("shops.CSV")));
  EXPECT_EQ(files.read("shops.TXT"), "mine");
  EXPECT_EQ(files.read("shops.csv"), "mine");
  const DataSet& set = *data_set_at(find_data_set("shops"));
  EXPECT_EQ(set.data_path, files.file("shops001.CSV"));
  EXPECT_EQ(set.param_path, files.file("shops001.TXT"));

  ui->file_answers = {{files.file("p")}};
  window->command(CMD_SAVE_PROJECT);
  ASSERT_TRUE(fs::exists(files.file("p.APF")));
  EXPECT_FALSE(fs::exists(files.file("p")));
  window->command(CMD_CLOSE_ALL);
  ui->file_answers = {{files.file("p.APF")}};
  window->command(CMD_LOAD_PROJECT);
  ASSERT_EQ(data_sets().n_open_data_sets, 1);
  EXPECT_EQ(data_set_at(find_data_set("shops"))->data_path, files.file("shops001.CSV"));
  EXPECT_EQ(data_set_at(find_data_set("shops"))->n_units, 12);
}

// Closing an unsaved data set: "Yes" ticks the save box and closes nothing until the save is done
// with a second OK; the dialog ends when no data set is left.
TEST_F(SaveCommandsTest, CloseOffersToSaveFirst) {
  load("shops", ".csv", false);
  int open_after_question = -1;
  bool save_ticked = false;
  push_dialog_script([&](Dialog& d) {
    choose_item(d, DATA_SETS, 0);
    click(d, OK_BUTTON);
    open_after_question = data_sets().n_open_data_sets;
    save_ticked = d.checked(SAVE_BOX) && d.enabled(OUTPUT_PATH);
    click(d, OK_BUTTON);
  });
  ui->box_answers = {ANSWER_YES, ANSWER_OK};
  window->command(CMD_CLOSE_DATA_SET);
  EXPECT_EQ(open_after_question, 1);
  EXPECT_TRUE(save_ticked);
  EXPECT_EQ(data_sets().n_open_data_sets, 0);
  EXPECT_TRUE(fs::exists(files.file("shops.CSV")));
  EXPECT_FALSE(window->menu().enabled(CMD_SAVE_ALL)) << "no data set is left";
}

// Close all asks about each unsaved data set; "No" writes nothing. Then a project saved from the
// menu loads the saved data sets back.
TEST_F(SaveCommandsTest, CloseAllAndProjects) {
  load("shops", ".csv", false);
  load("survey", ".csv", false);
  ui->box_answers = {ANSWER_NO, ANSWER_NO};
  window->command(CMD_CLOSE_ALL);
  EXPECT_EQ(ui->boxes.size(), 2u);
  EXPECT_TRUE(ui->file_requests.empty());
  EXPECT_EQ(data_sets().n_open_data_sets, 0);
  EXPECT_FALSE(window->menu().enabled(CMD_SAVE_PROJECT));

  load("shops", ".csv");
  load("households", ".dat", false);
  ui->file_answers = {{files.file("p.APF")}, {files.file("homes.DAT")}};  // the project, then the save
  window->command(CMD_SAVE_PROJECT);
  EXPECT_TRUE(data_set_at(find_data_set("households"))->saved);
  EXPECT_EQ(data_set_at(find_data_set("households"))->data_path, files.file("homes.DAT"));
  window->command(CMD_CLOSE_ALL);
  ui->file_answers = {{files.file("p.APF")}};
  window->command(CMD_LOAD_PROJECT);
  ASSERT_EQ(data_sets().n_open_data_sets, 2);
  EXPECT_EQ(data_set_at(find_data_set("households"))->n_units, 180);
  EXPECT_TRUE(window->menu().enabled(CMD_SAVE_PROJECT));
}

// Closing the window asks about the unsaved data set and opens the save dialog on it; the
// clean-up then runs once.
TEST_F(SaveCommandsTest, WindowCloseSavesThroughTheDialog) {
  load("shops", ".csv");
  load("households", ".dat", false);
  int chosen = -1;
  push_dialog_script([&](Dialog& d) {
    chosen = d.selection(DATA_SETS);
    click(d, OK_BUTTON);
    click(d, LEAVE_BUTTON);
  });
  ui->box_answers = {ANSWER_YES, ANSWER_OK};
  program.write("KOLMEN.INI", "");
  window->close();
  EXPECT_EQ(chosen, 1);
  EXPECT_TRUE(fs::exists(files.file("households.DAT")));
  EXPECT_TRUE(shell().cleanup_done);
  EXPECT_EQ(data_sets().n_open_data_sets, 0);
  const size_t boxes = ui->boxes.size();
  window->close();
  EXPECT_EQ(ui->boxes.size(), boxes) << "the second close asks nothing";
}

}  // namespace
}  // namespace kolm
