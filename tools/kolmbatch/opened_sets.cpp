/*
 * Loads data sets into the program's shared slots for one run and prints the statistics of a set
 * made from them. Loading raises the shared open count by one for the new slot, and the OpenedSets
 * destructor lowers it once for each listed slot, so a slot put on the list must already be
 * counted.
 */
#include "opened_sets.h"

#include <cstdio>
#include <filesystem>

#include "console_ui.h"
#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/cache_layout.h"
#include "datasets/data_reader.h"
#include "datasets/load_data_set.h"
#include "datasets/statistics.h"
#include "verbs.h"

namespace kolm::batch {
namespace {

// The result is false even when there is no text to print, so a caller can return it directly as
// its own failure.
bool show_diagnostics() {
  const std::string text = console_text(diagnostics().text());
  if (!text.empty()) std::fprintf(stderr, "%s\n", text.c_str());
  return false;
}

}  // namespace

OpenedSets::~OpenedSets() {
  for (int slot : slots) {
    free_data_set(slot);
    --data_sets().n_open_data_sets;
  }
}

bool load_named_data_set(const std::string& param, const std::string& data, Progress* progress,
                         OpenedSets& opened, int& slot) {
  LoadRequest request{data, param, std::filesystem::path(data).stem().string()};
  request.progress = progress;
  const std::string stem = request.name;
  // With "survey" and "survey-2" open, a third survey file becomes "survey-3".
  for (int k = 2; find_data_set(request.name) >= 0; ++k) request.name = stem + "-" + std::to_string(k);
  if (!new_data_set_slot()) {
    set_message(message(88));
    return show_diagnostics();
  }
  slot = data_sets().current_data_set;
  ++data_sets().n_open_data_sets;
  // Listed before the load starts, so the failure returns below leave the freeing to the
  // destructor.
  opened.slots.push_back(slot);
  const LoadResult result = load_data_set(*data_set_at(slot), request);
  if (result.outcome == LoadOutcome::DescriptionFaulty) {
    append_message(format_message(message(136), param.c_str()));
    return show_diagnostics();
  }
  if (result.outcome != LoadOutcome::Loaded) return false;  // already shown on standard error
  // Data errors do not fail the load: the listing goes to standard error and the set stays in use.
  if (result.data_errors > 0) {
    std::fprintf(stderr, "%s\n", console_text(format_message(message(140), data.c_str(),
                                                              error_listing_path().c_str())).c_str());
    copy_error_listing(stderr);
  }
  return true;
}

void print_made_statistics(DataSet& set) {
  for (Variable& v : set.vars) v.needs_classes = true;
  compute_distributions(set, cache_path(set), false);
  for (Variable& v : set.vars) {
    // Set after the distributions are computed, so that the unit count is what gets printed for ID
    // variables.
    if (v.kind == ID) v.n_valid = set.n_units;
  }
  print_statistics(set.vars);
}

}  // namespace kolm::batch
