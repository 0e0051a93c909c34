#pragma once
// Selecting cases into a new data set: the cases of a source data set for which a condition holds.
// The condition may name up to nine open data sets with the source's number of cases; case i of
// each is read together with case i of the source. The new data set (its own column cache, its
// statistics and classes, a header telling where it came from) joins the open data sets.

#include <string>
#include <vector>

#include "core/progress.h"
#include "datasets/data_set.h"
#include "utilities/expression.h"

namespace kolm {

struct SelectionRequest {
  int source = -1;              // slot of the data set whose cases are copied
  std::vector<int> named;       // slots of the data sets the condition names: A, B, ...
  std::string name;             // of the new data set
  std::string condition;        // as typed
  bool ids_as_numbers = false;
  Progress* progress = nullptr;  // not owned
};

struct SelectionResult {
  Status status = STATUS_FAIL;  // STATUS_OK: a data set was made
  int slot = -1;                // the new data set's slot
  ExprOutcome condition;        // where a faulty condition went wrong (offset -1: no place)
  bool condition_fault = false; // the failure is the condition's (the dialog selects the place)
  bool pass_failed = false;     // the filter pass failed (reported with the non-failure caption)
};

// Checks the request as the dialog's OK does (messages 74, 78, 75, 258, 77, 279, 261 and those of
// the condition), then copies the selected cases. On failure the messages are in the diagnostics
// and no data set was added.
SelectionResult select_cases(const SelectionRequest& request);

// "kolmbatch select ..." replaying the request, or "" when it cannot: a data set it names was not
// loaded from files, or the source is not the first data set the condition names.
std::string selection_batch_command(const SelectionRequest& request);

// The comment block of a data set made by a selection of n cases from source with condition.
std::string selection_header_text(const DataSet& source, std::int32_t n, const std::string& condition);

}  // namespace kolm
