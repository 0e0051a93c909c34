#pragma once
// The line syntax shared by the dialog and menu resources (docs/resources.md): blank-separated
// words, double-quoted literals with \t \n \" \\ escapes, "@N" message numbers, "-" for no text.

#include <string>
#include <string_view>
#include <vector>

namespace kolm {

struct ResourceText {
  enum class Source { None, Literal, Message };
  Source source = Source::None;
  std::string literal;  // for Literal
  int message = 0;      // for Message
};

struct ResourceToken {
  std::string text;     // the word, or the literal's content without quotes
  bool quoted = false;
};

// Splits one line into tokens; false with error set on an unterminated literal or a bad escape.
bool tokenize_resource_line(std::string_view line, std::vector<ResourceToken>& tokens, std::string& error);
// Reads a text token ("..." / @N / -); false with error set when it is none of them.
bool parse_resource_text(const ResourceToken& token, ResourceText& text, std::string& error);
// A whole number within [min, max]; false otherwise.
bool parse_resource_int(const std::string& word, int min, int max, int& value);

// Calls fn(line number from 1, line) for each line that is neither blank nor a ';' comment;
// stops and returns false as soon as fn does.
template <typename Fn>
bool for_each_resource_line(std::string_view text, Fn fn) {
  int number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == ';') continue;
    if (!fn(number, line)) return false;
  }
  return true;
}

}  // namespace kolm
