#pragma once
// Which menu items depend on an open data set, as data the main window applies to its menu.

#include <functional>
#include <string>
#include <vector>

namespace kolm {

// Menu command ids of the main window.
enum MenuCommand : int {
  CMD_LOAD_DATA_SET = 4,
  CMD_SAVE_DATA_SET = 5,
  CMD_CLOSE_DATA_SET = 6,
  CMD_WORKING_DIR = 7,
  CMD_EDIT_TEXT_FILE = 8,
  CMD_VIEW_LOG = 9,
  CMD_SETTINGS = 10,
  CMD_EXIT = 11,
  CMD_ACOMP = 13,
  CMD_ACORR = 14,
  CMD_NONGER = 15,
  CMD_NEW_TEXT_FILE = 17,
  CMD_CROSSTAB = 18,
  CMD_MERGE = 20,
  CMD_MISSVAL = 22,
  CMD_SELECT = 23,
  CMD_VENTRIK = 26,
  CMD_HELP = 28,
  CMD_ABOUT = 29,
  CMD_CORREL = 37,
  CMD_DISTRIB = 47,
  CMD_DATA_SETS_HEADING = 92,
  CMD_PROJECTS_HEADING = 93,
  CMD_EXCEL_TEXT = 200,
  CMD_LOAD_PROJECT = 310,
  CMD_SAVE_PROJECT = 311,
  CMD_SAVE_ALL = 319,
  CMD_CLOSE_ALL = 320,
  // Internal commands, not on the menu.
  CMD_CLOSE_PROGRESS = 938,
  NOTIFY_CLOSE_PROGRESS = 939,
  CMD_SET_TITLE = 2999,
};

// The items greyed while no data set is open, in the order they are set.
const std::vector<int>& data_menu_items();

// Commands that refuse to open their dialog while no data set is open (message 188).
bool command_needs_data_set(int id);

// True when a data set is open; otherwise shows message 188 in a warning box and returns false.
bool require_data_set();

// The command_state a command sets before its dialog opens; 0 for commands that set none.
int command_state_for(int id);

// Greys (greyed true) or enables every item of data_menu_items() through enable(id, on).
void set_data_menu_state(const std::function<void(int id, bool enabled)>& enable, bool greyed);

// The menu resource name for a language: "MENUENG" or "MENUITA".
std::string menu_name(int language);

}  // namespace kolm
