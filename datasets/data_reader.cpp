#include "datasets/data_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string_view>
#include <vector>

#include "platform/byte_io.h"
#include "datasets/cache_layout.h"
#include "datasets/documentation.h"
#include "core/field_splitter.h"
#include "datasets/line_reader.h"
#include "core/number_text.h"
#include "datasets/moments.h"
#include "datasets/report.h"
#include "datasets/statistics.h"
#include "datasets/value_range.h"
#include "core/fields.h"
#include "core/file_names.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "platform/private_file.h"

namespace kolm {
namespace {

constexpr size_t WRITE_BLOCK = 1 << 20;
enum ValueStatus : unsigned char { VALID, MISSING, INVALID };

// Listing texts of the reader beyond the ones of the published table.
constexpr int LONG_RECORD_MESSAGE = 860;    // record, longest line
constexpr int INVALID_CODE_MESSAGE = 862;   // variable number, long name, text
constexpr int MISSING_CODE_MESSAGE = 863;   // variable number, long name, text
constexpr int NO_RECORD_USED_MESSAGE = 1050;  // data file, listing: every line refused
constexpr int NO_RECORD_MESSAGE = 1051;       // data file: nothing in it
constexpr int UTF16_MESSAGE = 1052;           // data file
constexpr int REASONS_SHOWN = 10;             // listing lines quoted when no record was used

// Why no record could be used: the first lines of the error listing, or an empty file. Empty
// when neither tells (the caller keeps its count message).
std::string no_record_reasons(const std::string& data_path, const std::string& listing_path) {
  std::error_code error;
  if (std::filesystem::file_size(data_path, error) == 0 && !error)
    return format_message(message(NO_RECORD_MESSAGE), data_path.c_str());
  FilePtr listing = open_file(listing_path, "rb");
  std::string lines;
  int count = 0;
  for (int c; listing && count < REASONS_SHOWN && (c = std::fgetc(listing.get())) != EOF;) {
    lines += static_cast<char>(c);
    if (c == '\n') ++count;
  }
  if (lines.empty()) return std::string();
  if (lines.back() != '\n') lines += '\n';
  return format_message(message(NO_RECORD_USED_MESSAGE), data_path.c_str(), listing_path.c_str()) + lines;
}

// A UTF-16 byte-order mark at the start: no line of such a file reads as text.
bool starts_as_utf16(const std::string& path) {
  FilePtr file = open_file(path, "rb");
  unsigned char mark[2] = {0, 0};
  if (!file || std::fread(mark, 1, 2, file.get()) != 2) return false;
  return (mark[0] == 0xFF && mark[1] == 0xFE) || (mark[0] == 0xFE && mark[1] == 0xFF);
}

void write_listing_line(std::FILE* listing, const std::string& text) {
  size_t length = text.size();
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) --length;
  std::fwrite(text.data(), 1, length, listing);
  std::fputc('\n', listing);
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Category codes are compared without regard to (ASCII) case.
bool equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// Turns the field texts of one record into a cache record and adds its values to the
// statistics. Buffers are made once per reading.
class RecordBuilder {
 public:
  RecordBuilder(DataSet& set, std::FILE* listing, int& errors, std::vector<ShiftedSums>& moments)
      : set_(set), listing_(listing), errors_(errors), moments_(moments) {
    const Settings& s = shell().settings;
    missing_d_ = s.missing_value_code;
    invalid_d_ = s.invalid_value_code;
    missing_i_ = s.missing_value_int;
    invalid_i_ = s.invalid_value_int;
    record_.assign(static_cast<size_t>(set.record_size), 0);
    values_.assign(set.vars.size(), 0.0);
    status_.assign(set.vars.size(), VALID);
    texts.assign(set.vars.size(), std::string_view());
  }

  std::vector<std::string_view> texts;  // the field text of each variable, set by the caller

  const unsigned char* build(int record_number);
  size_t size() const { return record_.size(); }

 private:
  void quantitative(size_t i, std::string_view text);
  void count(size_t i, std::string_view text);
  void categorial(size_t i, std::string_view text);
  void id(size_t i, std::string_view text);
  void bad_value(size_t i, std::string_view text);
  void store_missing(size_t i);
  bool is_missing_text(std::string_view text) const;
  bool code_value(size_t i, std::string_view text, double value, double missing, double invalid);
  void list_value(size_t i, std::string_view text, int message_number);
  void accumulate();

  DataSet& set_;
  std::FILE* listing_;
  int& errors_;
  std::vector<ShiftedSums>& moments_;  // one per variable
  double missing_d_, invalid_d_;
  std::int32_t missing_i_, invalid_i_;
  std::vector<unsigned char> record_;
  std::vector<double> values_;
  std::vector<unsigned char> status_;
  int record_number_ = 0;
  bool record_listed_ = false;
};

const unsigned char* RecordBuilder::build(int record_number) {
  record_number_ = record_number;
  record_listed_ = false;
  const bool missing_texts = !set_.missing_texts.empty();
  for (size_t i = 0; i < set_.vars.size(); ++i) {
    if (missing_texts && set_.vars[i].kind != ID && is_missing_text(texts[i])) {
      store_missing(i);
      continue;
    }
    switch (set_.vars[i].kind) {
      case QUANTITATIVE: quantitative(i, texts[i]); break;
      case COUNT: count(i, texts[i]); break;
      case CATEGORIAL: categorial(i, texts[i]); break;
      default: id(i, texts[i]); break;
    }
  }
  accumulate();
  return record_.data();
}

void RecordBuilder::list_value(size_t i, std::string_view text, int message_number) {
  ++errors_;
  if (!record_listed_) {
    std::fprintf(listing_, "Rec. %d:\n", record_number_);
    record_listed_ = true;
  }
  const std::string shown(text);
  write_listing_line(listing_, format_message(message(message_number), static_cast<int>(i) + 1,
                                              set_.vars[i].long_name.c_str(), shown.c_str()));
}

bool RecordBuilder::is_missing_text(std::string_view text) const {
  const std::string_view trimmed = trim_blanks(text);
  for (const std::string& missing : set_.missing_texts) {
    if (equal_nocase(trimmed, missing)) return true;
  }
  return false;
}

void RecordBuilder::store_missing(size_t i) {
  unsigned char* at = record_.data() + set_.value_offsets[i];
  status_[i] = MISSING;
  ++set_.vars[i].n_missing;
  if (set_.vars[i].kind == QUANTITATIVE) put_le_double(at, missing_d_);
  else put_le32(at, missing_i_);
}

// A number written with a decimal comma, as the number check reads it: the comma becomes a point
// in buffer (MAX_NUMBER_TEXT + 1 characters). A text too long for a number is left as it is.
std::string_view with_decimal_point(std::string_view text, char* buffer) {
  const std::string_view trimmed = trim_blanks(text);
  if (trimmed.size() > MAX_NUMBER_TEXT || trimmed.find(',') == std::string_view::npos) return text;
  for (size_t k = 0; k < trimmed.size(); ++k) buffer[k] = trimmed[k] == ',' ? '.' : trimmed[k];
  return std::string_view(buffer, trimmed.size());
}

void RecordBuilder::bad_value(size_t i, std::string_view text) {
  status_[i] = INVALID;
  ++set_.vars[i].n_invalid;
  list_value(i, text, 139);
}

// A value written in the data that equals the configured missing or invalid code is read as that
// code, so that the load, the statistics and every report count it alike; the listing says so.
// Returns true when value was such a code (its status is set and it is counted and listed).
bool RecordBuilder::code_value(size_t i, std::string_view text, double value, double missing, double invalid) {
  if (value == missing) {
    status_[i] = MISSING;
    ++set_.vars[i].n_missing;
    list_value(i, text, MISSING_CODE_MESSAGE);
    return true;
  }
  if (value == invalid) {
    status_[i] = INVALID;
    ++set_.vars[i].n_invalid;
    list_value(i, text, INVALID_CODE_MESSAGE);
    return true;
  }
  return false;
}

void RecordBuilder::quantitative(size_t i, std::string_view text) {
  unsigned char* at = record_.data() + set_.value_offsets[i];
  Variable& v = set_.vars[i];
  double value = 0;
  // The listing shows the text as written, also when a decimal comma was read as a point.
  const std::string_view written = trim_blanks(text);
  char converted[MAX_NUMBER_TEXT + 1];
  if (set_.decimal_comma) text = with_decimal_point(text, converted);
  const NumberCheck check = check_real(text, value);
  if (check == NumberCheck::Bad) {
    bad_value(i, written);
    put_le_double(at, invalid_d_);
    return;
  }
  if (check == NumberCheck::Blank || value == set_.missing_value) {
    status_[i] = MISSING;
    ++v.n_missing;
    put_le_double(at, missing_d_);
    return;
  }
  if (v.divisor != 0) value /= v.divisor;
  // Compared as stored: the cache value is what every later pass classifies.
  if (code_value(i, written, value, missing_d_, invalid_d_)) {
    put_le_double(at, status_[i] == MISSING ? missing_d_ : invalid_d_);
    return;
  }
  if (!(std::fabs(value) <= LARGEST_DATA_VALUE)) {  // its square would overflow the sums
    bad_value(i, written);
    put_le_double(at, invalid_d_);
    return;
  }
  int before = 0;
  int after = 0;
  fixed_shape(text, before, after);
  v.int_digits = std::max(v.int_digits, before);
  v.decimals = std::max(v.decimals, after);
  status_[i] = VALID;
  values_[i] = value;
  put_le_double(at, value);
}

void RecordBuilder::count(size_t i, std::string_view text) {
  unsigned char* at = record_.data() + set_.value_offsets[i];
  std::int32_t value = 0;
  const NumberCheck check = check_whole(text, value);
  if (check == NumberCheck::Bad) {
    bad_value(i, text);
    put_le32(at, invalid_i_);
    return;
  }
  if (check == NumberCheck::Blank || value == set_.missing_code) {
    status_[i] = MISSING;
    ++set_.vars[i].n_missing;
    put_le32(at, missing_i_);
    return;
  }
  if (code_value(i, text, value, missing_i_, invalid_i_)) {
    put_le32(at, status_[i] == MISSING ? missing_i_ : invalid_i_);
    return;
  }
  status_[i] = VALID;
  values_[i] = value;
  put_le32(at, value);
}

void RecordBuilder::categorial(size_t i, std::string_view text) {
  unsigned char* at = record_.data() + set_.value_offsets[i];
  const Variable& v = set_.vars[i];
  // In fixed columns a code narrower than its field stands among blanks: " 1" in a field of two
  // columns is the code "1". An exact match comes first, so a code written with blanks still counts.
  const std::string_view trimmed = set_.delimiter == 0 ? trim_blanks(text) : text;
  for (std::string_view candidate : {text, trimmed}) {
    for (size_t c = 0; c < v.category_codes.size(); ++c) {
      if (equal_nocase(candidate, v.category_codes[c])) {
        status_[i] = VALID;
        put_le32(at, static_cast<std::int32_t>(c));
        return;
      }
    }
    if (trimmed.size() == text.size()) break;
  }
  // Files written by other programs hold a category's text where it is too long for a code.
  if (set_.labels_in_data) {
    const std::string_view label = trim_blanks(text);
    for (size_t c = 0; c < v.category_labels.size(); ++c) {
      if (equal_nocase(label, v.category_labels[c])) {
        status_[i] = VALID;
        put_le32(at, static_cast<std::int32_t>(c));
        return;
      }
    }
  }
  if (trim_blanks(text).empty() || leading_whole(text) == set_.missing_code) {
    status_[i] = MISSING;
    ++set_.vars[i].n_missing;
    put_le32(at, missing_i_);
    return;
  }
  // A number that is no category code is invalid, or the code it equals.
  std::int32_t number = 0;
  std::string_view digits = text;
  if (check_whole(digits, number) == NumberCheck::Good && code_value(i, digits, number, missing_i_, invalid_i_)) {
    put_le32(at, status_[i] == MISSING ? missing_i_ : invalid_i_);
    return;
  }
  bad_value(i, text);
  put_le32(at, invalid_i_);
}

void RecordBuilder::id(size_t i, std::string_view text) {
  unsigned char* at = record_.data() + set_.value_offsets[i];
  const size_t slot = static_cast<size_t>(set_.vars[i].width) + 1;
  const std::string_view kept = trim_blanks(text).substr(0, slot - 1);
  std::memset(at, 0, slot);
  std::memcpy(at, kept.data(), kept.size());
  status_[i] = VALID;
}

void RecordBuilder::accumulate() {
  for (size_t i = 0; i < set_.vars.size(); ++i) {
    Variable& v = set_.vars[i];
    if (status_[i] != VALID || !v.is_numeric()) continue;
    const double x = values_[i];
    widen_range(v.min, v.max, x);
    v.sum += x;
    if (v.kind == COUNT || v.weight < 0) {
      moments_[i].add(x, 1.0);
    } else {
      // A weight equal to a code was read as that code and is not VALID.
      const auto w_index = static_cast<size_t>(v.weight);
      if (status_[w_index] != VALID) continue;
      const double w = values_[w_index];
      moments_[i].add(x, w);
      v.total_weight += w;
    }
  }
}

class DataFileReader {
 public:
  DataFileReader(DataSet& set, Progress* progress, const MeasuredFields* measured)
      : set_(set), progress_(progress), measured_(measured) {}
  int run();

 private:
  bool fail(const std::string& text) {
    set_message(text);
    report_failure(STATUS_FAIL);
    return false;
  }
  // One line per listed error, whether or not the message text ends with its own line end.
  void list_line(const std::string& text) {
    write_listing_line(listing_, text);
    ++errors_;
    last_listed_ = text;
  }
  void list_long_record(int r) {
    list_line(format_message(message(LONG_RECORD_MESSAGE), r, static_cast<int>(LineReader::MAX_LENGTH)));
  }
  bool first_pass();
  void take_measures(const MeasuredFields& measured);
  bool create_cache();
  bool write_record(const unsigned char* record, size_t size);
  bool delimited_pass(RecordBuilder& builder);
  bool fixed_pass(RecordBuilder& builder);
  void complete_statistics();

  DataSet& set_;
  Progress* progress_;
  const MeasuredFields* measured_;
  LineReader in_;
  std::FILE* listing_ = nullptr;
  std::FILE* cache_ = nullptr;
  std::string cache_file_;
  std::vector<char> cache_buffer_;
  int errors_ = 0;
  std::int32_t stored_ = 0;
  std::vector<std::string_view> fields_;
  std::string last_listed_;
  std::vector<ShiftedSums> moments_;  // gathered while the records are built
};

bool DataFileReader::first_pass() {
  for (Variable& v : set_.vars) v.width = 0;
  const int last_column = set_.vars.back().column;
  char* line = nullptr;
  size_t length = 0;
  if (set_.headings) in_.next(line, length);
  int r = 0;
  while ((set_.n_units == 0 || r < set_.n_units) && in_.next(line, length)) {
    ++r;
    if (in_.too_long()) {
      list_long_record(r);  // listed here only: the second pass leaves it out silently
    } else {
      const int n = split_record(line, length, MAX_FIELDS, set_.delimiter, fields_);
      if (last_column < n) {
        for (Variable& v : set_.vars) {
          const int len = static_cast<int>(trim_blanks(fields_[static_cast<size_t>(v.column)]).size());
          v.width = std::max(v.width, std::min(len, MAX_ID_WIDTH));
        }
        continue;
      }
      list_line(format_message(message(159), r));
    }
    if (errors_ > EARLY_STOP_ERRORS && errors_ == r) {
      // Nothing readable so far: the file does not match its description.
      return fail(last_listed_);
    }
  }
  if (set_.n_units == 0 || set_.n_units > r) set_.n_units = r;
  for (Variable& v : set_.vars) {
    for (const std::string& code : v.category_codes) v.width = std::max(v.width, static_cast<int>(code.size()));
  }
  return in_.rewind() || fail(format_message(message(61), set_.data_path.c_str()));
}

// The measures of an earlier pass over the same file, in place of the first pass.
void DataFileReader::take_measures(const MeasuredFields& measured) {
  for (Variable& v : set_.vars) {
    const auto column = static_cast<size_t>(v.column);
    v.width = column < measured.widths.size() ? std::min(measured.widths[column], MAX_ID_WIDTH) : 0;
    for (const std::string& code : v.category_codes) v.width = std::max(v.width, static_cast<int>(code.size()));
  }
  if (set_.n_units == 0 || set_.n_units > measured.records) set_.n_units = measured.records;
}

bool DataFileReader::create_cache() {
  // The description's name reaches the file system here: it must stay inside the scratch folder.
  if (!is_plain_name(set_.name)) return fail(refused_name_text(set_.name));
  std::string path = shell().scratch_dir + set_.name;
  unique_file_name(path, 2, "bin");
  cache_ = create_exclusive_file(path, 0).release();
  if (cache_ == nullptr) return fail(format_message(message(62), path.c_str()));
  // The cache is about as large as the data file: no need for a large buffer for a small one.
  std::error_code ignored;
  const auto data_size = std::filesystem::file_size(set_.data_path, ignored);
  cache_buffer_.resize(ignored ? WRITE_BLOCK : std::clamp<size_t>(static_cast<size_t>(data_size), 4096, WRITE_BLOCK));
  std::setvbuf(cache_, cache_buffer_.data(), _IOFBF, cache_buffer_.size());
  cache_file_ = path;
  set_.cache_name = path.substr(shell().scratch_dir.size());
  if (!compute_value_offsets(set_)) return fail(message(88));
  for (Variable& v : set_.vars) v.display_width = v.width;
  return true;
}

bool DataFileReader::write_record(const unsigned char* record, size_t size) {
  if (std::fwrite(record, 1, size, cache_) != size) return fail(format_message(message(62), cache_file_.c_str()));
  ++stored_;
  return true;
}

bool DataFileReader::delimited_pass(RecordBuilder& builder) {
  const int last_column = set_.vars.back().column;
  char* line = nullptr;
  size_t length = 0;
  if (set_.headings) in_.next(line, length);
  for (int r = 1; r <= set_.n_units; ++r) {
    if (!in_.next(line, length)) {
      list_line(format_message(message(141), static_cast<int>(set_.n_units), r - 1));
      break;
    }
    if (!go_on(progress_, "reading", r, set_.n_units)) return fail(message(STOPPED_MESSAGE));
    if (in_.too_long()) continue;
    const int n = split_record(line, length, MAX_FIELDS, set_.delimiter, fields_);
    if (last_column >= n) {
      list_line(format_message(message(138), r, set_.n_columns, n));
      continue;
    }
    for (size_t i = 0; i < set_.vars.size(); ++i) {
      builder.texts[i] = fields_[static_cast<size_t>(set_.vars[i].column)];
    }
    if (!write_record(builder.build(r), builder.size())) return false;
  }
  return true;
}

bool DataFileReader::fixed_pass(RecordBuilder& builder) {
  // Every field must lie inside the line, whatever the order of the variables.
  size_t needed = 0;
  for (const Variable& v : set_.vars) needed = std::max(needed, static_cast<size_t>(v.start + v.width));
  char* line = nullptr;
  size_t length = 0;
  for (int r = 1; set_.n_units == 0 || r <= set_.n_units; ++r) {
    if (!in_.next(line, length)) break;
    if (!go_on(progress_, "reading", r, set_.n_units)) return fail(message(STOPPED_MESSAGE));
    if (in_.too_long()) {
      list_long_record(r);
      continue;
    }
    if (length < needed) {
      list_line(format_message(message(143), r));
      continue;
    }
    for (size_t i = 0; i < set_.vars.size(); ++i) {
      const Variable& v = set_.vars[i];
      builder.texts[i] = std::string_view(line + v.start, static_cast<size_t>(v.width));
    }
    if (!write_record(builder.build(r), builder.size())) return false;
  }
  return true;
}

void DataFileReader::complete_statistics() {
  int max_categories = 2;
  for (size_t i = 0; i < set_.vars.size(); ++i) {
    Variable& v = set_.vars[i];
    v.n_valid = set_.n_units - v.n_missing - v.n_invalid;
    if (v.is_numeric()) complete_moments(v, moments_[i], v.kind == QUANTITATIVE && v.weight >= 0);
    if (v.kind == CATEGORIAL) max_categories = std::max(max_categories, v.n_classes);
    v.needs_classes = v.is_numeric();
  }
  set_.max_categories = max_categories;
}

int DataFileReader::run() {
  if (set_.vars.empty()) {
    fail(format_message(message(89), 1, "VARIABLE"));
    return -1;
  }
  if (!in_.open(set_.data_path)) {
    fail(input_open_message(set_.data_path, in_.open_result()));
    return -1;
  }
  if (starts_as_utf16(set_.data_path)) {
    fail(format_message(message(UTF16_MESSAGE), set_.data_path.c_str()));
    return -1;
  }
  const std::string listing_path = error_listing_path();
  listing_ = recreate_exclusive_file(listing_path).release();
  if (listing_ == nullptr) {
    fail(format_message(message(62), listing_path.c_str()));
    return -1;
  }
  if (set_.delimiter != 0 && measured_ != nullptr) take_measures(*measured_);
  bool ok = set_.delimiter == 0 || measured_ != nullptr || first_pass();
  ok = ok && create_cache();
  if (ok) {
    try {
      moments_.assign(set_.vars.size(), ShiftedSums());
      RecordBuilder builder(set_, listing_, errors_, moments_);
      ok = set_.delimiter != 0 ? delimited_pass(builder) : fixed_pass(builder);
    } catch (const std::bad_alloc&) {
      ok = fail(message(88));
    }
  }
  in_.close();
  // A listing cut short would hide errors: the reading fails as it does for a short cache.
  const bool listed = std::ferror(listing_) == 0;
  if ((std::fclose(listing_) != 0 || !listed) && ok) ok = fail(format_message(message(62), listing_path.c_str()));
  if (cache_ != nullptr) {
    const bool written = std::ferror(cache_) == 0;
    if ((std::fclose(cache_) != 0 || !written) && ok) ok = fail(format_message(message(62), cache_file_.c_str()));
    cache_ = nullptr;
  }
  if (ok && stored_ == 0) {
    const std::string reasons = no_record_reasons(set_.data_path, listing_path);
    ok = fail(reasons.empty() ? format_message(message(141), static_cast<int>(set_.n_units), 0) : reasons);
  }
  if (!ok) {
    if (!cache_file_.empty()) std::remove(cache_file_.c_str());
    set_.cache_name.clear();
    return -1;
  }
  set_.n_units = stored_;
  complete_statistics();
  if (compute_classes(set_, false, false) != 0) return errors_;
  set_output_formats(set_);
  if (shell().settings.test_table) write_documentation_table(set_);
  return errors_;
}

}  // namespace

std::string error_listing_path() { return shell().scratch_dir + "errors"; }

void set_output_formats(DataSet& data_set) {
  for (Variable& v : data_set.vars) {
    v.value_format_fine.clear();
    switch (v.kind) {
      case COUNT:
        v.value_format = format_text("%%%d.0f", v.display_width);
        v.int_digits = v.display_width;
        break;
      case CATEGORIAL: v.value_format = format_text("%%%ds ", v.display_width); break;
      case QUANTITATIVE:
        if (v.decimals == 0) {
          v.value_format = format_text("%%%d.0f ", v.int_digits);
        } else {
          const int width = v.int_digits + v.decimals + 1;
          v.value_format = format_text("%%%d.%df ", width, v.decimals);
          v.value_format_fine = format_text("%%%d.%df ", width, v.decimals + 1);
        }
        break;
      default: v.value_format = format_text("%%-%ds ", v.display_width); break;
    }
  }
}

int read_data_file(DataSet& data_set, Progress* progress, const MeasuredFields* measured) {
  DataFileReader reader(data_set, progress, measured);
  return reader.run();
}

}  // namespace kolm
