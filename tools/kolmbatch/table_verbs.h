#pragma once
// What the crosstab and correl verbs share: the loading of the one data set they work on and the
// reading of variable numbers.

#include <string>
#include <vector>

#include "core/progress.h"
#include "datasets/data_set.h"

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

// Prints the text of the run's diagnostics on standard error; returns 1.
int diagnostics_failure();

}  // namespace kolm::batch
