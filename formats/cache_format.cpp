/*
 * Sizes the values of a cache record and hands out a cache's records one at a time from a buffer
 * that holds a whole number of them. A successful open must come before next yields anything. A
 * pointer from next lasts only until a later call refills the buffer or the reader is opened
 * again.
 */
#include "formats/cache_format.h"

#include <algorithm>
#include <new>


namespace kolm {
namespace {
constexpr size_t READ_BLOCK = 1 << 20;
}

int cache_value_size(int kind, int width) {
  switch (kind) {
    case QUANTITATIVE: return 8;
    case COUNT:
    case CATEGORIAL: return 4;
    default: return width + 1;
  }
}

CacheReader::~CacheReader() { close(); }

bool CacheReader::open(const std::string& path, int record_size) {
  close();
  if (record_size <= 0) return false;
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return false;
  record_size_ = static_cast<size_t>(record_size);
  // Whole records per block, so that a record never straddles two reads.
  size_t per_block = READ_BLOCK / record_size_ > 0 ? READ_BLOCK / record_size_ : 1;
  if (std::fseek(file_, 0, SEEK_END) == 0) {
    const long end = std::ftell(file_);
    // A 240-byte file of 24-byte records gets room for 240 / 24 + 1 = 11 records instead of a full
    // megabyte.
    if (end >= 0) per_block = std::min(per_block, static_cast<size_t>(end) / record_size_ + 1);
    std::fseek(file_, 0, SEEK_SET);
  }
  try {
    buffer_.resize(per_block * record_size_);
  } catch (const std::bad_alloc&) {
    close();
    return false;
  }
  filled_ = 0;
  position_ = 0;
  return true;
}

const unsigned char* CacheReader::next() {
  if (file_ == nullptr) return nullptr;
  if (position_ + record_size_ > filled_) {
    filled_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    position_ = 0;
    // A tail shorter than one record counts as the end and is dropped.
    if (filled_ < record_size_) return nullptr;
  }
  const unsigned char* record = buffer_.data() + position_;
  position_ += record_size_;
  return record;
}

void CacheReader::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace kolm
