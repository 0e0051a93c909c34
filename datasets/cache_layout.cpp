/*
 * Lays a data set's variables end to end in a cache record, without padding, and builds the path
 * of its cache file.
 */
#include "datasets/cache_layout.h"

#include <new>

#include "core/shell_state.h"

namespace kolm {

int cache_value_size(const Variable& variable) { return cache_value_size(variable.kind, variable.width); }

bool compute_value_offsets(DataSet& data_set) {
  try {
    data_set.value_offsets.assign(data_set.vars.size(), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::int64_t offset = 0;
  for (size_t i = 0; i < data_set.vars.size(); ++i) {
    // The cast fits because the limit was checked after the previous variable. Sizes 8 and 4 give
    // offsets 0 and 8 and a record_size of 12.
    data_set.value_offsets[i] = static_cast<int>(offset);
    offset += cache_value_size(data_set.vars[i]);
    if (offset > MAX_RECORD_BYTES) return false;  // no record buffer of that size is sensible
  }
  data_set.record_size = static_cast<int>(offset);
  return true;
}

std::string cache_path(const DataSet& data_set) { return shell().scratch_dir + data_set.cache_name; }

}  // namespace kolm
