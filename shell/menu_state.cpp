/*
 * Holds the rules that tie menu commands to open data sets: which items are greyed together, which
 * commands need an open set, and the number or menu name that goes with a command or a language.
 */
#include "shell/menu_state.h"

#include <algorithm>

#include "datasets/data_set.h"
#include "platform/ui_port.h"
#include "core/shell_state.h"
#include "core/string_table.h"

namespace kolm {

const std::vector<int>& data_menu_items() {
  static const std::vector<int> items = {CMD_SAVE_DATA_SET, CMD_CLOSE_DATA_SET, CMD_SAVE_ALL,
                                         CMD_CLOSE_ALL,     CMD_SAVE_PROJECT,   CMD_ACOMP,
                                         CMD_ACORR,         CMD_CROSSTAB,       CMD_CORREL,
                                         CMD_DISTRIB,       CMD_MERGE,          CMD_SELECT};
  return items;
}

bool command_needs_data_set(int id) {
  // The save, close and project items of data_menu_items() are not listed here, although they are
  // greyed together with these.
  static const int needing[] = {CMD_ACOMP,  CMD_ACORR,   CMD_CROSSTAB, CMD_MERGE,
                                CMD_SELECT, CMD_CORREL, CMD_DISTRIB};
  return std::find(std::begin(needing), std::end(needing), id) != std::end(needing);
}

bool require_data_set() {
  if (data_sets().n_open_data_sets > 0) return true;
  ui().message_box(message(188), "KOLMEN Warning!", BOX_ICON_WARNING | BOX_FOREGROUND | BOX_NO_OWNER);
  return false;
}

int command_state_for(int id) {
  switch (id) {
    case CMD_ACOMP: return 3;
    case CMD_ACORR: return 4;
    case CMD_NONGER: return 5;
    case CMD_CORREL: return 7;
    case CMD_CROSSTAB: return 8;
    case CMD_MERGE: return 10;
    case CMD_MISSVAL: return 12;
    case CMD_SELECT: return 13;
    case CMD_VENTRIK: return 16;
    case CMD_EXCEL_TEXT: return 18;
    case CMD_SAVE_DATA_SET: return 19;
    case CMD_CLOSE_DATA_SET: return 20;
    case CMD_DISTRIB: return 22;
    // Commands without a number of their own, such as CMD_SAVE_ALL, give 0.
    default: return 0;
  }
}

void set_data_menu_state(const std::function<void(int id, bool enabled)>& enable, bool greyed) {
  // The callback takes enabled, the opposite of greyed: with greyed true, each item gets
  // enable(id, false).
  for (int id : data_menu_items()) enable(id, !greyed);
}

std::string menu_name(int language) {
  // Any language other than Italian gets the English menu.
  return language == LANGUAGE_ITALIAN ? "MENUITA" : "MENUENG";
}

}  // namespace kolm
