#pragma once
// The main window: the menu bar built from the language's menu resource, the status bar that
// shows each menu item's message, the output pane, the panel of open data sets, and the dispatch
// of every menu command. Files dropped on it open as the command line's do.

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/progress.h"
#include "platform/dialog.h"
#include "shell/recent_files.h"

class QLabel;
class QMenu;

namespace kolm {

class DataSetsPanel;
class PaneWidget;
class ResourceMenu;

constexpr int STATUS_BAR_ID = 1000;

// Menu items of the main window beyond the package's own commands; their ids are also the
// numbers of their status-bar messages.
enum WindowCommand : int {
  CMD_COPY = 1083,
  CMD_SELECT_ALL = 1084,
  CMD_FIND = 1085,
  CMD_FIND_NEXT = 1086,
  CMD_DATA_SETS_PANEL = 1087,
  CMD_NO_RECENT_FILE = 1089,  // the placeholder of the empty recent-files list
};

class MainWindow : public QMainWindow {
 public:
  MainWindow();
  ~MainWindow() override;

  // Replaces the menu bar with the menu resource of the language; false when it cannot be read.
  bool load_menu(int language);
  ResourceMenu& menu() { return *menu_; }
  // Greys or enables the items that need an open data set.
  void set_data_menu_state(bool greyed);

  // Serves a command id as the menu would; notify is the notification code of internal commands.
  void command(int id, int notify = 0);
  // The same from any thread: the call waits until the GUI thread has served it.
  void send_command(int id, int notify);
  // Where later features plug in their commands; replaces any handler held for the id. A menu
  // command without a handler tells the user that it is not available yet.
  void register_command(int id, std::function<void()> handler);

  QString status_text() const;
  PaneWidget* pane() const { return pane_; }
  DataSetsPanel* data_sets_panel() const { return panel_; }
  // The File menu's list of recent files, rebuilt whenever that list changes.
  QMenu* recent_menu() const { return recent_menu_; }
  void rebuild_recent_menu();
  // Opens a data set, a dictionary's data set or a project from files given from outside the
  // menus (the command line, a drop, the recent list): see plan_file_opening.
  void open_files(const std::vector<std::string>& paths);
  void open_recent(const RecentFile& file);
  // Shows the open data sets again; every command ends with it.
  void refresh_data_sets();
  Progress* status_progress() { return status_progress_.get(); }
  void set_progress_dialog(std::shared_ptr<Dialog> dialog) { progress_dialog_ = std::move(dialog); }
  const std::shared_ptr<Dialog>& progress_dialog() const { return progress_dialog_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void install_commands();
  void install_window_commands();
  void show_select_text(int value);
  void show_popup_text(int index);
  // What the menu resource cannot say: shortcuts, the recent-files list, the panel's check.
  void complete_menu();
  void store_layout();
  // The title and the status-bar hint in the language of the message table.
  void show_texts();

  PaneWidget* pane_ = nullptr;
  DataSetsPanel* panel_ = nullptr;
  QMenu* recent_menu_ = nullptr;
  QLabel* status_ = nullptr;
  int status_message_ = -1;  // the message the status bar shows, -1 while it shows "Ready"
  std::unique_ptr<ResourceMenu> menu_;
  std::map<int, std::function<void()>> commands_;
  std::shared_ptr<Dialog> progress_dialog_;
  std::unique_ptr<Progress> status_progress_;
};

// Start-up from the window on: its menu, the forced settings dialog when the settings file needs
// it (false when the user cancels it: the program ends), title, greyed items, the window shown
// and the pane's first line saying where the log is.
bool prepare_main_window(MainWindow& window);

// The main window while it exists (null before and after), for the dialogs that change it.
MainWindow* main_window();

// Commands served by the shell itself (main_window_commands.cpp). The load command takes the
// entries its dialog opens with, for data sets opened from outside the menu.
struct LoadBoxEntries;
void command_load_data_set();
void load_data_set_from(const LoadBoxEntries& entries);
void command_working_dir();
void command_edit_text_file();
void command_new_text_file();
void command_view_log();
void command_settings();
void command_display_planes();
void command_help();

// Saving and closing data sets (data_set_commands.cpp) and projects (project_commands.cpp).
void install_data_set_commands(MainWindow& window);
void install_project_commands(MainWindow& window);
// Loads the project in path as File > Load a Project does once its file is chosen.
void load_project(const std::string& path);

// The settings dialog "ConfigBox" (config_box.cpp): 1 when confirmed and applied, 0 otherwise.
int settings_dialog();
// The about box "AboutBox" (about_box.cpp).
void about_box();

}  // namespace kolm
