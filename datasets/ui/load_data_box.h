#pragma once
// The load dialog "LoadDataBox" and its error box "MyDialogBox".

namespace kolm::load_data_box {

enum : int {
  DATA_LABEL = 601,
  DATA_PATH = 602,
  CHOOSE_DATA = 603,
  SHOW_DATA = 604,
  PARAM_LABEL = 605,
  PARAM_PATH = 606,
  CHOOSE_PARAM = 607,
  SHOW_PARAM = 608,
  LOOK_FOR_TABS = 609,
  NAME_LABEL = 610,
  NAME = 611,
  HELP_BUTTON = 612,
  SHOW_ANY_FILE = 613,
  READING_LABEL = 614,
  OK_BUTTON = 615,
  CANCEL_BUTTON = 616,
  // MyDialogBox
  ERROR_TEXT = 630,
  ERROR_FILE = 631,
  OPEN_AT_ERROR = 632,
  CLOSE_BOX = 2,
};

constexpr int HELP_TOPIC = 2010;

}  // namespace kolm::load_data_box

#include <string>
#include <vector>

#include "platform/ui_port.h"

namespace kolm {

// The file types the data file's chooser offers, named in the user's language: every kind the
// package reads first, then each kind, then all files.
std::vector<FileFilter> data_file_filters();

// Entries the dialog opens with, for a data set opened from outside the menu (a file given on the
// command line, dropped on the window or chosen among the recent files). With load_at_once the
// dialog loads them before it shows itself, and shows itself only when that did not succeed.
struct LoadBoxEntries {
  std::string data_path;
  std::string param_path;
  std::string name;
  bool load_at_once = false;
};

// Runs the load dialog on the data set in slot current_data_set (made by the caller with
// new_data_set_slot). Returns DIALOG_OK when the data set was loaded; the caller then counts it
// in and logs it, or frees the slot otherwise.
int run_load_data_box(const LoadBoxEntries& entries = {});

}  // namespace kolm
