/*
 * Applies class, threshold and weight settings to variables, converts free thresholds to and from
 * text, and writes the distribution report. apply_variable_settings checks the input, marks the
 * variables concerned with needs_classes and ends in recompute, which runs the statistics and
 * class passes. write_distributions uses the same marks and passes, but first puts the condition
 * into the shared data_sets() state and takes it out again before it returns.
 */
#include "utilities/variable_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "core/diagnostics.h"
#include "core/fields.h"
#include "core/number_text.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/cache_layout.h"
#include "datasets/documentation.h"
#include "datasets/statistics.h"
#include "utilities/expression.h"

namespace kolm {
namespace {

Status fail(const std::string& text) {
  set_message(text);
  return STATUS_FAIL;
}

Variable& var(DataSet& set, int v) { return set.vars[static_cast<size_t>(v)]; }

// The typed number of classes: 0 when the text is empty, -1 when it is not a whole number from 1
// to MAX_SETTING_CLASSES.
int typed_classes(std::string text) {
  if (text.find_first_not_of(" \t") == std::string::npos) return 0;
  const Status checked = check_number(text, false, 1, MAX_SETTING_CLASSES);
  if (checked == 0) return 0;
  if (checked != STATUS_OK) return -1;
  return std::atoi(text.c_str());
}

// Statistics run before classes, here and in write_distributions. The two calls signal
// differently: 1 is success for the first, -1 is failure for the second.
Status recompute(DataSet& set) {
  if (compute_statistics(set, false) != 1) return STATUS_FAIL;
  if (compute_classes(set, true, false) == -1) return STATUS_FAIL;
  return STATUS_OK;
}

}  // namespace

std::string thresholds_text(const Variable& v) {
  std::string text;
  const int decimals = std::clamp(v.decimals, 0, 17);
  // A negative class count becomes 0 here; cast to size_t it would be huge and every stored
  // threshold would be shown.
  const int shown = std::max(v.n_classes, 0);
  for (size_t c = 0; c < static_cast<size_t>(shown) && c < v.thresholds.size(); ++c) {
    const double bound = v.thresholds[c];
    std::string one;
    if (v.threshold_type != THRESHOLD_EXPLICIT) {
      // Formed bounds, shown only; a whole-number variable's class begins at the bound rounded up.
      one = format_text("%.*f", decimals, decimals == 0 ? std::ceil(bound) : bound);
    } else {
      // Typed bounds come back as Apply reads them: more decimals only where needed (17
      // significant digits always give the same double back).
      for (int d = decimals; d <= 17; ++d) {
        one = format_text("%.*f", d, bound);
        if (std::atof(one.c_str()) == bound) break;
      }
      if (std::atof(one.c_str()) != bound) one = format_text("%.17g", bound);
    }
    text += one + " ";
  }
  return text;
}

bool read_free_thresholds(const Variable& v, const std::string& text, std::vector<double>& values) {
  values.clear();
  std::vector<std::string> fields;
  int status = 0;
  const int n = split_fields(text, MAX_FREE_THRESHOLD_FIELDS, ' ', status, fields);
  // A maximum of 12.7 is cut to 12, so a typed 12.5 is refused.
  const double highest = std::trunc(v.max);
  for (int i = 0; i < n; ++i) {
    std::string field = fields[static_cast<size_t>(i)];
    if (field.empty()) continue;
    const std::string shown = field;
    double value = 0;
    const bool number = check_number(field, true, 0, 0) == STATUS_OK &&
                        (value = read_real(field), value >= LOWEST_FREE_THRESHOLD && value <= highest);
    // Tested before the number itself, so value 101 is refused for its count even when it is also
    // malformed.
    if (values.size() >= MAX_FREE_THRESHOLDS) {
      set_message(format_message(message(1058), v.long_name.c_str(), MAX_FREE_THRESHOLDS));
      return false;
    }
    if (!number) {
      set_message(format_message(message(287), v.long_name.c_str(), shown.c_str()));
      return false;
    }
    // Equal neighbours are refused too: 3 3 5 fails at the second 3.
    if (!values.empty() && !(value > values.back())) {
      set_message(format_message(message(288), v.long_name.c_str()));
      return false;
    }
    values.push_back(value);
  }
  if (values.empty()) {
    set_message(message(217));
    return false;
  }
  return true;
}

Status apply_variable_settings(DataSet& set, const SettingsChange& change) {
  if (change.vars.empty()) return fail(message(235));
  // Weights are stored before the checks below, so they remain even when the classes or thresholds
  // are refused.
  if (change.weight_changed) {
    for (int v : change.vars)
      if (var(set, v).kind != COUNT) var(set, v).weight = change.weight_var;
  }
  if (!change.type_enabled) return STATUS_OK;
  if (change.threshold_type < 0 || change.threshold_type > 2) return fail(message(127));
  const int classes = typed_classes(change.classes_text);
  if (classes < 0) return fail(message(128));
  // Old marks are removed so that only the variables marked below count as concerned.
  for (Variable& v : set.vars) v.needs_classes = false;
  if (change.threshold_type == THRESHOLD_EXPLICIT) {
    Variable& v = var(set, change.vars.front());
    if (change.thresholds_text.find_first_not_of(" \t") == std::string::npos) return fail(message(217));
    std::vector<double> values;
    // The whole text is read and checked before the variable is touched, so refused text leaves
    // its bounds as they were.
    if (!read_free_thresholds(v, change.thresholds_text, values)) return STATUS_FAIL;
    set_message("");
    // An empty class text passes the variable's present class count.
    if (!apply_thresholds(v, &values, classes == 0 ? v.n_classes : classes)) return STATUS_FAIL;
    v.threshold_default = false;
    v.threshold_type = THRESHOLD_EXPLICIT;
    v.needs_classes = true;
  } else {
    if (classes == 0) return fail(message(129));
    for (int i : change.vars) {
      Variable& v = var(set, i);
      if (!v.is_numeric()) continue;
      v.needs_classes = true;
      // The class arrays are allocated again only when the count really changes.
      if (v.n_classes == classes) {
        v.classes_changed = false;
      } else {
        v.n_classes = classes;
        v.classes_default = false;
        v.classes_changed = true;
        if (!alloc_class_arrays(v)) return STATUS_FAIL;
      }
      v.threshold_type = change.threshold_type;
      v.threshold_default = false;
    }
  }
  return recompute(set);
}

Status write_distributions(DataSet& set, const DistributionRequest& request) {
  DataSetsState& state = data_sets();
  std::vector<const unsigned char*> records(1, nullptr);
  if (request.condition != nullptr) {
    state.condition_active = true;
    state.condition_text = request.condition->text;
    state.condition_display = request.condition->display;
    // The function refers to request and records of this call, so it must be removed before
    // returning. One entry in records is enough because the condition is compiled for this data
    // set alone.
    state.evaluate_condition = [&](const unsigned char* record) {
      records[0] = record;
      return evaluate_condition(request.condition->expr, records.data()) == 1.0 ? 1 : 0;
    };
  }
  state.second_set_mode = request.condition != nullptr && request.second_set;
  const auto wanted = [&](size_t i) {
    if (request.all) return set.vars[i].kind != ID;
    for (int v : request.vars)
      if (static_cast<size_t>(v) == i) return true;
    return false;
  };
  bool any = false;
  for (size_t i = 0; i < set.vars.size(); ++i) {
    // Only numeric variables are marked for the passes; the marks are widened further down so that
    // the report also gets the categorial ones.
    set.vars[i].needs_classes = wanted(i) && set.vars[i].is_numeric();
    any = any || set.vars[i].needs_classes;
  }
  Status status = STATUS_OK;
  if (any && (compute_statistics(set, state.second_set_mode) != 1 || compute_classes(set, true, state.second_set_mode) == -1))
    status = STATUS_FAIL;
  if (status == STATUS_OK) {
    for (size_t i = 0; i < set.vars.size(); ++i) set.vars[i].needs_classes = wanted(i);
    if (distribution_report(set, cache_path(set), request.report_path) != 1) status = STATUS_FAIL;
  }
  // Reached after failures too, because they are carried in status; a condition left active would
  // outlive the request it belongs to.
  state.condition_active = false;
  state.second_set_mode = false;
  state.evaluate_condition = nullptr;
  return status;
}

}  // namespace kolm
