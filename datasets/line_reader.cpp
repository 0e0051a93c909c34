#include "datasets/line_reader.h"

#include <algorithm>
#include <cstring>

namespace kolm {
namespace {
constexpr size_t BLOCK = 1 << 20;
// A line of MAX_LENGTH characters may still carry the "\r" of its line end.
constexpr size_t LONGEST_PENDING = LineReader::MAX_LENGTH + 1;
}  // namespace

LineReader::~LineReader() { close(); }

bool LineReader::open(const std::string& path) {
  close();
  file_ = open_input_file(path, open_result_);
  if (file_ == nullptr) return false;
  // A small file gets a small buffer; a large one is read a block at a time.
  size_t size = BLOCK;
  if (std::fseek(file_, 0, SEEK_END) == 0) {
    const long end = std::ftell(file_);
    if (end >= 0 && static_cast<size_t>(end) < BLOCK) size = static_cast<size_t>(end) + 1;
    std::fseek(file_, 0, SEEK_SET);
  }
  buffer_.resize(std::max<size_t>(size, 64) + 1);
  begin_ = end_ = 0;
  eof_ = false;
  too_long_ = false;
  return true;
}

void LineReader::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

bool LineReader::rewind() {
  if (file_ == nullptr || std::fseek(file_, 0, SEEK_SET) != 0) return false;
  begin_ = end_ = 0;
  eof_ = false;
  return true;
}

// Moves the unread bytes to the front and reads more after them, doubling the buffer when a
// single line fills it (a pending line never passes LONGEST_PENDING, so neither does the buffer
// grow past twice that).
bool LineReader::refill() {
  if (eof_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ + 1 >= buffer_.size()) buffer_.resize(buffer_.size() * 2);
  const size_t room = buffer_.size() - 1 - end_;
  const size_t got = std::fread(buffer_.data() + end_, 1, room, file_);
  end_ += got;
  if (got < room) eof_ = true;
  return got > 0;
}

// Drops the unread bytes up to and including the next line end.
void LineReader::skip_rest_of_line() {
  for (;;) {
    const void* hit = std::memchr(buffer_.data() + begin_, '\n', end_ - begin_);
    if (hit != nullptr) {
      begin_ = static_cast<size_t>(static_cast<const char*>(hit) - buffer_.data()) + 1;
      return;
    }
    begin_ = end_;
    if (!refill()) return;
  }
}

bool LineReader::next(char*& line, size_t& length) {
  too_long_ = false;
  if (file_ == nullptr) return false;
  size_t scanned = begin_;
  for (;;) {
    const char* start = buffer_.data() + scanned;
    const void* hit = std::memchr(start, '\n', end_ - scanned);
    if (hit != nullptr) {
      const size_t stop = static_cast<size_t>(static_cast<const char*>(hit) - buffer_.data());
      line = buffer_.data() + begin_;
      length = stop - begin_;
      begin_ = stop + 1;
      break;
    }
    const size_t seen = end_ - begin_;
    if (seen > LONGEST_PENDING) {
      skip_rest_of_line();
      too_long_ = true;
      line = empty_line_;
      length = 0;
      return true;
    }
    if (!refill()) {
      if (end_ == begin_) return false;
      line = buffer_.data() + begin_;  // last line without a line end
      length = end_ - begin_;
      begin_ = end_;
      break;
    }
    scanned = begin_ + seen;
  }
  if (length > 0 && line[length - 1] == '\r') --length;
  if (length > MAX_LENGTH) {
    too_long_ = true;
    line = empty_line_;
    length = 0;
  }
  line[length] = '\0';
  return true;
}

}  // namespace kolm
