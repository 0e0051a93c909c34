#include "shell/configuration.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <strings.h>

#include "platform/byte_io.h"
#include "platform/paths.h"
#include "platform/private_file.h"
#include "platform/ui_port.h"
#include "shell/errors.h"
#include "shell/fields.h"
#include "shell/output.h"
#include "shell/shell_state.h"
#include "shell/string_table.h"

namespace kolm {
namespace {

bool same_text(const std::string& a, const char* b) { return ::strcasecmp(a.c_str(), b) == 0; }

// A double cut to a 32-bit integer the way a C cast would, but clamped so that a huge code can
// never make the conversion undefined.
int truncate_to_int(double value) {
  if (std::isnan(value)) return 0;
  constexpr double lo = std::numeric_limits<int>::min();
  constexpr double hi = std::numeric_limits<int>::max();
  if (value <= lo) return std::numeric_limits<int>::min();
  if (value >= hi) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

bool is_real_number(std::string& text) { return check_number(text, true, 0, 0) == STATUS_OK; }

// What the reader has seen so far.
struct ReadState {
  Status status = STATUS_OK;
  std::string errors;
  bool language_seen = false;
  bool codes_seen = false;
};

void fail(ReadState& state, const std::string& text) {
  state.errors += text;
  state.status = STATUS_FAIL;
}

void handle_setting(const std::string& key, std::string value, ReadState& state) {
  Settings& s = shell().settings;
  if (same_text(key, "LANGUAGE")) {
    if (same_text(value, "ENGLISH")) {
      s.language = LANGUAGE_ENGLISH;
    } else if (same_text(value, "ITALIANO")) {
      s.language = LANGUAGE_ITALIAN;
    } else {
      fail(state, format_text("Unsupported language < %s >\nin initialization file KOLMEN.INI.",
                              value.c_str()));
      return;
    }
    state.language_seen = true;
  } else if (same_text(key, "HELPTYPE")) {
    s.help_kind = same_text(value, "WINHELP") ? HELP_WINHELP : HELP_HTMLHELP;
  } else if (same_text(key, "MISSING_VALUE_CODE")) {
    if (is_real_number(value) && value.size() <= MISSING_TEXT_LIMIT) {
      s.missing_text = value;
      state.codes_seen = true;
    } else {
      fail(state, format_text("Illegal missing value code in KOLMEN.INI:\n< %s >", value.c_str()));
    }
  } else if (same_text(key, "INVALID_VALUE_CODE")) {
    if (is_real_number(value)) {
      s.invalid_value_code = std::strtod(value.c_str(), nullptr);
      s.invalid_value_int = truncate_to_int(s.invalid_value_code);
      state.codes_seen = true;
    } else {
      fail(state, format_text("Illegal invalid value code in KOLMEN.INI:\n< %s >", value.c_str()));
    }
  } else if (same_text(key, "DEFAULT_N_CLASSES")) {
    if (check_number(value, true, 2, 100) == STATUS_OK) {
      s.default_n_classes = truncate_to_int(std::strtod(value.c_str(), nullptr));
    } else {
      fail(state, format_text("Illegal default # of classes in KOLMEN.INI:\n< %s >", value.c_str()));
    }
  } else if (same_text(key, "DEFAULT_THRESHOLD_TYPE")) {
    if (same_text(value, "EQUAL_INTERVALS")) {
      s.default_threshold_type = THRESHOLD_EQUAL_INTERVALS;
    } else if (same_text(value, "EQUAL_FREQUENCY")) {
      s.default_threshold_type = THRESHOLD_EQUAL_FREQUENCY;
    } else {
      s.default_threshold_type = THRESHOLD_EQUAL_INTERVALS;
      fail(state, format_text("Unknown default threshold type in KOLMEN.INI:\n< %s >\n"
                              "Equal Interval Width assumed.\n",
                              value.c_str()));
    }
  } else if (same_text(key, "TEST_TABLE")) {
    s.test_table = same_text(value, "YES");
  }
}

// Reads every setting line; stops at the first line that does not hold a key and a value.
void read_settings_lines(std::FILE* file, ReadState& state) {
  std::string line;
  while (read_text_line(file, line)) {
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    int split_status = 0;
    if (split_fields(line, 2, ' ', split_status) != 2) {
      state.errors += format_text("Syntax error in file <KOLMEN.INI>. Line:\n<%s>", line.c_str());
      state.status = STATUS_FAIL;
      return;
    }
    std::string key = shell().fields[0];
    std::string value = shell().fields[1];
    handle_setting(key, value, state);
  }
}

void check_required_keys(ReadState& state) {
  if (state.status != STATUS_OK) return;
  if (!state.language_seen) {
    state.errors = "Language ";
    state.status = STATUS_FAIL;
  }
  if (!state.codes_seen) {
    if (state.status == STATUS_FAIL) state.errors += "and ";
    state.errors += "Missing Value Code ";
    state.status = STATUS_FAIL;
  }
  if (state.status == STATUS_FAIL) state.errors += " are undefined in file <KOLMEN.INI>.";
}

}  // namespace

void derive_missing_codes() {
  Settings& s = shell().settings;
  s.missing_value_code = std::strtod(s.missing_text.c_str(), nullptr);
  s.missing_value_int = truncate_to_int(s.missing_value_code);
}

Status read_configuration() {
  ShellState& sh = shell();
  sh.settings.invalid_value_code = -998.0;
  sh.settings.invalid_value_int = -998;
  ReadState state;
  const std::string path = sh.program_dir + SETTINGS_FILE_NAME;
  FilePtr file = open_file(path, "rb");
  const bool opened = file != nullptr;
  bool read_only = false;
  if (!opened) {
    fail(state, format_text("Cannot open file %s.", path.c_str()));
  } else {
    read_only = is_read_only(path);
    const std::string editor = program_file_name(sh.program_dir + "DIDOVIDA.EXE");
    if (!open_file(editor, "rb")) {
      state.errors = format_text("Cannot open text editor\n< %s >.", editor.c_str());
      state.status = STATUS_EDITOR_MISSING;
    } else {
      read_settings_lines(file.get(), state);
      check_required_keys(state);
      derive_missing_codes();
    }
    file.reset();
  }
  if (state.status != STATUS_OK) {
    if (opened && state.status == STATUS_FAIL) {
      if (read_only) {
        state.errors += "\nFile KOLMEN.INI is read-only.\nThe package CANNOT be reconfigured.";
      } else {
        state.errors += "\nThe package will be re-configured.";
        sh.reconfigure_needed = true;
      }
    }
    ui().message_box(state.errors, INIT_ERROR_CAPTION, BOX_ICON_WARNING | BOX_FOREGROUND | BOX_NO_OWNER);
    if (!sh.reconfigure_needed) return state.status;
  }
  restore_working_dir();
  return STATUS_OK;
}

std::string configuration_text() {
  const Settings& s = shell().settings;
  std::string text;
  text += format_text("LANGUAGE               %s\n", s.language == LANGUAGE_ITALIAN ? "ITALIANO" : "ENGLISH");
  text += format_text("HELPTYPE               %s\n", s.help_kind == HELP_WINHELP ? "WINHELP" : "HTMLHELP");
  text += format_text("MISSING_VALUE_CODE     %s\n", s.missing_text.c_str());
  text += format_text("INVALID_VALUE_CODE     %d\n", s.invalid_value_int);
  text += format_text("DEFAULT_N_CLASSES      %d\n", s.default_n_classes);
  text += format_text("DEFAULT_THRESHOLD_TYPE %s\n", s.default_threshold_type == THRESHOLD_EQUAL_FREQUENCY
                                                          ? "EQUAL_FREQUENCY"
                                                          : "EQUAL_INTERVALS");
  text += format_text("TEST_TABLE             %s\n", s.test_table ? "YES" : "NO");
  return text;
}

bool write_configuration(const std::string& path) {
  FilePtr file = open_file(path, "wb");
  if (!file) return false;
  const std::string text = configuration_text();
  bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
  return std::fclose(file.release()) == 0 && written;
}

bool accept_settings_choice(const SettingsChoice& choice) {
  std::string missing = choice.missing_text;
  std::string classes = choice.n_classes_text;
  std::string errors;
  Status missing_status = check_number(missing, true, 0, 0);
  if (missing_status == 0 || missing.empty()) {
    errors += message(59);
  } else if (missing_status != STATUS_OK || missing.size() > MISSING_TEXT_LIMIT) {
    errors += message(58);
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
  sh.settings.missing_text = missing;
  sh.settings.default_n_classes = truncate_to_int(std::strtod(classes.c_str(), nullptr));
  sh.settings.default_threshold_type =
      choice.threshold_index == 1 ? THRESHOLD_EQUAL_FREQUENCY : THRESHOLD_EQUAL_INTERVALS;
  derive_missing_codes();
  return true;
}

bool save_settings_file() {
  const std::string path = shell().program_dir + SETTINGS_FILE_NAME;
  if (write_configuration(path)) return true;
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
