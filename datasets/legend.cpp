/*
 * Writes a count line, then one line per variable, followed for a categorial one by a line for
 * each code with its label.
 */
#include "datasets/legend.h"

#include <cstdio>

#include "datasets/data_set.h"
#include "shell/scratch_folder.h"
#include "shell/shell_state.h"
#include "shell/string_table.h"

namespace kolm {

bool write_legend_file(const std::string& legend_path) {
  const DataSet* set = current_data_set();
  // Without a current data set no file is opened. After release() this function owns the handle
  // and must close it.
  std::FILE* file = set != nullptr ? open_output_file(legend_path).release() : nullptr;
  if (file == nullptr) {
    set_message(format_message(message(62), legend_path.c_str()));
    return false;
  }
  std::fprintf(file, "%d\n", static_cast<int>(set->vars.size()));
  for (const Variable& v : set->vars) {
    std::fprintf(file, "\"%s\" %d", v.long_name.c_str(), v.kind);
    if (v.kind != CATEGORIAL) {
      std::fputc('\n', file);
      continue;
    }
    std::fprintf(file, " %d\n", v.n_classes);
    for (size_t c = 0; c < v.category_codes.size(); ++c) {
      std::fprintf(file, "\"%s\" \"%s\"\n", v.category_codes[c].c_str(),
                   v.category_labels[c].c_str());
    }
  }
  // Read before fclose, which ends the stream; fclose flushes the last buffered bytes and so can
  // fail by itself.
  const bool ok = std::ferror(file) == 0;
  if (std::fclose(file) != 0 || !ok) {
    set_message(format_message(message(62), legend_path.c_str()));
    return false;
  }
  return true;
}

}  // namespace kolm
