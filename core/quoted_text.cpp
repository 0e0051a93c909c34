/*
 * Writes and reads quoted fields of text records, and finds or adds "#" comments. quote_if_needed
 * quotes a text only where needs_quotes finds that it would be misread bare, and unquote_text
 * undoes the doubling of inner quotes. Line breaks do not survive the trip, as quoting turns them
 * into blanks.
 */
#include "core/quoted_text.h"

namespace kolm {

std::string quote_text(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (char c : text) {
    // A quote is doubled: a"b is written as "a""b".
    if (c == '"') out.push_back('"');
    out.push_back(c == '\n' || c == '\r' ? ' ' : c);
  }
  out.push_back('"');
  return out;
}

bool needs_quotes(std::string_view text, int delimiter) {
  // Without quotes an empty text would leave nothing between the delimiters, and with blanks as
  // delimiter the field would vanish.
  if (text.empty()) return true;
  const bool blanks_separate = delimiter == ' ';
  // A comma or semicolon record skips the blanks before a field and keeps those inside it.
  if (!blanks_separate && text.front() == ' ') return true;
  for (char c : text) {
    if (c == '\t' || c == '"' || c == '#' || c == '\n' || c == '\r' || c == delimiter) return true;
    if (c == ' ' && blanks_separate) return true;
  }
  return false;
}

std::string quote_if_needed(std::string_view text, int delimiter) {
  return needs_quotes(text, delimiter) ? quote_text(text) : std::string(text);
}

std::string unquote_text(std::string_view field) {
  if (field.empty() || field.front() != '"') return std::string(field);
  std::string out;
  for (size_t i = 1; i < field.size(); ++i) {
    if (field[i] != '"') {
      out.push_back(field[i]);
    } else if (i + 1 < field.size() && field[i + 1] == '"') {
      out.push_back('"');
      ++i;
    } else {
      // Whatever follows the closing quote is dropped; a field with no closing quote is taken to
      // its end.
      break;  // the closing quote
    }
  }
  return out;
}

size_t comment_start(std::string_view line) {
  bool quoted = false;  // "" inside quotes turns it off and on again
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    else if (line[i] == '#' && !quoted) return i;
  }
  return std::string_view::npos;
}

std::string comment_lines(std::string_view text) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    // A blank line is no statement and stays as it is.
    const size_t first = line.find_first_not_of(" \t");
    // Lines that are already comments get no second mark, so running the result through again
    // changes nothing.
    if (first != std::string_view::npos && line[first] != '#') out += "# ";
    out.append(line);
    out.push_back('\n');
    start = end;
    // "\r\n", a lone "\r" and a lone "\n" each end one line, and each comes out as "\n".
    if (start < text.size() && text[start] == '\r') {
      ++start;
      if (start < text.size() && text[start] == '\n') ++start;
    } else if (start < text.size()) {
      ++start;  // the '\n'
    }
  }
  return out;
}

}  // namespace kolm
