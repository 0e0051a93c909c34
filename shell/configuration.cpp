/*
 * Loads, checks and rewrites the program's settings, and keeps the working folder in step with the
 * process's current folder and a small store file. At start-up read_configuration() parses the
 * settings, then reads the remembered entries, and last restores the working folder.
 * accept_settings_choice() changes only the shared shell() state; that state reaches the disk when
 * save_settings_file() writes what configuration_text() builds. The working folder goes its own
 * way: set_working_dir() enters, logs and stores it in one call.
 */
#include "shell/configuration.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <strings.h>

#include "core/errors.h"
#include "core/fields.h"
#include "core/number_text.h"
#include "core/settings_file.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "platform/byte_io.h"
#include "platform/output_file.h"
#include "platform/paths.h"
#include "platform/private_file.h"
#include "platform/ui_port.h"
#include "shell/output.h"
#include "shell/recent_files.h"
#include "core/shell_state.h"
#include "core/settings_file.h"
#include "core/string_table.h"

namespace kolm {

void derive_missing_codes() { derive_missing_codes(shell().settings); }

Status read_configuration() {
  ShellState& sh = shell();
  // Set before parsing, so that the invalid-value code is defined even when the file cannot be
  // opened or the editor check stops the reading.
  sh.settings.invalid_value_code = -998.0;
  sh.settings.invalid_value_int = -998;
  SettingsReading state;
  const std::string path = sh.program_dir + SETTINGS_FILE_NAME;
  FilePtr file = open_file(path, "rb");
  const bool opened = file != nullptr;
  bool read_only = false;
  if (!opened) {
    state.errors += format_text("Cannot open file %s.", path.c_str());
    state.status = STATUS_FAIL;
  } else {
    read_only = is_read_only(path);
    const std::string editor = program_file_name(sh.program_dir + "DIDOVIDA.EXE");
    // Opened only to see whether it is there; the handle closes at the end of the condition.
    // Without the editor the settings are not parsed at all.
    if (!open_file(editor, "rb")) {
      state.errors = format_text("Cannot open text editor\n< %s >.", editor.c_str());
      state.status = STATUS_EDITOR_MISSING;
    } else {
      state = parse_settings(file.get(), sh.settings);
    }
    file.reset();
  }
  if (state.status != STATUS_OK) {
    // Only a settings file that opened but gave STATUS_FAIL raises the flag here. A read-only one
    // could not be rewritten, so it leaves the flag alone.
    if (opened && state.status == STATUS_FAIL) {
      if (read_only) {
        state.errors += "\nFile KOLMEN.INI is read-only.\nThe package CANNOT be reconfigured.";
      } else {
        state.errors += "\nThe package will be re-configured.";
        sh.reconfigure_needed = true;
      }
    }
    ui().message_box(state.errors, INIT_ERROR_CAPTION, BOX_ICON_WARNING | BOX_FOREGROUND | BOX_NO_OWNER);
    // With reconfigure_needed set the run goes on: the remembered settings and the working folder
    // are still restored, and the result is STATUS_OK despite the box.
    if (!sh.reconfigure_needed) return state.status;
  }
  read_remembered_settings(path);
  remembered().from_file = true;
  restore_working_dir();
  return STATUS_OK;
}

std::string configuration_text() {
  const Settings& s = shell().settings;
  std::string text;
  text += format_text("LANGUAGE               %s\n", s.language == LANGUAGE_ITALIAN ? "ITALIANO" : "ENGLISH");
  text += format_text("HELPTYPE               %s\n", s.help_kind == HELP_WINHELP ? "WINHELP" : "HTMLHELP");
  // The entered text is written, not the derived number, since derive_missing_codes() works the
  // codes out from that text.
  text += format_text("MISSING_VALUE_CODE     %s\n", s.missing_text.c_str());
  text += format_text("INVALID_VALUE_CODE     %d\n", s.invalid_value_int);
  text += format_text("DEFAULT_N_CLASSES      %d\n", s.default_n_classes);
  text += format_text("DEFAULT_THRESHOLD_TYPE %s\n", s.default_threshold_type == THRESHOLD_EQUAL_FREQUENCY
                                                          ? "EQUAL_FREQUENCY"
                                                          : "EQUAL_INTERVALS");
  text += format_text("TEST_TABLE             %s\n", s.test_table ? "YES" : "NO");
  text += remembered_settings_text();
  return text;
}

bool write_configuration(const std::string& path) {
  // A settings file cut short by a full disk would lose every setting: it is replaced whole.
  OutputFile file;
  if (!file.open(path)) return false;  // also when the user made it read-only
  const std::string text = configuration_text();
  // A short write, as on a full disk, skips commit(), which is reached only when the whole text
  // was written.
  return std::fwrite(text.data(), 1, text.size(), file.get()) == text.size() && file.commit();
}

bool accept_settings_choice(const SettingsChoice& choice) {
  std::string missing = choice.missing_text;
  std::string classes = choice.n_classes_text;
  std::string errors;
  // A status of 0 is treated like an empty entry (message 59), apart from the other failures
  // (message 58). Errors of both entries are gathered, so one message can name them all.
  Status missing_status = check_number(missing, true, 0, 0);
  if (missing_status == 0 || missing.empty()) {
    errors += message(59);
  } else if (missing_status != STATUS_OK || missing.size() > MISSING_TEXT_LIMIT) {
    errors += message(58);
  }
  // The invalid code is not set here: a missing code equal to it would make the two one value.
  if (missing_status == STATUS_OK && missing.size() <= MISSING_TEXT_LIMIT &&
      codes_coincide(read_real(missing), shell().settings.invalid_value_code)) {
    // For example, with the invalid code at -998, a missing code entered as -998 ends here, since
    // a value of -998 in the data could mean either.
    errors += format_message(message(1047), missing.c_str());
  }
  Status classes_status = check_number(classes, true, 2, 100);
  if (classes_status == 0 || classes.empty()) {
    errors += message(329);
  } else if (classes_status != STATUS_OK) {
    errors += format_message(message(330), 100);
  }
  if (!errors.empty()) {
    set_message(errors);
    return false;
  }
  // Nothing is stored before every entry is known good, so a cancelled dialog leaves no trace.
  ShellState& sh = shell();
  if (choice.language != sh.settings.language) {
    sh.settings.language = choice.language;
    sh.language_changed = true;
  }
  if (choice.help_kind != sh.settings.help_kind) {
    sh.settings.help_kind = choice.help_kind;
    sh.help_kind_changed = true;
  }
  // missing_text must be stored before derive_missing_codes() runs below, since both numeric codes
  // come from it.
  sh.settings.missing_text = missing;
  sh.settings.default_n_classes = truncate_to_int(read_real(classes));
  sh.settings.default_threshold_type =
      choice.threshold_index == 1 ? THRESHOLD_EQUAL_FREQUENCY : THRESHOLD_EQUAL_INTERVALS;
  derive_missing_codes();
  return true;
}

bool save_settings_file() {
  const std::string path = shell().program_dir + SETTINGS_FILE_NAME;
  if (write_configuration(path)) {
    remembered().from_file = true;
    return true;
  }
  set_message(format_message(message(62), path.c_str()));
  report_error(STATUS_FAIL);
  return false;
}

void restore_working_dir() {
  ShellState& sh = shell();
  std::string folder;
  if (!sh.user_dir.empty()) {
    if (FilePtr file = open_file(sh.user_dir + WORKING_DIR_STORE, "rb")) {
      std::string line;
      if (read_text_line(file.get(), line)) folder = line.substr(0, 255);
    }
  }
  // The test itself changes the process's current folder, so on success working_dir and the
  // current folder agree. An empty folder name is never tried.
  if (!folder.empty() && make_current_folder(folder)) {
    sh.working_dir = with_trailing_separator(folder);
  } else {
    sh.working_dir = current_dir();
  }
}

bool store_working_dir() {
  const ShellState& sh = shell();
  // An empty folder means start-up never read the stored one back; writing it would lose it.
  if (sh.user_dir.empty() || sh.working_dir.empty()) return false;
  // Every program of the user may store it: each replaces the whole file at once.
  return replace_private_text(sh.user_dir + WORKING_DIR_STORE, sh.working_dir + "\n");
}

bool set_working_dir(const std::string& folder) {
  // Entering the folder comes first: when it fails, working_dir, the log and the stored folder
  // stay as they were.
  if (!make_current_folder(folder)) {
    ui().message_box(format_text("Could not change folder to <%s>!", folder.c_str()), "KOLMEN error!",
                     BOX_ICON_WARNING | BOX_NO_OWNER);
    return false;
  }
  ShellState& sh = shell();
  sh.working_dir = with_trailing_separator(folder);
  sh.line_buffer = format_message(message(31), sh.working_dir.c_str());
  log_line();
  store_working_dir();
  return true;
}

}  // namespace kolm
