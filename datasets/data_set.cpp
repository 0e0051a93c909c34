/*
 * Keeps the open data sets in a list of slots held in the program state, and hands out, finds and
 * frees them by slot number. The list is made on the first call of data_sets, and a freed slot
 * stays in place as nullptr, so the other slot numbers remain valid. Taking or freeing a slot
 * leaves n_open_data_sets alone; the callers keep that count. The two alloc functions size a
 * variable's class and category arrays from n_classes.
 */
#include "datasets/data_set.h"

#include <cctype>
#include <cstdio>
#include <new>

#include "core/shell_state.h"
#include "core/string_table.h"
#include "platform/program_state.h"

namespace kolm {
namespace {

DataSetsState& state_instance() {
  return program_state().part<DataSetsState>([](void*) { reset_data_sets(); });
}

void make_slots(DataSetsState& state) {
  state.open_data_sets.clear();
  state.open_data_sets.resize(INITIAL_SLOTS);
  state.data_set_capacity = INITIAL_SLOTS;
}

}  // namespace

DataSetsState& data_sets() {
  DataSetsState& state = state_instance();
  // A capacity of 0 marks a state whose slots were not made yet.
  if (state.data_set_capacity == 0) make_slots(state);
  return state;
}

void reset_data_sets() {
  DataSetsState& state = state_instance();
  for (int slot = 0; slot < static_cast<int>(state.open_data_sets.size()); ++slot) {
    // Freeing through free_data_set also removes the scratch files, which replacing the state
    // below would leave on disk.
    if (state.open_data_sets[static_cast<size_t>(slot)]) free_data_set(slot);
  }
  state = DataSetsState();
  make_slots(state);
}

bool new_data_set_slot() {
  DataSetsState& state = data_sets();
  try {
    // Growth goes by the caller's count: with 50 counted in and a capacity of 50, the list becomes
    // 60 long and slot 50 is taken.
    if (state.n_open_data_sets >= state.data_set_capacity) {
      state.data_set_capacity += SLOT_GROWTH;
      state.open_data_sets.resize(static_cast<size_t>(state.data_set_capacity));
    }
    for (size_t slot = 0; slot < state.open_data_sets.size(); ++slot) {
      if (!state.open_data_sets[slot]) {
        state.open_data_sets[slot] = std::make_unique<DataSet>();
        state.current_data_set = static_cast<int>(slot);
        return true;
      }
    }
  } catch (const std::bad_alloc&) {
  }
  return false;
}

DataSet* data_set_at(int slot) {
  DataSetsState& state = data_sets();
  if (slot < 0 || slot >= static_cast<int>(state.open_data_sets.size())) return nullptr;
  return state.open_data_sets[static_cast<size_t>(slot)].get();
}

DataSet* current_data_set() { return data_set_at(data_sets().current_data_set); }

bool same_text_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

int find_data_set(const std::string& name) {
  DataSetsState& state = data_sets();
  for (size_t slot = 0; slot < state.open_data_sets.size(); ++slot) {
    const DataSet* set = state.open_data_sets[slot].get();
    if (set != nullptr && same_text_nocase(set->name, name)) return static_cast<int>(slot);
  }
  return -1;
}

int slot_of_listed(int k) {
  DataSetsState& state = data_sets();
  if (k < 0) return -1;
  for (size_t slot = 0; slot < state.open_data_sets.size(); ++slot) {
    // k goes down only at occupied slots, since && skips it for empty ones: with slots 0, 3 and 7
    // in use, k = 1 gives slot 3.
    if (state.open_data_sets[slot] && k-- == 0) return static_cast<int>(slot);
  }
  return -1;
}

void free_data_set(int slot) {
  DataSet* set = data_set_at(slot);
  if (set == nullptr) return;
  // Without a cache name the base would be the scratch folder's own path. The empty suffix stands
  // for the cache file itself.
  if (!set->cache_name.empty()) {
    const std::string base = shell().scratch_dir + set->cache_name;
    for (const char* suffix : {".dat", ".doc", ".stat", ".leg", ""}) {
      std::remove((base + suffix).c_str());
    }
  }
  state_instance().open_data_sets[static_cast<size_t>(slot)].reset();
}

bool alloc_class_arrays(Variable& variable) {
  // A negative n_classes counts as 0, which still leaves one bound; 5 classes get 6 bounds.
  const size_t n = variable.n_classes > 0 ? static_cast<size_t>(variable.n_classes) : 0;
  try {
    if (variable.is_numeric()) {
      variable.thresholds.assign(n + 1, 0.0);
      variable.filtered_thresholds.assign(n + 1, 0.0);
      variable.class_means.assign(n, 0.0);
    }
    variable.class_counts.assign(n, 0);
    variable.class_weights.assign(n, 0.0);
  } catch (const std::bad_alloc&) {
    set_message(message(88));
    return false;
  }
  return true;
}

bool alloc_category_arrays(Variable& variable) {
  const size_t n = variable.n_classes > 0 ? static_cast<size_t>(variable.n_classes) : 0;
  try {
    variable.category_labels.assign(n, std::string());
    variable.category_codes.assign(n, std::string());
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace kolm
