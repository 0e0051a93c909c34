#pragma once
// The printf conversions of the message texts. Many messages are printf formats filled with the
// arguments their callers pass, so a message file whose texts ask for other arguments would make
// printf read what was never passed. The program carries, for each message, the conversions of the
// English text it was built with, and the loader refuses a file whose texts differ from them.
//
// The parser is inline so that the build tool that writes that table needs no library.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kolm {

// Appends the conversions of text to out, each as written ("%s", "%-12s", "%.2f", "%9d"); "%%" is
// text. Returns false at a "%" that starts no conversion we accept (nothing of it is appended):
// "%n", positional arguments, unknown flags and a "%" at the end all count as faults.
inline bool append_conversions(std::string_view text, std::string& out) {
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  auto in_set = [](char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    size_t j = i + 1;
    if (j < text.size() && text[j] == '%') {
      i = j;
      continue;
    }
    while (j < text.size() && in_set(text[j], "-+ #0")) ++j;
    while (j < text.size() && (is_digit(text[j]) || text[j] == '*')) ++j;
    if (j < text.size() && text[j] == '.') {
      ++j;
      while (j < text.size() && (is_digit(text[j]) || text[j] == '*')) ++j;
    }
    for (int k = 0; k < 2 && j < text.size() && in_set(text[j], "hlLzjt"); ++k) ++j;
    if (j >= text.size() || !in_set(text[j], "diouxXeEfFgGaAcsp")) return false;
    out.append(text.substr(i, j - i + 1));
    i = j;
  }
  return true;
}

// The conversions the program's callers pass to message n, concatenated ("%d%s"); empty for a
// message that is no format and for n out of range. Built from the English texts.
std::string_view expected_conversions(int n);

// Checks the first `count` texts of a loaded table (text n starts at texts + positions[n]) against
// the expected conversions. On a difference returns false with the reason, naming the message.
bool check_conversions(const char* texts, const std::vector<std::uint32_t>& positions, int count,
                       std::string& error);

}  // namespace kolm
