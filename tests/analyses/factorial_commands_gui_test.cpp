// Commands 13 and 14 through the main window: the set-up, the short names, the run with its
// factor counts, the outcome lines and the result dialog that starts the viewer.

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "datasets/load_data_set.h"
#include "factorial_dialogs_fixture.h"
#include "platform/paths.h"
#include "shell/menu_state.h"
#include "shell/output.h"
#include "shell/ui/main_window.h"

namespace kolm {
namespace {

using test::FactorialDialogTest;

class FactorialCommandTest : public FactorialDialogTest {
 protected:
  void SetUp() override {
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
    ui->boxes.clear();
    window->command(command);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].text, message(188));
    EXPECT_EQ(afatt_result_dialog(), nullptr);
  }
}

TEST_F(FactorialCommandTest, CancelledSetUpWritesNothing) {
  add_survey();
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
  auto* names = new QTimer(&owner);  // confirms the short names when their window shows
  names->setInterval(5);
  QObject::connect(names, &QTimer::timeout, [names] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && w->objectName() == "TForm1") {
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

  std::shared_ptr<Dialog> results = afatt_result_dialog();
  ASSERT_NE(results, nullptr);
  const size_t before = ui->launches.size();
  out.write("ventrik", "");
  shell().program_dir = out.dir();
  click(*results, afatt_result_dlg_box::VIEWER);
  ASSERT_EQ(ui->launches.size(), before + 1);
  EXPECT_EQ(ui->launches.back().argv, (std::vector<std::string>{out.file("ventrik"), s.last_plane_path, "0"}));
}

}  // namespace
}  // namespace kolm
