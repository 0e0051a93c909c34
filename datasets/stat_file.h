#pragma once
// Statistical files (SPSS .sav/.zsav/.por, Stata .dta, SAS .sas7bdat/.xpt): files that carry their
// own description. They are recognised by their content, described as a parameter file would
// describe them, and read into the column cache in one streaming pass.

#include <string>

#include "core/progress.h"
#include "datasets/data_set.h"

namespace kolm {

// True when the file at path is a statistical file we can read (decided by its first bytes, not by
// its extension). False for text files and files that cannot be opened.
bool is_stat_file(const std::string& path);

// Fills data_set (data_path set) with the description the file carries: variables, kinds, codes
// and labels, missing values, weights; sets data_set.from_stat_file. Returns STATUS_OK, or 0 when
// the file cannot be read (the reason reported).
int describe_stat_file(DataSet& data_set);

// Reads the values of the described variables from data_set.data_path into a new cache, as
// read_data_file does for text files (same return value, listing and statistics).
int read_stat_file(DataSet& data_set, Progress* progress = nullptr);

}  // namespace kolm
