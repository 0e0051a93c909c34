#pragma once
// The statistics of the numeric variables gathered from cache records in file order: range, sum,
// total weight and the shifted sums of the moments. A stored value is valid when it is none of
// the codes of its kind (the reader stores a value equal to a code as that code), so the records
// alone tell everything, and the sums come out the same however the records were built.

#include <vector>

#include "datasets/data_set.h"
#include "datasets/moments.h"

namespace kolm {

class RecordStatistics {
 public:
  // Starts from the ranges, sums and total weights set holds now, with empty moments.
  explicit RecordStatistics(const DataSet& set);

  void add(const unsigned char* record);
  void add_block(const unsigned char* records, std::int64_t count, int record_size);
  // Sets min, max, sum and total_weight of set's numeric variables and gives the moments'
  // sums, one per variable.
  const std::vector<ShiftedSums>& finish(DataSet& set) const;

 private:
  struct Column {
    size_t variable = 0;
    int offset = 0;
    bool real = false;         // QUANTITATIVE (a double) or COUNT (a 32-bit whole number)
    bool weighted = false;     // a QUANTITATIVE variable with a weight
    int weight_offset = 0;
    bool weight_real = false;
    double min = 0;
    double max = 0;
    double sum = 0;
    double total_weight = 0;
    ShiftedSums sums;
  };
  double value(const unsigned char* record, int offset, bool real) const;
  bool valid(double x, bool real) const;

  std::vector<Column> columns_;
  mutable std::vector<ShiftedSums> sums_;  // one per variable of the set, made by finish()
  double missing_d_, invalid_d_, missing_i_, invalid_i_;
};

}  // namespace kolm
