#pragma once
// A data file cut into chunks of whole lines, read front to back in large blocks, so that the
// lines of each chunk can be worked on apart from the others. The lines are the ones LineReader
// hands out: split at "\n", a "\r" before it dropped, a last line without a line end kept, a line
// longer than LineReader::MAX_LENGTH too long (its text dropped, its place kept).

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "datasets/input_file.h"

namespace kolm {

struct LineChunk {
  std::vector<char> text;           // the chunk's bytes, line ends included, and one spare byte
  size_t size = 0;                  // bytes of text in use
  std::int64_t first_record = 1;    // the number of its first line (the heading line not counted)
  std::int32_t lines = 0;
  bool starts_too_long = false;     // the first line stands for one too long to be kept

  // The next line from offset at (advanced past it): in place, "\0"-ended, without its line end.
  // False when the chunk has no more lines. too_long is set for a line beyond the limit.
  bool next_line(size_t& at, char*& line, size_t& length, bool& too_long);
};

class LineChunkSource {
 public:
  LineChunkSource() = default;
  ~LineChunkSource();
  LineChunkSource(const LineChunkSource&) = delete;
  LineChunkSource& operator=(const LineChunkSource&) = delete;

  // Opens a regular file; on failure open_result() says why.
  bool open(const std::string& path);
  InputOpen open_result() const { return open_result_; }
  // Drops the first line (a heading line).
  void skip_line();
  // Fills chunk with the next lines, about block bytes of them (more when one line is longer) and
  // at most max_lines of them. False at the end of the file, or on a read error (read_failed()).
  bool next(LineChunk& chunk, size_t block, std::int32_t max_lines = INT32_MAX);
  bool read_failed() const { return failed_; }
  std::int64_t lines_given() const { return next_record_ - 1; }

 private:
  size_t read_more(std::vector<char>& into, size_t at, size_t wanted);
  bool drop_through_line_end();

  std::FILE* file_ = nullptr;
  std::vector<char> carry_;  // bytes read past the last whole line of the previous chunk
  bool eof_ = false;
  bool failed_ = false;
  std::int64_t next_record_ = 1;
  InputOpen open_result_ = InputOpen::CannotOpen;
};

}  // namespace kolm
