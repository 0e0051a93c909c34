/*
 * Compares each variable's class count and threshold type with the current settings, updates those
 * still following the defaults, then recomputes the classes of data sets that have a cache.
 */
#include "datasets/default_classes.h"

#include "datasets/data_set.h"
#include "datasets/statistics.h"
#include "core/shell_state.h"

namespace kolm {

void apply_default_classes() {
  const Settings& settings = shell().settings;
  DataSetsState& state = data_sets();
  for (auto& slot : state.open_data_sets) {
    if (!slot) continue;
    for (Variable& v : slot->vars) {
      if (!v.is_numeric()) {
        v.needs_classes = false;
        continue;
      }
      if (v.classes_default) {
        // If the default is now 10, a variable at 8 becomes 10 with both flags true.
        const bool change = v.n_classes != settings.default_n_classes;
        if (change) v.n_classes = settings.default_n_classes;
        v.needs_classes = change;
        v.classes_changed = change;
      } else {
        v.needs_classes = false;
      }
      if (v.threshold_default) v.threshold_type = settings.default_threshold_type;
    }
    if (!slot->cache_name.empty()) compute_classes(*slot, false, false);
  }
}

}  // namespace kolm
