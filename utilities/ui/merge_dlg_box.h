#pragma once
// The new-variables dialog "MergeDlgBox": the open data sets, the ones named (A, B, ...), their
// variables, the list of the new data set's variables (copies and the lines of new-variable
// definitions), the new-variable group that defines formula, IF ... VAL and recoded variables,
// and the name of the new data set. OK makes the data set from the merge job (merge_job()).

#include <string>

#include "core/progress.h"

namespace kolm::merge_dlg_box {

enum : int {
  DATA_SETS_LABEL = 499,
  DATA_SETS = 511,
  NAMED_LABEL = 512,
  NAMED = 513,
  NAME_LABEL = 515,
  NAME = 516,
  CATEGORIES_LABEL = 517,
  CATEGORIES = 518,
  FACTS = 519,
  VARIABLES_LABEL = 520,
  VARIABLES = 521,
  COPY_LABEL = 522,
  COPY = 523,
  DISTRIBUTIONS = 524,
  NEW_VARIABLE = 525,
  NEW_LIST_LABEL = 526,
  NEW_LIST = 527,
  MOVE_UP = 528,
  MOVE_LABEL = 529,
  MOVE_DOWN = 530,
  DELETE_LINES = 531,
  CHANGE = 532,
  GROUP_LABEL = 533,
  FORMULA_RADIO = 534,
  IF_VAL_RADIO = 535,
  RECODE_RADIO = 536,
  NEXT_STEP = 537,
  GROUP_CANCEL = 538,
  GROUP_HELP = 539,
  HELP_BUTTON = 540,
  EDIT_LABEL = 541,
  FORMULA_EDIT = 542,
  HINT = 543,
  IF_VAL_EDIT = 551,
  SHOW_DATA = 4461,
  SHOW_DOC = 4462,
  SHOW_STATS = 4463,
  OK_BUTTON = 4464,
  CANCEL_BUTTON = 4465,
};

constexpr int HELP_TOPIC = 2015;
constexpr int GROUP_TOPIC = 2002;       // the new-variable group, choosing its kind
constexpr int DEFINITION_TOPIC = 2004;  // the group with its formula or lines
constexpr int MAX_TYPED = 255;          // characters of the name and the formula that are read

}  // namespace kolm::merge_dlg_box

namespace kolm {

class MainWindow;

// Registers command 20 (shell/ui/merge_commands.cpp).
void install_merge_commands(MainWindow& window);

struct MergeOutcome {
  int slot = -1;       // the new data set, when made
  std::string script;  // the equivalent kolmbatch merge script ("" when it cannot be written)
};

// Runs the dialog modally on merge_job(). DIALOG_OK when a data set was made (outcome tells
// which); the caller releases the job afterwards. The assembly of the cases reports to progress.
int run_merge_dlg_box(MergeOutcome& outcome, Progress* progress = nullptr);

}  // namespace kolm
