// Command 15 through the main window on a .PCS file of a principal components analysis of the
// survey example: the set-up's checks, the run on its worker thread with the progress window, the
// class choice on the GUI thread with the tree display and the outputs, Cancel, and the analyses
// kept out while it runs.

#include <QApplication>
#include <QElapsedTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "analyses/analysis_guard.h"
#include "analyses/ui/clustering_dialogs.h"
#include "core/diagnostics.h"
#include "datasets/load_data_set.h"
#include "factorial_dialogs_fixture.h"
#include "formats/cluster_levels_reader.h"
#include "formats/cluster_tree_reader.h"
#include "platform/named_instance.h"
#include "platform/paths.h"
#include "platform/qt/menu_resource.h"
#include "shell/menu_state.h"
#include "shell/output.h"
#include "shell/recent_files.h"
#include "shell/ui/main_window.h"
#include "support/batch_run.h"

namespace kolm {
namespace {

using namespace test;

// Spins the event loop until done() or five seconds pass.
bool wait_until(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

class ClusteringCommandTest : public FactorialDialogTest {
 protected:
  // The .PCS file of a principal components analysis of the survey example, made by kolmbatch
  // once for every test.
  static const TempDir& pcs_folder() {
    static TempDir* folder = [] {
      auto* made = new TempDir;
      TempDir tmp;
      const std::string examples = std::string(KOLM_FIXTURES) + "/../../examples/";
      const BatchRun run = run_kolmbatch({"pca", "--param", examples + "survey.TXT", "--data", examples + "survey.csv",
                                          "--out", made->path().string(), "--active", "4,10", "--weight", "5",
                                          "--label", "1", "--factors", "2,2,2,2"},
                                         made->path().string(), tmp.path().string());
      EXPECT_EQ(run.status, 0) << run.err;
      return made;
    }();
    return *folder;
  }

  void SetUp() override {
    FactorialDialogTest::SetUp();
    pcs_dir = &pcs_folder();
    ASSERT_TRUE(std::filesystem::exists(pcs_dir->file("survey.PCS")));
    // A copy per test, so the outputs of each run land in a folder of its own.
    for (const char* name : {"survey.PCS", "survey.tmp", "survey.vnt"})
      std::filesystem::copy_file(pcs_dir->file(name), out.file(name));
    // The copies still name the matrix and plane files kolmbatch wrote, which stay where they are.
    reset_output();
    reset_clustering_ui();
    reset_analysis_activity();
    ASSERT_TRUE(open_log(false));
    window = std::make_unique<MainWindow>();
    ASSERT_TRUE(window->load_menu(0));
  }
  void TearDown() override {
    reset_clustering_ui();
    window.reset();
    reset_output();
    reset_analysis_activity();
    FactorialDialogTest::TearDown();
  }

  // The set-up answered with the given fields and OK.
  void set_up(const std::string& runs, const std::string& kept, const std::string& classes) {
    const std::string pcs = out.file("survey.PCS");
    push_dialog_script([=](Dialog& d) {
      type_text(d, nonger_box::PCS, pcs);
      type_text(d, nonger_box::RUNS, runs);
      type_text(d, nonger_box::KEPT, kept);
      type_text(d, nonger_box::CLASSES, classes);
      click(d, nonger_box::OK_BUTTON);
    });
  }

  std::string log() { return scratch.read(file_name_of(log_path())); }

  const TempDir* pcs_dir = nullptr;
  std::unique_ptr<MainWindow> window;
};

TEST_F(ClusteringCommandTest, SetUpReportsEveryFaultAtOnceAndShowsTheInformationBox) {
  factorial().last_pcs_path = pcs_dir->file("survey.PCS");
  std::string offered;
  push_dialog_script([&](Dialog& d) {
    offered = d.text(nonger_box::PCS);
    EXPECT_EQ(d.selection(nonger_box::RANDOM), 0);
    type_text(d, nonger_box::PCS, "");
    click(d, nonger_box::INFO);
    click(d, nonger_box::OK_BUTTON);
    type_text(d, nonger_box::PCS, out.file("none.PCS"));
    type_text(d, nonger_box::RUNS, "0");
    type_text(d, nonger_box::KEPT, "4");
    type_text(d, nonger_box::CLASSES, "101");
    click(d, nonger_box::OK_BUTTON);
    // The chooser puts its file in the field; the information box describes it.
    ui->file_answers.push_back({pcs_dir->file("survey.PCS")});
    click(d, nonger_box::CHOOSE_PCS);
    click(d, nonger_box::INFO);
    click(d, nonger_box::CANCEL_BUTTON);
  });
  window->command(CMD_NONGER);
  EXPECT_EQ(shell().command_state, 5);
  EXPECT_EQ(offered, pcs_dir->file("survey.PCS"));
  ASSERT_EQ(ui->boxes.size(), 4u);
  EXPECT_NE(ui->boxes[0].text.find(message(780)), std::string::npos);
  for (int n : {633, 67, 755, 757, 759}) EXPECT_NE(ui->boxes[1].text.find(message(n)), std::string::npos) << n;
  EXPECT_NE(ui->boxes[2].text.find(format_message(message(61), out.file("none.PCS").c_str())), std::string::npos);
  EXPECT_NE(ui->boxes[2].text.find(format_message(message(754), 100)), std::string::npos);
  for (int n : {756, 758}) EXPECT_NE(ui->boxes[2].text.find(message(n)), std::string::npos) << n;
  ASSERT_EQ(ui->file_requests.size(), 1u);
  EXPECT_EQ(ui->file_requests[0].title, message(631));
  EXPECT_EQ(ui->boxes[3].caption, format_message(message(791), pcs_dir->file("survey.PCS").c_str()));
  std::string objects = format_message(message(786), 305);
  while (!objects.empty() && (objects.back() == '\r' || objects.back() == '\n')) objects.pop_back();
  EXPECT_NE(ui->boxes[3].text.find(objects), std::string::npos) << ui->boxes[3].text;
  // Cancelled: nothing runs and nothing holds the analyses.
  EXPECT_EQ(clustering_ui().session, nullptr);
  EXPECT_EQ(running_analysis(), AnalysisKind::NONE);
  EXPECT_EQ(log(), "");
}

TEST_F(ClusteringCommandTest, ChosenClassesAreWrittenAndTheLogReplaysThem) {
  set_up("6", "2", "8");
  out.write("ventrik", "");  // the viewer the class choice starts
  shell().program_dir = out.dir();
  bool written = false;
  std::vector<std::string> tree_launch;
  push_dialog_script([&](Dialog& d) {
    EXPECT_EQ(find_modeless_dialog("NGInfoBox"), nullptr);  // gone when the engine stage ended
    EXPECT_FALSE(d.visible(nonger1_box::CLASSES));
    EXPECT_TRUE(d.visible(nonger1_box::CANCEL_BUTTON));
    click(d, nonger1_box::TREE);
    ASSERT_EQ(ui->launches.size(), 1u);
    tree_launch = ui->launches[0].argv;
    EXPECT_TRUE(d.visible(nonger1_box::CLASSES));
    // While the run waits here, no other clustering and no factorial analysis starts.
    EXPECT_FALSE(window->menu().enabled(CMD_NONGER));
    EXPECT_FALSE(window->menu().enabled(CMD_ACOMP));
    window->command(CMD_NONGER);
    add_survey();
    window->command(CMD_ACOMP);
    ASSERT_EQ(ui->boxes.size(), 2u);
    EXPECT_EQ(ui->boxes[0].text.find(message(865)) != std::string::npos, true) << ui->boxes[0].text;
    EXPECT_EQ(ui->boxes[1].text.find(message(865)) != std::string::npos, true) << ui->boxes[1].text;

    type_text(d, nonger1_box::CLASSES, "99");
    click(d, nonger1_box::APPLY);
    ASSERT_EQ(ui->boxes.size(), 3u);
    // The refusal gives the range the number must lie in: from 2 to the first stored level's classes.
    int upper = 0;
    for (int k = 2; k < 99; ++k)
      if (ui->boxes[2].text.find(format_message(message(937), 99, k)) != std::string::npos) upper = k;
    EXPECT_GE(upper, 3) << ui->boxes[2].text;
    type_text(d, nonger1_box::CLASSES, "3");
    click(d, nonger1_box::APPLY);
    written = wait_until([&] { return d.visible(nonger1_box::VIEWER); });
    EXPECT_EQ(d.text(nonger1_box::TEXT), class_written_text(3));
    EXPECT_FALSE(d.visible(nonger1_box::CANCEL_BUTTON));
    EXPECT_EQ(d.text(nonger1_box::CLASSES), "");
    click(d, nonger1_box::VIEWER);
    // The classes as a variable of the analysed data set: refused while it is not open (the
    // fixture's own "survey" has other cases), then added to it, every case in order (the
    // objects found by their labels).
    ASSERT_TRUE(d.visible(nonger1_box::ADD_CLASSES));
    click(d, nonger1_box::ADD_CLASSES);
    ASSERT_EQ(ui->boxes.size(), 4u);
    EXPECT_NE(ui->boxes[3].text.find(message(1015)), std::string::npos) << ui->boxes[3].text;
    const std::string examples = std::string(KOLM_FIXTURES) + "/../../examples/";
    ASSERT_TRUE(new_data_set_slot());
    ++data_sets().n_open_data_sets;
    DataSet& survey = *current_data_set();
    ASSERT_EQ(load_data_set(survey, {examples + "survey.csv", examples + "survey.TXT", "analysed"}).outcome,
              LoadOutcome::Loaded)
        << diagnostics().text();
    const int vars = survey.n_vars;
    click(d, nonger1_box::ADD_CLASSES);
    ASSERT_EQ(ui->boxes.size(), 4u) << ui->boxes.back().text;
    ASSERT_EQ(survey.n_vars, vars + 1);
    const Variable& classes = survey.vars.back();
    EXPECT_EQ(classes.kind, CATEGORIAL);
    EXPECT_EQ(classes.n_classes, 3);
    EXPECT_EQ(classes.n_valid, 305);  // the objects of the analysis
    EXPECT_EQ(classes.n_valid + classes.n_missing, survey.n_units);
    EXPECT_FALSE(survey.saved);
    click(d, nonger1_box::FINISH);
  });
  ASSERT_TRUE(window->menu().enabled(CMD_NONGER));
  window->command(CMD_NONGER);
  ASSERT_NE(find_modeless_dialog("NGInfoBox"), nullptr);  // up before the run starts
  ASSERT_TRUE(wait_until([] { return clustering_ui().session == nullptr; }));
  ASSERT_TRUE(written);
  EXPECT_EQ(tree_launch, (std::vector<std::string>{shell().program_dir + "graphic", cluster_tree_path(scratch.dir()), "0"}));
  ASSERT_EQ(ui->launches.size(), 2u);
  EXPECT_EQ(ui->launches[1].argv, (std::vector<std::string>{shell().program_dir + "ventrik", out.file("NG03.vnt"), "0"}));
  for (const char* name : {"NGCLAS03.CSV", "NGCLAS03.TXT", "NGCLAS03_XLS.CSV", "NG03.vnt", "NG000.TXT"})
    EXPECT_TRUE(file_exists(out.file(name))) << name;
  EXPECT_TRUE(window->menu().enabled(CMD_NONGER));
  EXPECT_TRUE(window->menu().enabled(CMD_ACOMP));
  EXPECT_EQ(running_analysis(), AnalysisKind::NONE);

  // What the tree display reads: the tree file and the levels file beside it, whose layout it
  // finds alone (2 factors, 305 objects), agreeing level by level.
  ClusterTree tree;
  ASSERT_EQ(read_tree_file(cluster_tree_path(scratch.dir()), tree), TreeReadStatus::Ok);
  LevelsLayout layout;
  ASSERT_EQ(find_levels_layout(cluster_levels_path(scratch.dir()), layout), LevelsReadStatus::Ok);
  EXPECT_EQ(layout.factors, 2);
  EXPECT_EQ(layout.objects, 305);
  ClusterLevelsReader levels;
  ASSERT_EQ(levels.open(cluster_levels_path(scratch.dir()), layout), LevelsReadStatus::Ok);
  StoredLevel level;
  int stored = 0;
  for (; levels.next(level); ++stored) {
    ASSERT_LT(stored, tree.levels());
    const int label = tree.labels[static_cast<size_t>(stored)];
    EXPECT_TRUE(label == 0 || label == level.classes) << stored;
  }
  EXPECT_EQ(levels.status(), LevelsReadStatus::Ok);
  EXPECT_EQ(stored, tree.levels());
  EXPECT_EQ(level.classes, 2);  // the last level stored

  const std::string text = log();
  EXPECT_NE(text.find(std::string(" NONGER") + message(48)), std::string::npos) << text;
  EXPECT_NE(text.find(format_message(message(767), out.dir().c_str())), std::string::npos) << text;
  // The logged command replays the run with kolmbatch: the same class list, byte for byte.
  const size_t at = text.rfind("kolmbatch cluster ");
  ASSERT_NE(at, std::string::npos) << text;
  const std::string line = text.substr(at, text.find('\n', at) - at);
  EXPECT_NE(line.find("--choose 3"), std::string::npos) << line;
  TempDir replay, replay_tmp;
  for (const char* name : {"survey.PCS", "survey.tmp", "survey.vnt"})
    std::filesystem::copy_file(pcs_dir->file(name), replay.file(name));
  const BatchRun run = run_kolmbatch({"cluster", "--pcs", replay.file("survey.PCS"), "--runs", "6", "--kept", "2",
                                      "--classes", "8", "--random-start", "0", "--choose", "3"},
                                     replay.path().string(), replay_tmp.path().string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(replay.read("NGCLAS03.CSV"), out.read("NGCLAS03.CSV"));
  EXPECT_EQ(replay.read("NGCLAS03_XLS.CSV"), out.read("NGCLAS03_XLS.CSV"));
}

TEST_F(ClusteringCommandTest, CancelStopsTheRunWithoutAClassChoice) {
  set_up("200", "3", "40");
  bool asked = false;
  push_dialog_script([&](Dialog& d) {
    asked = true;
    click(d, nonger1_box::FINISH);
  });
  window->command(CMD_NONGER);
  std::shared_ptr<Dialog> progress = find_modeless_dialog("NGInfoBox");
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->text(ng_info_box::LINE_1), "");
  click(*progress, ng_info_box::CANCEL_BUTTON);  // before the worker has made its first step
  ASSERT_TRUE(wait_until([] { return clustering_ui().session == nullptr; }));
  EXPECT_FALSE(asked);
  clear_dialog_scripts();
  EXPECT_EQ(find_modeless_dialog("NGInfoBox"), nullptr);
  EXPECT_EQ(ui->boxes.size(), 0u);  // a cancel shows no message
  const std::string text = log();
  EXPECT_NE(text.find(std::string(" NONGER") + message(1009)), std::string::npos) << text;
  EXPECT_EQ(text.find(std::string(" NONGER") + message(49)), std::string::npos) << text;
  EXPECT_EQ(text.find("kolmbatch cluster"), std::string::npos) << text;
  EXPECT_EQ(running_analysis(), AnalysisKind::NONE);
}

// A .PCS file of an analysis that saved no factor is refused by the set-up itself, which stays open
// with what was typed; the set-up confirmed is offered whole the next time, and the file chooser
// opens in the folder of its file, also once the set-up is forgotten.
TEST_F(ClusteringCommandTest, ASetUpThatCannotRunStaysOpenAndTheConfirmedOneIsOfferedAgain) {
  TempDir zero, tmp;
  const std::string examples = std::string(KOLM_FIXTURES) + "/../../examples/";
  const BatchRun made = run_kolmbatch({"pca", "--param", examples + "survey.TXT", "--data", examples + "survey.csv",
                                       "--out", zero.path().string(), "--active", "4,10", "--factors", "0,2,2,2"},
                                      zero.path().string(), tmp.path().string());
  ASSERT_EQ(made.status, 0) << made.err;
  std::string runs_after_refusal;
  push_dialog_script([&](Dialog& d) {
    type_text(d, nonger_box::PCS, zero.file("survey.PCS"));
    type_text(d, nonger_box::RUNS, "200");
    type_text(d, nonger_box::KEPT, "3");
    type_text(d, nonger_box::CLASSES, "40");
    click(d, nonger_box::OK_BUTTON);  // refused: no coordinates to classify
    runs_after_refusal = d.text(nonger_box::RUNS);
    type_text(d, nonger_box::PCS, out.file("survey.PCS"));
    click(d, nonger_box::OK_BUTTON);
  });
  push_dialog_script([](Dialog& d) { click(d, nonger1_box::FINISH); });
  window->command(CMD_NONGER);
  if (std::shared_ptr<Dialog> progress = find_modeless_dialog("NGInfoBox"))
    click(*progress, ng_info_box::CANCEL_BUTTON);
  ASSERT_TRUE(wait_until([] { return clustering_ui().session == nullptr; }));
  clear_dialog_scripts();
  ASSERT_GE(ui->boxes.size(), 1u);
  EXPECT_NE(ui->boxes[0].text.find(format_message(message(868), zero.file("survey.PCS").c_str())), std::string::npos)
      << ui->boxes[0].text;
  EXPECT_EQ(runs_after_refusal, "200");

  std::vector<std::string> fields;
  push_dialog_script([&](Dialog& d) {
    for (int id : {nonger_box::PCS, nonger_box::RUNS, nonger_box::KEPT, nonger_box::CLASSES}) fields.push_back(d.text(id));
    ui->file_answers.push_back({});
    click(d, nonger_box::CHOOSE_PCS);
    click(d, nonger_box::CANCEL_BUTTON);
  });
  window->command(CMD_NONGER);
  EXPECT_EQ(fields, (std::vector<std::string>{out.file("survey.PCS"), "200", "3", "40"}));
  const std::string folder = folder_of(out.file("survey.PCS"));
  ASSERT_FALSE(ui->file_requests.empty());
  EXPECT_EQ(ui->file_requests.back().initial_dir, folder);
  EXPECT_EQ(remembered_output_folder(OutputKind::CLUSTERING), folder);
  reset_clustering_ui();  // as in a new run of the program, which keeps only the folder
  push_dialog_script([&](Dialog& d) {
    EXPECT_EQ(d.text(nonger_box::RUNS), "");
    ui->file_answers.push_back({});
    click(d, nonger_box::CHOOSE_PCS);
    click(d, nonger_box::CANCEL_BUTTON);
  });
  window->command(CMD_NONGER);
  EXPECT_EQ(ui->file_requests.back().initial_dir, folder);
}

TEST_F(ClusteringCommandTest, TheTreeDisplayStartsOnceWhileItRuns) {
  TempDir tmp;
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before != nullptr ? before : "";
  ::setenv("TMPDIR", tmp.path().c_str(), 1);
  set_up("2", "1", "4");
  size_t after_first = 0, after_second = 0;
  push_dialog_script([&](Dialog& d) {
    click(d, nonger1_box::TREE);
    after_first = ui->launches.size();
    NamedInstance display;  // the display started now holds its name
    ASSERT_TRUE(display.acquire("Graphic_is_running"));
    click(d, nonger1_box::TREE);
    after_second = ui->launches.size();
    click(d, nonger1_box::CANCEL_BUTTON);  // before any choice: the clustering is cancelled
  });
  window->command(CMD_NONGER);
  ASSERT_TRUE(wait_until([] { return clustering_ui().session == nullptr; }));
  if (before != nullptr) ::setenv("TMPDIR", saved.c_str(), 1); else ::unsetenv("TMPDIR");
  EXPECT_EQ(after_first, 1u);
  EXPECT_EQ(after_second, 1u);
  EXPECT_NE(log().find(std::string(" NONGER") + message(1009)), std::string::npos);
}

}  // namespace
}  // namespace kolm
