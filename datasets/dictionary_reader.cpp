#include "datasets/dictionary_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>
#include <vector>

#include "core/diagnostics.h"
#include "core/fields.h"
#include "core/number_text.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/input_file.h"
#include "datasets/line_reader.h"
#include "datasets/param_file.h"
#include "datasets/report.h"

namespace kolm {
namespace {

constexpr int LONG_LINE_MESSAGE = 859;        // line, longest line
constexpr int NO_ITEM_MESSAGE = 890;          // line
constexpr int NO_POSITION_MESSAGE = 891;      // line, item
constexpr long LARGEST_POSITION = 999999;     // Start= and Len=
constexpr long LARGEST_DECIMALS = 9;          // 10 to this power still fits the 32-bit divisor
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr std::string_view DICTIONARY_KEY = "[Dictionary]";

char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Keys and section names are matched at the start of the line without regard to case.
bool starts_with(std::string_view line, std::string_view key) {
  if (line.size() < key.size()) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    if (upper_ascii(line[i]) != upper_ascii(key[i])) return false;
  }
  return true;
}

std::string_view after(std::string_view line, size_t characters) {
  return characters < line.size() ? line.substr(characters) : std::string_view();
}

// A whole number in [0, largest] through the package's number check.
bool whole_in_range(std::string_view field, long smallest, long largest, long& value) {
  std::string text(field);
  if (check_number(text, false, static_cast<double>(smallest), static_cast<double>(largest)) != STATUS_OK) return false;
  value = std::strtol(text.c_str(), nullptr, 10);
  return true;
}

// "Value=" code [";" label]. The code may stand in single quotes (which keep its blanks); a ":"
// outside quotes makes it a range.
struct ValueLine {
  std::string_view code;
  std::string_view label;
  bool range = false;
};

ValueLine parse_value(std::string_view rest) {
  ValueLine value;
  bool quoted = false;
  size_t end = rest.size();
  for (size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == '\'') {
      quoted = !quoted;
    } else if (!quoted && c == ';') {
      end = i;
      break;
    } else if (!quoted && c == ':') {
      value.range = true;
    }
  }
  value.code = trim_blanks(rest.substr(0, end));
  if (value.code.size() >= 2 && value.code.front() == '\'' && value.code.back() == '\'') {
    value.code = value.code.substr(1, value.code.size() - 2);
  }
  if (end < rest.size()) value.label = trim_blanks(rest.substr(end + 1));
  return value;
}

class DictionaryReader {
 public:
  explicit DictionaryReader(DataSet& set) : set_(set) {}
  int run(LineReader& reader);

 private:
  void error(const std::string& text);
  void error_value(std::string_view value) {
    error(format_message(message(87), line_, std::string(value).c_str()));
  }
  void statement(std::string_view text);
  void missing_value(std::string_view text);
  void start_item(bool identifier);
  void complete_item();
  void label(std::string_view text);
  // Start= (stored 0-based) and Len=: 1..999999.
  void position(std::string_view field, int stored_offset, int& target, bool& given);
  void decimals(std::string_view text);
  void value_set();
  void value(std::string_view text);
  // Lines that describe a variable: outside fillers, and (for decimals and values) outside
  // identifier items.
  bool in_item() const { return open_ && !filler_; }
  bool in_measured_item() const { return in_item() && !identifier_; }

  DataSet& set_;
  int line_ = 0;
  int errors_ = 0;
  int first_error_line_ = 0;
  bool out_of_memory_ = false;

  // The item being read; it joins the variables when the next item starts or the file ends.
  Variable item_;
  bool open_ = false;
  bool filler_ = false;
  bool identifier_ = false;
  bool label_expected_ = false;
  bool in_value_set_ = false;
  bool has_value_set_ = false;
  bool has_range_ = false;
  bool start_given_ = false;
  bool length_given_ = false;
  int item_line_ = 0;
};

void DictionaryReader::error(const std::string& text) {
  if (errors_ < MAX_DESCRIPTION_ERRORS) append_message(text);
  if (errors_++ == 0) first_error_line_ = std::min(std::max(line_, 1), MAX_ERROR_LINE);
}

int DictionaryReader::run(LineReader& reader) {
  char* line = nullptr;
  size_t length = 0;
  try {
    while (errors_ < MAX_DESCRIPTION_ERRORS && !out_of_memory_ && reader.next(line, length)) {
      ++line_;
      if (reader.too_long()) {
        error(format_message(message(LONG_LINE_MESSAGE), line_, static_cast<int>(LineReader::MAX_LENGTH)));
        continue;
      }
      std::string_view text(line, length);
      if (line_ == 1 && starts_with(text, BYTE_ORDER_MARK)) text.remove_prefix(BYTE_ORDER_MARK.size());
      statement(text);
    }
    if (errors_ < MAX_DESCRIPTION_ERRORS && !out_of_memory_) complete_item();
  } catch (const std::bad_alloc&) {
    out_of_memory_ = true;
  }
  if (out_of_memory_) {
    append_message(message(88));
    return STATUS_NO_MEMORY;
  }
  set_.n_vars = static_cast<int>(set_.vars.size());
  set_.n_columns = set_.n_vars;
  if (errors_ == 0 && set_.vars.empty()) error(format_message(message(NO_ITEM_MESSAGE), std::max(line_, 1)));
  return errors_ == 0 ? STATUS_OK : first_error_line_;
}

void DictionaryReader::statement(std::string_view text) {
  if (starts_with(text, "MISSING_VALUE")) {
    missing_value(text);
  } else if (starts_with(text, "[Item]")) {
    start_item(false);
  } else if (starts_with(text, "[Id]")) {
    start_item(true);
  } else if (starts_with(text, "[ValueSet]")) {
    value_set();
  } else if (starts_with(text, "[")) {
    // Another section (a record or level heading) ends the part of the item that names it, so
    // that its own label and name are not taken for the item's.
    label_expected_ = false;
  } else if (starts_with(text, "Label")) {
    label(after(text, 6));
  } else if (starts_with(text, "Name")) {
    if (label_expected_ && !filler_) item_.short_name = std::string(after(text, 5));
  } else if (starts_with(text, "Start=")) {
    position(after(text, 6), -1, item_.start, start_given_);
  } else if (starts_with(text, "Len=")) {
    position(after(text, 4), 0, item_.width, length_given_);
  } else if (starts_with(text, "Decimal")) {
    decimals(text);
  } else if (starts_with(text, "Value=")) {
    value(after(text, 6));
  }
}

void DictionaryReader::missing_value(std::string_view text) {
  // "MISSING_VALUE value", also written with "=" like the other keys.
  std::string copy(text);
  if (copy.size() > 13 && copy[13] == '=') copy[13] = ' ';
  std::vector<std::string> fields;
  int status = 0;
  if (split_fields(copy, 40, ' ', status, fields) != 2) return error(format_message(message(86), line_));
  std::string number = fields[1];
  // The code is also kept as a 32-bit whole number.
  if (check_number(number, true, 0, 0) != STATUS_OK || std::fabs(read_real(number)) > 2e9) {
    return error_value(fields[1]);
  }
  set_.missing_value = read_real(number);
  set_.missing_code = static_cast<std::int32_t>(set_.missing_value);
}

void DictionaryReader::start_item(bool identifier) {
  complete_item();
  item_ = Variable();
  open_ = true;
  filler_ = false;
  identifier_ = identifier;
  label_expected_ = true;
  in_value_set_ = false;
  has_value_set_ = false;
  has_range_ = false;
  start_given_ = false;
  length_given_ = false;
  item_line_ = line_;
}

void DictionaryReader::label(std::string_view text) {
  if (!label_expected_ || filler_) return;
  if (starts_with(text, "Filler")) {
    filler_ = true;  // not a variable: the next item takes its place
    return;
  }
  item_.long_name = std::string(trim_blanks(text));
}

void DictionaryReader::position(std::string_view field, int stored_offset, int& target, bool& given) {
  if (open_ && filler_) return;
  long number = 0;
  if (!whole_in_range(field, 1, LARGEST_POSITION, number)) return error_value(field);
  if (!open_) return;  // before the first item there is nothing to place
  target = static_cast<int>(number) + stored_offset;
  given = true;
}

void DictionaryReader::decimals(std::string_view text) {
  if (open_ && (filler_ || identifier_)) return;
  long number = 0;
  const std::string_view field = after(text, 8);
  if (!whole_in_range(field, 0, LARGEST_POSITION, number) || number > LARGEST_DECIMALS) return error_value(field);
  if (!open_) return;
  item_.decimals = static_cast<int>(number);
  item_.divisor = 1;
  for (long i = 0; i < number; ++i) item_.divisor *= 10;
}

void DictionaryReader::value_set() {
  if (!in_item()) return;
  label_expected_ = false;  // the labels of a value set name its values, not the item
  if (identifier_) return;
  // A later value set of the same item replaces the earlier one.
  item_.category_codes.clear();
  item_.category_labels.clear();
  in_value_set_ = true;
  has_value_set_ = true;
}

void DictionaryReader::value(std::string_view text) {
  if (!in_measured_item() || !in_value_set_) return;
  const ValueLine value = parse_value(text);
  if (value.range) {
    has_range_ = true;  // the item holds quantities: the range line is not a category
    return;
  }
  // A code has a 5-character slot and must be something a field can hold.
  if (value.code.empty() || value.code.size() > MAX_CODE ||
      static_cast<int>(item_.category_codes.size()) >= MAX_COUNT_FIELD) {
    return error_value(value.code.empty() ? text : value.code);
  }
  const std::string code(value.code);
  for (const std::string& held : item_.category_codes) {
    if (same_text_nocase(held, code)) {
      error(format_message(message(91), line_, item_.long_name.c_str(), code.c_str()));
      break;
    }
  }
  item_.category_codes.push_back(code);
  item_.category_labels.emplace_back(value.label);
}

// The item becomes a variable of the kind its lines gave it: an identifier, a categorial variable
// (a value set of single values) or a quantity with the configured default classes.
void DictionaryReader::complete_item() {
  if (!open_ || filler_) return;
  open_ = false;
  Variable v = std::move(item_);
  item_ = Variable();
  if (!start_given_ || !length_given_) {
    const int line = line_;
    line_ = item_line_;
    error(format_message(message(NO_POSITION_MESSAGE), item_line_, v.long_name.c_str()));
    line_ = line;
  }
  const int number = static_cast<int>(set_.vars.size()) + 1;
  if (v.long_name.empty()) v.long_name = v.short_name;
  if (v.long_name.empty()) v.long_name = format_text("ITEM%d", number);
  v.short_name = make_short_name(v.short_name.empty() ? v.long_name : v.short_name);
  v.weight = -1;
  v.needs_classes = true;
  v.column = static_cast<int>(set_.vars.size());
  if (identifier_) {
    v.kind = ID;
    v.decimals = 0;
    v.divisor = 0;
    v.category_codes.clear();
    v.category_labels.clear();
  } else if (has_value_set_ && !has_range_ && !v.category_codes.empty()) {
    v.kind = CATEGORIAL;
    v.n_classes = static_cast<int>(v.category_codes.size());
    v.decimals = 0;
    v.divisor = 0;
    if (!alloc_class_arrays(v)) out_of_memory_ = true;
  } else {
    const Settings& settings = shell().settings;
    v.kind = QUANTITATIVE;
    v.category_codes.clear();
    v.category_labels.clear();
    v.classes_default = true;
    v.n_classes = settings.default_n_classes;
    v.threshold_default = true;
    v.threshold_type = settings.default_threshold_type;
    v.min = NO_MIN;
    v.max = NO_MAX;
    v.classes_changed = true;
    if (!alloc_class_arrays(v)) out_of_memory_ = true;
  }
  set_.max_name_len = std::max(set_.max_name_len, static_cast<int>(v.long_name.size()));
  set_.vars.push_back(std::move(v));
}

}  // namespace

int is_dictionary(const std::string& path) {
  InputOpen opened = InputOpen::CannotOpen;
  std::FILE* file = open_input_file(path, opened);
  if (file == nullptr) {
    set_message(input_open_message(path, opened));
    report_failure(STATUS_FAIL);
    return -1;
  }
  char head[15] = {};
  const size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  std::string_view first(head, got);
  if (starts_with(first, BYTE_ORDER_MARK)) first.remove_prefix(BYTE_ORDER_MARK.size());
  return starts_with(first, DICTIONARY_KEY) ? 1 : 0;
}

int read_dictionary(DataSet& data_set) {
  const Settings& settings = shell().settings;
  data_set.missing_value = settings.missing_value_code;
  data_set.missing_code = settings.missing_value_int;
  diagnostics().clear();
  LineReader reader;
  if (!reader.open(data_set.param_path)) {
    set_message(input_open_message(data_set.param_path, reader.open_result()));
    report_failure(STATUS_FAIL);
    return 0;
  }
  data_set.vars.clear();
  data_set.max_name_len = 0;
  data_set.headings = false;
  data_set.delimiter = 0;
  data_set.from_dictionary = true;
  DictionaryReader parser(data_set);
  return parser.run(reader);
}

}  // namespace kolm
