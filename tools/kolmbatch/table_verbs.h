#pragma once
// What the crosstab and correl verbs share: the loading of the one data set they work on and the
// reading of variable numbers.

#include <string>
#include <vector>

#include "core/progress.h"
#include "datasets/data_set.h"
#include "utilities/condition.h"

namespace kolm::batch {

// A data set loaded as the load dialog loads it, freed (with its cache) when this ends.
class LoadedDataSet {
 public:
  LoadedDataSet() = default;
  ~LoadedDataSet();
  LoadedDataSet(const LoadedDataSet&) = delete;
  LoadedDataSet& operator=(const LoadedDataSet&) = delete;

  // False with the reason on standard error.
  bool load(const std::string& param, const std::string& data, Progress* progress);
  DataSet& get() const { return *data_set_at(slot_); }

 private:
  int slot_ = -1;
};

// A 1-based variable number of set with a kind in kind_mask into a 0-based index; an empty text
// gives -1 when allowed. False with the reason on standard error.
bool variable_option(const char* option, const std::string& text, const DataSet& set, int kind_mask,
                     bool may_be_empty, int& index);
// "1-4,7" into 0-based indices of variables with a kind in kind_mask.
bool variable_list_option(const char* option, const std::string& text, const DataSet& set, int kind_mask,
                          std::vector<int>& indices);

// The options every table verb takes besides its own "--key value" pairs: the flags --replace
// and --ids-as-numbers are taken out of arguments.
struct TableFlags {
  bool replace = false;
  bool ids_as_numbers = false;
};
TableFlags take_flags(std::vector<std::string>& arguments);

// The cases of set that satisfy --condition: compiles text (data set A is set) and fills mask.
// False with the message and the offending part of the text on standard error.
bool condition_option(const std::string& text, bool ids_as_numbers, ExprUse use, const DataSet& set,
                      CompiledCondition& condition, std::vector<unsigned char>& mask, Progress* progress);

// Prints the text of the run's diagnostics on standard error; returns 1.
int diagnostics_failure();

}  // namespace kolm::batch
