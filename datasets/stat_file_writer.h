#pragma once
// Saving a data set as an SPSS (.sav, .zsav) or Stata (.dta) file, so that results go back to
// colleagues on other packages: the variables with their long names as labels, categories as
// value labels, missing values as the file's missing values.
//
// QUANTITATIVE and COUNT variables become numbers (F/%f formats with their decimals), a CATEGORIAL
// variable a number with value labels when every code is a number (or its label opens with a value
// in brackets, "[99999] Refused"), otherwise a text variable of its codes with value labels (SPSS)
// or the category numbers 1, 2, ... with value labels (Stata); ID variables texts. Missing values
// are system-missing; invalid values are the invalid-value code declared missing (SPSS) or .a
// (Stata). A common weight of the QUANTITATIVE and CATEGORIAL variables becomes an SPSS file's
// weight variable. Names are fitted to the format's rules.

#include <cstdio>
#include <string>
#include <vector>

#include "core/progress.h"
#include "datasets/data_set.h"
#include "datasets/foreign_file.h"

namespace kolm {

// True when path ends in .sav, .zsav or .dta (case ignored): such a save writes that file alone.
bool is_stat_output(const std::string& path);

// The name a short name takes in an SPSS or Stata file: letters, digits and '_' (SPSS also '.',
// not last), starting with a letter, no reserved word, unique among taken (case ignored), which
// receives it.
std::string fitted_foreign_name(const std::string& short_name, ForeignOutput format, std::vector<std::string>& taken);

// The description written for data_set (pure: names, labels, formats, value labels).
ForeignOutDescription foreign_description_of(const DataSet& data_set, ForeignOutput format);

// Writes data_set, its values read from cache, as the file output_name names (by its extension)
// into out. False with the reason in the diagnostics (not reported).
bool write_stat_file(const DataSet& data_set, const std::string& cache, std::FILE* out, const std::string& output_name,
                     Progress* progress = nullptr);

}  // namespace kolm
