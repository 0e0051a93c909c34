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

// Builds a RecodeDefinition from either thresholds or a category map, and names the resulting
// categories. make_class_recode borrows the source variable: it saves the settings, lets
// form_source_classes form the classes, copies the bounds out and puts the settings back.
// make_group_recode only checks and stores a map. Both can supply default codes and labels, which
// set_category_names may replace afterwards, as it requires the number of categories to be settled
// already.
bool fail(const std::string& text) {
  set_message(text);
  return false;
}

std::string bound_text(double value, int decimals) { return format_text("%.*f", decimals, value); }

}  // namespace

// The definition is written only after the classes were formed, so a refused request leaves it
// unchanged. Without default_names its codes and labels stay as they were, even if the number of
// classes is now different.
bool make_class_recode(DataSet& set, int variable, const ClassRequest& request, bool default_names,
                       RecodeDefinition& definition) {
  try {
    const SavedClassSettings saved = save_class_settings(set, variable);
    const ClassOutcome outcome = form_source_classes(set, variable, request);
    const Variable& source = set.vars[static_cast<size_t>(variable)];
    std::vector<double> bounds;
    if (outcome == ClassOutcome::Formed) {
      // Only the lower bounds of the classes are taken, since the thresholds array may be longer
      // than that. The copy must precede the restore, which overwrites the array.
      bounds.assign(source.thresholds.begin(), source.thresholds.begin() + std::max(source.n_classes, 1));
    }
    // Runs for a refused request too, because the settings may have been put into the source
    // before the refusal. source refers to the variable in the set, so from here on it shows the
    // restored settings.
    restore_class_settings(set, saved);
    if (outcome != ClassOutcome::Formed) return false;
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
    // Whole numbers: a class from a to below b holds the values from a rounded up to b rounded up
    // less one, whatever the bounds are (equal-width ones seldom are whole).
    const double lower_value = d == 0 ? std::ceil(t[i]) : t[i];
    // One decimal more than the data has, so that the upper bound can lie just under the next
    // class. With one decimal, the bounds 1.5 and 2.5 are shown as 1.50-2.49.
    const int shown = d == 0 ? 0 : d + 1;
    const std::string lower = bound_text(lower_value, shown);
    // The last class has no upper bound, and t[i + 1] would lie past the end.
    if (i + 1 == n) {
      definition.labels.push_back(definition.name + ">=" + lower);
      continue;
    }
    const double below = d == 0 ? std::ceil(t[i + 1]) - 1 : t[i + 1] - std::pow(10.0, -(d + 1));
    // For whole numbers with bounds 18.2 and 18.6, lower_value is 19 and below is 18, so the label
    // falls back to the bounds themselves, 18.2-18.5.
    if (below < lower_value) {  // free bounds closer than one unit: the class holds no whole number
      definition.labels.push_back(definition.name + " " + bound_text(t[i], 1) + "-" + bound_text(t[i + 1] - 0.1, 1));
      continue;
    }
    const std::string upper = bound_text(below, shown);
    // A class holding a single whole number, such as the one between 3 and 4, is named by that
    // number alone.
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
    // Looks for gaps: the map 0, 2, 2 gives three groups but leaves group 1 without a category,
    // and is refused.
    for (int g = 0; g < groups; ++g) {
      if (std::find(map.begin(), map.end(), g) == map.end()) return fail(message(388));
    }
    definition.groups = true;
    definition.category_map = map;
    definition.thresholds.clear();
    definition.weight = -1;
    definition.codes.clear();
    definition.labels.clear();
    // Codes count from 1 while the map counts from 0, so code 1 belongs to group 0.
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
  // The number reported is the first entry lacking a code or a label: two full pairs for three
  // categories report 3.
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
  // Stored together after all checks, so a refusal keeps the old names.
  definition.codes = codes;
  definition.labels = labels;
  return true;
}

}  // namespace kolm
