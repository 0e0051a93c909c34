/*
 * Turns the lines of an open settings file into a Settings struct, gathering faults in one
 * ReadState on the way. Each line is split and its setting stored; then the required keys are
 * checked, the numeric missing codes derived and the two value codes compared. A refused value is
 * reported and reading goes on, while a line that cannot be split ends it. A key that no line
 * gives leaves the caller's value in place.
 */
#include "core/settings_file.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <strings.h>

#include "core/fields.h"
#include "core/number_text.h"
#include "platform/byte_io.h"

namespace kolm {
namespace {

bool same_text(const std::string& a, const char* b) { return ::strcasecmp(a.c_str(), b) == 0; }

}  // namespace

// NaN is caught first because both comparisons below are false for it and the cast would be
// undefined. Both limits are exact in a double, so 3e9 gives 2147483647 and -9999.7 gives -9999.
int truncate_to_int(double value) {
  if (std::isnan(value)) return 0;
  constexpr double lo = std::numeric_limits<int>::min();
  constexpr double hi = std::numeric_limits<int>::max();
  if (value <= lo) return std::numeric_limits<int>::min();
  if (value >= hi) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

namespace {

bool is_real_number(std::string& text) { return check_number(text, true, 0, 0) == STATUS_OK; }

// What the reader has seen so far.
struct ReadState : SettingsReading {
  bool language_seen = false;
  // Set by either value code, so one of the two is enough.
  bool codes_seen = false;
};

// Texts pile up in reading order, and a later good line does not clear the status.
void fail(ReadState& state, const std::string& text) {
  state.errors += text;
  state.status = STATUS_FAIL;
}

// Keys and keywords match in either case, and an unknown key is passed over silently. value is a
// copy because check_number takes a non-const reference.
void handle_setting(const std::string& key, std::string value, Settings& s, ReadState& state) {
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
      // Only the text is stored here; parse_settings derives the numbers from it after the last
      // line.
      s.missing_text = value;
      state.codes_seen = true;
    } else {
      fail(state, format_text("Illegal missing value code in KOLMEN.INI:\n< %s >", value.c_str()));
    }
  } else if (same_text(key, "INVALID_VALUE_CODE")) {
    if (is_real_number(value)) {
      s.invalid_value_code = read_real(value);
      s.invalid_value_int = truncate_to_int(s.invalid_value_code);
      state.codes_seen = true;
    } else {
      fail(state, format_text("Illegal invalid value code in KOLMEN.INI:\n< %s >", value.c_str()));
    }
  } else if (same_text(key, "DEFAULT_N_CLASSES")) {
    if (check_number(value, true, 2, 100) == STATUS_OK) {
      s.default_n_classes = truncate_to_int(read_real(value));
    } else {
      fail(state, format_text("Illegal default # of classes in KOLMEN.INI:\n< %s >", value.c_str()));
    }
  } else if (same_text(key, "DEFAULT_THRESHOLD_TYPE")) {
    if (same_text(value, "EQUAL_INTERVALS")) {
      s.default_threshold_type = THRESHOLD_EQUAL_INTERVALS;
    } else if (same_text(value, "EQUAL_FREQUENCY")) {
      s.default_threshold_type = THRESHOLD_EQUAL_FREQUENCY;
    } else {
      // Unlike the other refused values, this one replaces the setting, yet the file still counts
      // as faulty.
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
void read_settings_lines(std::FILE* file, Settings& settings, ReadState& state) {
  std::string line;
  while (read_text_line(file, line)) {
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    int split_status = 0;
    std::vector<std::string> fields;
    if (split_fields(line, 2, ' ', split_status, fields) != 2) {
      state.errors += format_text("Syntax error in file <KOLMEN.INI>. Line:\n<%s>", line.c_str());
      state.status = STATUS_FAIL;
      return;
    }
    const std::string& key = fields[0];
    const std::string& value = fields[1];
    handle_setting(key, value, settings, state);
  }
}

// Does nothing after an earlier fault, so the assignment below overwrites no text. With both keys
// absent, "and " joins the two names.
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

void derive_missing_codes(Settings& s) {
  s.missing_value_code = read_real(s.missing_text);
  s.missing_value_int = truncate_to_int(s.missing_value_code);
}

// -9999.2 and -9999.7 differ as reals but both cut to -9999, so they coincide; so do 3e9 and 4e9,
// both clamped to the largest int.
bool codes_coincide(double missing_code, double invalid_code) {
  return missing_code == invalid_code || truncate_to_int(missing_code) == truncate_to_int(invalid_code);
}

SettingsReading parse_settings(std::FILE* file, Settings& settings) {
  ReadState state;
  read_settings_lines(file, settings, state);
  check_required_keys(state);
  derive_missing_codes(settings);
  // Needs the derived missing code, so it comes after derive_missing_codes. A file that gives only
  // the invalid code -9999 is refused while the missing text is still "-9999.".
  if (state.status == STATUS_OK && codes_coincide(settings.missing_value_code, settings.invalid_value_code)) {
    fail(state, format_text("The missing value code and the invalid value code in KOLMEN.INI are one value:\n"
                            "< %s > and < %g >; missing and invalid values could not be told apart.",
                            settings.missing_text.c_str(), settings.invalid_value_code));
  }
  // Only the SettingsReading part is copied out; the two seen flags end here.
  return state;
}

}  // namespace kolm
