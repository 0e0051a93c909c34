/*
 * Lays out the tables of objects and variables as fixed-width text. A table is a header, rows and
 * a closing separator, and the caller must pass the same layout, page kind and factor count to
 * each so that the columns line up. The first page carries a block of general figures before the
 * factors; the second has factors only.
 */
#include "analyses/factorial_results_tables.h"

#include "analyses/factorial_report.h"
#include "analyses/number_line.h"
#include "core/string_table.h"

namespace kolm {
namespace {
// One factor's coordinate, relative and absolute contribution: "%6d%5d%5d|".
void put_factor_columns(NumberLine& line, long coordinate, long relative, long absolute) {
  // The widths add up to 6 + 5 + 5 = 16, the number of dashes per factor in the separator.
  line.put(coordinate, 6);
  line.put(relative, 5);
  line.put(absolute, 5);
  line.put_char('|');
}
}  // namespace

void write_table_separator(std::FILE* out, const TableLayout& t, bool first_page, int n_factors) {
  put_repeated(out, '-', t.number_width);
  std::fputc('*', out);
  put_repeated(out, '-', t.name_width);
  std::fputc('*', out);
  if (first_page) {
    // Matches the general figures of a first page row: 4 + 1 + 4 + 1 + 4 + 6 = 20 characters.
    put_repeated(out, '-', 20);
    std::fputc('*', out);
  }
  for (int k = 0; k < n_factors; ++k) {
    put_repeated(out, '-', 16);
    std::fputc('*', out);
  }
  std::fputc('\n', out);
}

void write_table_header(std::FILE* out, const TableLayout& t, bool first_page, bool supp,
                        int first_factor, int n_factors) {
  std::fputc('\n', out);
  write_table_separator(out, t, first_page, n_factors);
  put_repeated(out, ' ', t.number_width - 1);
  std::fputs("#|", out);
  put_text(out, centred(t.objects ? message(613) : "VAR", t.name_width));
  std::fputc('|', out);
  if (first_page) put_text(out, message(609));
  for (int k = 0; k < n_factors; ++k) put_text(out, message(610));
  std::fputc('\n', out);
  put_repeated(out, ' ', t.number_width);
  std::fputc('|', out);
  put_text(out, centred(supp ? "SUP" : message(612), t.name_width));
  std::fputc('|', out);
  if (first_page) {
    put_repeated(out, ' ', 20);
    std::fputc('|', out);
  }
  for (int k = 0; k < n_factors; ++k) {
    // Factors are numbered from first_factor: a second page starting at 4 with two factors shows 4
    // and 5.
    std::fprintf(out, "%5d", first_factor + k);
    put_text(out, message(611));
  }
  std::fputc('\n', out);
  write_table_separator(out, t, first_page, n_factors);
}

void write_first_page_row(std::FILE* out, const TableLayout& t, int number, const std::string& name,
                          const ElementFigures& f, int n_factors) {
  // Names are padded to name_width but not cut, so a longer one would shift the rest of the row.
  std::fprintf(out, "%*d|%-*s|%4d %4d %4u%6u|", t.number_width, number, t.name_width,
               name.c_str(), f.qlt, f.mass, f.inr, f.dist);
  NumberLine line(out);
  for (int k = 0; k < n_factors; ++k) put_factor_columns(line, f.coord[k], f.rel[k], f.abs[k]);
  line.put_char('\n');
}

void write_second_page_row(std::FILE* out, const TableLayout& t, int number, const std::string& name,
                           const std::int16_t* values, int n_factors) {
  std::fprintf(out, "%*d|%*s|", t.number_width, number, t.name_width, name.c_str());
  NumberLine line(out);
  // values holds coordinate, relative and absolute contribution per factor, so the second factor
  // shown starts at index 3.
  for (int k = 0; k < n_factors; ++k) put_factor_columns(line, values[3 * k], values[3 * k + 1], values[3 * k + 2]);
  line.put_char('\n');
}

}  // namespace kolm
