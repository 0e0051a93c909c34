#pragma once
// Statistics recomputed from the column cache, the classes of numeric variables and the counting
// of units per class. Each pass reads the cache once, one record at a time.

#include <string>
#include <vector>

#include "datasets/data_set.h"

namespace kolm {

constexpr int MAX_FINE_BINS = 5000;  // histogram bins of the equal-frequency bounds

// Recomputes min, max, mean, stdev and the counts of the marked numeric variables. Returns 1,
// or 0 when no variable is marked or on failure (reported).
int compute_statistics(DataSet& data_set, bool second_set);

// Forms the classes of the marked numeric variables. Returns 0, or -1 on failure (reported).
int compute_classes(DataSet& data_set, bool skip_explicit, bool second_set);

// Counts the units per class of the marked variables. Returns 1, or 0 on failure (reported).
int compute_distributions(DataSet& data_set, const std::string& cache, bool second_set);

// Records a block of a pass over the cache holds: about a megabyte of them.
int records_per_block(const DataSet& data_set);

// The records of a block that the active condition selects (keep[k] == 1), counted into the
// selected units; nullptr when no condition is active (every record counts).
const unsigned char* block_selection(const unsigned char* block, size_t count, size_t record_size,
                                     std::vector<unsigned char>& keep);

// Free thresholds: turns the bounds in typed (or, when typed is null, the variable's first
// n_classes thresholds) into classes between min and max. typed_classes is the number of
// classes the user asked for (checked only for typed bounds): a count that differs is shown as a
// warning (290) and the bounds win. True on success; on failure (291, 88) the message is in the
// diagnostics for the caller to show, once, with what it knows of the place.
bool apply_thresholds(Variable& variable, const std::vector<double>* typed, int typed_classes);

// The class of a value: the largest i in 1..n_classes-1 with value >= bounds[i], else 0.
int class_of(const Variable& variable, const std::vector<double>& bounds, double value);

}  // namespace kolm
