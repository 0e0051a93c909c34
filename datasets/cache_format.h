#pragma once
// The column cache: n_units records of record_size bytes, no header. Variable i's value starts at
// value_offsets[i]: QUANTITATIVE an 8-byte double, COUNT and CATEGORIAL a 4-byte signed integer,
// ID width + 1 bytes of zero-terminated text; all numbers little-endian.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "datasets/byte_order.h"
#include "datasets/data_set.h"

namespace kolm {

constexpr std::int64_t MAX_RECORD_BYTES = 1 << 28;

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

// Reads a cache front to back, one record at a time, through a large buffer.
class CacheReader {
 public:
  CacheReader() = default;
  ~CacheReader();
  CacheReader(const CacheReader&) = delete;
  CacheReader& operator=(const CacheReader&) = delete;

  bool open(const std::string& path, int record_size);
  // The next record, or nullptr at the end of the file or on a short read.
  const unsigned char* next();
  void close();

 private:
  std::FILE* file_ = nullptr;
  std::vector<unsigned char> buffer_;
  size_t record_size_ = 0;
  size_t filled_ = 0;
  size_t position_ = 0;
};

}  // namespace kolm
