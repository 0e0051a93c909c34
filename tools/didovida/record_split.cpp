/*
 * Cuts a data line into cells from left to right, flipping a flag at each quote so that separators
 * inside quotes do not cut. split_record finds the pieces, make_cell trims them and takes off the
 * outer quotes, and is_heading_line judges a line by the result. The cells are views into the
 * line, so its buffer must outlive them.
 */
#include "tools/didovida/record_split.h"

namespace didovida {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

Cell make_cell(std::string_view raw) {
  while (!raw.empty() && is_blank(raw.front())) raw.remove_prefix(1);
  while (!raw.empty() && is_blank(raw.back())) raw.remove_suffix(1);
  // The size check keeps a lone quote from serving as both ends.
  if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') return {raw.substr(1, raw.size() - 2), true};
  return {raw, false};
}

}  // namespace

void split_record(std::string_view line, int delimiter, std::vector<Cell>& cells) {
  cells.clear();
  const bool blanks = delimiter == ' ';
  const char sep = static_cast<char>(delimiter);
  std::size_t i = 0;
  const std::size_t n = line.size();
  if (blanks) {
    while (i < n) {
      while (i < n && is_blank(line[i])) ++i;
      if (i >= n) break;
      std::size_t start = i;
      bool in_quotes = false;
      while (i < n && (in_quotes || !is_blank(line[i]))) {
        if (line[i] == '"') in_quotes = !in_quotes;
        ++i;
      }
      cells.push_back(make_cell(line.substr(start, i - start)));
    }
    return;
  }
  // With a real delimiter a trailing line end or blank padding never makes an extra cell.
  std::size_t end = n;
  while (end > 0 && is_blank(line[end - 1])) --end;
  if (end == 0) return;
  std::size_t start = 0;
  bool in_quotes = false;
  for (i = 0; i < end; ++i) {
    if (line[i] == '"') in_quotes = !in_quotes;
    else if (line[i] == sep && !in_quotes) {
      cells.push_back(make_cell(line.substr(start, i - start)));
      start = i + 1;
    }
  }
  // No separator follows the last cell: "a," gives "a" and an empty cell.
  cells.push_back(make_cell(line.substr(start, end - start)));
}

bool is_heading_line(std::string_view line, std::size_t n_variables, bool all_identifiers) {
  if (all_identifiers || n_variables == 0) return false;
  std::vector<Cell> cells;
  split_record(line, ',', cells);
  if (cells.size() != n_variables) return false;
  for (const Cell& c : cells) {
    // One bare cell is enough to rule a heading out: "a",2 is data.
    if (!c.quoted) return false;
  }
  return true;
}

}  // namespace didovida
