/*
 * Builds a DataSet from the text of a description, one line at a time. read_parameter_file sets
 * the defaults and hands the open file to run, which splits a line into fields and lets statement
 * pick a handler by the first field. The handlers work on the variable added last and share a mask
 * of switches: an accepted statement opens those that may follow it and closes those that may not.
 * Errors are collected instead of ending the read at once, and the first faulty line becomes the
 * result. Weight names are matched to variables only after the last line, because a weight may be
 * described further down.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "core/diagnostics.h"
#include "core/fields.h"
#include "core/number_text.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/line_reader.h"
#include "datasets/param_file.h"
#include "datasets/report.h"
#include "core/fields.h"
#include "core/quoted_text.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "core/diagnostics.h"

namespace kolm {
namespace {

constexpr int MAX_PARAM_FIELDS = 40;
// Longer than any short name, so cutting a weight name to this length cannot make it match a
// variable by accident.
constexpr int MAX_WEIGHT_NAME = 49;
constexpr int LONG_LINE_MESSAGE = 859;     // line, longest line
constexpr int NO_VARIABLE_MESSAGE = 1048;        // line: the description ends with no VARIABLE
constexpr int EMPTY_DESCRIPTION_MESSAGE = 1049;  // line: nothing in the file
constexpr int TOO_MANY_FIELDS_MESSAGE = 861;  // line, fields a record can have

// One on/off switch per ordered statement: a statement whose switch is off is out of place.
enum Switch : unsigned {
  SW_DELIMITER = 1u << 0,
  SW_VARIABLE = 1u << 1,
  SW_STARTLEN = 1u << 2,
  SW_SKIP = 1u << 3,
  SW_VAL = 1u << 4,
  SW_WEIGHT = 1u << 5,
  SW_DECIMALS = 1u << 6,
  SW_CLASSES = 1u << 7,
  SW_THRESHOLDS = 1u << 8,
};

// The lengths must agree, so an abbreviation is no match. The casts matter because toupper is
// undefined for negative char values, which bytes above 127 can be.
bool keyword_is(std::string_view field, std::string_view keyword) {
  if (field.size() != keyword.size()) return false;
  for (size_t i = 0; i < field.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(field[i])) !=
        std::toupper(static_cast<unsigned char>(keyword[i]))) {
      return false;
    }
  }
  return true;
}

// Used on both sides when weight names are compared, which makes that comparison ignore case.
std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// A whole number in [min, max] through the package's number check.
bool whole_in_range(std::string_view field, long min, long max, long& value) {
  // value is written only on success, and the conversion runs after the check, so strtol sees
  // nothing outside [min, max].
  std::string text(field);
  if (check_number(text, false, static_cast<double>(min), static_cast<double>(max)) != STATUS_OK) {
    return false;
  }
  value = std::strtol(text.c_str(), nullptr, 10);
  return true;
}

// CATEGORIAL counts as a kind here even without its number of categories; variable() checks for
// the number separately.
bool is_kind(std::string_view text) {
  return keyword_is(text, "QUANTITATIVE") || keyword_is(text, "COUNT") || keyword_is(text, "ID") ||
         keyword_is(text, "CATEGORIAL");
}

// Digits alone: "12" qualifies, "-1" and an empty text do not. It only helps to choose which field
// an error names.
bool looks_like_count(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Leaves value untouched when the check fails.
bool real_number(std::string_view field, double& value) {
  std::string text(field);
  if (check_number(text, true, 0, 0) != STATUS_OK) return false;
  value = read_real(text);
  return true;
}

// Serves a single read. vals_given_ and weight_of_ run parallel to set_.vars and start empty, so
// the set must hold no variables when run begins.
class ParamReader {
 public:
  explicit ParamReader(DataSet& set) : set_(set) {}
  int run(LineReader& reader);

 private:
  // The line of the first use is kept because an unknown name is found only after the last line,
  // when line_ has moved on.
  struct WeightName {
    std::string name;
    int line = 0;
  };

  void error(const std::string& text);
  // The statements that describe the variable above them.
  static bool belongs_to_variable(std::string_view key) {
    return keyword_is(key, "VAL") || keyword_is(key, "STARTLEN") || keyword_is(key, "WEIGHT") ||
           is_decimals_keyword(key) || keyword_is(key, "CLASSES") || keyword_is(key, "THRESHOLDS");
  }
  // The decimals statement is named in the interface language; a description written under the
  // other language still reads, so switching the language never makes a user's files unreadable.
  static bool is_decimals_keyword(std::string_view key) {
    return keyword_is(key, message(144)) || keyword_is(key, "DECIMALS") || keyword_is(key, "DECIMALI");
  }
  bool allowed(unsigned sw, std::string_view keyword);
  // off is applied last and wins over on; a switch named in neither keeps its state. Handlers rely
  // on this: CLASSES leaves VARIABLE as it was, so with fixed columns the next variable still has
  // to wait for STARTLEN.
  void turn(unsigned on, unsigned off) { switches_ = (switches_ | on) & ~off; }
  // A delimiter of 0 means fixed columns, where STARTLEN places each variable.
  bool delimited() const { return set_.delimiter != 0; }
  // Null before the first accepted VARIABLE line. The pointer does not survive the next variable,
  // since the vector may move its elements.
  Variable* current() { return set_.vars.empty() ? nullptr : &set_.vars.back(); }

  void statement(const std::vector<std::string_view>& f, const std::string& raw);
  void field_delimiter(const std::vector<std::string_view>& f);
  void variable(const std::vector<std::string_view>& f, const std::string& raw);
  void startlen(const std::vector<std::string_view>& f);
  void skip(const std::vector<std::string_view>& f);
  void val(const std::vector<std::string_view>& f);
  void weight(const std::vector<std::string_view>& f);
  void decimals(const std::vector<std::string_view>& f);
  void classes(const std::vector<std::string_view>& f);
  void thresholds(const std::vector<std::string_view>& f);
  void resolve_weights();
  bool columns_fit(long added);

  DataSet& set_;
  // At the start only FIELD_DELIMITER is open, so it must come before the first VARIABLE or SKIP.
  // Statements without a switch, such as N_UNITS, may stand anywhere.
  unsigned switches_ = SW_DELIMITER;
  int line_ = 0;
  int errors_ = 0;
  int first_error_line_ = 0;
  int total_skip_ = 0;  // at most MAX_FIELDS, so sums with it cannot overflow
  int decimals_target_ = -1;  // the variable a decimals statement applies to
  // Number of VAL lines taken per variable, which is also the slot the next category goes into.
  std::vector<int> vals_given_;
  std::vector<int> weight_of_;  // index into weights_ per variable, or -1
  std::vector<WeightName> weights_;
  // Set by the handlers and tested by run, which then stops reading and reports memory exhaustion
  // ahead of any other error.
  bool out_of_memory_ = false;
  bool orphans_ = false;  // the last VARIABLE line was refused: its own lines follow
};

// The user sees at most six texts, also when the weights checked at the end add more.
void ParamReader::error(const std::string& text) {
  if (errors_ < MAX_DESCRIPTION_ERRORS) append_message(text);
  if (errors_++ == 0) first_error_line_ = std::min(std::max(line_, 1), MAX_ERROR_LINE);
}

// Reports the misplaced statement itself, so a handler only has to return when this is false.
bool ParamReader::allowed(unsigned sw, std::string_view keyword) {
  if ((switches_ & sw) != 0) return true;
  error(format_message(message(89), line_, std::string(keyword).c_str()));
  return false;
}

int ParamReader::run(LineReader& reader) {
  char* line = nullptr;
  size_t length = 0;
  std::vector<std::string_view> fields;
  while (errors_ < MAX_DESCRIPTION_ERRORS && !out_of_memory_ && reader.next(line, length)) {
    // Blank and overlong lines count too, so that the numbers in messages agree with the file.
    ++line_;
    // A byte-order mark that editors put before UTF-8 text is no part of the first keyword.
    if (line_ == 1 && length >= 3 && std::memcmp(line, "\xEF\xBB\xBF", 3) == 0) {
      line += 3;
      length -= 3;
    }
    if (reader.too_long()) {
      error(format_message(message(LONG_LINE_MESSAGE), line_, static_cast<int>(LineReader::MAX_LENGTH)));
      continue;
    }
    if (length == 0) continue;
    // Copied before the split, which works in the line buffer itself; variable() looks for the
    // comment in the untouched text.
    const std::string raw(line, length);
    int status = 0;
    split_fields_inplace(line, length, MAX_PARAM_FIELDS, ' ', status, fields);
    if (fields.empty()) continue;
    statement(fields, raw);
  }
  // Tested before anything goes through the variables, because a failed allocation may leave the
  // parallel vectors with different lengths.
  if (out_of_memory_) {
    set_message(message(88));
    return STATUS_NO_MEMORY;
  }
  set_.n_vars = static_cast<int>(set_.vars.size());
  // Can add errors of its own, so it has to run before the error count decides the result.
  if (errors_ < MAX_DESCRIPTION_ERRORS) resolve_weights();
  // A description without any variable cannot describe data.
  if (errors_ == 0 && set_.vars.empty())
    error(format_message(message(line_ == 0 ? EMPTY_DESCRIPTION_MESSAGE : NO_VARIABLE_MESSAGE), std::max(line_, 1)));
  // Comes to the variables plus the skipped fields: 3 variables and SKIP 2 give 3 - 1 + 2 + 1 = 5.
  set_.n_columns = set_.n_vars - 1 + total_skip_ + 1;
  // After the sixth error the rest of the file is unread: its categories are not missing, and the
  // result must stay the first faulty line so that the user can be taken there.
  if (errors_ >= MAX_DESCRIPTION_ERRORS) return first_error_line_;
  // A variable declared CATEGORIAL 3 with two VAL lines ends the read here. This status takes
  // precedence over the line of an earlier error, and only the first such variable is named.
  for (size_t i = 0; i < set_.vars.size(); ++i) {
    const Variable& v = set_.vars[i];
    if (v.kind == CATEGORIAL && vals_given_[i] < v.n_classes) {
      append_message(format_message(message(402), v.long_name.c_str()));
      return STATUS_NO_MEMORY;
    }
  }
  return errors_ == 0 ? STATUS_OK : first_error_line_;
}

void ParamReader::statement(const std::vector<std::string_view>& f, const std::string& raw) {
  const std::string_view key = f[0];
  const int n = static_cast<int>(f.size());
  long number = 0;
  // Six letters are enough, so the numbered tags of the writer (VARIABLE1, VARIABLE12) all match.
  // The number is not read: variables count in the order of their lines.
  const bool variable_line = key.size() >= 6 && keyword_is(key.substr(0, 6), "VARIAB");
  if (orphans_) {
    // The lines of a refused variable would each be refused in turn for want of it: one error is
    // enough, and the next variable starts afresh.
    if (variable_line || keyword_is(key, "SKIP")) {
      orphans_ = false;
      // The switches still stand as the variable before the refused one left them, perhaps with
      // VARIABLE closed, so both are opened by hand.
      turn(SW_VARIABLE | SW_SKIP, 0);
    } else if (belongs_to_variable(key)) {
      return;
    }
  }
  if (variable_line) {
    // variable() returns nothing; a higher error count is the sign that the line was refused.
    const int errors_before = errors_;
    variable(f, raw);
    orphans_ = errors_ > errors_before;
    return;
  }
  if (keyword_is(key, "N_UNITS")) {
    // error() returns void, so "return error(...)" reports and leaves the handler in one step.
    if (n != 2) return error(format_message(message(86), line_));
    if (!whole_in_range(f[1], 1, 999999, number)) {
      return error(format_message(message(87), line_, std::string(f[1]).c_str()));
    }
    set_.n_units = static_cast<std::int32_t>(number);
  } else if (keyword_is(key, "MISSING_VALUE")) {
    double value = 0;
    if (n != 2) return error(format_message(message(86), line_));
    // The limit keeps the conversion to a 32-bit integer below within range.
    if (!real_number(f[1], value) || std::fabs(value) > 2e9) {
      return error(format_message(message(87), line_, std::string(f[1]).c_str()));
    }
    set_.missing_value = value;
    // The fraction is dropped: -9.5 is kept as -9.5 for quantitative values, while the
    // whole-number code becomes -9.
    set_.missing_code = static_cast<std::int32_t>(value);
  } else if (keyword_is(key, "HEADINGS") || keyword_is(key, "ARCVIEW_FORMAT")) {
    if (n != 2) return error(format_message(message(86), line_));
    // Any other word leaves the flag alone; read_parameter_file has set it to false beforehand.
    if (keyword_is(f[1], "YES")) set_.headings = true;
  } else if (keyword_is(key, "DECIMAL_COMMA") || keyword_is(key, "LABELS_IN_DATA")) {
    // Files written by other programs: "3,5" for 3.5; categories written as their labels.
    if (n != 2) return error(format_message(message(86), line_));
    (keyword_is(key, "DECIMAL_COMMA") ? set_.decimal_comma : set_.labels_in_data) = keyword_is(f[1], "YES");
  } else if (keyword_is(key, "MISSING_TEXT")) {
    if (n != 2 || f[1].empty()) return error(format_message(message(86), line_));
    // Each such line adds one more text; a value matching any of them counts as missing, except in
    // ID variables.
    set_.missing_texts.emplace_back(f[1]);
  } else if (keyword_is(key, "FIELD_DELIMITER")) {
    field_delimiter(f);
  } else if (keyword_is(key, "STARTLEN")) {
    startlen(f);
  } else if (keyword_is(key, "SKIP")) {
    skip(f);
  } else if (keyword_is(key, "VAL")) {
    val(f);
  } else if (keyword_is(key, "WEIGHT")) {
    weight(f);
  } else if (is_decimals_keyword(key)) {
    decimals(f);
  } else if (keyword_is(key, "CLASSES")) {
    classes(f);
  } else if (keyword_is(key, "THRESHOLDS")) {
    thresholds(f);
  } else {
    error(format_message(message(96), line_, std::string(key).c_str()));
  }
}

void ParamReader::field_delimiter(const std::vector<std::string_view>& f) {
  if (!allowed(SW_DELIMITER, f[0])) return;
  if (f.size() != 2) return error(format_message(message(86), line_));
  const std::string_view v = f[1];
  if (keyword_is(v, "COMMA") || keyword_is(v, "VIRGOLA")) {
    set_.delimiter = ',';
  } else if (keyword_is(v, "SPACE") || keyword_is(v, "TAB") || keyword_is(v, "BLANK") ||
             keyword_is(v, "SPACE_TAB") || keyword_is(v, "SPAZIO")) {
    set_.delimiter = ' ';
  } else if (keyword_is(v, "TABULATOR") || keyword_is(v, "TABULAZIONE")) {
    set_.delimiter = '\t';  // every tab separates (TAB reads tabs as blanks)
  } else if (keyword_is(v, "SEMICOLON") || keyword_is(v, "PUNTOVIRGOLA")) {
    set_.delimiter = ';';
  } else if (keyword_is(v, "NONE") || keyword_is(v, "NESSUNO")) {
    set_.delimiter = 0;
  } else {
    return error(format_message(message(121), line_, std::string(v).c_str()));
  }
  // Reached only with a known word. The statement then closes for good, because the handlers that
  // follow choose their switches by the delimiter; after a refused word it stays open.
  turn(SW_VARIABLE | SW_SKIP, SW_DELIMITER | SW_VAL | SW_WEIGHT);
}

// Decides first which fields hold kind, short name and count, then checks them, and adds the
// variable only when the whole line is acceptable. A refused line therefore leaves no
// half-described variable behind.
void ParamReader::variable(const std::vector<std::string_view>& f, const std::string& raw) {
  if (!allowed(SW_VARIABLE, f[0])) return;
  const size_t n = f.size();
  if (n < 3 || n > 5) return error(format_message(message(86), line_));
  // Kind and optional short name: "VARIABLE long [short] kind" or "... [short] CATEGORIAL count".
  // A kind not known is named with the kinds there are, also where a count follows it.
  const auto unknown_kind = [this](std::string_view text) {
    const std::string named = std::string(text) + " (QUANTITATIVE, COUNT, ID, CATEGORIAL n)";
    error(format_message(message(87), line_, named.c_str()));
  };
  std::string_view kind_text;
  std::string_view short_text;
  std::string_view count_text;
  // A short name that reads as a keyword ("Categorial") is a name when a kind follows it.
  if (n == 5 || (n == 4 && keyword_is(f[2], "CATEGORIAL") && !is_kind(f[3]))) {
    // "VARIABLE1 Region CATEGORIAL 4" comes here with n = 4: f[2] is the kind and f[3] the count.
    // "VARIABLE1 Region Categorial COUNT" does not, since f[3] is a kind and "Categorial" is then
    // the short name.
    kind_text = f[n - 2];
    count_text = f[n - 1];
    if (n == 5) short_text = f[2];
    if (!is_kind(kind_text)) return unknown_kind(kind_text);
    // Only CATEGORIAL takes a count, so "VARIABLE1 Age age COUNT 5" has a field too many.
    if (!keyword_is(kind_text, "CATEGORIAL")) return error(format_message(message(86), line_));
  } else {
    kind_text = f[n - 1];
    if (n == 4) short_text = f[2];
    // In "VARIABLE1 Region CATEGORY 4" the misspelt kind is f[2]; without this line the message
    // would name "4" as the unknown kind.
    if (n == 4 && !is_kind(kind_text) && !is_kind(f[2]) && looks_like_count(kind_text)) return unknown_kind(f[2]);
    // The kind stands last, so its number of categories is missing.
    if (keyword_is(kind_text, "CATEGORIAL")) return error(format_message(message(86), line_));
  }
  int kind = 0;
  long categories = 0;
  if (keyword_is(kind_text, "QUANTITATIVE")) {
    kind = QUANTITATIVE;
  } else if (keyword_is(kind_text, "COUNT")) {
    kind = COUNT;
  } else if (keyword_is(kind_text, "ID")) {
    kind = ID;
  } else if (keyword_is(kind_text, "CATEGORIAL")) {
    kind = CATEGORIAL;
    // Category counts live in a 16-bit field: larger ones are refused as unacceptable values.
    if (!whole_in_range(count_text, 1, 999999, categories) || categories > MAX_COUNT_FIELD) {
      return error(format_message(message(87), line_, std::string(count_text).c_str()));
    }
  } else {
    return unknown_kind(kind_text);
  }
  if (!columns_fit(1)) return;
  // Taken before the variable is added, so it is the zero-based position of the new one.
  const int index = static_cast<int>(set_.vars.size());
  try {
    // The three vectors must grow together, because later steps use one index for all of them.
    set_.vars.emplace_back();
    vals_given_.push_back(0);
    weight_of_.push_back(-1);
  } catch (const std::bad_alloc&) {
    out_of_memory_ = true;
    return;
  }
  Variable& v = set_.vars.back();
  const Settings& settings = shell().settings;
  v.kind = kind;
  v.decimals = 0;
  v.needs_classes = true;
  // Skipped fields shift the position: after two variables and SKIP 3 the next variable has index
  // 2 and column 5.
  v.column = index + total_skip_;
  v.long_name = std::string(f[1]);
  v.weight = -1;
  v.short_name = make_short_name(short_text.empty() ? v.long_name : std::string(short_text));
  set_.max_name_len = std::max(set_.max_name_len, static_cast<int>(v.long_name.size()));
  if (v.is_numeric()) {
    v.classes_changed = true;
    v.min = NO_MIN;
    v.max = NO_MAX;
    v.classes_default = true;
    // Set before alloc_class_arrays, which gets nothing but the variable to learn the size from.
    // CLASSES and a THRESHOLDS list keep the same order.
    v.n_classes = settings.default_n_classes;
    v.threshold_default = true;
    v.threshold_type = settings.default_threshold_type;
    if (!alloc_class_arrays(v)) out_of_memory_ = true;
  } else if (kind == CATEGORIAL) {
    v.n_classes = static_cast<int>(categories);
    // Grows to the longest code as VAL lines arrive. With fixed columns STARTLEN first puts the
    // field width here, and the codes can then only widen it.
    v.width = 0;
    if (!alloc_category_arrays(v) || !alloc_class_arrays(v)) out_of_memory_ = true;
  }
  if (settings.test_table) {
    const size_t hash = comment_start(raw);
    if (hash != std::string::npos) v.comment = raw.substr(hash + 1);
  }
  // With a delimiter a variable is complete at once, apart from a categorial one, and the next may
  // follow. With fixed columns VARIABLE and SKIP stay closed until STARTLEN has placed the field.
  const bool d = delimited();
  switch (kind) {
    case QUANTITATIVE:
      decimals_target_ = index;
      if (d) turn(SW_CLASSES | SW_THRESHOLDS | SW_VARIABLE | SW_SKIP | SW_WEIGHT | SW_DECIMALS,
                  SW_VAL | SW_STARTLEN);
      else turn(SW_CLASSES | SW_THRESHOLDS | SW_STARTLEN, SW_VAL | SW_VARIABLE | SW_SKIP);
      break;
    case COUNT:
      if (d) turn(SW_CLASSES | SW_THRESHOLDS | SW_VARIABLE | SW_SKIP, SW_VAL | SW_WEIGHT | SW_STARTLEN);
      else turn(SW_CLASSES | SW_THRESHOLDS | SW_STARTLEN, SW_VAL | SW_WEIGHT | SW_VARIABLE | SW_SKIP);
      break;
    case ID:
      if (d) turn(SW_VARIABLE | SW_SKIP, SW_VAL | SW_WEIGHT | SW_STARTLEN);
      else turn(SW_STARTLEN, SW_VAL | SW_WEIGHT | SW_VARIABLE | SW_SKIP);
      break;
    default:  // CATEGORIAL
      // VARIABLE and SKIP stay closed while categories are due; val() opens them after the last
      // one.
      turn(SW_WEIGHT | (d ? SW_VAL : SW_STARTLEN),
           SW_VARIABLE | SW_SKIP | SW_DECIMALS | SW_CLASSES | SW_THRESHOLDS |
               (d ? SW_STARTLEN : SW_VAL));
      break;
  }
}

void ParamReader::startlen(const std::vector<std::string_view>& f) {
  if (!allowed(SW_STARTLEN, f[0])) return;
  if (f.size() != 3) return error(format_message(message(86), line_));
  long start = 0;
  long length = 0;
  if (!whole_in_range(f[1], 1, 999999, start)) {
    return error(format_message(message(87), line_, std::string(f[1]).c_str()));
  }
  if (!whole_in_range(f[2], 1, 999999, length)) {
    return error(format_message(message(87), line_, std::string(f[2]).c_str()));
  }
  // There is a current variable here, because only variable() opens STARTLEN.
  Variable& v = *current();
  // The description counts columns from 1, the program from 0: "STARTLEN 5 3" gives start 4 and
  // width 3, the columns 5 to 7 of the text.
  v.start = static_cast<int>(start - 1);
  v.width = static_cast<int>(length);
  if (v.kind == QUANTITATIVE) {
    decimals_target_ = static_cast<int>(set_.vars.size()) - 1;
    turn(SW_VARIABLE | SW_SKIP | SW_WEIGHT | SW_DECIMALS | SW_CLASSES | SW_THRESHOLDS,
         SW_STARTLEN | SW_VAL);
  } else if (v.kind == CATEGORIAL) {
    // A categorial variable still needs its codes, so VAL is the only ordered statement that may
    // follow.
    turn(SW_VAL, SW_STARTLEN | SW_VARIABLE | SW_SKIP | SW_WEIGHT | SW_DECIMALS | SW_CLASSES |
                     SW_THRESHOLDS);
  } else {
    turn(SW_VARIABLE | SW_SKIP, SW_STARTLEN | SW_VAL | SW_WEIGHT | SW_DECIMALS);
  }
}

void ParamReader::skip(const std::vector<std::string_view>& f) {
  if (!allowed(SW_SKIP, f[0])) return;
  if (f.size() != 2) return error(format_message(message(86), line_));
  long count = 0;
  if (!whole_in_range(f[1], 1, 999999, count)) {
    return error(format_message(message(87), line_, std::string(f[1]).c_str()));
  }
  if (!columns_fit(count)) return;
  // Fixed columns place fields by STARTLEN and use no field count: the total only stays bounded.
  total_skip_ = static_cast<int>(std::min<long>(total_skip_ + count, MAX_FIELDS));
  // Closes the statements for weight and decimals, which therefore have to stand before a SKIP.
  turn(SW_VARIABLE | SW_SKIP, SW_VAL | SW_WEIGHT | SW_DECIMALS);
}

// A delimited record is split into at most MAX_FIELDS fields: a description whose variables and
// skipped fields need more could never read a record.
bool ParamReader::columns_fit(long added) {
  // added is 1 for a variable or the count of a SKIP; callers ask before they change anything, so
  // a refusal leaves the total as it was.
  const long columns = static_cast<long>(set_.vars.size()) + total_skip_ + added;
  if (!delimited() || columns <= MAX_FIELDS) return true;
  error(format_message(message(TOO_MANY_FIELDS_MESSAGE), line_, MAX_FIELDS));
  return false;
}

void ParamReader::val(const std::vector<std::string_view>& f) {
  if (!allowed(SW_VAL, f[0])) return;
  if (f.size() != 3) return error(format_message(message(86), line_));
  // Cannot wrap below zero: VAL is opened only once a variable exists.
  const size_t index = set_.vars.size() - 1;
  Variable& v = set_.vars[index];
  const std::string code(f[1]);
  // A code has a 5-character slot; a longer one is refused rather than cut.
  if (code.empty() || code.size() > MAX_CODE) {
    return error(format_message(message(87), line_, code.c_str()));
  }
  int& given = vals_given_[index];
  for (int c = 0; c < given; ++c) {
    if (same_text_nocase(v.category_codes[static_cast<size_t>(c)], code)) {
      // The repeated code is reported but still takes its slot below, so the count of categories
      // goes on and the remaining VAL lines are not refused as well.
      error(format_message(message(91), line_, v.long_name.c_str(), code.c_str()));
      break;
    }
  }
  v.category_codes[static_cast<size_t>(given)] = code;
  v.category_labels[static_cast<size_t>(given)] = std::string(f[2]);
  v.width = std::max(v.width, static_cast<int>(code.size()));
  // With CATEGORIAL 2 the second VAL line makes given 2, which closes VAL and opens the next
  // variable. That keeps given below n_classes whenever a code is stored.
  if (++given >= v.n_classes) turn(SW_VARIABLE | SW_SKIP, SW_VAL);
}

// Records only which name the variable uses; resolve_weights turns the name into a variable index.
// A new name closes VAL, so with a delimiter the weight of a categorial variable belongs after its
// last VAL line.
void ParamReader::weight(const std::vector<std::string_view>& f) {
  if (!allowed(SW_WEIGHT, f[0])) return;
  if (f.size() != 2) return error(format_message(message(86), line_));
  std::string name = upper(f[1]);
  if (name.size() > MAX_WEIGHT_NAME) name.resize(MAX_WEIGHT_NAME);
  int held = -1;
  for (size_t w = 0; w < weights_.size(); ++w) {
    if (weights_[w].name == name) held = static_cast<int>(w);
  }
  const bool d = delimited();
  if (held < 0) {
    // Counts different names, so any number of variables may share one weight.
    if (static_cast<int>(weights_.size()) >= MAX_WEIGHT_NAMES) {
      return error(format_message(message(95), line_, std::string(f[0]).c_str()));
    }
    weights_.push_back({name, line_});
    held = static_cast<int>(weights_.size()) - 1;
    turn(SW_VARIABLE | (d ? SW_SKIP : 0u), SW_VAL | SW_WEIGHT | (d ? 0u : SW_SKIP));
  } else {
    // A name already known leaves VARIABLE and WEIGHT as they were; a further WEIGHT line for the
    // same variable then replaces the first.
    turn(d ? SW_SKIP : 0u, d ? 0u : SW_SKIP);
  }
  weight_of_.back() = held;
}

void ParamReader::decimals(const std::vector<std::string_view>& f) {
  if (!allowed(SW_DECIMALS, f[0])) return;
  if (f.size() != 2) return error(format_message(message(86), line_));
  long value = 0;
  // Unlike the other counts, 0 is allowed here.
  if (!whole_in_range(f[1], 0, 99999, value)) {
    return error(format_message(message(87), line_, std::string(f[1]).c_str()));
  }
  // The target is the last QUANTITATIVE variable and not always the last one: with a delimiter,
  // COUNT and ID leave the DECIMALS switch as they found it.
  if (decimals_target_ >= 0) set_.vars[static_cast<size_t>(decimals_target_)].decimals = static_cast<int>(value);
  const bool d = delimited();
  turn(SW_VARIABLE | (d ? SW_SKIP : 0u), SW_VAL | SW_DECIMALS | (d ? 0u : SW_SKIP));
}

void ParamReader::classes(const std::vector<std::string_view>& f) {
  Variable* v = current();
  // The kind is tested ahead of the switch because an ID variable does not close CLASSES or
  // THRESHOLDS, which may still be open from the variable before it.
  if (v != nullptr && !v->is_numeric()) {
    return error(format_message(message(96), line_, std::string(f[0]).c_str()));
  }
  if (!allowed(SW_CLASSES, f[0])) return;
  if (f.size() != 2) return error(format_message(message(86), line_));
  long count = 0;
  // A list of bounds given earlier fixes the number of classes: after "THRESHOLDS 0 10 20" only
  // CLASSES 3 is accepted. In the opposite order the list wins and sets n_classes anew.
  if (!whole_in_range(f[1], 1, 100, count) ||
      (v->threshold_type == THRESHOLD_EXPLICIT && !v->threshold_default && count != v->n_classes)) {
    return error(format_message(message(87), line_, std::string(f[1]).c_str()));
  }
  v->n_classes = static_cast<int>(count);
  v->classes_default = false;
  if (!alloc_class_arrays(*v)) out_of_memory_ = true;
  const bool d = delimited();
  turn(d ? SW_SKIP : 0u, SW_CLASSES | (d ? 0u : SW_SKIP));
}

void ParamReader::thresholds(const std::vector<std::string_view>& f) {
  Variable* v = current();
  if (v != nullptr && !v->is_numeric()) {
    return error(format_message(message(96), line_, std::string(f[0]).c_str()));
  }
  // Past this line v is not null, since the switch is opened only by VARIABLE and STARTLEN lines.
  if (!allowed(SW_THRESHOLDS, f[0])) return;
  if (f.size() < 2) return error(format_message(message(86), line_));
  if (f.size() == 2 && keyword_is(f[1], "EQUAL_WIDTH")) {
    v->threshold_type = THRESHOLD_WIDTH;
  } else if (f.size() == 2 && keyword_is(f[1], "EQUAL_FREQUENCY")) {
    v->threshold_type = THRESHOLD_FREQUENCY;
  } else {
    // One lower bound per class, ascending; the list sets the number of classes.
    std::vector<double> values;
    bool bad = false;
    for (size_t i = 1; i < f.size(); ++i) {
      double value = 0;
      if (!real_number(f[i], value)) {
        // A bad value is left out, so that the order check only compares real bounds.
        error(format_message(message(287), v->long_name.c_str(), std::string(f[i]).c_str()));
        bad = true;
        continue;
      }
      // Equal bounds are refused too. A bound out of order is still kept for the next comparison:
      // in "10 5 7" the 5 is reported, and 7 is then compared with 5 and passes.
      if (!values.empty() && value <= values.back()) {
        error(format_message(message(288), v->long_name.c_str()));
        bad = true;
      }
      values.push_back(value);
    }
    // The whole list has been gone through by now, so each faulty bound has its own message, and
    // the variable keeps its former thresholds.
    if (bad) return;
    if (values.size() > 100) {
      // f[0] is the keyword, so f[101] is the 101st bound, the first one too many.
      return error(format_message(message(87), line_, std::string(f[101]).c_str()));
    }
    v->classes_default = false;
    v->threshold_type = THRESHOLD_EXPLICIT;
    v->n_classes = static_cast<int>(values.size());
    if (!alloc_class_arrays(*v)) {
      out_of_memory_ = true;
      return;
    }
    std::copy(values.begin(), values.end(), v->thresholds.begin());
  }
  // Marks the type as chosen in the description, also for the two keywords; classes() holds
  // CLASSES to the length of a list only when this is false.
  v->threshold_default = false;
  const bool d = delimited();
  turn(d ? SW_SKIP : 0u, SW_THRESHOLDS | (d ? 0u : SW_SKIP));
}

// Works in two passes: the first finds a variable for each name, the second gives the index to the
// variables that use it. A variable without a usable weight keeps -1.
void ParamReader::resolve_weights() {
  std::vector<int> found(weights_.size(), -1);
  for (size_t w = 0; w < weights_.size(); ++w) {
    bool other_kind = false;
    for (size_t i = 0; i < set_.vars.size(); ++i) {
      // The name must be the short name as stored, where inner blanks have become '_': a variable
      // called "body mass" is meant by BODY_MASS.
      if (upper(set_.vars[i].short_name) != weights_[w].name) continue;
      if (set_.vars[i].is_numeric()) {
        found[w] = static_cast<int>(i);
        break;
      }
      // The search goes on, since a numeric variable of the same name may follow; the flag only
      // selects the message that the name exists but has the wrong kind.
      other_kind = true;
    }
    if (found[w] < 0) {
      // error() takes its line from line_, so it is set back to the first use of the name.
      line_ = weights_[w].line;
      error(format_message(message(other_kind ? 125 : 124), weights_[w].name.c_str()));
    }
  }
  for (size_t i = 0; i < set_.vars.size(); ++i) {
    const int w = weight_of_[i];
    if (w < 0) continue;
    if (found[static_cast<size_t>(w)] < 0) {
      line_ = weights_[static_cast<size_t>(w)].line;
      // Comes on top of the error for the name itself, once per variable that uses it.
      error(format_message(message(97), static_cast<int>(weights_.size())));
    } else {
      set_.vars[i].weight = found[static_cast<size_t>(w)];
    }
  }
}

}  // namespace

std::string make_short_name(const std::string& name) {
  std::string text = name;
  // Trimmed before the cut, so that surrounding blanks do not use up the few characters there are.
  trim_text(text, true);
  if (text.size() > MAX_SHORT_NAME) text.resize(MAX_SHORT_NAME);
  return text;
}

int read_parameter_file(DataSet& data_set) {
  const Settings& settings = shell().settings;
  // Defaults from the settings; a MISSING_VALUE line replaces both.
  data_set.missing_value = settings.missing_value_code;
  data_set.missing_code = settings.missing_value_int;
  // error() appends to the messages already there, so the old ones are cleared before the read.
  diagnostics().clear();
  LineReader reader;
  if (!reader.open(data_set.param_path)) {
    set_message(input_open_message(data_set.param_path, reader.open_result()));
    report_failure(STATUS_FAIL);
    return 0;
  }
  // Also needed when a set is read again: the reader counts variables from the size of this vector
  // while its own parallel vectors start empty.
  data_set.vars.clear();
  data_set.max_name_len = 0;
  data_set.headings = false;
  ParamReader parser(data_set);
  return parser.run(reader);
}

}  // namespace kolm
