#pragma once
// The names of the classes of a recoded variable, "CategoryNamesBox": one line per class with its
// code and name.

namespace kolm::category_names_box {

enum : int {
  CAPTION = 710,
  CODE_LABEL = 711,
  NAME_LABEL = 712,
  LINES = 713,
  OK_BUTTON = 715,
  CANCEL_BUTTON = 2,
};

}  // namespace kolm::category_names_box
