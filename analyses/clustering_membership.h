#pragma once
// The classes of a clustering as a CATEGORIAL variable of the data set whose cases were analysed:
// every case in order, the class of the object it became, and the missing code for a case that
// took no part (a missing value or a bad weight in the factorial analysis). Cross-tabulated,
// saved or merged with the other variables of the same respondents, the classes need no matching
// by hand.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/status.h"
#include "datasets/data_set.h"

namespace kolm {

// The objects of a clustering with their classes for one chosen number of classes.
struct ObjectClasses {
  int label_var = -1;   // the analysis' label variable; -1: the labels are unit numbers ("U0042")
  int label_size = 0;   // bytes of one label field
  std::vector<char> labels;            // one zero-terminated field per object, in file order
  std::vector<std::uint16_t> classes;  // 1-based class of every object, 0 for none
  int n = 0;            // number of classes
  std::string source;   // the report's name without folder and extension, e.g. "NG000"

  std::int64_t count() const { return static_cast<std::int64_t>(classes.size()); }
  const char* label(std::int64_t o) const { return labels.data() + o * label_size; }
};

// The 0-based category of every case of set (its n_units), or the missing code of the settings
// where the case is no object. The objects are found in case order: by their unit number, or by
// the value of the label variable read from the cache. False, with message 1014 in the
// diagnostics, when set does not hold every object (it is not the analysed data set); 61 or 280
// when its cache cannot be read.
bool case_classes(const DataSet& set, const ObjectClasses& objects, std::vector<std::int32_t>& categories);

// The CATEGORIAL variable of the classes: codes 1..n, labels "Class k", named after the source and
// n, with a short name no other variable of set has.
Variable membership_variable(const DataSet& set, const ObjectClasses& objects);

// Adds variable (CATEGORIAL) as the last variable of set with one category per case (the missing
// code, the invalid code or 0..n_classes-1): the column cache is written anew with the extra
// column, the counts of the variable are set and the data set is marked as changed. A data set
// without variables gets its first cache. On failure (62, 61, 280, 88) set is as it was and the
// text is in the diagnostics.
Status add_categorial_column(DataSet& set, Variable variable, const std::vector<std::int32_t>& categories);

// Adds the classes to the open data set the clustering's objects came from: the one named like the
// .PCS file when it holds them, else the first open data set that does. On success names the data
// set and the variable; otherwise the text is in the diagnostics (1015 when no data set fits).
Status add_classes_to_analysed_data_set(const std::string& pcs_path, const ObjectClasses& objects,
                                        std::string& set_name, std::string& variable_name);

// Opens a new data set named name of n_units cases and one variable: the classes of objects in
// the cases of analysed. Its slot, or -1 with the text in the diagnostics.
int membership_data_set(const DataSet& analysed, const ObjectClasses& objects, const std::string& name);

}  // namespace kolm
