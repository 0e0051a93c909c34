#pragma once
// Writing a data set back as a delimited text data file, from its column cache.

#include <string>

#include "datasets/data_set.h"

namespace kolm {

// Writes one line per unit (and the heading line when data_set.headings is set) with delimiter
// (' ', ',' or ';'). Missing and invalid values are written as the data set's missing code.
// False when the output cannot be written or the cache cannot be read (reported).
bool write_data_text(DataSet& data_set, const std::string& cache, const std::string& output, int delimiter);

}  // namespace kolm
