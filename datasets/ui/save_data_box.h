#pragma once
// The dialog "SaveDataBox" of File > Save a Data Set and File > Close a Data Set.

namespace kolm::save_data_box {

enum : int {
  LIST_LABEL = 640,
  DATA_SETS = 641,
  DATA_BUTTON = 642,
  DOC_BUTTON = 643,
  STATS_BUTTON = 644,
  DELIMITER_LABEL = 645,
  DELIMITER = 646,
  ACTIONS_LABEL = 647,
  SAVE_LABEL = 648,
  SAVE_BOX = 649,
  CLOSE_LABEL = 650,
  CLOSE_BOX = 651,
  OUTPUT_LABEL = 652,
  OUTPUT_PATH = 653,
  CHOOSE_OUTPUT = 654,
  HELP_BUTTON = 655,
  MISSING_LABEL = 656,
  MISSING_CODE = 657,
  OK_BUTTON = 658,
  LEAVE_BUTTON = 659,
  QUOTE_LABEL = 660,
  QUOTE_IDS = 661,
  HEADINGS = 662,
  HEADINGS_LABEL = 663,
  WRITING_LABEL = 664,
};

constexpr int HELP_TOPIC = 2011;
constexpr int COMMAND_SAVE = 19;   // command_state of "Save a Data Set" (the save box ticked)
constexpr int COMMAND_CLOSE = 20;  // command_state of "Close a Data Set" (the close box ticked)

}  // namespace kolm::save_data_box

namespace kolm {

// Runs the dialog as shell().command_state asks (save or close), with the data set in slot chosen
// when it is open. The open data sets may be fewer afterwards; the caller updates the menu.
int run_save_data_box(int slot = -1);

}  // namespace kolm
