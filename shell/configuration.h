#pragma once
// The settings file KOLMEN.INI in the program folder, the editor check made with it, and the
// last working folder remembered in kostore.ini in the per-user folder.

#include <string>

#include "core/settings_file.h"
#include "core/status.h"

namespace kolm {

constexpr const char* SETTINGS_FILE_NAME = "KOLMEN.INI";
constexpr const char* WORKING_DIR_STORE = "kostore.ini";
constexpr const char* INIT_ERROR_CAPTION = "KOLMEN initialization error!";

// Reads KOLMEN.INI into shell().settings and checks that the editor is present. On a problem it
// shows the joined error texts in one box; a writable file with bad or missing entries still
// returns STATUS_OK with reconfigure_needed set. Then restores working_dir from kostore.ini.
Status read_configuration();

// Writes the seven setting lines and the remembered ones to path; false when the file cannot be
// written.
bool write_configuration(const std::string& path);
// The seven lines and the remembered ones as written (for the file and for tests).
std::string configuration_text();

// Sets missing_value_code and missing_value_int from missing_text.
void derive_missing_codes();

// What the user confirmed in the settings dialog, before it is checked.
struct SettingsChoice {
  int language = 0;
  int help_kind = 0;
  std::string missing_text;
  std::string n_classes_text;
  int threshold_index = 0;  // 0: equal intervals, 1: equal frequency
};
// Checks the choice; on errors leaves their texts in message_buffer, changes nothing and returns
// false. Otherwise stores it in the settings, sets language_changed / help_kind_changed when
// those changed, and returns true.
bool accept_settings_choice(const SettingsChoice& choice);

// Rewrites KOLMEN.INI in the program folder; on failure reports message 62 and returns false.
bool save_settings_file();

// Restores working_dir from kostore.ini and makes it the current folder; falls back to the
// current folder when the file is missing or its folder cannot be entered.
void restore_working_dir();
// Writes working_dir as the whole content of kostore.ini; false on failure, or when no working
// folder is known yet (the stored one is kept).
bool store_working_dir();
// Makes folder the working folder: current folder, working_dir, message 31 in the log and
// kostore.ini. When it cannot be entered, shows a box and returns false.
bool set_working_dir(const std::string& folder);

}  // namespace kolm
