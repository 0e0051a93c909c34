#pragma once
// Survey dictionaries: a text file of bracketed sections and "key=value" lines that describes a
// fixed-column data file item by item (label, name, start, length, implied decimals and the value
// set of codes and labels). The reader makes the same variables as the parameter-file reader; the
// data are then read in fixed columns.

#include <string>

#include "datasets/data_set.h"

namespace kolm {

// 1 when the first line of path begins with "[Dictionary]" (case ignored), 0 when it does not, -1
// when the file cannot be opened (the reason is reported).
int is_dictionary(const std::string& path);

// Reads data_set.param_path as a dictionary into data_set. Returns STATUS_OK; 88 when memory
// runs out (message 88 appended); the line of the first error (1..29999) with up to six texts in
// the diagnostics; or 0 when the file cannot be opened (already reported).
int read_dictionary(DataSet& data_set);

}  // namespace kolm
