#pragma once
// The documentation files of a data set: the statistics report shown by the Stats buttons and the
// documentation table "<name>_doc.csv".

#include <string>

#include "datasets/data_set.h"

namespace kolm {

// Counts the units per class of the marked variables and writes the report. 1 when written.
int distribution_report(DataSet& data_set, const std::string& cache, const std::string& report);

// Writes "<name>_doc.csv" in the current folder; a file that cannot be created is skipped.
void write_documentation_table(const DataSet& data_set);

}  // namespace kolm
