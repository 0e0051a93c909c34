/*
 * Ends a run in a fixed order: shutdown_cleanup drops the factorial working lists, asks about
 * waiting tables and changed data sets, and then calls finish_engine, which frees the data. The
 * questions need the data sets still open, so nothing may free them earlier. finish_engine in turn
 * uses delete_matching_files with each suffix in SCRATCH_PATTERNS.
 */
#include "shell/shutdown.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "analyses/factorial_params.h"
#include "core/shell_state.h"
#include "datasets/data_set.h"
#include "platform/program_state.h"
#include "shell/data_set_closing.h"
#include "shell/startup.h"

namespace kolm {

const char* const SCRATCH_PATTERNS[6] = {".bin", ".txt", ".stat", ".leg", ".doc", ".dat"};

ShutdownState& shutdown_state() { return program_state().part<ShutdownState>(); }

void reset_shutdown_state() { shutdown_state() = ShutdownState(); }

void delete_matching_files(const std::string& folder, const std::string& suffix) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return;
  // Paths are gathered first and removed after the walk, so the folder does not change under the
  // iterator.
  std::vector<fs::path> matching;
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    // A link is removed as a link; a folder is never entered.
    if (entry.is_directory(error) && !entry.is_symlink(error)) continue;
    // The name must be longer than the suffix and match its case: "a.bin" goes, while ".bin" alone
    // and "A.BIN" stay.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      matching.push_back(entry.path());
    }
  }
  for (const fs::path& path : matching) fs::remove(path, error);
}

void shutdown_cleanup() {
  ShutdownState& state = shutdown_state();
  if (shell().cleanup_done || state.running) return;
  state.running = true;
  reset_factorial();  // the analyses' working lists; the data sets they referred to stay open
  if (state.before_shutdown_crosstab) state.before_shutdown_crosstab();
  DataSetsState& sets = data_sets();
  for (size_t slot = 0; slot < sets.open_data_sets.size(); ++slot) {
    const DataSet* set = sets.open_data_sets[slot].get();
    // ask_to_save stands last, so empty slots and saved data sets raise no question.
    if (set == nullptr || set->saved || !ask_to_save(static_cast<int>(slot))) continue;
    if (state.save_changed_data_set) {
      state.save_changed_data_set(static_cast<int>(slot));
    } else {
      while (save_data_set_by_slot(static_cast<int>(slot)) == 0) {
      }
    }
  }
  finish_engine();
  state.running = false;
}

}  // namespace kolm
