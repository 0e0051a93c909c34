// The main window around the open data sets: the side panel that lists them with their variables
// and follows loads, selections, closes and projects; files opened from the command line, a drop
// or the recent-files list, and that list kept in the settings file.

// Before the toolkit, whose "slots" keyword would meet a field of that name.
#include "shell/project_file.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "datasets/data_set_fixture.h"
#include "datasets/ui/load_data_box.h"
#include "datasets/ui/save_data_box.h"
#include "platform/byte_io.h"
#include "platform/paths.h"
#include "platform/qt/dialog_host.h"
#include "platform/qt/menu_resource.h"
#include "shell/configuration.h"
#include "shell/file_opening.h"
#include "shell/menu_state.h"
#include "shell/output.h"
#include "shell/recent_files.h"
#include "shell/ui/data_sets_panel.h"
#include "shell/ui/main_window.h"
#include "utilities/ui/select1_dlg_box.h"

namespace kolm {
namespace {

namespace fs = std::filesystem;
using test::DataSetTest;

std::string example(const std::string& name) { return std::string(KOLM_FIXTURES) + "/../../examples/" + name; }

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class MainWindowDataSetsTest : public DataSetTest {
 protected:
  void SetUp() override {
    DataSetTest::SetUp();
    reset_output();
    reset_dialog_host();
    set_dialog_text_resolver([](int n) { return std::string(message(n)); });
    shell().program_dir = program.dir();
    // Settings read from the program folder's file: what the window remembers is written there.
    program.write("KOLMEN.INI", "LANGUAGE ENGLISH\nMISSING_VALUE_CODE -9999.\n");
    remembered().from_file = true;
    window = std::make_unique<MainWindow>();
    ASSERT_TRUE(window->load_menu(LANGUAGE_ENGLISH)) << window->menu().error();
    window->set_data_menu_state(true);
    window->show();
    ui->box_answers.assign(8, ANSWER_NO);  // never open the error listing
  }
  void TearDown() override {
    window.reset();
    reset_dialog_host();
    reset_output();
    DataSetTest::TearDown();
  }
  QTreeWidget* tree() { return window->data_sets_panel()->tree(); }
  // The data-set lines of the panel, as shown.
  std::vector<std::string> listed() {
    std::vector<std::string> names;
    for (int k = 0; k < tree()->topLevelItemCount(); ++k) names.push_back(tree()->topLevelItem(k)->text(0).toStdString());
    return names;
  }
  std::string line_of(const std::string& name) {
    const DataSet& set = *data_set_at(find_data_set(name));
    return format_message(message(1075), set.name.c_str(), static_cast<int>(set.n_units), set.n_vars);
  }
  QStringList recent_texts() {
    QStringList texts;
    for (QAction* a : window->recent_menu()->actions()) {
      if (a->isVisible() && !a->isSeparator() && a != window->menu().action(CMD_NO_RECENT_FILE)) texts.push_back(a->text());
    }
    return texts;
  }

  test::TempDir program;
  std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowDataSetsTest, ThePanelFollowsLoadsSelectionsAndCloses) {
  auto* empty = window->data_sets_panel()->findChild<QLabel*>("noDataSet");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->text().toStdString(), message(1072)) << "the empty window says how to begin";
  EXPECT_EQ(static_cast<QStackedWidget*>(window->data_sets_panel()->widget())->currentWidget(), empty);

  window->open_files({example("survey.csv")});  // its description beside it: loaded at once
  window->open_files({example("households.TXT")});  // the description given: the data beside it
  ASSERT_EQ(data_sets().n_open_data_sets, 2);
  EXPECT_EQ(listed(), (std::vector<std::string>{line_of("survey"), line_of("households")}));
  EXPECT_EQ(static_cast<QStackedWidget*>(window->data_sets_panel()->widget())->currentWidget(), tree());

  // The variables of a data set: number, short name, long name, kind and valid values.
  const DataSet& survey = *data_set_at(find_data_set("survey"));
  QTreeWidgetItem* top = tree()->topLevelItem(0);
  ASSERT_EQ(top->childCount(), survey.n_vars);
  EXPECT_TRUE(top->isExpanded()) << "a data set just opened shows its variables";
  for (int k = 0; k < survey.n_vars; ++k) {
    const Variable& v = survey.vars[static_cast<size_t>(k)];
    const QTreeWidgetItem* line = top->child(k);
    EXPECT_EQ(line->text(0).toInt(), k + 1);
    EXPECT_EQ(line->text(1).toStdString(), v.short_name);
    EXPECT_EQ(line->text(3).toInt(), v.n_valid);
    EXPECT_EQ(line->text(4).toStdString(), v.long_name);
  }
  EXPECT_EQ(top->child(0)->text(2), "ID");
  EXPECT_EQ(top->child(1)->text(2), "CATEGORIAL (4)");
  EXPECT_EQ(top->child(2)->text(2), "COUNT");
  EXPECT_EQ(top->child(3)->text(2), "QUANTITATIVE");
  EXPECT_EQ(tree()->headerItem()->text(4).toStdString(), std::string(message(1074)).substr(std::string(message(1074)).rfind('|') + 1));
  EXPECT_LT(survey.vars[3].n_valid, survey.n_units) << "the sample has missing incomes: valid counts differ";

  // A collapsed data set stays collapsed when the panel is built again.
  top->setExpanded(false);
  tree()->setCurrentItem(tree()->topLevelItem(1)->child(2));

  // Select Cases from the menu: the new data set appears.
  push_dialog_script([](Dialog& d) {
    using namespace select1_dlg_box;
    choose_item(d, SOURCE, 0);
    choose_item(d, NAMED, 0);
    choose_item(d, LETTERS, 0);
    type_text(d, NAME, "older");
    type_text(d, CONDITION, "A3 > 60");
    click(d, OK_BUTTON);
  });
  window->command(CMD_SELECT);
  ASSERT_NE(find_data_set("older"), -1) << diagnostics().text();
  EXPECT_EQ(listed(), (std::vector<std::string>{line_of("survey"), line_of("households"), line_of("older")}));
  EXPECT_FALSE(tree()->topLevelItem(0)->isExpanded());
  ASSERT_NE(tree()->currentItem(), nullptr);
  EXPECT_EQ(DataSetsPanel::slot_of(tree()->currentItem()), find_data_set("households"));
  EXPECT_EQ(DataSetsPanel::variable_of(tree()->currentItem()), 2) << "the current line stays";

  // Closing one through File > Close a Data Set.
  push_dialog_script([](Dialog& d) {
    choose_item(d, save_data_box::DATA_SETS, 1);
    click(d, save_data_box::OK_BUTTON);
  });
  window->command(CMD_CLOSE_DATA_SET);
  EXPECT_EQ(find_data_set("households"), -1);
  EXPECT_EQ(listed(), (std::vector<std::string>{line_of("survey"), line_of("older")}));

  window->command(CMD_CLOSE_ALL);
  EXPECT_TRUE(listed().empty());
  EXPECT_EQ(static_cast<QStackedWidget*>(window->data_sets_panel()->widget())->currentWidget(), empty);
}

TEST_F(MainWindowDataSetsTest, DoubleClicksShowStatisticsAndTheDataView) {
  window->open_files({example("shops.csv"), example("shops.TXT")});
  ASSERT_EQ(data_sets().n_open_data_sets, 1);
  QTreeWidgetItem* top = tree()->topLevelItem(0);
  ui->launches.clear();
  emit tree()->itemDoubleClicked(top->child(1), 0);
  ASSERT_EQ(ui->launches.size(), 1u);
  const std::string report = ui->launches[0].argv[1];
  EXPECT_EQ(report.substr(report.size() - 5), ".stat");
  const std::string text = read_file(report);
  const DataSet& shops = *data_set_at(0);
  EXPECT_NE(text.find(shops.vars[1].long_name), std::string::npos) << "the variable's own report";
  EXPECT_EQ(text.find(shops.vars[2].long_name), std::string::npos) << "and no other's";

  emit tree()->itemDoubleClicked(top, 0);
  ASSERT_EQ(ui->launches.size(), 2u);
  const std::string view = ui->launches[1].argv[1];
  EXPECT_EQ(view.substr(view.size() - 4), ".dat");
  EXPECT_TRUE(fs::exists(view));
}

TEST_F(MainWindowDataSetsTest, RecentFilesAreKeptInTheSettingsFileAndOpenAgain) {
  ASSERT_NE(window->recent_menu(), nullptr);
  EXPECT_TRUE(recent_texts().isEmpty());
  EXPECT_TRUE(window->menu().action(CMD_NO_RECENT_FILE)->isVisible());

  window->open_files({example("survey.csv")});
  window->open_files({example("shops.csv")});
  ASSERT_EQ(data_sets().n_open_data_sets, 2);
  const QStringList texts = recent_texts();
  ASSERT_GE(texts.size(), 2);
  EXPECT_EQ(texts[0], "&1 shops.csv  (shops.TXT)") << "the newest first";
  EXPECT_EQ(texts[1], "&2 survey.csv  (survey.TXT)");
  EXPECT_FALSE(window->menu().action(CMD_NO_RECENT_FILE)->isVisible());
  const std::string settings = program.read("KOLMEN.INI");
  EXPECT_NE(settings.find("RECENT_DATA_SET        \"" + example("shops.csv") + "\" \"" + example("shops.TXT") + "\"\n"),
            std::string::npos)
      << settings;
  EXPECT_EQ(settings.rfind("LANGUAGE               ENGLISH\n", 0), 0u) << "the settings themselves stay";

  // The next run reads them back, in order, and the batch front still reads the file.
  const std::vector<RecentFile> before = recent_files();
  remembered() = RememberedSettings{};
  read_remembered_settings(program.file("KOLMEN.INI"));
  EXPECT_EQ(recent_files(), before);
  ASSERT_EQ(recent_files().size(), 2u);
  EXPECT_EQ(recent_files()[0], (RecentFile{false, example("shops.csv"), example("shops.TXT")}));
  Settings read;
  {
    FilePtr file = open_file(program.file("KOLMEN.INI"), "rb");
    ASSERT_EQ(parse_settings(file.get(), read).status, STATUS_OK) << "kolmbatch passes over the remembered lines";
  }
  remembered().from_file = true;

  // Choosing one opens it again (here after it was closed).
  window->command(CMD_CLOSE_ALL);
  window->recent_menu()->actions().at(1)->trigger();  // the hidden placeholder, then "&1 shops.csv"
  EXPECT_NE(find_data_set("shops"), -1);

  // One that has gone is taken off the list, with a word to the user.
  program.write("gone.csv", "1,2\n");
  program.write("gone.TXT", "VARIABLE \"a\" A QUANTITATIVE\nVARIABLE \"b\" B QUANTITATIVE\n");
  remember_recent_file({false, program.file("gone.csv"), program.file("gone.TXT")});
  fs::remove(program.file("gone.csv"));
  ui->boxes.clear();
  window->open_recent({false, program.file("gone.csv"), program.file("gone.TXT")});
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_EQ(ui->boxes[0].text, format_message(message(1094), program.file("gone.csv").c_str()));
  for (const RecentFile& f : recent_files()) EXPECT_NE(f.path, program.file("gone.csv"));
  EXPECT_EQ(program.read("KOLMEN.INI").find("gone.csv"), std::string::npos);

  // Ten at most.
  for (int k = 0; k < 12; ++k) remember_recent_file({true, program.file(format_text("p%d.apf", k)), ""});
  EXPECT_EQ(recent_files().size(), RECENT_FILE_LIMIT);
  EXPECT_EQ(recent_files().front().path, program.file("p11.apf"));
}

// Each analysis keeps its own output folder, in the settings file for the next run; a folder gone
// since sends its chooser to the working folder.
TEST_F(MainWindowDataSetsTest, EachAnalysisKeepsItsOutputFolderAcrossRuns) {
  for (const char* folder : {"f", "c", "t"}) fs::create_directories(program.file(folder));
  remember_output_folder(program.file("f"));
  remember_output_folder_of(program.file("c/x.PCS"), OutputKind::CLUSTERING);
  remember_output_folder(program.file("t"), OutputKind::TABLES);
  const std::string settings = program.read("KOLMEN.INI");
  for (const auto& [key, folder] : {std::pair{"OUTPUT_FOLDER          ", program.file("f")},
                                    std::pair{"CLUSTERING_FOLDER      ", folder_of(program.file("c/x.PCS"))},
                                    std::pair{"TABLES_FOLDER          ", program.file("t")}}) {
    EXPECT_NE(settings.find(std::string(key) + "\"" + folder + "\"\n"), std::string::npos) << settings;
  }
  Settings read;
  {
    FilePtr file = open_file(program.file("KOLMEN.INI"), "rb");
    ASSERT_EQ(parse_settings(file.get(), read).status, STATUS_OK) << "kolmbatch passes over the folders";
  }
  remembered() = RememberedSettings{};
  read_remembered_settings(program.file("KOLMEN.INI"));
  EXPECT_EQ(remembered_output_folder(), program.file("f"));
  EXPECT_EQ(remembered_output_folder(OutputKind::CLUSTERING), folder_of(program.file("c/x.PCS")));
  EXPECT_EQ(output_chooser_folder(OutputKind::TABLES), program.file("t"));
  fs::remove(program.file("t"));
  EXPECT_EQ(output_chooser_folder(OutputKind::TABLES), shell().working_dir);
}

TEST_F(MainWindowDataSetsTest, ADroppedProjectOrDataFileOpensAsFromTheCommandLine) {
  // A project written by the package, dropped on the window.
  window->open_files({example("survey.csv")});
  ASSERT_EQ(write_project_file(program.file("both.apf")), STATUS_OK);
  window->command(CMD_CLOSE_ALL);
  ASSERT_EQ(data_sets().n_open_data_sets, 0);
  auto drop = [this](const std::string& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    // As the pointer brings the file in and lets it go over the window.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    ASSERT_TRUE(enter.isAccepted()) << "the window takes files";
    QDropEvent event(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &event);
    QApplication::processEvents();  // the drop ends before the file opens
  };
  drop(program.file("both.apf"));
  EXPECT_EQ(data_sets().n_open_data_sets, 1);
  EXPECT_EQ(listed(), std::vector<std::string>{line_of("survey")});
  EXPECT_TRUE(recent_files().front().project);

  // A data file without a description beside it: the load dialog asks for the rest.
  program.write("lonely.csv", "1,2\n3,4\n");
  std::string data_entry, param_entry, name_entry;
  push_dialog_script([&](Dialog& d) {
    data_entry = d.text(load_data_box::DATA_PATH);
    param_entry = d.text(load_data_box::PARAM_PATH);
    name_entry = d.text(load_data_box::NAME);
    click(d, load_data_box::CANCEL_BUTTON);
  });
  drop(program.file("lonely.csv"));
  EXPECT_EQ(data_entry, program.file("lonely.csv"));
  EXPECT_EQ(param_entry, "");
  EXPECT_EQ(name_entry, "lonely");
  EXPECT_EQ(data_sets().n_open_data_sets, 1);

  // A file that is not there is reported.
  ui->boxes.clear();
  window->open_files({program.file("nothing.csv")});
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_NE(ui->boxes[0].text.find(format_message(message(1092), program.file("nothing.csv").c_str())), std::string::npos);
}

// What a file is, by its content, and which files open it.
TEST_F(MainWindowDataSetsTest, FilesAreKnownByTheirContent) {
  program.write("dict.dcf", "[Dictionary]\nVersion=1\n");
  program.write("dict.dat", "12345\n");
  program.write("odd.name", "\"a.csv\" \"a.TXT\" \"a\"\n");
  EXPECT_EQ(file_role(example("survey.TXT")), FileRole::Description);
  EXPECT_EQ(file_role(example("survey.csv")), FileRole::Data);
  EXPECT_EQ(file_role(program.file("dict.dcf")), FileRole::Description);
  EXPECT_EQ(file_role(program.file("odd.name")), FileRole::Project);
  EXPECT_EQ(file_role(program.file("missing")), FileRole::Missing);
  EXPECT_EQ(file_role(program.dir()), FileRole::Missing) << "a folder is no file";

  const FileOpening dictionary = plan_file_opening({program.file("dict.dcf")});
  EXPECT_EQ(dictionary.param_path, program.file("dict.dcf"));
  EXPECT_EQ(dictionary.data_path, program.file("dict.dat"));
  EXPECT_EQ(dictionary.name, "dict");
  const FileOpening named = plan_file_opening({example("survey.TXT"), example("survey_followup.csv")});
  EXPECT_EQ(named.data_path, example("survey_followup.csv")) << "a second file names the other half";
  EXPECT_EQ(named.name, "survey_followup");
}

}  // namespace
}  // namespace kolm
