/*
 * Finds one line by reading the file from its start, then strips, shortens and escapes it for
 * display.
 */
#include "core/file_line.h"

#include <cstdio>

#include "core/fields.h"
#include "core/shown_text.h"
#include "platform/input_file.h"

namespace kolm {

namespace {
constexpr size_t SHOWN_WIDTH = 120;  // characters of the line a box shows
}

std::string quoted_file_line(const std::string& path, int line) {
  if (line < 1) return {};
  InputOpen opened = InputOpen::CannotOpen;
  std::FILE* file = open_input_file(path, opened);
  if (file == nullptr) return {};
  std::string text;
  bool found = false;
  for (int n = 1; n <= line && read_text_line(file, text); ++n) found = n == line;
  std::fclose(file);
  if (!found) return {};
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.size() > SHOWN_WIDTH) {
    // When byte 120 is the second of a two-byte UTF-8 character, end drops to 119.
    size_t end = SHOWN_WIDTH;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // a character stays whole
    text = text.substr(0, end) + "...";
  }
  return escape_controls(text, false);
}

}  // namespace kolm
