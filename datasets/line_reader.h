#pragma once
// Sequential line reading through a large block buffer. A line is handed out in place, without
// its line end ("\n" or "\r\n"), and may be changed by the caller until the next call. Lines of
// any length are returned whole; the buffer grows to the longest line and is then reused.

#include <cstdio>
#include <string>
#include <vector>

namespace kolm {

class LineReader {
 public:
  LineReader() = default;
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  bool open(const std::string& path);
  void close();
  bool is_open() const { return file_ != nullptr; }
  // Back to the first line.
  bool rewind();
  // The next line; false at the end of the file.
  bool next(char*& line, size_t& length);

 private:
  bool refill();

  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  size_t begin_ = 0;  // first unread byte
  size_t end_ = 0;    // one past the last byte read
  bool eof_ = false;
};

}  // namespace kolm
