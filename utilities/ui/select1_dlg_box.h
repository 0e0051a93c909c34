#pragma once
// The case selection dialog "Select1DlgBox": source data set, the data sets the condition names,
// the new data set's name, pickers for variables and categories, operator buttons and the
// condition. OK makes the new data set.

#include <string>

namespace kolm::select1_dlg_box {

enum : int {
  SOURCE_LABEL = 450,
  SOURCE = 451,
  NAMED_LABEL = 452,
  NAMED = 453,
  NAME_LABEL = 454,
  NAME = 455,
  LETTERS_LABEL = 456,
  LETTERS = 457,
  LETTERS_HINT = 458,
  VARIABLES_LABEL = 459,
  VARIABLES = 460,
  DISTRIBUTIONS = 461,
  INSERT_VARIABLE = 462,
  CATEGORIES_LABEL = 463,
  CATEGORIES = 464,
  INSERT_CATEGORY = 465,
  FACTS = 466,
  LOGICAL_LABEL = 467,
  AND_BUTTON = 468,  // to 471: AND, OR, XOR, NOT
  NOT_BUTTON = 471,
  ARITHMETIC_LABEL = 472,
  OPEN_BUTTON = 473,  // to 478: ( ) + - * /
  DIVIDE_BUTTON = 478,
  COMPARISON_LABEL = 479,
  LESS_BUTTON = 480,  // to 485: < > = <= >= <>
  DIFFERENT_BUTTON = 485,
  CONDITION_LABEL = 486,
  CONDITION = 487,
  IDS_LABEL = 489,
  IDS_AS_NUMBERS = 490,
  HELP_BUTTON = 492,
  SHOW_DATA = 4461,
  SHOW_DOC = 4462,
  SHOW_STATS = 4463,
  OK_BUTTON = 4464,
  CANCEL_BUTTON = 4465,
};

constexpr int HELP_TOPIC = 2007;
constexpr int MAX_TYPED = 255;  // characters of the name and the condition that are read

}  // namespace kolm::select1_dlg_box

namespace kolm {

class MainWindow;

// Registers command 23 (shell/ui/selection_commands.cpp).
void install_selection_commands(MainWindow& window);

struct SelectionOutcome {
  int slot = -1;             // the new data set, when made
  std::string replay;        // the equivalent kolmbatch command ("" when it cannot be written)
};

// Runs the dialog modally. DIALOG_OK when a data set was made (outcome tells which).
int run_select1_dlg_box(SelectionOutcome& outcome);

}  // namespace kolm
