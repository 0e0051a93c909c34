/*
 * Passes a click on a picker button to show_data_set_file, once the id is known and the dialog has
 * that control.
 */
#include "datasets/ui/data_set_picker.h"

#include "datasets/ui/data_set_files.h"

namespace kolm {

bool serve_picker_button(Dialog& dialog, int id, int list_control) {
  using namespace data_set_picker;
  if (id != DATA_BUTTON && id != DOC_BUTTON && id != STATS_BUTTON) return false;
  if (!dialog.has_control(id)) return false;
  show_data_set_file(id, dialog, list_control, DATA_BUTTON, DOC_BUTTON, STATS_BUTTON);
  return true;
}

}  // namespace kolm
