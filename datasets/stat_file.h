#pragma once
// Statistical files (SPSS .sav/.zsav/.por, Stata .dta, SAS .sas7bdat/.xpt): files that carry their
// own description. They are recognised by their content, described as a parameter file would
// describe them, and read into the column cache in a streaming pass.
//
// A description read from a parameter file maps its variables to the file's variables by column,
// as for a delimited text file: VARIABLE number k (counted from 1) reads the k-th variable of the
// statistical file, and SKIP n passes over n of them. The kinds of the description decide how the
// values are kept: numbers for QUANTITATIVE and COUNT (texts read as numbers), categories found by
// their code, by the value in brackets that opens their label ("[99999] Refused") or, for texts, by
// their label; the file's own missing values stay missing whatever the description says.

#include <string>
#include <vector>

#include "core/progress.h"
#include "datasets/data_set.h"

namespace kolm {

// True when the file at path is a statistical file we can read (decided by its first bytes, not by
// its extension). False for text files and files that cannot be opened. An encrypted SPSS file is
// recognised too, so that reading it says why it cannot be read.
bool is_stat_file(const std::string& path);

// Fills data_set (data_path set) with the description the file carries: variables, kinds, codes
// and labels, missing values, weights; sets data_set.from_stat_file. Returns STATUS_OK, or 0 when
// the file cannot be read (the reason reported). The values are read once to learn the categories
// that occur, whether numbers are whole and how long texts are.
int describe_stat_file(DataSet& data_set);
// The same, with the notices of the mapping (renamed variables, dates read as days, the weight,
// ...) one line each in notices; they also open header_text as comment lines, so a description
// saved as a parameter file keeps them. progress may stop the reading (a failure).
int describe_stat_file(DataSet& data_set, std::vector<std::string>& notices, Progress* progress);

// Reads the values of the described variables from data_set.data_path into a new cache, as
// read_data_file does for text files (same return value, listing and statistics). A data set with
// no variables yet is first described from the file itself (describe_stat_file).
int read_stat_file(DataSet& data_set, Progress* progress = nullptr);
int read_stat_file(DataSet& data_set, std::vector<std::string>& notices, Progress* progress);

}  // namespace kolm
