#pragma once
// The text report of a factorial analysis, first part: object summary, heading, column lists,
// statistics table, correlation matrix and eigenvalue table. Also the empty-column warning.

#include <cstdint>
#include <cstdio>
#include <string>

#include "analyses/factorial_engine.h"

namespace kolm {

void write_object_summary(FactorialRun& run, std::int32_t n_units, std::int32_t active,
                          std::int32_t supp, std::int32_t missing, std::int32_t bad_weight);
// Lists the columns without spread (principal components) or without any count and shows the
// list with report_error; the run goes on.
void warn_empty_columns(const FactorialRun& run);
void write_first_sections(FactorialRun& run);
void write_eigenvalue_table(const FactorialRun& run);

// Writes a text (a message's line breaks included) into a report file.
void put_text(std::FILE* out, const std::string& text);
// Text centred in width: (width - length)/2 blanks before, the rest after.
std::string centred(const std::string& text, int width);
void put_repeated(std::FILE* out, char c, int count);
// Length of the longest column name.
int longest_column_name(const FactorialState& setup);

}  // namespace kolm
