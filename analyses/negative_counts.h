#pragma once
// A table of counts takes no negative value: with one, the row and column totals no longer weigh
// the profiles, and the trivial eigenvalue is no longer 1. The run refuses such a table before it
// writes anything, naming the variable and the record.

#include <cstdint>
#include <string>

#include "core/status.h"

namespace kolm {

struct DataSet;
struct FactorialParams;

// Correspondences: STATUS_OK when no requested object has a negative count (in the COUNT columns,
// or in the weight that fills the columns of a CATEGORIAL table); otherwise the message names the
// first one and the result is STATUS_FAIL (an unreadable cache: messages 61 and 280).
Status refuse_negative_counts(const FactorialParams& params, const DataSet& data_set);

// The message for a negative count of variable `var` in record `record` (0-based) named `label`.
std::string negative_count_message(const DataSet& data_set, int var, std::int64_t record, const std::string& label);

}  // namespace kolm
