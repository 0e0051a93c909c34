#pragma once
// Process-wide state of the application shell, held in one struct and reached through shell().
// Tests call reset_shell() to start from the defaults.

#include <cstdio>
#include <string>
#include <vector>

#include "core/status.h"

namespace kolm {

enum Language : int { LANGUAGE_ENGLISH = 0, LANGUAGE_ITALIAN = 1 };
enum HelpKind : int { HELP_WINHELP = 0, HELP_HTMLHELP = 1 };
enum ThresholdType : int { THRESHOLD_EQUAL_INTERVALS = 1, THRESHOLD_EQUAL_FREQUENCY = 2 };

struct Settings {
  int language = LANGUAGE_ENGLISH;
  int help_kind = HELP_WINHELP;
  std::string missing_text = "-9999.";
  double missing_value_code = -9999.0;
  int missing_value_int = -9999;
  double invalid_value_code = -998.0;
  int invalid_value_int = -998;
  int default_n_classes = 6;
  int default_threshold_type = THRESHOLD_EQUAL_INTERVALS;
  bool test_table = false;
};

struct ShellState {
  // Folders, each ending in the native separator (empty when unknown).
  std::string program_dir;
  std::string scratch_dir;  // this program's own folder inside user_dir
  std::string working_dir;
  std::string user_dir;     // the per-user folder: daily log, kostore.ini, the programs' folders
  int scratch_lock = -1;    // held open and locked while scratch_dir is in use

  Settings settings;
  std::string help_path;
  bool language_changed = false;
  bool help_kind_changed = false;
  bool reconfigure_needed = false;
  bool cleanup_done = false;

  int command_state = 0;
  int long_name_limit = 31;
  int short_name_size = 13;

  // The line the pane and the log write next (GUI thread only), within LINE_BUFFER_SIZE.
  std::string line_buffer;
};

ShellState& shell();
void reset_shell();

// Append to / replace the text of the calling thread's diagnostics (core/diagnostics.h).
void append_message(const std::string& text);
void set_message(const std::string& text);

// printf-style formatting into a std::string (used with message texts that carry %s / %d).
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats a message text taken from the table; the format is not a literal, so no compile check.
std::string format_message(const char* format, ...);

}  // namespace kolm
