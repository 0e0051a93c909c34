#pragma once
// Reads a column cache front to back a block of whole records at a time, for passes that work on
// many cases at once. The records of a block lie one after another, record_size bytes apart, in
// the reader's buffer, which is filled a large read at a time.

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace kolm {

class CacheBlockReader {
 public:
  CacheBlockReader() = default;
  ~CacheBlockReader();
  CacheBlockReader(const CacheBlockReader&) = delete;
  CacheBlockReader& operator=(const CacheBlockReader&) = delete;

  // Opens the cache for blocks of block_records records. False when it cannot be opened or the
  // buffer cannot be had.
  bool open(const std::string& path, int record_size, int block_records);
  // The next block: count gets block_records, or fewer only at the end of the file (0 there).
  // The records stay valid until the next call.
  const unsigned char* next(int& count);
  void close();

 private:
  bool fill(std::size_t wanted);

  std::FILE* file_ = nullptr;
  std::vector<unsigned char> buffer_;
  std::size_t record_size_ = 0;
  std::size_t block_bytes_ = 0;
  std::size_t filled_ = 0;
  std::size_t position_ = 0;
  bool at_end_ = false;
};

}  // namespace kolm
