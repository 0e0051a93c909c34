#pragma once
// Layout of the objects and variables tables of the factorial report. A table shows up to three
// factors on its first page, with the summary columns, and factors 4 to 6 on a second page.

#include <cstdint>
#include <cstdio>
#include <string>

namespace kolm {

// Per mille figures of one element.
struct ElementFigures {
  std::int16_t qlt = 0;
  std::int16_t mass = 0;
  unsigned inr = 0;
  unsigned dist = 0;
  std::int16_t coord[6] = {};
  std::int16_t rel[6] = {};
  std::int16_t abs[6] = {};
};

struct TableLayout {
  int number_width = 3;  // N: digits of the element numbers
  int name_width = 0;    // width of the name column
  bool objects = true;   // element word "OBJ" (objects) or "VAR" (columns)
};

// Separator line; first_page adds the summary columns.
void write_table_separator(std::FILE* out, const TableLayout& t, bool first_page, int n_factors);
// Header block of a group: line break, separator, two heading lines, separator. supp selects the
// group word; first_factor is the 1-based number of the first factor on the page.
void write_table_header(std::FILE* out, const TableLayout& t, bool first_page, bool supp,
                        int first_factor, int n_factors);
// A row of the first page (number, name, summary, factors 1..n) or of the second page (number,
// name right-aligned, factors first..first+n-1, 0-based first).
void write_first_page_row(std::FILE* out, const TableLayout& t, int number, const std::string& name,
                          const ElementFigures& f, int n_factors);
void write_second_page_row(std::FILE* out, const TableLayout& t, int number, const std::string& name,
                           const std::int16_t* values, int n_factors);

}  // namespace kolm
