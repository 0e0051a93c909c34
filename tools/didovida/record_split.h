#pragma once
// Splitting one line of a data view into its cells.

#include <string_view>
#include <vector>

namespace didovida {

struct Cell {
  std::string_view text;  // without the surrounding blanks and quotes
  bool quoted = false;
};

// Delimiter 32 (blank): runs of blanks and tabs count as one separator. Any other delimiter separates
// every cell; blanks around a cell are padding. A double-quoted text may hold the delimiter.
void split_record(std::string_view line, int delimiter, std::vector<Cell>& cells);

// The optional heading line of a data file written from a cache: every variable's short name in
// double quotes, separated by commas whatever the data's delimiter. A data line made only of quoted
// identifiers looks the same, so only a data set with some non-identifier variable can have one.
bool is_heading_line(std::string_view line, std::size_t n_variables, bool all_identifiers);

}  // namespace didovida
