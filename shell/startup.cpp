#include "shell/startup.h"

#include <cstdio>

#include "datasets/data_set.h"
#include "platform/paths.h"
#include "shell/configuration.h"
#include "shell/output.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "shell/scratch_folder.h"
#include "shell/shutdown.h"

namespace kolm {

std::string find_program_dir(const std::string& argv0) {
  std::string dir = executable_dir();
  if (dir.empty()) dir = folder_of(argv0);
  return dir;
}

void apply_startup_defaults() {
  ShellState& sh = shell();
  sh.settings.default_n_classes = 6;
  sh.settings.default_threshold_type = THRESHOLD_EQUAL_INTERVALS;
  sh.long_name_limit = 31;
  sh.short_name_size = 13;
}

Status start_engine(const std::string& argv0) {
  ShellState& sh = shell();
  sh.program_dir = find_program_dir(argv0);
  if (open_scratch_folders() != STATUS_OK) return STATUS_FAIL;
  apply_startup_defaults();
  const Status configured = read_configuration();
  if (configured != STATUS_OK) return configured;
  if (sh.reconfigure_needed) sh.settings.language = LANGUAGE_ENGLISH;
  open_log(true);  // without a log the program still runs
  const Status loaded = load_string_table();
  if (loaded != STATUS_OK) return loaded;
  reset_data_sets();
  if (data_sets().open_data_sets.empty()) {
    std::puts(message(88));
    return STATUS_NO_MEMORY;
  }
  return STATUS_OK;
}

std::string log_status_line() {
  if (log_is_open()) return format_text("LOG file: <%s>.", log_path().c_str());
  return "No LOG file will be written.";
}

void finish_engine() {
  ShellState& sh = shell();
  if (sh.cleanup_done) return;
  store_working_dir();  // a failure here costs only the remembered folder
  close_log();
  sh.cleanup_done = true;
  reset_data_sets();  // each data set's cache and views go with it
  free_string_table();
  // A scratch folder given to the program is not removed: what it made there is.
  if (!sh.scratch_dir.empty()) {
    for (const char* suffix : SCRATCH_PATTERNS) delete_matching_files(sh.scratch_dir, suffix);
  }
  close_scratch_folders();
}

}  // namespace kolm
