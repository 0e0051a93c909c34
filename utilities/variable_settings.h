#pragma once
// Variable settings: the classes, threshold types, free thresholds and weights that the settings
// dialog applies to chosen variables, and the statistics and distribution report of chosen or
// all variables, for every case or for the cases that satisfy a condition.

#include <string>
#include <vector>

#include "core/status.h"
#include "datasets/data_set.h"
#include "utilities/condition.h"

namespace kolm {

constexpr int MAX_SETTING_CLASSES = 500;
constexpr int MAX_FREE_THRESHOLD_FIELDS = 110;  // fields read from the free-threshold text
constexpr int MAX_FREE_THRESHOLDS = 100;        // values kept
constexpr double LOWEST_FREE_THRESHOLD = -999999.0;

struct SettingsChange {
  std::vector<int> vars;      // chosen variables (indices in vars)
  bool weight_changed = false;
  int weight_var = -1;        // the new weight, -1 for none (never set on COUNT variables)
  bool type_enabled = true;   // false: only the weight is applied (CATEGORIAL variables)
  // Threshold type chosen: 0 free thresholds (one variable only), 1 equal width, 2 equal
  // frequency; -1 when none is chosen.
  int threshold_type = -1;
  std::string classes_text;     // typed number of classes, may be empty
  std::string thresholds_text;  // free thresholds separated by blanks
};

// Applies the change and recomputes the statistics and classes of the variables concerned.
// Failures (messages 235, 127, 128, 129, 217, 287, 288, 291, 88) return STATUS_FAIL with the text
// in diagnostics; a free-threshold count that differs from the typed number of classes is
// reported as a warning (290) and applied.
Status apply_variable_settings(DataSet& set, const SettingsChange& change);

// The free-threshold text as values: at most MAX_FREE_THRESHOLD_FIELDS fields, each a real from
// LOWEST_FREE_THRESHOLD to the variable's maximum cut to a whole number (287), strictly
// increasing (288); more than MAX_FREE_THRESHOLDS values are refused with 287 on the first
// one too many. False with the text in diagnostics.
bool read_free_thresholds(const Variable& variable, const std::string& text, std::vector<double>& values);

// The variable's bounds as the settings dialog shows them, each followed by a blank, with the
// variable's decimals. Free thresholds get more decimals where those would not read back as the
// same bound, so that applying the text again stores the bounds unchanged; a whole-number
// variable's formed bounds are rounded up to the first value their class holds.
std::string thresholds_text(const Variable& variable);

struct DistributionRequest {
  std::vector<int> vars;  // the variables to report; ignored with all
  bool all = false;       // every variable that is not ID
  // Only the cases that satisfy it (compiled for this data set alone), or null for every case.
  const CompiledCondition* condition = nullptr;
  bool second_set = false;  // with a condition: the second set of minimum, maximum and thresholds
  std::string report_path;
};

// Recomputes the statistics and classes of the numeric variables concerned and writes the
// distribution report. STATUS_FAIL (text in diagnostics, or already reported by the passes)
// when nothing was written.
Status write_distributions(DataSet& set, const DistributionRequest& request);

}  // namespace kolm
