#pragma once
// The data sets a verb loads for one run (the merge's and the selection's named data sets), and
// the data set it makes from them.

#include <string>
#include <vector>

#include "core/progress.h"
#include "datasets/data_set.h"

namespace kolm::batch {

// Frees every data set the run opened, with its cache, when the run ends.
class OpenedSets {
 public:
  OpenedSets() = default;
  OpenedSets(const OpenedSets&) = delete;
  OpenedSets& operator=(const OpenedSets&) = delete;
  ~OpenedSets();
  std::vector<int> slots;
};

// Loads one data set under the stem of its data file (made unique among the open ones) into a new
// slot that opened frees. False with the reason on standard error.
bool load_named_data_set(const std::string& param, const std::string& data, Progress* progress,
                         OpenedSets& opened, int& slot);

// The statistics of a data set the run made, as the stats verb prints them after a load.
void print_made_statistics(DataSet& set);

}  // namespace kolm::batch
