#include "batch_setup.h"

#include <cstdio>
#include <cstdlib>

#include "datasets/data_set.h"
#include "shell/configuration.h"
#include "platform/byte_io.h"
#include "core/shell_state.h"
#include "shell/startup.h"
#include "core/string_table.h"

namespace kolm::batch {

bool read_batch_settings(const std::string& path) {
  FilePtr file = open_file(path, "rb");
  if (!file) return true;  // without a settings file the defaults hold
  const SettingsReading reading = parse_settings(file.get(), shell().settings);
  if (reading.status == STATUS_OK) return true;
  std::fprintf(stderr, "kolmbatch: %s\n%s\n", path.c_str(), reading.errors.c_str());
  return false;
}

bool prepare_engine(const std::string& argv0) {
  ShellState& sh = shell();
  sh.program_dir = find_program_dir(argv0);
  sh.scratch_dir = make_scratch_dir();
  if (sh.scratch_dir.empty()) {
    std::fputs("kolmbatch: the scratch folder cannot be made\n", stderr);
    return false;
  }
  if (!read_batch_settings(sh.program_dir + SETTINGS_FILE_NAME)) return false;
  if (load_string_table() != STATUS_OK) return false;
  data_sets();
  return true;
}

}  // namespace kolm::batch
