#pragma once
// The names of the groups of a recoded variable, "CategoryNames_C_Box": one line per group with
// its code and name; the list shows the source categories of the group on the line pointed at.

namespace kolm::category_names_c_box {

enum : int {
  CAPTION = 740,
  CODE_LABEL = 741,
  LINES = 742,
  NAME_LABEL = 743,
  MEMBERS = 744,
  OK_BUTTON = 745,
  BACK_BUTTON = 746,
  HELP_BUTTON = 747,
};

}  // namespace kolm::category_names_c_box
