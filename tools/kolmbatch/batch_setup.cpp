#include "batch_setup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "datasets/data_set.h"
#include "shell/configuration.h"
#include "shell/fields.h"
#include "shell/scratch_folder.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "shell/string_table.h"

namespace kolm::batch {

bool read_batch_settings(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return false;
  Settings& s = shell().settings;
  std::string line;
  while (read_text_line(file, line)) {
    int status = 0;
    if (split_fields(line, 2, ' ', status) != 2) continue;
    const std::string key = shell().fields[0];
    std::string value = shell().fields[1];
    if (same_text_nocase(key, "LANGUAGE")) {
      if (same_text_nocase(value, "ENGLISH")) s.language = LANGUAGE_ENGLISH;
      if (same_text_nocase(value, "ITALIANO")) s.language = LANGUAGE_ITALIAN;
    } else if (same_text_nocase(key, "MISSING_VALUE_CODE")) {
      if (check_number(value, true, 0, 0) == STATUS_OK) {
        s.missing_text = value;
        derive_missing_codes();
      }
    } else if (same_text_nocase(key, "INVALID_VALUE_CODE")) {
      if (check_number(value, true, -2e9, 2e9) == STATUS_OK) {
        s.invalid_value_code = std::strtod(value.c_str(), nullptr);
        s.invalid_value_int = static_cast<int>(s.invalid_value_code);
      }
    } else if (same_text_nocase(key, "DEFAULT_N_CLASSES")) {
      if (check_number(value, false, 1, 100) == STATUS_OK) s.default_n_classes = std::atoi(value.c_str());
    } else if (same_text_nocase(key, "DEFAULT_THRESHOLD_TYPE")) {
      if (same_text_nocase(value, "EQUAL_INTERVALS")) s.default_threshold_type = THRESHOLD_EQUAL_INTERVALS;
      if (same_text_nocase(value, "EQUAL_FREQUENCY")) s.default_threshold_type = THRESHOLD_EQUAL_FREQUENCY;
    } else if (same_text_nocase(key, "TEST_TABLE")) {
      s.test_table = same_text_nocase(value, "YES");
    }
  }
  std::fclose(file);
  return true;
}

bool prepare_engine(const std::string& argv0) {
  ShellState& sh = shell();
  sh.program_dir = find_program_dir(argv0);
  if (open_scratch_folders() != STATUS_OK) return false;  // the console has printed why
  // However the run ends, its scratch folder goes with it.
  std::atexit([] { close_scratch_folders(); });
  read_batch_settings(sh.program_dir + SETTINGS_FILE_NAME);
  if (load_string_table() != STATUS_OK) return false;
  data_sets();
  return true;
}

int finish_output(int status) {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return status;
  std::fprintf(stderr, "kolmbatch: cannot write the standard output: %s\n", std::strerror(errno));
  return 1;
}

}  // namespace kolm::batch
