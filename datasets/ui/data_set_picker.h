#pragma once
// The data-set picker that analysis and utility dialogs share: a list of the open data sets with
// the Data, Doc and Stats buttons beside it, under the same ids in every dialog resource.

#include "platform/dialog.h"

namespace kolm::data_set_picker {

enum : int {
  LIST = 4460,
  DATA_BUTTON = 4461,
  DOC_BUTTON = 4462,
  STATS_BUTTON = 4463,
};

}  // namespace kolm::data_set_picker

namespace kolm {

// Serves a click on one of the picker's three buttons for the data set chosen in list_control;
// false when id is none of them (or the dialog lacks it), so the caller goes on with its own ids.
bool serve_picker_button(Dialog& dialog, int id, int list_control = data_set_picker::LIST);

}  // namespace kolm
