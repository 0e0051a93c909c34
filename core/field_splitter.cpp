#include "core/field_splitter.h"

#include <algorithm>

#include "core/fields.h"
#include "core/status.h"

namespace kolm {
namespace {

// Characters that need the full tokenizer: quotes, tabs, comments and line ends.
bool needs_full_rules(char c) { return c == '"' || c == '\t' || c == '#' || c == '\0' || c == '\r' || c == '\n'; }

}  // namespace

int split_record(char* line, size_t length, int max_fields, int delimiter, std::vector<std::string_view>& out) {
  out.clear();
  max_fields = std::clamp(max_fields, 0, MAX_FIELDS);
  if (max_fields == 0) return 0;
  const char d = static_cast<char>(delimiter);
  bool open = false;
  size_t start = 0;
  for (size_t i = 0; i < length; ++i) {
    const char c = line[i];
    if (needs_full_rules(c)) {
      int status = 0;
      return split_fields_inplace(line, length, max_fields, delimiter, status, out);
    }
    if (c == d) {
      if (!open) continue;  // delimiters in a row count as one
      out.emplace_back(line + start, i - start);
      open = false;
      if (static_cast<int>(out.size()) >= max_fields) return static_cast<int>(out.size());
      continue;
    }
    if (c == ' ' || open) continue;  // a blank only ever continues an open field
    open = true;
    start = i;
  }
  if (open) {
    out.emplace_back(line + start, length - start);
  } else if (d != ' ' && length > 0 && line[length - 1] == ' ') {
    out.emplace_back(line + length - 1, 1);  // a line ending in a lone blank field
  }
  if (static_cast<int>(out.size()) > max_fields) out.resize(static_cast<size_t>(max_fields));
  return static_cast<int>(out.size());
}

}  // namespace kolm
