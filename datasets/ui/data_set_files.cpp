#include "datasets/ui/data_set_files.h"

#include "datasets/cache_layout.h"
#include "datasets/data_set.h"
#include "datasets/data_text_writer.h"
#include "datasets/documentation.h"
#include "datasets/param_file.h"
#include "platform/ui_port.h"
#include "core/shell_state.h"
#include "shell/text_editor.h"

namespace kolm {

void show_data_set_file(int command, Dialog& dialog, int list_control, int data_button, int doc_button,
                        int stats_button) {
  const int slot = slot_of_listed(dialog.selection(list_control));
  if (command == data_button) show_data_set_file(slot, DataSetFile::Data);
  if (command == doc_button) show_data_set_file(slot, DataSetFile::Doc);
  if (command == stats_button) show_data_set_file(slot, DataSetFile::Stats);
}

void show_data_set_file(int slot, DataSetFile which) {
  DataSet* set = data_set_at(slot);
  if (set == nullptr) return;
  data_sets().current_data_set = slot;
  const std::string base = cache_path(*set);
  const int delimiter = set->delimiter == 0 ? ' ' : set->delimiter;
  std::string file;
  bool written = false;
  if (which == DataSetFile::Data) {
    file = base + ".dat";
    ui().set_wait_cursor(true);
    // A view shows the values as they would be written, also one equal to the missing code.
    written = write_data_text(*set, base, file, delimiter, CodeClash::Allow);
    ui().set_wait_cursor(false);
  } else if (which == DataSetFile::Doc) {
    file = base + ".doc";
    written = write_parameter_file(*set, file, delimiter);
  } else {
    file = base + ".stat";
    for (Variable& v : set->vars) v.needs_classes = true;
    written = distribution_report(*set, base, file) == 1;
  }
  // A file that could not be written has been reported; the editor would show an old one.
  if (written) open_text_file(file, 1, 0, 0);
}

}  // namespace kolm
