#pragma once
// The column cache: n_units records of record_size bytes, no header. Variable i's value starts at
// value_offsets[i]: QUANTITATIVE an 8-byte double, COUNT and CATEGORIAL a 4-byte signed integer,
// ID width + 1 bytes of zero-terminated text; all numbers little-endian.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/variable_kinds.h"

namespace kolm {

constexpr std::int64_t MAX_RECORD_BYTES = 1 << 28;

// Bytes a value of the given kind takes in a cache record (width: an ID's text width).
int cache_value_size(int kind, int width);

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
