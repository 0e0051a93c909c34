#pragma once
// The dialogs of the cross-tabulations ("CrossDlgBox", with the saved-table list "CrossListBox")
// and of the correlations ("CorrelDlgBox").

#include "platform/dialog.h"

namespace kolm::cross_dlg_box {

enum : int {
  DATA_SETS_LABEL = 760,
  DATA_SETS = 761,
  DATA_BUTTON = 4461,
  DOC_BUTTON = 4462,
  STATS_BUTTON = 4463,
  VARIABLES_LABEL = 762,
  ROW_LABEL = 763,
  ROW_LIST = 764,
  ROW_STAT = 765,
  COL_LABEL = 766,
  COL_LIST = 767,
  COL_STAT = 768,
  WEIGHT_TITLE = 781,
  WEIGHT_LABEL = 782,
  WEIGHT_LIST = 783,
  CASES_LABEL = 769,
  ALL_CASES = 770,
  CONDITION_CASES = 771,
  ALL_VARS_LABEL = 772,
  ALL_VARS = 773,
  ALL_VARS_STAT = 774,
  IDS_LABEL = 784,
  IDS_AS_NUMBERS = 785,
  CONDITION_LABEL = 775,
  CONDITION = 776,
  MAKE = 777,
  LEAVE = 778,
  SAVED_TABLES = 779,
  HELP_BUTTON = 780,
};

constexpr int HELP_TOPIC = 2014;

}  // namespace kolm::cross_dlg_box

namespace kolm::cross_list_box {

enum : int { TEXT = 790, LIST = 791, VIEW = 792, DELETE = 793, COLLECT = 794, CLOSE = 796, HEADING = 797 };

}  // namespace kolm::cross_list_box

namespace kolm::correl_dlg_box {

enum : int {
  DATA_SETS_LABEL = 801,
  DATA_SETS = 802,
  DATA_BUTTON = 4461,
  DOC_BUTTON = 4462,
  STATS_BUTTON = 4463,
  VARIABLES_LABEL = 806,
  CHOSEN_LABEL = 807,
  VARIABLES = 808,
  VARIABLES_STATS = 809,
  WEIGHT_LABEL = 810,
  WEIGHT_LIST = 811,
  CASES_LABEL = 812,
  ALL_CASES = 813,
  CONDITION_CASES = 814,
  ALL_VARS_LABEL = 815,
  ALL_VARS = 816,
  ALL_VARS_STAT = 817,
  IDS_LABEL = 823,
  IDS_AS_NUMBERS = 824,
  CONDITION_LABEL = 818,
  CONDITION = 819,
  COMPUTE = 820,
  LEAVE = 821,
  HELP_BUTTON = 822,
};

constexpr int HELP_TOPIC = 2024;

}  // namespace kolm::correl_dlg_box

namespace kolm {

// The cross-tabulation dialog (command_state 8); tables are made while it is open.
void run_cross_dlg_box();
// The saved-table list, modal over the cross-tabulation dialog.
void run_cross_list_box();
// The correlation dialog (command_state 7).
void run_correl_dlg_box();

class MainWindow;
// Registers commands 18 (cross-tabulations), 37 (correlations) and 47 (variable settings) with the
// main window.
void install_crosstab_commands(MainWindow& window);

}  // namespace kolm
