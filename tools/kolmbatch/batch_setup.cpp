/*
 * Prepares the shared shell state for a batch run and settles the exit status once the output is
 * written. prepare_engine stops at the first step that fails.
 */
#include "batch_setup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console_ui.h"
#include "datasets/data_set.h"
#include "shell/configuration.h"
#include "platform/byte_io.h"
#include "core/shell_state.h"
#include "core/fields.h"
#include "shell/scratch_folder.h"
#include "shell/startup.h"
#include "core/shown_text.h"
#include "core/string_table.h"

namespace kolm::batch {

bool read_batch_settings(const std::string& path) {
  FilePtr file = open_file(path, "rb");
  if (!file) return true;  // without a settings file the defaults hold
  // Values go straight into the shared settings.
  const SettingsReading reading = parse_settings(file.get(), shell().settings);
  if (reading.status == STATUS_OK) return true;
  std::fprintf(stderr, "kolmbatch: %s\n%s\n", escape_controls(path, false).c_str(), console_text(reading.errors).c_str());
  return false;
}

bool prepare_engine(const std::string& argv0) {
  ShellState& sh = shell();
  // Comes first because the path of the settings file is built from this folder.
  sh.program_dir = find_program_dir(argv0);
  if (open_scratch_folders() != STATUS_OK) return false;  // the console has printed why
  // However the run ends, its scratch folder goes with it.
  std::atexit([] { close_scratch_folders(); });
  if (!read_batch_settings(sh.program_dir + SETTINGS_FILE_NAME)) return false;
  if (load_string_table() != STATUS_OK) return false;
  data_sets();
  return true;
}

int finish_output(int status) {
  // Output may still sit in the buffer, so a full disk can show only at the flush; ferror also
  // catches earlier failed writes. Either one replaces the given status with 1.
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return status;
  std::fprintf(stderr, "kolmbatch: cannot write the standard output: %s\n", std::strerror(errno));
  return 1;
}

}  // namespace kolm::batch
