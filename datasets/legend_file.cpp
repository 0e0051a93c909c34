/*
 * Copies the current data set's variables into the records that write_legend takes.
 */
#include "datasets/legend_file.h"

#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/data_set.h"
#include "formats/legend.h"

namespace kolm {

bool write_legend_file(const std::string& legend_path) {
  const DataSet* set = current_data_set();
  std::vector<LegendVariable> variables;
  if (set != nullptr) {
    for (const Variable& v : set->vars)
      variables.push_back({v.long_name, v.kind, v.n_classes, v.category_codes, v.category_labels});
  }
  // The null test comes first, so that a missing data set never reaches write_legend with an empty
  // list.
  if (set == nullptr || !write_legend(legend_path, variables)) {
    set_message(format_message(message(62), legend_path.c_str()));
    return false;
  }
  return true;
}

}  // namespace kolm
