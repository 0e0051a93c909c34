#pragma once
// The dialog "DescriptionBox": the description a data file without a parameter file gets, shown
// before the load dialog loads it. The user may change a variable's names and kind and save the
// description as a parameter file.

#include <string>

namespace kolm {
struct ContentDescription;
}

namespace kolm::description_box {

enum : int {
  SUMMARY = 720,
  GRID_HEADING = 721,
  VARIABLES = 722,
  SHORT_LABEL = 723,
  SHORT_NAME = 724,
  LONG_LABEL = 725,
  LONG_NAME = 726,
  KIND_LABEL = 727,
  KIND = 728,
  APPLY = 729,
  CATEGORIES_LABEL = 730,
  CATEGORIES = 731,
  SAVE_DESCRIPTION = 732,
  LOAD = 733,
  CANCEL = 734,
  HELP_BUTTON = 735,
};

}  // namespace kolm::description_box

namespace kolm {

struct DescriptionChoice {
  bool load = false;       // the user chose to load with the description shown
  std::string saved_path;  // the parameter file the description was saved to, when it still holds it
};

// Runs the dialog on description (changed in place by the user's edits).
DescriptionChoice run_description_box(ContentDescription& description);

// One line of the variables' grid (fixed-pitch columns), also shown by the tests.
std::string description_grid_line(const ContentDescription& description, int i);

}  // namespace kolm
