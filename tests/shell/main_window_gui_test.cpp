/*
 * Drives a real main window through its menu commands and checks what comes out: menu state,
 * status bar, message boxes, pane text, launched programs and the settings file. The base fixture
 * fills a temporary program folder and builds the window on it, and the later fixtures derive from
 * it. Dialog scripts and chooser answers are queued before the command that uses them, because the
 * dialog runs inside that command; the shared ui object then holds the boxes, launches, beeps and
 * help calls to compare. Tests with a worker thread keep the GUI thread processing events until
 * the worker's effect has arrived.
 */
#include "shell/ui/main_window.h"
#include "shell/ui/status_progress.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScrollBar>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <atomic>
#include <map>
#include <thread>

#include "platform/qt/help_window.h"
#include "platform/qt/menu_resource.h"
#include "shell/configuration.h"
#include "shell/menu_state.h"
#include "shell/startup.h"
#include "shell/text_editor.h"
#include "shell/ui/config_box.h"
#include "shell/ui/output_pane.h"
#include "shell_fixture.h"

namespace kolm::test {
namespace {

namespace fs = std::filesystem;

// A program folder with the real message file, the editor and a settings file, and the main
// window built on it as start-up builds it.
class MainWindowTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    reset_dialog_host();
    // The number is looked up at the moment a dialog asks, so the texts follow the string table
    // then loaded.
    set_dialog_text_resolver([](int n) { return std::string(message(n)); });
    // The message file has to be in place before load_string_table() below, and the title and
    // hints are compared with its messages.
    fs::copy_file(std::string(KOLM_BIN_DIR) + "/KOLMSTR.BIN", program.file("KOLMSTR.BIN"));
    make_editor();
    program.write("KOLMEN.INI", "LANGUAGE ENGLISH\nMISSING_VALUE_CODE -9999.\n");
    ASSERT_EQ(load_string_table(), STATUS_OK);
    window = std::make_unique<MainWindow>();
    // A fatal failure here keeps the test body from running with a window that has no menu.
    ASSERT_TRUE(window->load_menu(LANGUAGE_ENGLISH)) << window->menu().error();
    window->command(CMD_SET_TITLE);
    // Greyed by hand so that the language tests can see whether a reloaded menu carries the state
    // over.
    window->menu().set_enabled(CMD_MISSVAL, false);
    // True greys the items that need a data set, and false enables them.
    window->set_data_menu_state(true);
    window->show();
  }
  void TearDown() override {
    // The window goes first, while the dialog host and the shell state it was built on are still
    // there; left to the member's destructor, it would outlive both resets.
    window.reset();
    reset_dialog_host();
    ShellTest::TearDown();
  }
  QString text_of(int id) { return window->menu().action(id)->text(); }
  bool enabled(int id) { return window->menu().enabled(id); }

  std::unique_ptr<MainWindow> window;
};

// Item numbers that the menu must hold in both languages; the numbers stay the same and just the
// texts differ.
const int ALL_ITEMS[] = {92, 4, 5, 6, 319, 320, 93, 310, 311, 7, 8, 17, 200, 9,
                         10, 11, 13, 14, 15, 18, 37, 47, 20, 22, 23, 26, 28, 29};

TEST_F(MainWindowTest, StartsWithTitleMenusAndGreyedDataItems) {
  EXPECT_EQ(window->windowTitle().toStdString(), message(30));
  EXPECT_EQ(window->status_text(), "Ready");
  // English has to come last, because the check of item 26 below reads its English text.
  for (int language : {LANGUAGE_ITALIAN, LANGUAGE_ENGLISH}) {
    ASSERT_TRUE(window->load_menu(language)) << window->menu().error();
    EXPECT_EQ(window->menu().popups().size(), 6);
    for (int id : ALL_ITEMS) EXPECT_NE(window->menu().action(id), nullptr) << language << ": item " << id;
  }
  EXPECT_EQ(text_of(26).toStdString().substr(0, 8), "&Display");
  // The menu has just been loaded again, so the greying is set anew before it is checked.
  window->set_data_menu_state(true);
  for (int id : data_menu_items()) EXPECT_FALSE(enabled(id)) << id;
  for (int id : {4, 7, 8, 9, 10, 11, 15, 17, 26, 28, 29, 310}) EXPECT_TRUE(enabled(id)) << id;
  window->set_data_menu_state(false);
  for (int id : data_menu_items()) EXPECT_TRUE(enabled(id)) << id;
}

TEST_F(MainWindowTest, MenuItemsShowTheirMessageInTheStatusBar) {
  // hover() fires the action's signal without a pointer. The hint is the message whose number
  // equals the command id.
  window->menu().action(CMD_VIEW_LOG)->hover();
  EXPECT_EQ(window->status_text().toStdString(), message(CMD_VIEW_LOG));
}

// F1 on a highlighted item of an open menu.
void press_f1_on(ResourceMenu& menu, int id) {
  QAction* item = menu.action(id);
  ASSERT_NE(item, nullptr);
  // The key goes to the popup that holds the item, with the item made active first, because the
  // key event itself does not say which item is meant.
  for (QMenu* popup : menu.popups()) {
    if (!popup->actions().contains(item)) continue;
    popup->popup(QPoint(0, 0));
    popup->setActiveAction(item);
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(popup, &f1);
    popup->hide();
    return;
  }
  // This ends the helper but not the calling test, which goes on with its next step.
  FAIL() << "item " << id << " is in no popup";
}

TEST_F(MainWindowTest, ContextHelpOnlyWithTheClassicHelpKind) {
  shell().help_path = "/help/KOLMENG.html";
  // The same four gestures run under both help kinds, and the recorded calls are cleared in
  // between so each kind is judged alone.
  for (int kind : {HELP_WINHELP, HELP_HTMLHELP}) {
    shell().settings.help_kind = kind;
    ui->help_calls.clear();
    press_f1_on(window->menu(), CMD_LOAD_DATA_SET);
    press_f1_on(window->menu(), CMD_VENTRIK);
    press_f1_on(window->menu(), CMD_ABOUT);  // past the items that have pop-up topics
    QContextMenuEvent right_click(QContextMenuEvent::Mouse, QPoint(10, 10), window->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(window.get(), &right_click);
    using Calls = std::vector<std::pair<std::string, int>>;
    if (kind == HELP_WINHELP) {
      // Four gestures give three calls: the About item adds none, and the right click on the
      // window itself asks for topic 700.
      EXPECT_EQ(ui->help_calls, (Calls{{shell().help_path, 1004}, {shell().help_path, 1026},
                                       {shell().help_path, 700}}));
    } else {
      EXPECT_EQ(ui->help_calls, Calls{});
    }
  }
}

TEST_F(MainWindowTest, DataCommandsWithoutDataSetWarnAndKeepTheirState) {
  // 99 is a marker value: finding it afterwards shows that the refused command did not set a state
  // of its own.
  shell().command_state = 99;
  window->command(CMD_ACOMP);
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_EQ(ui->boxes[0].text, message(188));
  EXPECT_EQ(shell().command_state, 99);
}

// A menu command no feature serves yet says so; once a handler is registered it runs instead.
// The menu gets an item whose id no feature serves.
TEST_F(MainWindowTest, CommandsWithoutHandlerSayTheyAreNotAvailableYet) {
  constexpr int UNSERVED = 777;
  // The item number in this menu text must equal UNSERVED, or the command would count as one that
  // the menu does not hold.
  scratch.write("unserved.menu", "popup \"Later\"\nitem 777 \"Not built yet\"\nend\n");
  ASSERT_TRUE(window->menu().load(scratch.file("unserved.menu")));
  ui->boxes.clear();
  window->command(UNSERVED);
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_EQ(ui->boxes[0].text, message(896));
  bool served = false;
  // The handler keeps a reference to a local variable, so it must not run after this test ends.
  window->register_command(UNSERVED, [&served] { served = true; });
  ui->boxes.clear();
  window->command(UNSERVED);
  EXPECT_TRUE(served);
  EXPECT_TRUE(ui->boxes.empty());
  window->command(CMD_CLOSE_PROGRESS);  // internal ids are no menu commands
  // An id that is in no menu is passed over silently, unlike item 777, which the menu holds and
  // which got the message before it had a handler.
  window->command(12345);
  EXPECT_TRUE(ui->boxes.empty());
}

TEST_F(MainWindowTest, SettingsSwitchLanguageAtOnceAndBack) {
  // The English title is copied now, since message(30) gives the Italian one after the switch.
  const std::string english_title = message(30);
  push_dialog_script([](Dialog& d) {
    EXPECT_EQ(d.text(config_box::MISSING_CODE), "-9999.");
    EXPECT_FALSE(d.enabled(config_box::EDITOR_PATH));
    // The language constant doubles as the position in the list, so the order of the list must
    // match the constants.
    choose_item(d, config_box::LANGUAGE_LIST, LANGUAGE_ITALIAN);
    click(d, config_box::OK_BUTTON);
  });
  window->command(CMD_SETTINGS);
  EXPECT_EQ(shell().settings.language, LANGUAGE_ITALIAN);
  EXPECT_TRUE(shell().language_changed);
  EXPECT_TRUE(text_of(CMD_LOAD_DATA_SET).contains("Apri"));
  EXPECT_EQ(window->windowTitle().toStdString(), message(30));
  // The switch loads a new menu, and the item greyed in SetUp has to be greyed in that one too.
  EXPECT_FALSE(enabled(CMD_MISSVAL));
  EXPECT_FALSE(enabled(CMD_SAVE_DATA_SET)) << "no data set is open";
  // The fixture wrote this keyword with a single blank, so finding the padded form shows that the
  // file was written again.
  EXPECT_NE(program.read("KOLMEN.INI").find("LANGUAGE               ITALIANO\n"), std::string::npos);
  EXPECT_EQ(pane_line_count(), 1u) << "the change of language is written on the pane";

  push_dialog_script([](Dialog& d) {
    choose_item(d, config_box::LANGUAGE_LIST, LANGUAGE_ENGLISH);
    click(d, config_box::OK_BUTTON);
  });
  window->command(CMD_SETTINGS);
  EXPECT_EQ(shell().settings.language, LANGUAGE_ENGLISH);
  EXPECT_TRUE(text_of(CMD_LOAD_DATA_SET).contains("Load"));
  EXPECT_EQ(window->windowTitle().toStdString(), english_title);
  EXPECT_TRUE(ui->boxes.empty());

  // Only the help kind: the file changes, the menu and the pane do not.
  push_dialog_script([](Dialog& d) {
    choose_item(d, config_box::HELP_KIND_LIST, HELP_HTMLHELP);
    click(d, config_box::OK_BUTTON);
  });
  // Text and line count are taken just before the command, as the two language changes above have
  // already altered the pane.
  const QString load_text = text_of(CMD_LOAD_DATA_SET);
  const size_t lines = pane_line_count();
  window->command(CMD_SETTINGS);
  EXPECT_TRUE(shell().help_kind_changed);
  EXPECT_NE(program.read("KOLMEN.INI").find("HELPTYPE               HTMLHELP\n"), std::string::npos);
  EXPECT_EQ(text_of(CMD_LOAD_DATA_SET), load_text);
  EXPECT_EQ(pane_line_count(), lines);
}

TEST_F(MainWindowTest, StatusBarHintFollowsTheLanguage) {
  // Queues the script first and then runs the command that opens the dialog; the other way round,
  // the dialog would find no script.
  auto switch_to = [this](int language) {
    push_dialog_script([language](Dialog& d) {
      choose_item(d, config_box::LANGUAGE_LIST, language);
      click(d, config_box::OK_BUTTON);
    });
    window->command(CMD_SETTINGS);
  };
  // The item is hovered just once. After each switch the hint must be fetched again by its message
  // number, without another hover.
  window->menu().action(CMD_VIEW_LOG)->hover();
  const QString english = window->status_text();
  switch_to(LANGUAGE_ITALIAN);
  EXPECT_EQ(window->status_text().toStdString(), message(CMD_VIEW_LOG));
  EXPECT_NE(window->status_text(), english);
  switch_to(LANGUAGE_ENGLISH);
  EXPECT_EQ(window->status_text(), english);
}

TEST_F(MainWindowTest, UnwritableSettingsFileLeavesTheSettingsInForce) {
  // The folder does not exist, so writing the settings fails, while the window and its messages
  // are already loaded from the real one.
  shell().program_dir = program.dir() + "no-such-folder/";
  push_dialog_script([](Dialog& d) {
    choose_item(d, config_box::LANGUAGE_LIST, LANGUAGE_ITALIAN);
    d.set_text(config_box::N_CLASSES, "9");
    click(d, config_box::OK_BUTTON);
  });
  // Called directly rather than through the menu command, to see the result 0 for settings that
  // were not saved.
  EXPECT_EQ(settings_dialog(), 0);
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_NE(ui->boxes[0].text.find("no-such-folder/KOLMEN.INI"), std::string::npos);
  EXPECT_EQ(shell().settings.language, LANGUAGE_ENGLISH);
  // The 9 typed in the dialog is dropped and the earlier 6 stays, just as the language does: a
  // failed write applies none of the choices checked here.
  EXPECT_EQ(shell().settings.default_n_classes, 6);
  EXPECT_FALSE(shell().language_changed);
  EXPECT_TRUE(text_of(CMD_LOAD_DATA_SET).contains("Load"));
}

TEST_F(MainWindowTest, SettingsInputErrorKeepsTheDialogOpenAndCancelChangesNothing) {
  const std::string before = program.read("KOLMEN.INI");
  bool still_open = false;
  // The script goes on after the refused OK, which works because the dialog is still open. It
  // notes the state in a captured variable, as the dialog is gone once the command returns.
  push_dialog_script([&](Dialog& d) {
    choose_item(d, config_box::LANGUAGE_LIST, LANGUAGE_ITALIAN);
    type_text(d, config_box::N_CLASSES, "101");
    click(d, config_box::OK_BUTTON);
    still_open = d.has_control(config_box::OK_BUTTON) && d.text(config_box::N_CLASSES) == "101";
    click(d, config_box::CANCEL_BUTTON);
  });
  window->command(CMD_SETTINGS);
  EXPECT_TRUE(still_open);
  ASSERT_EQ(ui->boxes.size(), 1u);
  // 101 is one above the limit of 100 that the message names.
  EXPECT_EQ(ui->boxes[0].text, std::string(message(259)) + format_message(message(330), 100));
  EXPECT_EQ(shell().settings.language, LANGUAGE_ENGLISH);
  EXPECT_EQ(program.read("KOLMEN.INI"), before);
}

TEST_F(MainWindowTest, ReadOnlySettingsFileIsNotOffered) {
  // Replacing the permissions leaves the owner's read bit alone, so no write bit remains.
  fs::permissions(program.file("KOLMEN.INI"), fs::perms::owner_read, fs::perm_options::replace);
  bool opened = false;
  // The dialog should not open. If it does, the script records that and cancels, so the test fails
  // instead of waiting for input.
  push_dialog_script([&](Dialog& d) {
    opened = true;
    click(d, config_box::CANCEL_BUTTON);
  });
  window->command(CMD_SETTINGS);
  EXPECT_FALSE(opened);
  // The unused script must be removed, or it would answer the next dialog that some other test
  // opens.
  clear_dialog_scripts();
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_EQ(ui->boxes[0].caption, "KOLMEN warning!");
  EXPECT_NE(ui->boxes[0].text.find("is read-only"), std::string::npos);
}

TEST_F(MainWindowTest, PlaneViewerStartsWithPlaneAndLanguage) {
  program.write("plane.vnt", "x");
  // Each command takes one queued answer, so the second run below queues the same file again.
  ui->file_answers.push_back({program.file("plane.vnt")});
  window->command(CMD_VENTRIK);
  // The viewer has not been created yet, so this first run must end in an error box naming its
  // full path, with no launch.
  const std::string viewer = program_file_name(program.dir() + "ventrik.exe");
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_EQ(ui->boxes[0].text, format_message(message(841), viewer.c_str()));
  EXPECT_EQ(ui->boxes[0].caption, "Error");
  EXPECT_TRUE(ui->launches.empty());
  EXPECT_EQ(pane_line_count(), 0u) << "nothing is written";

  // A file under the viewer's name is what turns the second run from the error box into a launch.
  program.write(file_name_of(viewer), "#!/bin/sh\n");
  shell().settings.language = LANGUAGE_ITALIAN;
  ui->file_answers.push_back({program.file("plane.vnt")});
  window->command(CMD_VENTRIK);
  ASSERT_EQ(ui->launches.size(), 1u);
  // The viewer gets the plane file and then the language as a number, here 1 for Italian.
  EXPECT_EQ(ui->launches[0].argv, (std::vector<std::string>{viewer, program.file("plane.vnt"), "1"}));
  EXPECT_FALSE(ui->launches[0].wait);
  EXPECT_EQ(shell().command_state, 16);
  EXPECT_EQ(pane_text(), " VENTRIK" + std::string(message(48)) + "\n") << "the outcome is on the pane";
}

TEST_F(MainWindowTest, ViewLogOpensItPlainAndKeepsLogging) {
  // Without a log the command beeps and launches nothing, so the launch counted below belongs to
  // the second call.
  window->command(CMD_VIEW_LOG);
  EXPECT_EQ(ui->beeps, 1) << "no log yet";
  ASSERT_TRUE(open_log(true));
  window->command(CMD_VIEW_LOG);
  ASSERT_EQ(ui->launches.size(), 1u);
  const auto& argv = ui->launches[0].argv;
  ASSERT_EQ(argv.size(), 11u);
  EXPECT_EQ(argv[1], log_path());
  EXPECT_EQ(argv[5], "1");
  // Viewing must not close the log, or the lines written afterwards would be lost.
  EXPECT_TRUE(log_is_open());
}

TEST_F(MainWindowTest, WorkerClosesTheProgressDialog) {
  // The About box stands in for a progress dialog here; its handler returns false for each event,
  // so it does nothing to close itself.
  window->set_progress_dialog(open_modeless_dialog("AboutBox", [](Dialog&, const DialogEvent&) { return false; }));
  ASSERT_NE(window->progress_dialog(), nullptr);
  // The worker just sends the command. The GUI thread must keep processing events until the dialog
  // is gone and join afterwards, since joining first could leave both threads waiting for each
  // other.
  std::thread worker([&] { window->send_command(CMD_CLOSE_PROGRESS, NOTIFY_CLOSE_PROGRESS); });
  while (window->progress_dialog() != nullptr) QApplication::processEvents();
  worker.join();
  EXPECT_EQ(find_modeless_dialog("AboutBox"), nullptr);
}

TEST_F(MainWindowTest, AboutBoxShowsItsMessages) {
  std::string banner, last;
  // The texts are copied out inside the script, because the dialog no longer exists when the
  // command returns.
  push_dialog_script([&](Dialog& d) {
    banner = d.text(60);
    last = d.text(68);
    click(d, 1);
  });
  window->command(CMD_ABOUT);
  EXPECT_EQ(banner, message(426));
  EXPECT_EQ(last, message(815));
}

TEST_F(MainWindowTest, DialogResourcesHoldTheControlsTheProceduresUse) {
  using K = ControlKind;
  const std::pair<int, K> config[] = {
      {311, K::Combo}, {327, K::Combo}, {312, K::Edit},   {313, K::Edit},          {322, K::Edit},
      {324, K::List},  {325, K::DefaultButton},            {326, K::Button},        {315, K::Button},
      {316, K::Label}, {328, K::Label}, {317, K::Label},  {318, K::Label},         {320, K::Label},
      {321, K::Label}, {323, K::Label}};
  std::map<int, K> found;
  for (const ControlInfo& c : dialog_resource_controls("ConfigBox")) found[c.id] = c.kind;
  // The count is tested first, because found[id] alone would insert a missing control with a
  // default kind.
  for (const auto& [id, kind] : config) EXPECT_TRUE(found.count(id) && found[id] == kind) << "ConfigBox " << id;
  // Without this, controls of the first dialog could pass for controls of the second.
  found.clear();
  for (const ControlInfo& c : dialog_resource_controls("AboutBox")) found[c.id] = c.kind;
  for (int id = 60; id <= 68; ++id) EXPECT_EQ(found.count(id), 1u) << "AboutBox " << id;
  EXPECT_EQ(found[1], K::DefaultButton);
}

// The pane holds the whole session as text: lines, a continued line, the newest line in view
// unless the user scrolled up to read, and text to select, copy and find.
TEST_F(MainWindowTest, PaneKeepsEveryLineAsTextToScrollCopyAndFind) {
  PaneView* view = window->pane()->view();
  // A fixed size makes sure that the 200 lines below do not fit and the pane has to scroll.
  window->resize(900, 500);
  print_line("first line", 0, 1);
  // The last argument is 0, which leaves the line open, so " done" continues it; 1 closes the
  // line.
  print_line(" NONGER", 1, 0);
  print_line(" done", 1, 1);
  EXPECT_EQ(view->toPlainText().toStdString(), "first line\n NONGER done\n");
  // Two lines are already there, so "line k" stands in block 2 + k, counted from 0. The find
  // checks below rely on this.
  for (int k = 0; k < 200; ++k) print_line("line " + std::to_string(k), 0, 1);
  QScrollBar* bar = view->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << "more lines than the pane shows: it scrolls";
  EXPECT_EQ(bar->value(), bar->maximum()) << "the newest line is in view";
  // Moving the bar off its end counts as reading; from then on new lines must not pull the view
  // down.
  bar->setValue(0);
  print_line("while reading", 0, 1);
  EXPECT_EQ(bar->value(), 0) << "a user reading older lines is not moved";
  QKeyEvent page_down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
  QApplication::sendEvent(view, &page_down);
  EXPECT_GT(bar->value(), 0) << "Page Down scrolls";

  // Select all and copy through the Edit menu.
  QApplication::clipboard()->clear();
  window->command(CMD_SELECT_ALL);
  window->command(CMD_COPY);
  const QString copied = QApplication::clipboard()->text();
  EXPECT_TRUE(copied.startsWith("first line\n NONGER done\nline 0")) << copied.left(40).toStdString();
  EXPECT_TRUE(copied.contains("while reading"));

  // Find: the bar opens, Enter finds the next place, a missing text turns it red and beeps.
  window->command(CMD_FIND);
  QLineEdit* find = window->pane()->find_edit();
  ASSERT_TRUE(find->isVisible());
  find->setText("line 19");
  EXPECT_TRUE(window->pane()->find(false));
  EXPECT_EQ(view->textCursor().selectedText(), "line 19");
  const int first = view->textCursor().blockNumber();
  EXPECT_EQ(first, 2 + 19);
  window->command(CMD_FIND_NEXT);
  EXPECT_EQ(view->textCursor().blockNumber(), 2 + 190) << "line 190 comes next";
  for (int k = 191; k <= 199; ++k) window->command(CMD_FIND_NEXT);
  window->command(CMD_FIND_NEXT);
  EXPECT_EQ(view->textCursor().blockNumber(), first) << "after line 199, once round, line 19 again";
  find->setText("nowhere");
  // The count is taken here, so that beeps from the earlier searches do not matter.
  const int beeps = ui->beeps;
  EXPECT_FALSE(window->pane()->find(false));
  EXPECT_TRUE(find->property("notFound").toBool());
  EXPECT_EQ(ui->beeps, beeps + 1);
  EXPECT_EQ(view->textCursor().blockNumber(), first) << "the last place found stays selected";
}

}  // namespace
}  // namespace kolm::test

namespace kolm::test {
namespace {

class StartUpWindowTest : public MainWindowTest {};

TEST_F(StartUpWindowTest, ForcedSettingsDialogDecidesWhetherTheProgramGoesOn) {
  // The flag makes prepare_main_window() open the settings dialog. The second call relies on it
  // still being set after the cancelled first one.
  shell().reconfigure_needed = true;
  push_dialog_script([](Dialog& d) { click(d, config_box::CANCEL_BUTTON); });
  EXPECT_FALSE(prepare_main_window(*window));

  push_dialog_script([](Dialog& d) { click(d, config_box::OK_BUTTON); });
  ASSERT_TRUE(prepare_main_window(*window));
  EXPECT_FALSE(shell().reconfigure_needed);
  EXPECT_EQ(program.read("KOLMEN.INI"), configuration_text()) << "the confirmed settings are written";
  EXPECT_EQ(window->windowTitle().toStdString(), message(30));
  EXPECT_FALSE(enabled(CMD_MISSVAL));
  EXPECT_FALSE(enabled(CMD_ACOMP));
  // The whole pane is compared, so this also shows that the cancelled call printed nothing.
  EXPECT_EQ(pane_text(), std::string(message(1072)) + "\n" + log_status_line() + "\n")
      << "how to begin, then where the log is";
}

}  // namespace
}  // namespace kolm::test

namespace kolm::test {
namespace {

class FileCommandsTest : public MainWindowTest {};

TEST_F(FileCommandsTest, ChoosersFeedTheWorkingFolderAndTheEditor) {
  // Choosing a working folder can move the process's current folder, so the old one is noted here
  // and restored below, before the temporary folder goes away.
  const std::string here = current_dir();
  TempDir work;
  ui->folder_answers.push_back(work.dir());
  window->command(CMD_WORKING_DIR);
  EXPECT_EQ(shell().working_dir, work.dir());
  // The chosen folder is also written to a file of its own, as one line.
  EXPECT_EQ(scratch.read("kostore.ini"), work.dir() + "\n");
  ui->folder_answers.push_back("");  // cancelled: nothing changes
  window->command(CMD_WORKING_DIR);
  EXPECT_EQ(shell().working_dir, work.dir());
  make_current_folder(here);

  ui->file_answers.push_back({"/w/notes.txt"});
  window->command(CMD_EDIT_TEXT_FILE);
  ASSERT_EQ(ui->file_requests.size(), 1u);
  EXPECT_EQ(ui->file_requests[0].title, message(479));
  EXPECT_EQ(ui->file_requests[0].filters.size(), 8u);
  EXPECT_EQ(ui->file_requests[0].filters.back().pattern, "*.*");
  window->command(CMD_NEW_TEXT_FILE);
  ASSERT_EQ(ui->launches.size(), 2u);
  // The editor is expected with the same arguments that editor_arguments() builds for the chosen
  // file.
  EXPECT_EQ(ui->launches[0].argv, editor_arguments("/w/notes.txt", 1, EDITOR_NO_WAIT, 0));
  ASSERT_EQ(ui->launches[1].argv.size(), 11u);
  EXPECT_EQ(ui->launches[1].argv[1], "") << "the editor without a file";
}

}  // namespace
}  // namespace kolm::test

namespace kolm::test {
namespace {

class PaneThreadTest : public MainWindowTest {};

TEST_F(PaneThreadTest, WorkerLinesReachThePaneWhileTheWindowPaints) {
  auto* pane = window->findChild<PaneWidget*>();
  ASSERT_NE(pane, nullptr);
  // Atomic, because the worker sets it while the GUI thread polls it.
  std::atomic<bool> done = false;
  std::thread worker([&] {
    // The false outcome ends the line with message 49, which the expected text below uses.
    for (int i = 0; i < 3; ++i) print_outcome("NONGER", false);
    done = true;
  });
  // Painting and event processing go on while the worker prints, so that the two overlap.
  while (!done) {
    pane->repaint();
    QApplication::processEvents();
  }
  worker.join();
  // Lines can still be queued when the worker sets done, so the events are processed once more
  // before counting.
  QApplication::processEvents();
  EXPECT_EQ(pane_line_count(), 3u);
  const std::string line = " NONGER" + std::string(message(49));
  EXPECT_EQ(pane->view()->toPlainText().toStdString(), line + "\n" + line + "\n" + line + "\n");
}

}  // namespace
}  // namespace kolm::test

namespace kolm::test {
namespace {

// Long passes show how far they are in the status bar, which gets its text back afterwards.
TEST_F(MainWindowTest, StatusBarShowsTheProgressOfALongPass) {
  ASSERT_EQ(status_progress(), window->status_progress());
  EXPECT_TRUE(status_progress()->advance("reading", 4096, 320000));
  EXPECT_EQ(window->status_text(), "4096 / 320000");
  // A total of 0 means the length is unknown, and then just the count is shown.
  EXPECT_TRUE(status_progress()->advance("reading", 8192, 0));
  EXPECT_EQ(window->status_text(), "8192");
  // Ending the pass gives the status bar its former text back and removes the progress window.
  end_status_progress();
  EXPECT_EQ(window->status_text(), "Ready");
  EXPECT_TRUE(window->findChildren<QProgressDialog*>().isEmpty());
}

// A long pass can be stopped: its window's Stop button makes the next step of the pass answer no.
TEST_F(MainWindowTest, StopButtonStopsALongPass) {
  // The first step of a pass creates its progress window, so exactly one must exist afterwards.
  EXPECT_TRUE(status_progress()->advance("reading", 4096, 320000));
  const QList<QProgressDialog*> dialogs = window->findChildren<QProgressDialog*>();
  ASSERT_EQ(dialogs.size(), 1);
  EXPECT_EQ(dialogs[0]->labelText(), "Working: 4096 of 320000");
  QPushButton* stop = nullptr;
  // The button is looked up by its text, as the Qt class offers no call that returns it.
  for (QPushButton* button : dialogs[0]->findChildren<QPushButton*>()) {
    if (button->text() == "Stop") stop = button;
  }
  ASSERT_NE(stop, nullptr);
  stop->click();
  // The click itself interrupts nothing: the pass learns of it from the false returned by its next
  // step, so the caller has to check that result.
  EXPECT_FALSE(status_progress()->advance("reading", 8192, 320000));
  end_status_progress();
  EXPECT_TRUE(window->findChildren<QProgressDialog*>().isEmpty());
  EXPECT_TRUE(status_progress()->advance("reading", 4096, 320000));  // the next pass starts afresh
  end_status_progress();
}

}  // namespace
}  // namespace kolm::test

namespace kolm::test {
namespace {

// Exit ends the event loop, and so the program, also while a window without owner (the help
// window) is open.
TEST_F(MainWindowTest, ExitEndsTheProgramWhileTheHelpWindowIsOpen) {
  HelpWindow help;
  help.show();
  // The zero timer fires once exec() is running; an exit requested before the loop starts would
  // have no effect.
  QTimer::singleShot(0, window.get(), [this] { window->command(CMD_EXIT); });
  QTimer guard;
  guard.setSingleShot(true);
  // If the loop does not end by itself within three seconds, it ends with code 99, so a hang shows
  // up as a failed comparison with 0.
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  guard.start(3000);
  EXPECT_EQ(QApplication::exec(), 0);
  // Exit must also have run the shell's clean-up, not just ended the loop.
  EXPECT_TRUE(shell().cleanup_done);
  EXPECT_FALSE(help.isVisible());
}

}  // namespace
}  // namespace kolm::test
