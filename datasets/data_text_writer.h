#pragma once
// Writing a data set back as a delimited text data file, from its column cache.

#include <cstdio>
#include <string>

#include "core/progress.h"
#include "datasets/data_set.h"

namespace kolm {

constexpr size_t FIXED_TEXT_SIZE = 400;  // a double in fixed notation has at most 309 integer digits

// value as printf's "%.*f" writes it (the same rounding), into out (FIXED_TEXT_SIZE characters);
// the length, or 0 when the text would not fit.
size_t format_fixed(double value, int decimals, char* out);

// Makes room for the missing code in every variable that will print it (display_width and, when
// the code is wider, int_digits), and sets the formats the description shows to match.
void widen_for_missing_code(DataSet& data_set);

// Whether a value the reader would take for the missing code stops the writing: a save refuses
// it (the pair would load back with other values); a view of the data shows it.
enum class CodeClash { Refuse, Allow };

// Writes one line per unit (and the heading line when data_set.headings is set) with delimiter
// (' ', ',' or ';') into out, reading the cache. Missing and invalid values are written as the data
// set's missing code; every number in a form the reader accepts, every text it would split quoted
// (core/quoted_text.h). False when the cache cannot be read to the end, progress asks to stop, or,
// with CodeClash::Refuse, a valid value would read back as the missing code or the missing code
// as a category (the text, naming the variable and the value, in message_buffer, not reported);
// or when a write fails (message_buffer untouched).
bool write_data_lines(DataSet& data_set, const std::string& cache, std::FILE* out, int delimiter,
                      Progress* progress = nullptr, CodeClash clash = CodeClash::Refuse);

// The same into the file output, which replaces an earlier one only once it is whole. False when
// the output cannot be written or the cache cannot be read (reported).
bool write_data_text(DataSet& data_set, const std::string& cache, const std::string& output, int delimiter,
                     CodeClash clash = CodeClash::Refuse);

}  // namespace kolm
