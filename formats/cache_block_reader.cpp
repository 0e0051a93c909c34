#include "formats/cache_block_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kolm {
namespace {
constexpr std::size_t READ_SIZE = 1 << 20;  // bytes asked of the file at once
}

CacheBlockReader::~CacheBlockReader() { close(); }

bool CacheBlockReader::open(const std::string& path, int record_size, int block_records) {
  close();
  if (record_size <= 0 || block_records <= 0) return false;
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return false;
  record_size_ = static_cast<std::size_t>(record_size);
  block_bytes_ = record_size_ * static_cast<std::size_t>(block_records);
  // Whole blocks per read; no more than the file holds (and one block for its end).
  std::size_t size = std::max(READ_SIZE / block_bytes_, std::size_t{1}) * block_bytes_;
  if (std::fseek(file_, 0, SEEK_END) == 0) {
    const long end = std::ftell(file_);
    if (end >= 0) size = std::min(size, (static_cast<std::size_t>(end) / block_bytes_ + 1) * block_bytes_);
    std::fseek(file_, 0, SEEK_SET);
  }
  // The file is read directly into the buffer.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  try {
    buffer_.resize(size);
  } catch (const std::bad_alloc&) {
    close();
    return false;
  }
  filled_ = position_ = 0;
  at_end_ = false;
  return true;
}

// Makes at least wanted bytes available from position_, unless the file ends first.
bool CacheBlockReader::fill(std::size_t wanted) {
  if (filled_ - position_ >= wanted) return true;
  const std::size_t left = filled_ - position_;
  if (left != 0) std::memmove(buffer_.data(), buffer_.data() + position_, left);
  filled_ = left;
  position_ = 0;
  while (filled_ < wanted && !at_end_) {
    const std::size_t got = std::fread(buffer_.data() + filled_, 1, buffer_.size() - filled_, file_);
    filled_ += got;
    if (got == 0) at_end_ = true;
  }
  return filled_ >= wanted;
}

const unsigned char* CacheBlockReader::next(int& count) {
  count = 0;
  if (file_ == nullptr) return nullptr;
  fill(block_bytes_);
  const std::size_t records = std::min(filled_ - position_, block_bytes_) / record_size_;
  if (records == 0) return nullptr;
  const unsigned char* block = buffer_.data() + position_;
  position_ += records * record_size_;
  count = static_cast<int>(records);
  return block;
}

void CacheBlockReader::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  buffer_.clear();
}

}  // namespace kolm
