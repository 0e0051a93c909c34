#pragma once
// Sequential line reading through a large block buffer. A line is handed out in place, without
// its line end ("\n" or "\r\n"), and may be changed by the caller until the next call. Lines are
// at most MAX_LENGTH characters long: a longer one is read through to its end and handed out
// empty with too_long() set, so memory stays bounded whatever the file holds.

#include <cstdio>
#include <string>
#include <vector>

#include "datasets/input_file.h"
#include "core/status.h"

namespace kolm {

class LineReader {
 public:
  // The package's line limit: LINE_BUFFER_SIZE characters with the line end.
  static constexpr size_t MAX_LENGTH = LINE_BUFFER_SIZE - 1;

  LineReader() = default;
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens a regular file; on failure open_result() says why.
  bool open(const std::string& path);
  void close();
  bool is_open() const { return file_ != nullptr; }
  InputOpen open_result() const { return open_result_; }
  // Back to the first line.
  bool rewind();
  // The next line; false at the end of the file.
  bool next(char*& line, size_t& length);
  // Whether the line just handed out was longer than MAX_LENGTH (it is then empty).
  bool too_long() const { return too_long_; }

 private:
  bool refill();
  void skip_rest_of_line();

  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  size_t begin_ = 0;  // first unread byte
  size_t end_ = 0;    // one past the last byte read
  bool eof_ = false;
  bool too_long_ = false;
  InputOpen open_result_ = InputOpen::CannotOpen;
  char empty_line_[1] = {};
};

}  // namespace kolm
