#include "core/field_splitter.h"

#include <algorithm>

#include "core/fields.h"
#include "core/status.h"

namespace kolm {
namespace {

// Characters that need the shared tokenizer in blank-delimited records: quotes, tabs, comments
// and line ends.
bool needs_full_rules(char c) { return c == '"' || c == '\t' || c == '#' || c == '\0' || c == '\r' || c == '\n'; }

bool ends_line(char c) { return c == '\0' || c == '\r' || c == '\n'; }

bool ends_record(char c) { return c == '#' || ends_line(c); }

// Between tab-delimited fields only the blank is a blank: the tab separates.
bool is_blank_for(char c, char delimiter) { return c == ' ' || (c == '\t' && delimiter != '\t'); }

// Blank-delimited records: a plain line is split here without writing into it; any other line
// goes to the shared tokenizer.
int split_on_blanks(char* line, size_t length, int max_fields, std::vector<std::string_view>& out) {
  bool open = false;
  size_t start = 0;
  for (size_t i = 0; i < length; ++i) {
    const char c = line[i];
    if (needs_full_rules(c)) {
      int status = 0;
      return split_fields_inplace(line, length, max_fields, ' ', status, out);
    }
    if (c == ' ') {
      if (!open) continue;  // blanks in a row count as one
      out.emplace_back(line + start, i - start);
      open = false;
      if (static_cast<int>(out.size()) >= max_fields) return static_cast<int>(out.size());
      continue;
    }
    if (!open) {
      open = true;
      start = i;
    }
  }
  if (open && static_cast<int>(out.size()) < max_fields) out.emplace_back(line + start, length - start);
  return static_cast<int>(out.size());
}

// One quoted field from just after its opening quote; returns the position after the field's
// text (at its delimiter or the end of the record). The text is moved left over the quotes.
// Inside the quotes '#' is text; after the closing quote it starts a comment again.
size_t quoted_field(char* line, size_t i, size_t length, char delimiter, size_t& text_end) {
  size_t write = i;
  for (; i < length && !ends_line(line[i]); ++i) {
    const char c = line[i];
    if (c != '"') {
      line[write++] = c;
      continue;
    }
    if (i + 1 < length && line[i + 1] == '"') {  // "" is one quote
      line[write++] = '"';
      ++i;
      continue;
    }
    ++i;  // the closing quote
    // Text after the closing quote still belongs to the field; trailing blanks there do not.
    size_t kept = write;
    for (; i < length && line[i] != delimiter && !ends_record(line[i]); ++i) {
      const char d = line[i] == '\t' ? ' ' : line[i];
      line[write++] = d;
      if (d != ' ') kept = write;
    }
    write = kept;
    break;
  }
  text_end = write;
  return i;
}

int split_on_delimiter(char* line, size_t length, int max_fields, char delimiter,
                       std::vector<std::string_view>& out) {
  size_t i = 0;
  while (i < length && is_blank_for(line[i], delimiter)) ++i;
  if (i == length || ends_record(line[i])) return 0;
  for (;;) {
    while (i < length && is_blank_for(line[i], delimiter)) ++i;
    size_t start = i;
    size_t text_end = i;
    if (i < length && line[i] == '"') {
      start = i + 1;
      i = quoted_field(line, start, length, delimiter, text_end);
    } else {
      for (; i < length && line[i] != delimiter && !ends_record(line[i]); ++i) {
        if (line[i] == '\t') line[i] = ' ';
      }
      text_end = i;
    }
    out.emplace_back(line + start, text_end - start);
    if (static_cast<int>(out.size()) >= max_fields || i >= length || line[i] != delimiter) break;
    ++i;
  }
  return static_cast<int>(out.size());
}

}  // namespace

int split_record(char* line, size_t length, int max_fields, int delimiter, std::vector<std::string_view>& out) {
  out.clear();
  max_fields = std::clamp(max_fields, 0, MAX_FIELDS);
  if (max_fields == 0) return 0;
  if (delimiter == ',' || delimiter == ';' || delimiter == '\t') {
    return split_on_delimiter(line, length, max_fields, static_cast<char>(delimiter), out);
  }
  return split_on_blanks(line, length, max_fields, out);
}

}  // namespace kolm
