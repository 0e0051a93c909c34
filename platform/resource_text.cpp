/*
 * Splits a resource line into tokens and turns single tokens into range-checked numbers or text
 * references. The tokenizer records whether a token was quoted, and parse_resource_text depends on
 * that: a quoted "-" is a literal dash, a bare one means no text. Every function here returns
 * false on input it refuses.
 */
#include "platform/resource_text.h"

#include <charconv>

namespace kolm {

namespace {
bool unescape(char c, char& out) {
  switch (c) {
    case 't': out = '\t'; return true;
    case 'n': out = '\n'; return true;
    case '"': out = '"'; return true;
    case '\\': out = '\\'; return true;
    default: return false;
  }
}
}  // namespace

bool tokenize_resource_line(std::string_view line, std::vector<ResourceToken>& tokens, std::string& error) {
  tokens.clear();
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    ResourceToken token;
    if (c == '"') {
      token.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\') {
          char out = 0;
          // A backslash at the end of the line fails like an unknown escape does.
          if (i >= line.size() || !unescape(line[i], out)) {
            error = "bad escape in a quoted text";
            return false;
          }
          ++i;
          d = out;
        }
        token.text.push_back(d);
      }
      if (!closed) {
        error = "a quoted text is not closed";
        return false;
      }
    } else {
      // A bare word runs to the next blank, so a quote inside it is ordinary text. A closing quote
      // ends its token at once: "a"b gives two tokens.
      size_t end = line.find_first_of(" \t", i);
      if (end == std::string_view::npos) end = line.size();
      token.text.assign(line.substr(i, end - i));
      i = end;
    }
    tokens.push_back(std::move(token));
  }
  return true;
}

bool parse_resource_int(const std::string& word, int min, int max, int& value) {
  int v = 0;
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, v);
  // The whole word must be a number: "12x" stops short of the end and is refused, as is a number
  // too big for int. value is left alone on failure.
  if (ec != std::errc() || ptr != end || word.empty() || v < min || v > max) return false;
  value = v;
  return true;
}

bool parse_resource_text(const ResourceToken& token, ResourceText& text, std::string& error) {
  text = ResourceText();
  if (token.quoted) {
    text.source = ResourceText::Source::Literal;
    text.literal = token.text;
    return true;
  }
  if (token.text == "-") return true;
  if (token.text.size() > 1 && token.text[0] == '@' &&
      parse_resource_int(token.text.substr(1), 0, 1000000, text.message)) {
    text.source = ResourceText::Source::Message;
    return true;
  }
  error = "expected a text (\"...\", @N or -), found '" + token.text + "'";
  return false;
}

}  // namespace kolm
