#pragma once
// Where a data set's values lie in its column cache (formats/cache_format.h): the record layout of
// its variables, the cache's place in the scratch folder and the typed read of one value.

#include <string>

#include "datasets/data_set.h"
#include "formats/cache_format.h"
#include "platform/byte_io.h"

namespace kolm {

// Bytes a variable takes in a cache record.
int cache_value_size(const Variable& variable);
// Sets record_size and value_offsets. False on memory exhaustion or a record past
// MAX_RECORD_BYTES.
bool compute_value_offsets(DataSet& data_set);
// scratch_dir + cache_name.
std::string cache_path(const DataSet& data_set);

// A variable's value in a record as a double (COUNT and CATEGORIAL converted); ID gives 0.
inline double record_value(const DataSet& data_set, const unsigned char* record, int variable) {
  const unsigned char* at = record + data_set.value_offsets[static_cast<size_t>(variable)];
  switch (data_set.vars[static_cast<size_t>(variable)].kind) {
    case QUANTITATIVE: return get_le_double(at);
    case COUNT:
    case CATEGORIAL: return get_le32(at);
    default: return 0.0;
  }
}

}  // namespace kolm
