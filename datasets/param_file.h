#pragma once
// The parameter file: the text description of a data file (variables, kinds, positions, categories,
// weights, classes).

#include <cstdio>
#include <string>

#include "datasets/data_set.h"

namespace kolm {

constexpr int MAX_DESCRIPTION_ERRORS = 6;  // the reader stops at the sixth error
constexpr int MAX_ERROR_LINE = 29999;      // error line numbers stay below STATUS_OK
constexpr int MAX_WEIGHT_NAMES = 20;

// Reads data_set.param_path into data_set (whose name, data_path and param_path are set).
// Returns STATUS_OK; 88 for memory exhaustion or an incomplete categorial variable; the line of
// the first error (1..29999) with up to six texts in message_buffer; or 0 when the file cannot be
// opened (already reported).
int read_parameter_file(DataSet& data_set);

// Writes the description of data_set for data written with delimiter (' ', ',' or ';').
// False when the file cannot be written (message 62, reported).
bool write_parameter_file(const DataSet& data_set, const std::string& path, int delimiter);

// The same description written into an open file.
void write_parameter_text(const DataSet& data_set, std::FILE* out, int delimiter);

// The short name made from a long or given name: trimmed, inner blanks to '_', cut to 12.
std::string make_short_name(const std::string& name);

}  // namespace kolm
