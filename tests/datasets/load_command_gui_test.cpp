// The main window's "Load a Data Set" command from the menu to the open data sets, the menu and
// the log; the picker's Data, Doc and Stats buttons; what the settings and the end of the run do
// to loaded data sets; line breaks of message texts in Qt.

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data_set_fixture.h"
#include "datasets/cache_layout.h"
#include "datasets/ui/data_set_lists.h"
#include "datasets/ui/data_set_picker.h"
#include "datasets/ui/load_data_box.h"
#include "platform/qt/dialog_host.h"
#include "platform/qt/menu_resource.h"
#include "platform/qt/qt_ui.h"
#include "shell/menu_state.h"
#include "shell/output.h"
#include "shell/ui/config_box.h"
#include "shell/ui/main_window.h"

namespace kolm {
namespace {

namespace fs = std::filesystem;
using namespace load_data_box;
using test::DataSetTest;

std::string example(const std::string& name) { return std::string(KOLM_FIXTURES) + "/../../examples/" + name; }

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The user fills the three entries and presses OK.
DialogScript fill_and_load(const std::string& stem, const std::string& data_ext, const std::string& name) {
  return [=](Dialog& d) {
    type_text(d, DATA_PATH, example(stem + data_ext));
    type_text(d, PARAM_PATH, example(stem + ".TXT"));
    type_text(d, NAME, name);
    click(d, OK_BUTTON);
  };
}

class LoadCommandTest : public DataSetTest {
 protected:
  void SetUp() override {
    DataSetTest::SetUp();
    reset_output();
    reset_dialog_host();
    set_dialog_text_resolver([](int n) { return std::string(message(n)); });
    shell().program_dir = program.dir();
    window = std::make_unique<MainWindow>();
    ASSERT_TRUE(window->load_menu(LANGUAGE_ENGLISH)) << window->menu().error();
    window->set_data_menu_state(true);
    ui->box_answers.assign(8, ANSWER_NO);  // never open the error listing
  }
  void TearDown() override {
    window.reset();
    reset_dialog_host();
    reset_output();
    DataSetTest::TearDown();
  }
  bool data_items_enabled(bool expected) {
    for (int id : data_menu_items()) {
      if (window->menu().enabled(id) != expected) return false;
    }
    return true;
  }
  int open_slots() const {
    int n = 0;
    for (const auto& set : data_sets().open_data_sets) n += set != nullptr;
    return n;
  }

  test::TempDir program;
  std::unique_ptr<MainWindow> window;
};

TEST_F(LoadCommandTest, LoadsDataSetsBesideEachOtherAndRefusesADuplicateName) {
  ASSERT_TRUE(open_log(false));
  const size_t first_lines = pane_line_count();
  push_dialog_script(fill_and_load("survey", ".csv", "survey"));
  window->command(CMD_LOAD_DATA_SET);
  ASSERT_EQ(data_sets().n_open_data_sets, 1);
  const DataSet& survey = *data_set_at(0);
  EXPECT_EQ(survey.name, "survey");
  EXPECT_EQ(survey.n_units, 320);
  EXPECT_TRUE(fs::exists(cache_path(survey)));
  EXPECT_TRUE(data_items_enabled(true));
  EXPECT_GT(pane_line_count(), first_lines) << "the load is written on the pane";

  push_dialog_script(fill_and_load("households", ".dat", "households"));
  window->command(CMD_LOAD_DATA_SET);
  ASSERT_EQ(data_sets().n_open_data_sets, 2);
  EXPECT_EQ(data_set_at(1)->name, "households");
  EXPECT_EQ(data_set_at(0)->name, "survey") << "the first data set stays where it was";

  // Another case of an open name: refused in the dialog, which stays open until cancelled.
  bool stayed_open = false;
  push_dialog_script([&](Dialog& d) {
    fill_and_load("shops", ".csv", "SURVEY")(d);
    stayed_open = d.has_control(OK_BUTTON) && d.text(NAME) == "SURVEY";
    click(d, CANCEL_BUTTON);
  });
  const size_t boxes_before = ui->boxes.size();
  window->command(CMD_LOAD_DATA_SET);
  EXPECT_TRUE(stayed_open);
  ASSERT_EQ(ui->boxes.size(), boxes_before + 1);
  EXPECT_NE(ui->boxes.back().text.find(format_message(message(185), "SURVEY")), std::string::npos);
  EXPECT_EQ(data_sets().n_open_data_sets, 2);
  EXPECT_EQ(open_slots(), 2) << "the refused load gives its slot back";
  EXPECT_TRUE(data_items_enabled(true));

  close_log();
  const std::string log = read_file(log_path());
  const std::string households_line =
      format_message(message(398), "households", static_cast<int>(data_set_at(1)->n_units));
  EXPECT_NE(log.find(format_message(message(398), "survey", 320)), std::string::npos) << log;
  EXPECT_NE(log.find(households_line), std::string::npos) << log;
  EXPECT_EQ(log.find("SURVEY"), std::string::npos) << "a refused load is not logged";
}

TEST_F(LoadCommandTest, CancelFreesTheSlotAndWhatTheDialogLeftOnIt) {
  files.write("bad.TXT", "FIELD_DELIMITER COMMA\nVARIABLE \"a\" COUNT\nCLASSES 0\n");
  push_dialog_script([&](Dialog& d) {
    type_text(d, DATA_PATH, example("shops.csv"));
    type_text(d, PARAM_PATH, files.file("bad.TXT"));
    type_text(d, NAME, "bad");
    click(d, OK_BUTTON);  // faulty description: the dialog stays
    click(d, CANCEL_BUTTON);
  });
  const size_t lines = pane_line_count();
  window->command(CMD_LOAD_DATA_SET);
  EXPECT_EQ(data_sets().n_open_data_sets, 0);
  EXPECT_EQ(open_slots(), 0);
  EXPECT_TRUE(data_items_enabled(false));
  EXPECT_EQ(pane_line_count(), lines) << "nothing is written";

  // The slot is taken again by the next load, which succeeds.
  push_dialog_script(fill_and_load("shops", ".csv", "shops"));
  window->command(CMD_LOAD_DATA_SET);
  EXPECT_EQ(data_sets().n_open_data_sets, 1);
  ASSERT_NE(data_set_at(0), nullptr);
  EXPECT_EQ(data_set_at(0)->name, "shops");
}

// A picker as analysis dialogs carry it: list of data sets and the three buttons.
bool picker_proc(Dialog& dialog, const DialogEvent& event) {
  if (event.kind == DialogEventKind::Init) {
    list_data_sets(dialog, data_set_picker::LIST);
    return true;
  }
  if (event.kind != DialogEventKind::Command || event.notify != Notify::Clicked) return false;
  return serve_picker_button(dialog, event.id);
}

TEST_F(LoadCommandTest, PickerButtonsShowTheChosenDataSetsFilesAndTheEndOfTheRunRemovesThem) {
  push_dialog_script(fill_and_load("shops", ".csv", "shops"));
  window->command(CMD_LOAD_DATA_SET);
  push_dialog_script(fill_and_load("households", ".dat", "households"));
  window->command(CMD_LOAD_DATA_SET);
  ASSERT_EQ(data_sets().n_open_data_sets, 2);
  const std::string base = cache_path(*data_set_at(1));
  ui->launches.clear();

  push_dialog_script([](Dialog& d) {
    click(d, data_set_picker::DATA_BUTTON);  // nothing chosen yet: nothing happens
    choose_item(d, data_set_picker::LIST, 1);
    for (int id : {data_set_picker::DATA_BUTTON, data_set_picker::DOC_BUTTON, data_set_picker::STATS_BUTTON}) {
      click(d, id);
    }
  });
  run_modal_dialog("AfattDlgBox", picker_proc);
  EXPECT_EQ(data_sets().current_data_set, 1);
  ASSERT_EQ(ui->launches.size(), 3u);
  const char* const suffixes[] = {".dat", ".doc", ".stat"};
  for (size_t i = 0; i < 3; ++i) {
    const std::string file = base + suffixes[i];
    ASSERT_GE(ui->launches[i].argv.size(), 2u);
    EXPECT_EQ(ui->launches[i].argv[1], file);
    EXPECT_GT(fs::file_size(file), 0u) << file;
  }
  EXPECT_NE(read_file(base + ".doc").find("VARIABLE"), std::string::npos);
  EXPECT_EQ(ui->wait_cursor_depth, 0);

  // Closing the main window frees every data set with its scratch files.
  program.write("KOLMEN.INI", "");
  window->close();
  EXPECT_EQ(open_slots(), 0);
  for (const char* suffix : {"", ".dat", ".doc", ".stat"}) EXPECT_FALSE(fs::exists(base + suffix)) << suffix;
}

TEST_F(LoadCommandTest, NewDefaultClassesReachLoadedDataSets) {
  push_dialog_script(fill_and_load("survey", ".csv", "survey"));
  window->command(CMD_LOAD_DATA_SET);
  ASSERT_EQ(data_sets().n_open_data_sets, 1);
  DataSet& set = *data_set_at(0);
  const auto follows_default = [&]() -> Variable* {
    for (Variable& v : set.vars) {
      if (v.is_numeric() && v.classes_default) return &v;
    }
    return nullptr;
  };
  Variable* variable = follows_default();
  ASSERT_NE(variable, nullptr) << "the example has a variable with default classes";
  ASSERT_NE(variable->n_classes, 4);

  program.write("KOLMEN.INI", "LANGUAGE ENGLISH\nMISSING_VALUE_CODE -9999.\n");
  push_dialog_script([](Dialog& d) {
    type_text(d, config_box::N_CLASSES, "4");
    click(d, config_box::OK_BUTTON);
  });
  window->command(CMD_SETTINGS);
  EXPECT_EQ(variable->n_classes, 4);
  EXPECT_EQ(variable->thresholds.size(), 5u);
  EXPECT_TRUE(data_items_enabled(true)) << "a data set is still open";
}

// Message texts keep a line break as a carriage return; Qt shows it only as a line feed.
TEST_F(LoadCommandTest, LineBreaksOfMessagesShowInBoxesAndDialogs) {
  ASSERT_NE(std::string(message(87)).find('\r'), std::string::npos);
  files.write("bad.TXT", "FIELD_DELIMITER COMMA\nVARIABLE \"a\" COUNT\nCLASSES 0\nCLASSES 0\n");
  QString error_text, error_file;
  push_dialog_script([&](Dialog& d) {
    type_text(d, DATA_PATH, example("shops.csv"));
    type_text(d, PARAM_PATH, files.file("bad.TXT"));
    type_text(d, NAME, "bad");
    click(d, OK_BUTTON);
    auto box = std::dynamic_pointer_cast<QtDialog>(find_modeless_dialog("MyDialogBox"));
    ASSERT_NE(box, nullptr);
    error_text = static_cast<QPlainTextEdit*>(box->control_widget(ERROR_TEXT))->toPlainText();
    error_file = static_cast<QLabel*>(box->control_widget(ERROR_FILE))->text();
    click(d, CANCEL_BUTTON);
  });
  window->command(CMD_LOAD_DATA_SET);
  EXPECT_FALSE(error_text.contains('\r')) << error_text.toStdString();
  EXPECT_GE(error_text.count('\n'), 1) << error_text.toStdString();
  EXPECT_FALSE(error_file.contains('\r'));
  // The box quotes the first faulty line as the file has it, numbered as the errors number it.
  const std::vector<std::string> lines = {"FIELD_DELIMITER COMMA", "VARIABLE \"a\" COUNT", "CLASSES 0", "CLASSES 0"};
  int quoted = 0;
  for (int n = 1; n <= 4; ++n) {
    std::string shown_line = format_message(message(933), n, lines[static_cast<size_t>(n - 1)].c_str());
    while (!shown_line.empty() && (shown_line.back() == '\n' || shown_line.back() == '\r')) shown_line.pop_back();
    if (error_file.contains(QString::fromStdString(shown_line))) quoted = n;
  }
  EXPECT_GT(quoted, 0) << error_file.toStdString();
  EXPECT_TRUE(error_text.contains(QString::fromStdString(format_text("%d", quoted)))) << error_text.toStdString();

  QtUi qt_ui;
  set_ui(&qt_ui);
  QString shown;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (box == nullptr || !box->isVisible()) continue;
      shown = box->text();
      box->accept();
    }
  });
  qt_ui.message_box("one\rtwo\r\nthree\n", "caption", BOX_OK);
  set_ui(&ui.get());
  EXPECT_EQ(shown, "one\ntwo\nthree\n");
}

}  // namespace
}  // namespace kolm
