// Commands 13 and 14 through the main window: the set-up, the short names, the run with its
// factor counts, the outcome lines and the result dialog that starts the viewer.

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "datasets/load_data_set.h"
#include "factorial_dialogs_fixture.h"
#include "support/batch_run.h"
#include "support/result_files.h"
#include "platform/paths.h"
#include "shell/menu_state.h"
#include "shell/output.h"
#include "shell/ui/main_window.h"

namespace kolm {
namespace {

using test::FactorialDialogTest;
using namespace test;

// The words of a command line as a POSIX shell splits them (single quotes only, as the log writes).
std::vector<std::string> shell_words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  // quoted holds while inside a pair of quotes. any records that a word has begun, which
  // word.empty() cannot tell: '' gives one empty word, while two spaces in a row give none.
  bool quoted = false, any = false;
  for (char c : line) {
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
  // The last word has no space after it, so the loop has not stored it yet.
  if (any) words.push_back(word);
  return words;
}

class FactorialCommandTest : public FactorialDialogTest {
 protected:
  void SetUp() override {
    // The window comes last here and goes first in TearDown, so it does not outlive the log and
    // the program state it was made over.
    FactorialDialogTest::SetUp();
    reset_output();
    ASSERT_TRUE(open_log(false));
    window = std::make_unique<MainWindow>();
  }
  void TearDown() override {
    window.reset();
    reset_output();
    FactorialDialogTest::TearDown();
  }
  std::unique_ptr<MainWindow> window;
};

TEST_F(FactorialCommandTest, WithoutADataSetNothingOpens) {
  for (int command : {CMD_ACOMP, CMD_ACORR}) {
    // Cleared in each pass, so that the single box counted below belongs to this command and not
    // to the one before.
    ui->boxes.clear();
    window->command(command);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].text, message(188));
    EXPECT_EQ(afatt_result_dialog(), nullptr);
  }
}

TEST_F(FactorialCommandTest, CancelledSetUpWritesNothing) {
  add_survey();
  // The script is queued before the command, because the dialog opens and closes inside
  // window->command().
  push_dialog_script([](Dialog& d) { click(d, afatt_dlg_box::CANCEL_BUTTON); });
  window->command(CMD_ACORR);
  EXPECT_EQ(shell().command_state, 4);
  EXPECT_EQ(scratch.read(file_name_of(log_path())), "");
  EXPECT_EQ(afatt_result_dialog(), nullptr);
}

TEST_F(FactorialCommandTest, PrincipalComponentsRunToTheViewer) {
  EXPECT_TRUE(new_data_set_slot());
  DataSet& set = *current_data_set();
  const std::string fixtures = std::string(KOLM_FIXTURES) + "/datasets/";
  ASSERT_EQ(load_data_set(set, {fixtures + "report.csv", fixtures + "report.txt", "report"}).outcome,
            LoadOutcome::Loaded);
  ++data_sets().n_open_data_sets;

  QObject owner;
  // The short names' window opens inside window->command(), where the test has no turn of its own,
  // so a timer looks for it every 5 ms. The timer belongs to owner and ends with the test.
  auto* names = new QTimer(&owner);  // confirms the short names when their window shows
  names->setInterval(5);
  QObject::connect(names, &QTimer::timeout, [names] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && w->objectName() == "TForm1") {
        // Stopped before the click, so that a later tick cannot press the button a second time.
        names->stop();
        w->findChild<QPushButton*>("Button1")->click();
      }
    }
  });
  names->start();
  push_dialog_script([&](Dialog& d) {
    select_lines(d, afatt_dlg_box::AVAILABLE_LIST, {0, 1});  // Score and Weight
    click(d, afatt_dlg_box::AVAILABLE_TO_ACTIVE);
    type_text(d, afatt_dlg_box::FOLDER, out.dir());
    click(d, afatt_dlg_box::OK_BUTTON);
  });
  // Stays -1 if the factor-count dialog never opens, which the check for at least 1 then catches.
  // The script changes the objects count alone, so the plane count of the run must be the one
  // offered.
  int offered = -1;
  push_dialog_script([&](Dialog& d) {
    offered = std::stoi(d.text(my_afatt_box::PLANE));
    type_text(d, my_afatt_box::OBJECTS, "1");
    click(d, my_afatt_box::OK_BUTTON);
  });
  window->command(CMD_ACOMP);

  EXPECT_GE(offered, 1);
  const FactorialState& s = factorial();
  EXPECT_EQ(s.params.n_factors_objects, 1);
  EXPECT_EQ(s.params.n_factors_plane, offered);
  ASSERT_FALSE(s.last_plane_path.empty());
  EXPECT_TRUE(file_exists(s.last_plane_path));
  EXPECT_TRUE(file_exists(s.last_report_path));
  const std::string log = scratch.read(file_name_of(log_path()));
  EXPECT_NE(log.find(format_text("%s\n%s <%s>\n", message(623), message(624), s.output_dir.c_str())),
            std::string::npos)
      << log;

  // The log's kolmbatch command replays the run: the same files, written by the batch front.
  const size_t at = log.rfind("kolmbatch pca ");
  // The last such command in the log is the one for this run. It is cut at its line end, its
  // program name is dropped, and its --out folder is replaced, so that the replay does not
  // overwrite the files it is compared with.
  ASSERT_NE(at, std::string::npos) << log;
  std::vector<std::string> words = shell_words(log.substr(at, log.find('\n', at) - at));
  ASSERT_GT(words.size(), 2u);
  words.erase(words.begin());
  TempDir replay, batch_tmp;
  const auto out_option = std::find(words.begin(), words.end(), "--out");
  ASSERT_NE(out_option, words.end());
  EXPECT_EQ(*(out_option + 1), s.output_dir);
  *(out_option + 1) = replay.path().string();
  const BatchRun run = run_kolmbatch(words, replay.path().string(), batch_tmp.path().string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(replay.read("report.vnt"), out.read("report.vnt"));
  // Both reports open with the date and time of their run, so the first 30 characters are left
  // out.
  EXPECT_EQ(replay.read(file_name_of(s.last_report_path)).substr(30), out.read(file_name_of(s.last_report_path)).substr(30));
  // The .PCS head stores the paths of its companion files, so two folders cannot give equal bytes.
  // The comparison is told both folders and allows numbers to differ by 1e-12.
  const BinaryDifference pcs = compare_pcs_files(out.file("report.PCS"), replay.file("report.PCS"),
                                                 replay.path().string(), s.output_dir, 1e-12);
  EXPECT_TRUE(pcs.same) << pcs.where;

  std::shared_ptr<Dialog> results = afatt_result_dialog();
  ASSERT_NE(results, nullptr);
  const size_t before = ui->launches.size();
  // An empty file named ventrik in the program folder is enough: the check reads the recorded
  // launch and its arguments.
  out.write("ventrik", "");
  shell().program_dir = out.dir();
  click(*results, afatt_result_dlg_box::VIEWER);
  ASSERT_EQ(ui->launches.size(), before + 1);
  EXPECT_EQ(ui->launches.back().argv, (std::vector<std::string>{out.file("ventrik"), s.last_plane_path, "0"}));
}

}  // namespace
}  // namespace kolm
