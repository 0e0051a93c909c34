// Classes and groups of recoded variables, and the names of their categories.

#include "utilities/recode.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/statistics.h"

namespace kolm {
namespace {

bool fail(const std::string& text) {
  set_message(text);
  return false;
}

// Free thresholds between the source's minimum and maximum: bounds at or below the minimum and at
// or above the maximum are dropped, and the first class opens at the minimum.
bool free_classes(const Variable& source, const std::vector<double>& typed, std::vector<double>& bounds) {
  if (typed.empty()) return fail(message(217));
  for (size_t i = 1; i < typed.size(); ++i) {
    if (!(typed[i] > typed[i - 1])) {
      return fail(format_message(message(288), source.long_name.c_str()));
    }
  }
  bounds.assign(1, source.min);
  for (double t : typed) {
    if (t > source.min && t < source.max) bounds.push_back(t);
  }
  if (bounds.size() == 1) return fail(message(291));
  return true;
}

// Equal width or equal frequency through the data set's own class forming, on the source alone,
// with every setting it touches given back afterwards.
bool formed_classes(DataSet& set, int variable, const ClassRequest& request, std::vector<double>& bounds) {
  Variable& source = set.vars[static_cast<size_t>(variable)];
  const Variable saved = source;
  std::vector<char> marked(set.vars.size());
  for (size_t i = 0; i < set.vars.size(); ++i) {
    marked[i] = set.vars[i].needs_classes ? 1 : 0;
    set.vars[i].needs_classes = false;
  }
  const auto restore = [&] {
    const bool changed = source.n_classes != saved.n_classes;
    source = saved;
    if (changed) source.classes_changed = true;
    for (size_t i = 0; i < set.vars.size(); ++i) set.vars[i].needs_classes = marked[i] != 0;
  };
  source.n_classes = request.n_classes;
  source.threshold_type = request.threshold_type;
  if (source.kind == QUANTITATIVE) source.weight = request.weight;
  source.needs_classes = true;
  if (!alloc_class_arrays(source)) {
    restore();
    return false;
  }
  Diagnostics own;
  int formed = 0;
  {
    DiagnosticsScope scope(own);
    formed = compute_classes(set, true, false);
  }
  if (formed == -1) {
    restore();
    return fail(own.text());
  }
  bounds.assign(source.thresholds.begin(), source.thresholds.begin() + std::max(source.n_classes, 1));
  restore();
  return true;
}

std::string bound_text(double value, int decimals) { return format_text("%.*f", decimals, value); }

}  // namespace

bool make_class_recode(DataSet& set, int variable, const ClassRequest& request, bool default_names,
                       RecodeDefinition& definition) {
  try {
    const Variable& source = set.vars[static_cast<size_t>(variable)];
    if (request.threshold_type != THRESHOLD_EXPLICIT && request.threshold_type != THRESHOLD_WIDTH &&
        request.threshold_type != THRESHOLD_FREQUENCY) {
      return fail(message(127));
    }
    std::vector<double> bounds;
    if (request.threshold_type == THRESHOLD_EXPLICIT) {
      if (!free_classes(source, request.free, bounds)) return false;
    } else {
      if (request.n_classes == 0) return fail(message(129));
      if (request.n_classes < 1 || request.n_classes > MAX_RECODE_CLASSES) return fail(message(128));
      if (!formed_classes(set, variable, request, bounds)) return false;
    }
    definition.variable = variable;
    definition.groups = false;
    definition.weight = source.kind == QUANTITATIVE ? request.weight : -1;
    definition.threshold_type = request.threshold_type;
    definition.thresholds = std::move(bounds);
    definition.category_map.clear();
    if (default_names) default_class_names(source, definition);
    return true;
  } catch (const std::bad_alloc&) {
    return fail(message(88));
  }
}

void default_class_names(const Variable& source, RecodeDefinition& definition) {
  const std::vector<double>& t = definition.thresholds;
  const size_t n = t.size();
  const int d = source.decimals;
  definition.codes.clear();
  definition.labels.clear();
  for (size_t i = 0; i < n; ++i) {
    definition.codes.push_back(std::to_string(i + 1));
    const int shown = d == 0 ? 0 : d + 1;
    const std::string lower = bound_text(t[i], shown);
    if (i + 1 == n) {
      definition.labels.push_back(definition.name + ">=" + lower);
      continue;
    }
    const double below = d == 0 ? t[i + 1] - 1 : t[i + 1] - std::pow(10.0, -(d + 1));
    const std::string upper = bound_text(below, shown);
    definition.labels.push_back(upper == lower ? definition.name + " " + lower
                                               : definition.name + " " + lower + "-" + upper);
  }
}

bool make_group_recode(const Variable& source, const std::vector<int>& map, RecodeDefinition& definition) {
  try {
    if (map.size() != static_cast<size_t>(source.n_classes)) return fail(message(388));
    int groups = 0;
    for (int g : map) {
      if (g == UNGROUPED || g < 0) return fail(message(388));
      groups = std::max(groups, g + 1);
    }
    for (int g = 0; g < groups; ++g) {
      if (std::find(map.begin(), map.end(), g) == map.end()) return fail(message(388));
    }
    definition.groups = true;
    definition.category_map = map;
    definition.thresholds.clear();
    definition.weight = -1;
    definition.codes.clear();
    definition.labels.clear();
    for (int g = 1; g <= groups; ++g) {
      definition.codes.push_back(std::to_string(g));
      definition.labels.push_back(format_message(message(383), g));
    }
    return true;
  } catch (const std::bad_alloc&) {
    return fail(message(88));
  }
}

bool set_category_names(const std::vector<std::string>& codes, const std::vector<std::string>& labels,
                        RecodeDefinition& definition) {
  if (codes.size() != labels.size() || codes.size() != definition.codes.size()) {
    return fail(format_message(message(86), static_cast<int>(std::min(codes.size(), labels.size())) + 1));
  }
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i].size() > static_cast<size_t>(MAX_CODE)) return fail(format_message(message(375), MAX_CODE));
    for (size_t k = 0; k < i; ++k) {
      if (same_text_nocase(codes[k], codes[i])) {
        return fail(format_message(message(374), static_cast<int>(i) + 1, codes[i].c_str()));
      }
    }
  }
  definition.codes = codes;
  definition.labels = labels;
  return true;
}

}  // namespace kolm
