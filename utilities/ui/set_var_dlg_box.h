#pragma once
// The variable settings dialog "SetVarDlgBox": classes, threshold types, free thresholds and
// weights of chosen variables, and their statistics and distributions.

namespace kolm::set_var_dlg_box {

enum : int {
  DATA_SETS_LABEL = 670,
  DATA_SETS = 671,
  DATA_BUTTON = 4461,
  DOC_BUTTON = 4462,
  VARIABLES_LABEL = 672,
  VARIABLES = 673,
  REPORT_CHOSEN = 674,
  REPORT_ALL = 675,
  SETTINGS_LABEL = 676,
  CLASSES_LABEL = 677,
  CLASSES = 678,
  TYPE_LABEL = 679,
  TYPE_LIST = 680,
  THRESHOLDS_LABEL = 681,
  THRESHOLDS = 682,
  WEIGHT_LABEL = 683,
  WEIGHT = 684,
  APPLY = 685,
  KIND_LABEL = 686,
  CLOSE = 687,
  HELP_BUTTON = 688,
  CLASSES_CHANGED = 689,
  KIND = 690,
  CONDITION_TITLE = 693,
  CONDITION_TITLE2 = 694,
  ALL_CASES = 695,
  CONDITION_CASES = 696,
  REFS_LABEL = 697,
  REFS = 698,
  REF_STAT = 699,
  CONDITION_LABEL = 700,
  CONDITION = 701,
  BOUNDS_LABEL = 702,
  OWN_BOUNDS = 703,
  SELECTED_BOUNDS = 704,
  IDS_LABEL = 705,
  IDS_AS_NUMBERS = 706,
};

constexpr int HELP_TOPIC = 2013;
constexpr int HEADING_LINES = 2;  // the variable list opens with two heading lines

}  // namespace kolm::set_var_dlg_box

namespace kolm {

// Runs the dialog (command_state 22) on the data set in slot, or on the first open one.
void run_set_var_dlg_box(int slot = -1);

}  // namespace kolm
