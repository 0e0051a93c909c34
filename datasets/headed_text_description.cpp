/*
 * Infers a data description from a delimited text file by reading its heading line and then all
 * its data lines. HeadedTextSampler settles the delimiter and names in heading, gathers one Tally
 * per column through add, and turns the tallies into variables in finish; heading must come first
 * and finish last. For a whole file, describe_headed_text hands chunks to samplers that copy the
 * heading's delimiter and column count, then merges them in file order. What finish leaves in the
 * HeadedTextSample later lets change_inferred_kind switch a variable's kind without reading the
 * file again.
 */
#include "datasets/headed_text_description.h"

#include <algorithm>
#include <filesystem>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/diagnostics.h"
#include "core/field_splitter.h"
#include "core/number_text.h"
#include "core/shell_state.h"
#include "core/status.h"
#include "core/string_table.h"
#include "datasets/input_file.h"
#include "datasets/line_chunks.h"
#include "datasets/line_reader.h"
#include "datasets/ordered_work.h"
#include "datasets/param_file.h"
#include "datasets/report.h"

namespace kolm {
namespace {

constexpr int EMPTY_FILE_MESSAGE = 972;     // file
constexpr int HEADING_ONLY_MESSAGE = 973;   // file
constexpr int NO_HEADING_MESSAGE = 974;     // file
constexpr int RAGGED_MESSAGE = 976;         // file, fields of the heading line
constexpr int RAGGED_LINE_MESSAGE = 977;    // line, fields
constexpr int MORE_RAGGED_MESSAGE = 978;    // lines not named
constexpr int HASH_CUTS_MESSAGE = 979;

// Cell texts that other programs write for "no value".
constexpr std::array<std::string_view, 5> MISSING_MARKERS = {"NA", "N/A", "NaN", "NULL", "."};
// Room for 50 real categories plus the 5 markers, 55 in all. Whether a marker counts as missing is
// known only in finish, so a column with 50 values and every marker must not overflow before then.
constexpr size_t DISTINCT_KEPT = MAX_INFERRED_CATEGORIES + MISSING_MARKERS.size();

constexpr size_t DISTINCT_SLOTS = 128;  // a power of two, more than twice DISTINCT_KEPT
// At most 55 of the 128 slots are ever filled, so a probe always meets a free slot and ends. The
// bound of 255 lets index + 1 fit the one-byte slots of a Tally.
static_assert(DISTINCT_SLOTS > 2 * DISTINCT_KEPT && DISTINCT_KEPT < 255);

// FNV-1a over the lower-case text: every cell is looked up, so the distinct values are found by it.
std::uint32_t hash_nocase(std::string_view text) {
  std::uint32_t h = 2166136261u;
  // The folding here must agree with lower(): texts that same_nocase calls equal have to hash
  // alike, or track_distinct would store both.
  for (char c : text) h = (h ^ static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c)) * 16777619u;
  return h;
}

// The values index Tally::counts, so a new member needs a larger array there. A number with both a
// separator and an exponent counts by its separator: 1.5e3 is Point, 1e3 is Exponent.
enum class Cell : unsigned char { Whole, Point, Comma, Exponent, Text };

// Folds ASCII letters only, whatever the locale; bytes of multi-byte characters pass unchanged, so
// accented letters that differ in case stay distinct.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Index into MISSING_MARKERS, or -1. The text must not be empty, since its first character is read
// at once; add_cell returns on empty cells before calling. A marker longer than four bytes or with
// another first letter would need the quick test below widened.
int marker_of(std::string_view text) {
  // Every marker begins with N, n or a point: most cells are passed over at their first character.
  if (text.size() > 4 || (text[0] != 'N' && text[0] != 'n' && text[0] != '.')) return -1;
  for (size_t k = 0; k < MISSING_MARKERS.size(); ++k) {
    if (same_nocase(text, MISSING_MARKERS[k])) return static_cast<int>(k);
  }
  return -1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A number as a spreadsheet writes one: sign, digits, one decimal separator, an exponent. Stricter
// than the reader's check, so that a column is numeric only when every cell reads as the number
// it shows. comma: a comma may be the decimal separator.
Cell classify(std::string_view t, bool comma, int& decimals, bool& fits32) {
  decimals = 0;
  fits32 = false;
  if (t.empty() || t.size() > MAX_NUMBER_TEXT) return Cell::Text;
  size_t i = 0;
  const bool negative = t[0] == '-';
  if (t[0] == '+' || t[0] == '-') ++i;
  std::int64_t magnitude = 0;
  int digits = 0;
  for (; i < t.size() && is_digit(t[i]); ++i, ++digits) {
    // Stops growing once past 2^40, so a long run of digits cannot overflow 64 bits, while the
    // value kept is still far beyond the 32-bit limits tested at the end.
    if (magnitude <= INT64_C(1) << 40) magnitude = magnitude * 10 + (t[i] - '0');
  }
  char separator = 0;
  if (i < t.size() && (t[i] == '.' || (comma && t[i] == ','))) {
    separator = t[i++];
    for (; i < t.size() && is_digit(t[i]); ++i, ++decimals) {
    }
  }
  // One digit on either side of the separator is enough: ".5" and "5." are both Point, with 1 and
  // 0 decimals, while "-" or "." alone is Text.
  if (digits + decimals == 0) return Cell::Text;
  bool exponent = false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    const size_t first = i;
    for (; i < t.size() && is_digit(t[i]); ++i) {
    }
    // An exponent needs digits of its own, so "1e" and "2E+" are texts.
    if (i == first) return Cell::Text;
    exponent = true;
  }
  // Anything left over makes a text. With the comma allowed, "1,234" is Comma with 3 decimals, but
  // "1.234,5" stops at its comma and is Text: thousands separators are not read.
  if (i != t.size()) return Cell::Text;
  if (separator == '.') return Cell::Point;
  if (separator == ',') return Cell::Comma;
  if (exponent) return Cell::Exponent;
  // The negative range reaches one further: -2147483648 fits and 2147483648 does not. Only whole
  // numbers get this far, so fits32 stays false for the other results.
  fits32 = magnitude <= (negative ? INT64_C(2147483648) : INT64_C(2147483647));
  return Cell::Whole;
}

// Used only to order categories. Either separator is accepted, so "9,5" sorts as 9.5.
double number_value(const std::string& text) {
  std::string point = text;
  std::replace(point.begin(), point.end(), ',', '.');
  return std::strtod(point.c_str(), nullptr);
}

// Category codes: the value itself when it can stand as a code, else made from its letters and
// digits, numbered where they would clash. Codes are compared without regard to case.
bool fits_as_code(const std::string& value) {
  return !value.empty() && value.size() <= static_cast<size_t>(MAX_CODE) &&
         value.find_first_of(" \t\"#") == std::string::npos;
}

bool code_taken(const std::vector<std::string>& codes, const std::string& code) {
  return std::any_of(codes.begin(), codes.end(), [&code](const std::string& c) { return same_nocase(c, code); });
}

// One code per value, at the same index. Two passes are needed: values that can stand as codes are
// reserved first, so that a made-up code cannot take one that occurs later in the list.
std::vector<std::string> make_codes(const std::vector<std::string>& values) {
  std::vector<std::string> codes(values.size());
  std::vector<std::string> taken;
  for (size_t c = 0; c < values.size(); ++c) {
    // No clash test is needed in this pass, because the values come from a list already distinct
    // when case is ignored.
    if (fits_as_code(values[c])) {
      codes[c] = values[c];
      taken.push_back(values[c]);
    }
  }
  for (size_t c = 0; c < values.size(); ++c) {
    if (!codes[c].empty()) continue;
    std::string base;
    for (char ch : values[c]) {
      const bool alnum = is_digit(ch) || (lower(ch) >= 'a' && lower(ch) <= 'z');
      if (alnum && base.size() < static_cast<size_t>(MAX_CODE)) base += ch;
    }
    // A value without ASCII letters or digits, such as "? ?", still needs a code: the first
    // becomes C, the next C2.
    if (base.empty()) base.push_back('C');
    std::string code = base;
    // Numbering starts at 2 and the number replaces the tail where space is short, so the code
    // stays within MAX_CODE. With room enough, "New York" beside "NewYork" becomes NewYork2.
    for (int k = 2; code_taken(taken, code); ++k) {
      const std::string suffix = format_text("%d", k);
      code = base.substr(0, static_cast<size_t>(MAX_CODE) - suffix.size()) + suffix;
    }
    codes[c] = code;
    taken.push_back(code);
  }
  return codes;
}

// A short name within MAX_SHORT_NAME bytes that does not cut a character of several bytes.
std::string fitted_short_name(const std::string& name) {
  std::string text = make_short_name(name);
  std::replace(text.begin(), text.end(), '"', '_');  // a short name is written in quotes
  size_t end = text.size();
  // A name exactly MAX_SHORT_NAME long is checked too, since equal lengths alone do not show that
  // its last character is whole.
  if (end < name.size() || end == static_cast<size_t>(MAX_SHORT_NAME)) {
    // Drop a trailing character whose bytes were cut.
    size_t lead = end;
    while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) --lead;
    // lead - 1 is now the first byte of the last character, and its high bits tell how many bytes
    // belong to it. If a cut left only the C3 of a two-byte character, 1 byte is there and 2 are
    // needed, so it goes; a complete character stays.
    if (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0x80) != 0) {
      const auto first = static_cast<unsigned char>(text[lead - 1]);
      const size_t needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
      if (end - (lead - 1) < needed) end = lead - 1;
    }
  }
  text.resize(end);
  return text;
}

// Each name is compared with the earlier ones only, which is enough because later names are
// checked against the renamed ones in their turn: x, x, x_2 becomes x, x_2, x_2_2. Case is
// ignored.
void unique_short_names(std::vector<Variable>& vars) {
  for (size_t i = 0; i < vars.size(); ++i) {
    const auto clashes = [&vars, i](const std::string& name) {
      for (size_t j = 0; j < i; ++j) {
        if (same_nocase(vars[j].short_name, name)) return true;
      }
      return false;
    };
    if (!clashes(vars[i].short_name)) continue;
    const std::string base = vars[i].short_name;
    std::string name;
    for (int k = 2;; ++k) {
      const std::string suffix = format_text("_%d", k);
      // The base is shortened to make room for the suffix, so the result stays within
      // MAX_SHORT_NAME.
      name = base.substr(0, std::min(base.size(), static_cast<size_t>(MAX_SHORT_NAME) - suffix.size())) + suffix;
      if (!clashes(name)) break;
    }
    vars[i].short_name = name;
  }
}

// One variable of the kind, as the parameter reader sets one up.
bool set_up_variable(Variable& v, const SampledColumn& column, int kind) {
  const Settings& settings = shell().settings;
  Variable made;
  made.long_name = v.long_name;
  made.short_name = v.short_name;
  made.column = v.column;
  made.kind = kind;
  made.needs_classes = true;
  made.weight = -1;
  if (made.is_numeric()) {
    made.classes_changed = true;
    made.min = NO_MIN;
    made.max = NO_MAX;
    made.classes_default = true;
    made.n_classes = settings.default_n_classes;
    made.threshold_default = true;
    made.threshold_type = settings.default_threshold_type;
    if (!alloc_class_arrays(made)) return false;
  } else if (kind == CATEGORIAL) {
    // The number of classes must be set before the allocations, which get no other count. An ID
    // takes neither branch and keeps only the settings made above.
    made.n_classes = static_cast<int>(column.categories.size());
    if (!alloc_category_arrays(made) || !alloc_class_arrays(made)) return false;
    made.category_codes = make_codes(column.categories);
    made.category_labels = column.categories;
    for (const std::string& code : made.category_codes) made.width = std::max(made.width, static_cast<int>(code.size()));
  }
  v = std::move(made);
  return true;
}

// Cells hold labels where a code differs from its value, or where blanks surround a value.
bool needs_labels(const DataSet& set, const HeadedTextSample& sample) {
  for (size_t i = 0; i < set.vars.size(); ++i) {
    const Variable& v = set.vars[i];
    if (v.kind != CATEGORIAL) continue;
    if (i < sample.columns.size() && sample.columns[i].padded) return true;
    for (size_t c = 0; c < v.category_codes.size(); ++c) {
      if (v.category_codes[c] != v.category_labels[c]) return true;
    }
  }
  return false;
}

}  // namespace

// What is known of one column so far. Numbers are kept as counts rather than a verdict, because
// the decimal separator and the missing markers are decided in finish from all columns together.
struct HeadedTextSampler::Tally {
  std::int64_t counts[5] = {};  // by Cell
  std::int64_t markers[MISSING_MARKERS.size()] = {};
  int point_decimals = 0;
  int comma_decimals = 0;
  bool big = false;  // a whole number beyond 32 bits
  bool padded = false;
  // Once set, distinct is empty and stays so, while slots still hold the old indexes;
  // track_distinct must not be called again for this tally.
  bool overflow = false;
  std::vector<std::string> distinct;
  // The distinct values by their hash (case ignored): slot -> index + 1 into distinct, 0 = free.
  std::array<std::uint8_t, DISTINCT_SLOTS> slots{};
  // Runs parallel to distinct, so that a probe compares the texts only when the hashes agree.
  std::array<std::uint32_t, DISTINCT_KEPT> hashes{};
  std::vector<std::string> first;
  int width = 0;
};

// Defined here and not in the header because Tally is complete only from this point, and
// destroying the vector of tallies needs the full type.
HeadedTextSampler::HeadedTextSampler() = default;
HeadedTextSampler::~HeadedTextSampler() = default;

bool HeadedTextSampler::heading(char* line, size_t length, const std::string& file) {
  // A byte-order mark opens many spreadsheets' exports.
  if (length >= 3 && std::memcmp(line, "\xEF\xBB\xBF", 3) == 0) {
    line += 3;
    length -= 3;
  }
  size_t tabs = 0, semicolons = 0, commas = 0;
  bool quoted = false;
  for (size_t i = 0; i < length; ++i) {
    const char c = line[i];
    // Delimiters inside quotes are not counted. A doubled quote switches the state twice and so
    // leaves it unchanged.
    if (c == '"') quoted = !quoted;
    if (static_cast<unsigned char>(c) < 32 && c != '\t') {
      tabs = semicolons = commas = 0;  // not a line of text
      break;
    }
    if (quoted) continue;
    tabs += c == '\t';
    semicolons += c == ';';
    commas += c == ',';
  }
  const size_t most = std::max({tabs, semicolons, commas});
  // Ties go to the tab, then the semicolon: a heading with one semicolon and one comma is split at
  // the semicolon. Zero means that no delimiter was found, and the line is then refused.
  delimiter_ = most == 0 ? 0 : tabs == most ? '\t' : semicolons == most ? ';' : ',';
  const int n = delimiter_ == 0 ? 0 : split_record(line, length, MAX_FIELDS, delimiter_, fields_);
  bool names = n >= 2;
  for (int f = 0; names && f < n; ++f) {
    int decimals = 0;
    bool fits = false;
    // A single numeric field refuses the line, so a heading with a bare year such as 2020 as a
    // name is not accepted. Empty names classify as Text and pass; finish gives them a name.
    if (classify(trim_blanks(fields_[static_cast<size_t>(f)]), delimiter_ != ',', decimals, fits) != Cell::Text) {
      names = false;
    }
  }
  if (!names) {
    set_message(format_message(message(NO_HEADING_MESSAGE), file.c_str()));
    delimiter_ = 0;
    return false;
  }
  names_.clear();
  for (int f = 0; f < n; ++f) names_.emplace_back(trim_blanks(fields_[static_cast<size_t>(f)]));
  // Fixes the column count that every data line is measured against.
  tallies_.assign(names_.size(), Tally());
  return true;
}

// Remembers the text unless an equal one, case ignored, is there already. After "Yes", the cell
// "YES" has the same hash, reaches the same slot and changes nothing, so the spelling seen first
// is the one kept.
void HeadedTextSampler::track_distinct(Tally& t, std::string_view text) {
  const std::uint32_t h = hash_nocase(text);
  size_t slot = h & (DISTINCT_SLOTS - 1);
  for (; t.slots[slot] != 0; slot = (slot + 1) & (DISTINCT_SLOTS - 1)) {
    const size_t index = t.slots[slot] - 1u;
    if (t.hashes[index] == h && same_nocase(text, t.distinct[index])) return;
  }
  // Only a new text gets here, so overflow means a 56th distinct value, not a 56th cell. The list
  // is released because it can no longer be used.
  if (t.distinct.size() >= DISTINCT_KEPT) {
    t.overflow = true;
    t.distinct.clear();
    t.distinct.shrink_to_fit();
    return;
  }
  t.hashes[t.distinct.size()] = h;
  t.distinct.emplace_back(text);
  t.slots[slot] = static_cast<std::uint8_t>(t.distinct.size());
}

void HeadedTextSampler::add_cell(Tally& t, std::string_view field) {
  const std::string_view text = trim_blanks(field);
  // The width is taken before the empty and overflow exits, and is the longest trimmed text in
  // bytes, capped at MAX_ID_WIDTH.
  t.width = std::max(t.width, std::min(static_cast<int>(text.size()), MAX_ID_WIDTH));
  if (text.empty()) return;
  if (text.size() != field.size()) t.padded = true;
  if (t.first.size() < static_cast<size_t>(MAX_FIRST_VALUES)) t.first.emplace_back(text);
  // Preview values and distinct texts are collected before the marker test, so both can contain
  // NA; finish removes the missing markers from the categories.
  if (!t.overflow) track_distinct(t, text);
  // A column that holds a text is no column of numbers, whatever follows.
  if (t.counts[static_cast<int>(Cell::Text)] > 0) return;
  const int marker = marker_of(text);
  if (marker >= 0) {
    ++t.markers[marker];
    return;
  }
  int decimals = 0;
  bool fits = false;
  // In a comma-delimited file a quoted "1,5" is a text, as the comma cannot serve as the decimal
  // separator there.
  const Cell cell = classify(text, delimiter_ != ',', decimals, fits);
  ++t.counts[static_cast<int>(cell)];
  if (cell == Cell::Point) t.point_decimals = std::max(t.point_decimals, decimals);
  if (cell == Cell::Comma) t.comma_decimals = std::max(t.comma_decimals, decimals);
  if (cell == Cell::Whole && !fits) t.big = true;
}

void HeadedTextSampler::add(char* line, size_t length, bool too_long) {
  ++line_number_;
  ++records_;
  if (too_long) {
    complete_ = false;  // the reader lists it and leaves it out
    return;
  }
  const int n = split_record(line, length, MAX_FIELDS, delimiter_, fields_);
  if (n == 0) {
    complete_ = false;  // an empty line: the reader lists it as a record without fields
    return;
  }
  ++data_lines_;
  const auto columns = static_cast<int>(tallies_.size());
  bool ragged = n < columns;
  // Surplus fields are tolerated when blank: under three headings "1;2;3;;" is accepted, but
  // "1;2;3;x" is ragged. Too few fields are always ragged.
  for (int f = columns; !ragged && f < n; ++f) ragged = !trim_blanks(fields_[static_cast<size_t>(f)]).empty();
  if (ragged) {
    if (ragged_.size() < static_cast<size_t>(MAX_RAGGED_LISTED)) ragged_.emplace_back(line_number_, n);
    ++n_ragged_;
    if (std::memchr(line, '#', length) != nullptr) hash_in_ragged_ = true;
    // Cells of a ragged line are not tallied, since finish refuses the file once there is one.
    return;
  }
  for (int f = 0; f < columns; ++f) add_cell(tallies_[static_cast<size_t>(f)], fields_[static_cast<size_t>(f)]);
}

// Resets everything a stretch gathers, so the same sampler can serve one stretch after another.
// Names are not copied, so finish belongs to the sampler that read the heading.
void HeadedTextSampler::start_stretch(const HeadedTextSampler& headed, std::int64_t first_record) {
  delimiter_ = headed.delimiter_;
  tallies_.assign(headed.tallies_.size(), Tally());
  records_ = 0;
  data_lines_ = 0;
  line_number_ = static_cast<int>(first_record);  // the heading is line 1
  complete_ = true;
  hash_in_ragged_ = false;
  ragged_.clear();
  n_ragged_ = 0;
}

// A column's tally after the cells of a later stretch, as if they had come one by one.
void HeadedTextSampler::merge_tally(Tally& into, const Tally& later) {
  into.width = std::max(into.width, later.width);
  into.padded = into.padded || later.padded;
  for (size_t k = 0; k < later.first.size() && into.first.size() < static_cast<size_t>(MAX_FIRST_VALUES); ++k) {
    into.first.push_back(later.first[k]);
  }
  // An overflow in the later stretch settles the matter for both, because its list was dropped and
  // can no longer be combined with this one.
  if (later.overflow && !into.overflow) {
    into.overflow = true;
    into.distinct.clear();
    into.distinct.shrink_to_fit();
  }
  // Adding the later values through track_distinct keeps the order and spelling of first
  // appearance, and may itself set overflow, which ends the loop.
  for (size_t k = 0; !into.overflow && k < later.distinct.size(); ++k) track_distinct(into, later.distinct[k]);
  // Once a column has shown a text its numbers are no longer counted.
  if (into.counts[static_cast<int>(Cell::Text)] > 0) return;
  for (size_t k = 0; k < std::size(into.counts); ++k) into.counts[k] += later.counts[k];
  for (size_t k = 0; k < std::size(into.markers); ++k) into.markers[k] += later.markers[k];
  into.point_decimals = std::max(into.point_decimals, later.point_decimals);
  into.comma_decimals = std::max(into.comma_decimals, later.comma_decimals);
  into.big = into.big || later.big;
}

// later must be the stretch directly after what has been merged: preview values, listed lines and
// the line count all depend on that order. Ragged line numbers are taken as they are, since
// start_stretch already made them count from the top of the file.
void HeadedTextSampler::merge(const HeadedTextSampler& later) {
  for (size_t f = 0; f < tallies_.size() && f < later.tallies_.size(); ++f) merge_tally(tallies_[f], later.tallies_[f]);
  records_ += later.records_;
  data_lines_ += later.data_lines_;
  line_number_ += later.records_;
  complete_ = complete_ && later.complete_;
  hash_in_ragged_ = hash_in_ragged_ || later.hash_in_ragged_;
  for (const auto& line : later.ragged_) {
    if (ragged_.size() < static_cast<size_t>(MAX_RAGGED_LISTED)) ragged_.push_back(line);
  }
  n_ragged_ += later.n_ragged_;
}

// Ragged lines are reported before anything is inferred. On success the tallies are used up, their
// texts being moved into the sample, so call it once.
bool HeadedTextSampler::finish(DataSet& set, HeadedTextSample& sample, const std::string& file) {
  if (n_ragged_ > 0) {
    std::string text = format_message(message(RAGGED_MESSAGE), file.c_str(), static_cast<int>(tallies_.size()));
    for (const auto& [line, fields] : ragged_) text += format_message(message(RAGGED_LINE_MESSAGE), line, fields);
    // With 14 ragged lines, 10 are named and the remaining 4 are given as a number.
    if (n_ragged_ > static_cast<std::int64_t>(ragged_.size())) {
      text += format_message(message(MORE_RAGGED_MESSAGE), static_cast<int>(n_ragged_ - static_cast<std::int64_t>(ragged_.size())));
    }
    if (hash_in_ragged_) text += message(HASH_CUTS_MESSAGE);
    set_message(text);
    return false;
  }
  if (data_lines_ == 0) {
    set_message(format_message(message(HEADING_ONLY_MESSAGE), file.c_str()));
    return false;
  }
  const auto count = [](const Tally& t, Cell c) { return t.counts[static_cast<int>(c)]; };
  // The decimal comma: numbers written with a comma and never with a point.
  std::int64_t points = 0, commas = 0;
  for (const Tally& t : tallies_) {
    // Columns with a text have no say in the decimal separator, because their counts stop at that
    // text and depend on where it came.
    if (count(t, Cell::Text) > 0) continue;
    points += count(t, Cell::Point);
    commas += count(t, Cell::Comma);
  }
  const bool decimal_comma = delimiter_ != ',' && commas > 0 && points == 0;
  std::vector<bool> numeric(tallies_.size());
  for (size_t i = 0; i < tallies_.size(); ++i) {
    const Tally& t = tallies_[i];
    // Numbers written with the other separator rule a column out. If one column holds 1.5 and
    // another 2,5, the decimal comma is off and the second column is not numeric. A column with
    // only empty cells or markers passes.
    numeric[i] = count(t, Cell::Text) == 0 && count(t, decimal_comma ? Cell::Point : Cell::Comma) == 0;
  }
  // A marker is a missing value when a column of numbers holds it; then it is one everywhere.
  std::vector<std::string> missing_texts;
  // If a column holds 12 and NA, NA is also dropped from the categories of a column with yes, no
  // and NA. Were there no numeric column with NA, it would remain a category there.
  for (size_t k = 0; k < MISSING_MARKERS.size(); ++k) {
    for (size_t i = 0; i < tallies_.size(); ++i) {
      if (numeric[i] && tallies_[i].markers[k] > 0) {
        missing_texts.emplace_back(MISSING_MARKERS[k]);
        break;
      }
    }
  }
  sample = HeadedTextSample();
  sample.measured.records = records_;
  sample.measured_complete = complete_;
  try {
    set.vars.assign(tallies_.size(), Variable());
    sample.columns.resize(tallies_.size());
    sample.measured.widths.resize(tallies_.size());
  } catch (const std::bad_alloc&) {
    set_message(message(88));
    return false;
  }
  set.max_name_len = 0;
  for (size_t i = 0; i < tallies_.size(); ++i) {
    Tally& t = tallies_[i];
    SampledColumn& c = sample.columns[i];
    sample.measured.widths[i] = t.width;
    c.first_values = std::move(t.first);
    c.padded = t.padded;
    c.numeric = numeric[i];
    // 2147483648 or 1e3 makes a column numeric but not whole, so it cannot be a COUNT.
    c.whole = numeric[i] && !t.big && count(t, Cell::Point) + count(t, Cell::Comma) + count(t, Cell::Exponent) == 0;
    c.decimals = decimal_comma ? t.comma_decimals : t.point_decimals;
    c.too_many_values = t.overflow;
    if (!t.overflow) {
      for (std::string& value : t.distinct) {
        const bool missing = std::any_of(missing_texts.begin(), missing_texts.end(),
                                         [&value](const std::string& m) { return same_nocase(m, value); });
        if (!missing) c.categories.push_back(std::move(value));
      }
      // Up to 55 texts can arrive here when few or none were missing markers, so the real limit of
      // 50 is applied now.
      if (c.categories.size() > static_cast<size_t>(MAX_INFERRED_CATEGORIES)) {
        c.too_many_values = true;
        c.categories.clear();
      }
    }
    // Numbers sort by value, giving 2, 9, 10 instead of 10, 2, 9. The comma is accepted here
    // whatever the delimiter. An empty list passes the test, and sorting it does nothing.
    const bool all_numbers = std::all_of(c.categories.begin(), c.categories.end(), [](const std::string& v) {
      int decimals = 0;
      bool fits = false;
      return classify(v, true, decimals, fits) != Cell::Text;
    });
    if (all_numbers) {
      std::stable_sort(c.categories.begin(), c.categories.end(),
                       [](const std::string& a, const std::string& b) { return number_value(a) < number_value(b); });
    } else {
      std::stable_sort(c.categories.begin(), c.categories.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return lower(x) < lower(y); });
      });
    }
    // A column without a single number also has whole set; this test makes it QUANTITATIVE rather
    // than COUNT.
    const bool any_number = count(t, Cell::Whole) + count(t, Cell::Point) + count(t, Cell::Comma) +
                                count(t, Cell::Exponent) > 0;
    int kind = ID;
    if (c.numeric) kind = c.whole && any_number ? COUNT : QUANTITATIVE;
    else if (!c.too_many_values && !c.categories.empty()) kind = CATEGORIAL;
    Variable& v = set.vars[i];
    const std::string numbered = format_text("V%d", static_cast<int>(i) + 1);
    // Names and column go in before set_up_variable, which copies them from v. An unnamed second
    // column becomes V2.
    v.long_name = names_[i].empty() ? numbered : names_[i];
    v.short_name = fitted_short_name(v.long_name);
    if (v.short_name.empty()) v.short_name = numbered;
    v.column = static_cast<int>(i);
    set.max_name_len = std::max(set.max_name_len, static_cast<int>(v.long_name.size()));
    if (!set_up_variable(v, c, kind)) {
      set_message(message(88));
      return false;
    }
  }
  // Needs all the short names in place, as shortening can make two different long names alike.
  unique_short_names(set.vars);
  const Settings& settings = shell().settings;
  set.missing_value = settings.missing_value_code;
  set.missing_code = settings.missing_value_int;
  set.n_units = 0;
  set.headings = true;
  set.delimiter = delimiter_;
  set.decimal_comma = decimal_comma;
  set.missing_texts = std::move(missing_texts);
  set.n_vars = static_cast<int>(set.vars.size());
  set.n_columns = set.n_vars;
  set.labels_in_data = needs_labels(set, sample);
  return true;
}

bool is_headed_text(const std::string& path) {
  LineReader in;
  if (!in.open(path)) return false;
  char* line = nullptr;
  size_t length = 0;
  if (!in.next(line, length) || in.too_long()) return false;
  HeadedTextSampler sampler;
  Diagnostics quiet;  // a file that is not one says nothing here
  // heading leaves a message when it refuses a line; the scope sends it to quiet for as long as
  // this function runs.
  DiagnosticsScope scope(quiet);
  return sampler.heading(line, length, path);
}

namespace {

// A stretch of the file and what its sampler found.
struct SampledStretch {
  LineChunk chunk;
  HeadedTextSampler sampler;
};

// Samples the lines after the heading in chunks, on as many threads as a reading uses, merged
// into headed in file order. False when progress stopped it (or the file could not be read), with
// the message set.
bool sample_stretches(HeadedTextSampler& headed, const std::string& path, Progress* progress) {
  LineChunkSource source;
  if (!source.open(path)) {
    set_message(input_open_message(path, source.open_result()));
    return false;
  }
  // The heading was already read through another reader, so the first chunk starts with the first
  // data line.
  source.skip_line();
  std::error_code size_error;
  const auto file_size = static_cast<double>(std::filesystem::file_size(path, size_error));
  double bytes = 0;
  std::int64_t lines = 0;
  bool out_of_memory = false;
  const size_t block = reading_plan().chunk_bytes;
  // An exception is turned into a plain end of input and remembered in out_of_memory. The flag,
  // like read_failed, must therefore be checked after run_in_order succeeds, or a partial file
  // would pass as whole.
  const auto fill = [&](SampledStretch& slot) {
    try {
      return source.next(slot.chunk, block);
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
      return false;
    }
  };
  // Reads only the delimiter and the number of tallies from headed. merge changes neither, and has
  // to stay that way, since a stretch may start while earlier ones are being merged.
  const auto work = [&headed](SampledStretch& slot) {
    slot.sampler.start_stretch(headed, slot.chunk.first_record);
    size_t at = 0;
    char* line = nullptr;
    size_t length = 0;
    bool too_long = false;
    while (slot.chunk.next_line(at, line, length, too_long)) slot.sampler.add(line, length, too_long);
  };
  const auto take = [&](SampledStretch& slot) {
    headed.merge(slot.sampler);
    const std::int64_t before = lines;
    lines += slot.chunk.lines;
    bytes += static_cast<double>(slot.chunk.size);
    if (progress == nullptr) return true;
    // The lines to come are reckoned from the share of the file read.
    const auto total = size_error ? lines : static_cast<std::int64_t>(static_cast<double>(lines) * file_size / bytes);
    // Reports each multiple of PROGRESS_STEP passed by this chunk. With a step of 1000, going from
    // 1500 to 3200 lines reports 2000 and 3000. The estimated total is never given below the lines
    // already read.
    for (std::int64_t done = (before / PROGRESS_STEP + 1) * PROGRESS_STEP; done <= lines; done += PROGRESS_STEP) {
      if (!progress->advance("describing", done, std::max(total, lines))) {
        set_message(message(STOPPED_MESSAGE));
        return false;
      }
    }
    return true;
  };
  if (!run_in_order<SampledStretch>(reading_threads(), fill, work, take)) return false;
  if (out_of_memory) {
    set_message(message(88));
    return false;
  }
  if (source.read_failed()) {
    set_message(format_message(message(61), path.c_str()));
    return false;
  }
  return true;
}

}  // namespace

int describe_headed_text(DataSet& set, HeadedTextSample& sample, Progress* progress) {
  LineReader in;
  if (!in.open(set.data_path)) {
    set_message(input_open_message(set.data_path, in.open_result()));
    report_failure(STATUS_FAIL);
    return STATUS_FAIL;
  }
  char* line = nullptr;
  size_t length = 0;
  HeadedTextSampler sampler;
  if (!in.next(line, length)) {
    set_message(format_message(message(EMPTY_FILE_MESSAGE), set.data_path.c_str()));
    report_failure(STATUS_FAIL);
    return STATUS_FAIL;
  }
  bool ok = !in.too_long() && sampler.heading(line, length, set.data_path);
  // heading sets its own message on refusal, but it is not called for an overlong line, so that
  // case gets the message here.
  if (!ok && in.too_long()) set_message(format_message(message(NO_HEADING_MESSAGE), set.data_path.c_str()));
  in.close();
  if (ok) {
    try {
      // finish runs only after a complete pass; when that fails or is stopped, its message is kept
      // and set is not touched.
      ok = sample_stretches(sampler, set.data_path, progress) && sampler.finish(set, sample, set.data_path);
    } catch (const std::bad_alloc&) {
      set_message(message(88));
      ok = false;
    }
  }
  if (!ok) {
    report_failure(STATUS_FAIL);
    return STATUS_FAIL;
  }
  return STATUS_OK;
}

// A numeric column with few distinct values fits CATEGORIAL as well, and every column can be an
// ID. An unknown kind is refused.
bool kind_fits(const SampledColumn& column, int kind) {
  switch (kind) {
    case QUANTITATIVE: return column.numeric;
    case COUNT: return column.whole;
    case CATEGORIAL: return !column.too_many_values && !column.categories.empty();
    case ID: return true;
    default: return false;
  }
}

// sample must be the one made together with set, as both are indexed by column. Asking for the
// present kind succeeds without rebuilding the variable, so its classes are kept.
bool change_inferred_kind(DataSet& set, const HeadedTextSample& sample, int i, int kind) {
  if (i < 0 || static_cast<size_t>(i) >= set.vars.size() || static_cast<size_t>(i) >= sample.columns.size()) return false;
  const SampledColumn& column = sample.columns[static_cast<size_t>(i)];
  if (!kind_fits(column, kind)) return false;
  if (set.vars[static_cast<size_t>(i)].kind == kind) return true;
  if (!set_up_variable(set.vars[static_cast<size_t>(i)], column, kind)) return false;
  // Worked out anew over all variables, because the one just changed may have been the only one
  // that needed labels, or the first.
  set.labels_in_data = needs_labels(set, sample);
  return true;
}

}  // namespace kolm
