#pragma once
// Weighted Pearson correlations of two or more QUANTITATIVE or COUNT variables of one data set,
// optionally over selected cases. When a chosen variable has missing or invalid values, every
// pair is computed on the cases where both its values are valid (pairwise deletion).

#include <cstdint>
#include <string>
#include <vector>

#include "analyses/correlation_pearson.h"
#include "core/progress.h"
#include "core/status.h"
#include "datasets/data_set.h"

namespace kolm {

struct CorrelationRequest {
  const DataSet* data_set = nullptr;
  std::vector<int> vars;  // indices in vars, at least two
  int weight_var = -1;    // QUANTITATIVE or COUNT, or -1
  // One byte per unit, non-zero for the cases that take part; null: every case.
  const std::vector<unsigned char>* selected = nullptr;
  std::string condition_text;
  std::string condition_display;
  // Where the report goes; empty: the next free "CORREL%03d.txt" in the scratch folder.
  std::string report_path;
};

struct CorrelationResult {
  std::vector<int> vars;        // the chosen variables in data-set order
  bool missing_values = false;  // some chosen variable has missing or invalid values
  std::int32_t selected = 0;    // cases that satisfied the condition
  std::int32_t bad_weight = 0;  // cases left out for a missing or invalid weight
  // k x k, row after row. Entry (i, j) describes the pair with i's figures as x and j's as y;
  // (j, i) is the same pair seen from j.
  std::vector<PearsonPair> pairs;
  std::string report_path;

  size_t size() const { return vars.size(); }
  const PearsonPair& pair(size_t i, size_t j) const { return pairs[i * vars.size() + j]; }
};

// Checks the dialog and kolmbatch share: a data set (74), two or more variables (494), numeric
// variables and weight (494 as well). False with the text in diagnostics.
bool correlation_request_fault_free(const CorrelationRequest& request);

// The pairwise pass. Failures (cache: 61, short read: 280, stopped: 864, no selected case: 297)
// return STATUS_FAIL with the text in diagnostics.
Status compute_correlations(const CorrelationRequest& request, CorrelationResult& result, Progress* progress);

std::string correlation_report_text(const CorrelationRequest& request, const CorrelationResult& result);

// Checks, pass and report (the named file or the next free scratch file; failure: 62).
Status run_correlations(const CorrelationRequest& request, CorrelationResult& result, Progress* progress);

}  // namespace kolm
