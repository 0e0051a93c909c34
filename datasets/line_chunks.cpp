#include "datasets/line_chunks.h"

#include <algorithm>
#include <cstring>

#include "datasets/line_reader.h"

namespace kolm {
namespace {
// A line with this many bytes and no line end yet is too long whatever follows ("\r" included).
constexpr size_t LONGEST_PENDING = LineReader::MAX_LENGTH + 1;
}  // namespace

bool LineChunk::next_line(size_t& at, char*& line, size_t& length, bool& too_long) {
  if (at >= size) return false;
  char* start = text.data() + at;
  too_long = at == 0 && starts_too_long;
  const void* hit = std::memchr(start, '\n', size - at);
  const size_t stop = hit != nullptr ? static_cast<size_t>(static_cast<const char*>(hit) - text.data()) : size;
  length = stop - at;
  at = stop + 1;
  if (length > 0 && start[length - 1] == '\r') --length;
  if (length > LineReader::MAX_LENGTH) too_long = true;
  if (too_long) length = 0;
  start[length] = '\0';
  line = start;
  return true;
}

LineChunkSource::~LineChunkSource() {
  if (file_ != nullptr) std::fclose(file_);
}

bool LineChunkSource::open(const std::string& path) {
  file_ = open_input_file(path, open_result_);
  return file_ != nullptr;
}

// Reads up to wanted bytes into into[at...], growing it; returns the bytes read.
size_t LineChunkSource::read_more(std::vector<char>& into, size_t at, size_t wanted) {
  if (eof_ || file_ == nullptr) return 0;
  if (into.size() < at + wanted + 1) into.resize(at + wanted + 1);
  const size_t got = std::fread(into.data() + at, 1, wanted, file_);
  if (got < wanted) {
    eof_ = true;
    failed_ = std::ferror(file_) != 0;
  }
  return got;
}

// Drops bytes up to and including the next line end, the carried ones first.
bool LineChunkSource::drop_through_line_end() {
  std::vector<char> scratch;
  for (;;) {
    const auto hit = std::find(carry_.begin(), carry_.end(), '\n');
    if (hit != carry_.end()) {
      carry_.erase(carry_.begin(), hit + 1);
      return true;
    }
    carry_.clear();
    const size_t got = read_more(carry_, 0, 1 << 16);
    carry_.resize(got);
    if (got == 0) return false;
  }
}

void LineChunkSource::skip_line() { drop_through_line_end(); }

bool LineChunkSource::next(LineChunk& chunk, size_t block, std::int32_t max_lines) {
  block = std::max<size_t>(block, 1);
  chunk.starts_too_long = false;
  chunk.first_record = next_record_;
  size_t size = carry_.size();
  if (chunk.text.size() < size + 1) chunk.text.resize(size + 1);
  std::copy(carry_.begin(), carry_.end(), chunk.text.begin());
  carry_.clear();
  size_t searched = 0;  // bytes known to hold no line end
  for (;;) {
    if (size < block) size += read_more(chunk.text, size, block - size);
    const char* base = chunk.text.data();
    const void* hit = nullptr;
    for (size_t k = size; k > searched && hit == nullptr; --k) {
      if (base[k - 1] == '\n') hit = base + k - 1;
    }
    if (hit != nullptr) {
      const size_t end = static_cast<size_t>(static_cast<const char*>(hit) - base) + 1;
      carry_.assign(chunk.text.begin() + static_cast<std::ptrdiff_t>(end),
                    chunk.text.begin() + static_cast<std::ptrdiff_t>(size));
      size = end;
      break;
    }
    searched = size;
    if (eof_) break;  // the last line, without a line end (or nothing)
    if (size > LONGEST_PENDING) {
      // One line longer than the limit: its place is kept as an empty line marked too long.
      carry_.assign(chunk.text.begin(), chunk.text.begin() + static_cast<std::ptrdiff_t>(size));
      drop_through_line_end();
      chunk.text[0] = '\n';
      size = 1;
      chunk.starts_too_long = true;
      break;
    }
    block = size + std::max<size_t>(block, 4096);  // a line longer than the block: read on
  }
  chunk.size = size;
  if (chunk.text.size() < size + 1) chunk.text.resize(size + 1);
  if (size == 0) return false;
  chunk.lines = static_cast<std::int32_t>(std::count(chunk.text.data(), chunk.text.data() + size, '\n'));
  if (chunk.text[size - 1] != '\n') ++chunk.lines;
  if (chunk.lines > max_lines) {
    // Many short lines: the chunk ends after max_lines of them, the rest comes first next time.
    const char* base = chunk.text.data();
    size_t end = 0;
    for (std::int32_t k = 0; k < max_lines; ++k) {
      end = static_cast<size_t>(static_cast<const char*>(std::memchr(base + end, '\n', size - end)) - base) + 1;
    }
    carry_.insert(carry_.begin(), chunk.text.begin() + static_cast<std::ptrdiff_t>(end),
                  chunk.text.begin() + static_cast<std::ptrdiff_t>(size));
    size = end;
    chunk.size = size;
    chunk.lines = max_lines;
  }
  next_record_ += chunk.lines;
  return true;
}

}  // namespace kolm
