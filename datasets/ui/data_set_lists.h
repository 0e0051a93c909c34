#pragma once
// The pickers every dialog shares: the list of open data sets and the list of a data set's
// variables, filled through the dialog's controls.

#include <vector>

#include "datasets/data_set.h"
#include "platform/dialog.h"

namespace kolm {

// Empties the list (or combo box) and adds the name of every open data set in slot order.
void list_data_sets(Dialog& dialog, int control);

struct VariableListOptions {
  int kind_mask = ALL_KINDS;
  char number_char = 0;      // when not 0: the character and the variable number open each line
  bool add_first = false;    // message 286 first
  bool add_second = false;   // then message 285
  bool statistics_mode = false;
  bool role_mode = false;
  bool long_names = false;
};

// Fills the list with the variables of data_set whose kind is in the mask; index_out gets, in list
// order, the index in vars of each variable listed.
void list_variables(Dialog& dialog, int control, DataSet& data_set, std::vector<int>& index_out,
                    const VariableListOptions& options);

// Role-mode lists of the factorial set-up and the role they show.
constexpr int ROLE_LIST_SUPPLEMENTARY = 405;  // role 2
constexpr int ROLE_LIST_ACTIVE = 409;         // role 1
constexpr int ROLE_LIST_THIRD = 413;          // role 3
constexpr int COMMAND_PRINCIPAL_COMPONENTS = 3;

}  // namespace kolm
