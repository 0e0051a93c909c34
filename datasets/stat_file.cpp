/*
 * Turns the values of a statistical file into the binary record cache and fills the variables'
 * counts, ranges, digits and classes. Values reach a sink one at a time, column by column within a
 * row. When the data set has no variables yet, a first pass through ProfileSink gathers what
 * describe_foreign needs. The reading pass goes through CacheSink, which codes a row into one
 * record buffer and writes it after the last column. StatFileReader keeps the order of that pass:
 * widths, then value offsets and cache, then values, then classes and formats once both output
 * files are closed without error.
 */
#include "datasets/stat_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "core/diagnostics.h"
#include "core/file_names.h"
#include "core/number_text.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/cache_layout.h"
#include "datasets/data_reader.h"
#include "datasets/documentation.h"
#include "datasets/foreign_file.h"
#include "datasets/moments.h"
#include "datasets/record_statistics.h"
#include "datasets/report.h"
#include "datasets/stat_file_mapping.h"
#include "datasets/statistics.h"
#include "platform/byte_io.h"
#include "platform/private_file.h"

namespace kolm {
namespace {

constexpr int NO_SUCH_COLUMN_MESSAGE = 959;  // number, long name, column, path, variables in the file
constexpr int FEWER_CASES_MESSAGE = 960;     // cases announced, cases read
constexpr int INVALID_CODE_MESSAGE = 862;    // variable number, long name, text
constexpr int MISSING_CODE_MESSAGE = 863;
constexpr int NUMBER_ID_WIDTH = 24;          // "%.17g" of any double fits
constexpr size_t WRITE_BLOCK = 1 << 20;

// Returns false in every case, so a caller can report and leave in one statement, or write ok =
// fail(...) and go on to its cleanup.
bool fail(const std::string& text) {
  set_message(text);
  report_failure(STATUS_FAIL);
  return false;
}

// Learns what the description needs from the values: distinct values, whole numbers, decimals.
class ProfileSink : public ForeignValueSink {
 public:
  ProfileSink(const ForeignDescription& d, std::vector<ForeignProfile>& profiles, Progress* progress)
      : d_(d), profiles_(profiles), progress_(progress) {
    // The answer depends on the variable alone, so it is worked out once here and not again for
    // each value.
    distinct_.reserve(d.variables.size());
    for (const ForeignVariable& v : d.variables) distinct_.push_back(wants_distinct_numbers(v));
  }
  bool value(std::int64_t row, int variable, const ForeignValue& value) override {
    // Progress is asked once per row, at its first variable. A row count the file does not
    // announce is passed as 0.
    if (variable == 0 && !go_on(progress_, "describing", row + 1, d_.rows > 0 ? d_.rows : 0)) {
      set_message(message(STOPPED_MESSAGE));
      return false;
    }
    const auto i = static_cast<size_t>(variable);
    profile_value(profiles_[i], d_.variables[i], distinct_[i], value);
    return true;
  }

 private:
  const ForeignDescription& d_;
  std::vector<ForeignProfile>& profiles_;
  std::vector<bool> distinct_;
  Progress* progress_;
};


// Writes the cache from the values of the file: the variables read the columns the description
// gives them (by default each variable its own column, in the file's order).
class CacheSink : public ForeignValueSink {
 public:
  CacheSink(DataSet& set, const ForeignDescription& d, std::FILE* cache, std::FILE* listing, Progress* progress)
      : set_(set), d_(d), cache_(cache), listing_(listing), progress_(progress), statistics_(set) {
    const Settings& s = shell().settings;
    missing_d_ = s.missing_value_code;
    invalid_d_ = s.invalid_value_code;
    missing_i_ = s.missing_value_int;
    invalid_i_ = s.invalid_value_int;
    // The inverse of Variable::column: from a column of the file to the variable that reads it.
    // Columns that no variable reads keep -1, and value() passes over them.
    reader_of_column_.assign(d.variables.size(), -1);
    for (size_t i = 0; i < set.vars.size(); ++i) reader_of_column_[static_cast<size_t>(set.vars[i].column)] = static_cast<int>(i);
    // The buffer and at() rest on the record size and value offsets of the data set, so
    // create_cache must have succeeded before a sink is built.
    record_.assign(static_cast<size_t>(set.record_size), 0);
    dates_.resize(set.vars.size());
    measure_.assign(set.vars.size(), false);
    number_keys_.resize(set.vars.size());
    text_keys_.resize(set.vars.size());
    for (size_t i = 0; i < set.vars.size(); ++i) {
      const Variable& v = set.vars[i];
      const ForeignVariable& fv = d.variables[static_cast<size_t>(v.column)];
      if (!fv.is_string) dates_[i] = date_conversion_of(d.format, fv.format);
      // Decimals are learned only where the format fixes none: Stata's "%9.0g" gives -1 and is
      // measured, "%9.2f" gives 2 and is not. Dates are left out because their decimals come from
      // the description.
      measure_[i] = v.kind == QUANTITATIVE && dates_[i].rule == DateRule::None &&
                    (fv.is_string || format_decimals(d.format, fv.format) < 0);
      if (v.kind == CATEGORIAL) category_keys(v, number_keys_[i], text_keys_[i]);
    }
    // This is the last column of the file, not the last one read: a row ends there even when no
    // variable uses that column.
    last_column_ = static_cast<int>(d.variables.size()) - 1;
  }

  // Codes one value into the record and, at the last column, adds the record to the statistics and
  // writes it. The buffer is not cleared between rows, so each way through store() has to fill the
  // variable's slot; otherwise the value of the row before would be written again.
  bool value(std::int64_t row, int column, const ForeignValue& value) override {
    const int i = reader_of_column_[static_cast<size_t>(column)];
    if (i >= 0) store(static_cast<size_t>(i), value, row);
    if (column != last_column_) return true;
    statistics_.add(record_.data());
    if (std::fwrite(record_.data(), 1, record_.size(), cache_) != record_.size()) {
      set_message(format_message(message(62), cache_path(set_).c_str()));
      return false;
    }
    ++stored;
    // The next row starts unlisted, so its first listed value writes a new "Rec." heading.
    record_listed_ = false;
    if (!go_on(progress_, "reading", stored, set_.n_units)) {
      set_message(message(STOPPED_MESSAGE));
      return false;
    }
    return true;
  }

  // Both counters are copied by run() before the sink goes out of scope; stored also becomes the
  // data set's number of cases.
  std::int32_t stored = 0;
  int errors = 0;
  // Ends the ranges and sums of the numeric variables; their moments' sums, one per variable.
  const std::vector<ShiftedSums>& finish_statistics() { return statistics_.finish(set_); }

 private:
  void store(size_t i, const ForeignValue& value, std::int64_t row);
  void number_value(size_t i, double x, bool from_text, std::string_view text);
  void count_value(size_t i, double x, std::string_view text);
  void categorial_value(size_t i, const ForeignValue& value, bool is_string);
  void id_value(size_t i, const ForeignValue& value, bool is_string);
  void missing(size_t i);
  void list(size_t i, std::string_view text, int message_number);
  void bad(size_t i, std::string_view text, int message_number = 139);
  bool code_value(size_t i, double x, std::string_view text, bool as_integer);
  unsigned char* at(size_t i) { return record_.data() + set_.value_offsets[i]; }

  DataSet& set_;
  const ForeignDescription& d_;
  std::FILE* cache_;
  std::FILE* listing_;
  Progress* progress_;
  double missing_d_, invalid_d_;
  std::int32_t missing_i_, invalid_i_;
  std::vector<int> reader_of_column_;
  std::vector<unsigned char> record_;
  RecordStatistics statistics_;
  std::vector<DateConversion> dates_;
  std::vector<bool> measure_;  // decimals learned from the values (general formats)
  std::vector<std::vector<CategoryKey>> number_keys_;
  std::vector<std::vector<CategoryKey>> text_keys_;
  int last_column_ = 0;
  std::int64_t row_ = 0;
  bool record_listed_ = false;
  char number_buffer_[40] = {};
};

// Sends a value to the routine for its kind. The order matters: identifiers and categories deal
// with missing values themselves, and the invalid code has to be recognised before the general
// test for missing, which would otherwise count it as missing.
void CacheSink::store(size_t i, const ForeignValue& value, std::int64_t row) {
  row_ = row;
  const Variable& v = set_.vars[i];
  const bool is_string = d_.variables[static_cast<size_t>(v.column)].is_string;
  if (v.kind == ID) return id_value(i, value, is_string);
  // Our own files declare the invalid-value code missing: it reads back as invalid.
  if (value.missing && !is_string && value.number == invalid_d_) {
    return bad(i, number_text(value.number), INVALID_CODE_MESSAGE);
  }
  if (v.kind == CATEGORIAL) return categorial_value(i, value, is_string);
  if (value.missing) return missing(i);
  double x = value.number;
  std::string_view text = value.text;
  if (is_string) {
    if (trim_blanks(text).empty()) return missing(i);
    // A COUNT text skips the reading as a real number, since check_whole below decides about it;
    // Good is only a placeholder for that case.
    const NumberCheck check = v.kind == COUNT ? NumberCheck::Good : check_real(text, x);
    if (v.kind == COUNT) {
      std::int32_t whole = 0;
      std::string_view digits = text;
      const NumberCheck c = check_whole(digits, whole);
      if (c == NumberCheck::Bad) return bad(i, text);
      if (c == NumberCheck::Blank) return missing(i);
      return count_value(i, whole, text);
    }
    if (check == NumberCheck::Bad) return bad(i, text);
    if (check == NumberCheck::Blank) return missing(i);
  } else {
    // Without a date rule to_days returns x unchanged, so plain numbers pass through here too.
    x = to_days(dates_[i], x);
  }
  if (v.kind == COUNT) return count_value(i, x, text);
  number_value(i, x, is_string, text);
}

// Counts the value as missing and fills its slot with the missing mark of its kind: an 8-byte
// real, a 4-byte whole number (the category index for CATEGORIAL), or zeros over the whole text
// slot with its end mark.
void CacheSink::missing(size_t i) {
  Variable& v = set_.vars[i];
  ++v.n_missing;
  if (v.kind == QUANTITATIVE) put_le_double(at(i), missing_d_);
  else if (v.kind == ID) std::memset(at(i), 0, static_cast<size_t>(v.width) + 1);
  else put_le32(at(i), missing_i_);
}

// Counts and writes one line for a value that was not taken as it stood. The record heading,
// counted from 1, comes once before the first such value of a row.
void CacheSink::list(size_t i, std::string_view text, int message_number) {
  ++errors;
  if (!record_listed_) {
    std::fprintf(listing_, "Rec. %lld:\n", static_cast<long long>(row_ + 1));
    record_listed_ = true;
  }
  // The view need not end in a zero byte, which "%s" relies on, hence the copy.
  const std::string shown(text);
  std::string line =
      format_message(message(message_number), static_cast<int>(i) + 1, set_.vars[i].long_name.c_str(), shown.c_str());
  while (!line.empty() && line.back() == '\n') line.pop_back();
  std::fprintf(listing_, "%s\n", line.c_str());
}

// Stores the invalid code, counts the value and lists it. Identifiers do not come here: store()
// hands them to id_value first, so the slot is a real or a 4-byte whole number.
void CacheSink::bad(size_t i, std::string_view text, int message_number) {
  Variable& v = set_.vars[i];
  ++v.n_invalid;
  if (v.kind == QUANTITATIVE) put_le_double(at(i), invalid_d_);
  else put_le32(at(i), invalid_i_);
  list(i, text, message_number);
}

// A value equal to the configured missing or invalid code is read as that code and listed, as
// in text data files, so that the cache never holds a valid value that reads as a code.
bool CacheSink::code_value(size_t i, double x, std::string_view text, bool as_integer) {
  // The whole-number pair of codes serves COUNT and CATEGORIAL, the real pair QUANTITATIVE.
  const double missing_code = as_integer ? missing_i_ : missing_d_;
  const double invalid_code = as_integer ? invalid_i_ : invalid_d_;
  if (x != missing_code && x != invalid_code) return false;
  if (text.empty()) {
    // The text is copied into a member because text is only a view: the string number_text returns
    // is gone at the end of this statement, while list() and bad() still read it below.
    std::snprintf(number_buffer_, sizeof number_buffer_, "%s", number_text(x).c_str());
    text = number_buffer_;
  }
  // The missing code is tested first, so if both codes are set to the same number the value counts
  // as missing. This branch calls list() itself because missing() lists nothing, while bad() does.
  if (x == missing_code) {
    list(i, text, MISSING_CODE_MESSAGE);
    missing(i);
    return true;
  }
  bad(i, text, INVALID_CODE_MESSAGE);
  return true;
}

void CacheSink::number_value(size_t i, double x, bool from_text, std::string_view text) {
  Variable& v = set_.vars[i];
  // The description's own missing value is taken silently; only the configured codes tested next
  // are listed.
  if (x == set_.missing_value) return missing(i);
  if (code_value(i, x, from_text ? text : std::string_view(), false)) return;
  // Written as a negated comparison so that a NaN, for which each comparison is false, is refused
  // together with infinities and values that are too large.
  if (!(std::fabs(x) <= LARGEST_DATA_VALUE)) {
    // The temporary string lives until bad() has returned, so the view on it holds while the
    // listing is written.
    return bad(i, from_text ? text : std::string_view(number_text(x)));
  }
  // The decimals only grow, because the search starts from the current number: 1.5 raises 0 to 1,
  // 2.25 raises it to 2, and a following 3 leaves it at 2.
  if (measure_[i] && v.decimals < MAX_MEASURED_DECIMALS) v.decimals = decimals_needed(x, v.decimals);
  put_le_double(at(i), x);
}

void CacheSink::count_value(size_t i, double x, std::string_view text) {
  // NaN fails the first test, as it is unequal to itself, and infinities fail the second. What
  // remains lies within plus or minus 2147483647, so the cast below cannot overflow.
  if (x != std::floor(x) || std::fabs(x) > 2147483647.0) {
    const std::string shown = text.empty() ? number_text(x) : std::string(text);
    return bad(i, shown);
  }
  const auto k = static_cast<std::int32_t>(x);
  if (k == set_.missing_code) return missing(i);
  if (code_value(i, k, text, true)) return;
  put_le32(at(i), k);
}

// Stores the index, from 0, of the category whose key matches. Keys are tried before the missing
// and invalid codes, so a category that uses one of those numbers remains a category.
void CacheSink::categorial_value(size_t i, const ForeignValue& value, bool is_string) {
  if (value.missing) return missing(i);
  if (!is_string) {
    const double x = value.number;
    const auto& keys = number_keys_[i];
    // The keys are sorted by number, and equal numbers keep codes ahead of bracketed values. The
    // first equal key found is therefore the one with precedence.
    const auto found = std::lower_bound(keys.begin(), keys.end(), x,
                                        [](const CategoryKey& k, double n) { return k.number < n; });
    if (found != keys.end() && found->number == x) {
      put_le32(at(i), found->category);
      return;
    }
    if (x == std::floor(x) && x == set_.missing_code) return missing(i);
    if (x == std::floor(x) && std::fabs(x) < 2147483647.0 && code_value(i, x, {}, true)) return;
    return bad(i, number_text(x));
  }
  const std::string_view text = trim_blanks(value.text);
  if (text.empty()) return missing(i);
  for (const CategoryKey& key : text_keys_[i]) {
    // Codes (rank 0) match whatever their case; bracketed values and labels must match exactly, so
    // "yes" and "Yes" can be two categories.
    const bool same = key.rank == 0 ? same_text_nocase(text, key.text) : std::string_view(key.text) == text;
    if (same) {
      put_le32(at(i), key.category);
      return;
    }
  }
  if (leading_whole(text) == set_.missing_code) return missing(i);
  bad(i, text);
}

// Stores an identifier as text filled up with zeros. A missing one stays blank and is not counted
// in n_missing.
void CacheSink::id_value(size_t i, const ForeignValue& value, bool is_string) {
  const size_t slot = static_cast<size_t>(set_.vars[i].width) + 1;
  unsigned char* to = at(i);
  // Zeroing the slot first removes the text of the row before and supplies the end mark, since at
  // most slot - 1 characters are copied: with width 4, "ABCDE" is kept as "ABCD" and a zero.
  std::memset(to, 0, slot);
  if (value.missing) return;
  std::string_view text = is_string ? trim_blanks(value.text) : std::string_view();
  std::string number;
  if (!is_string) {
    number = number_text(value.number);
    text = number;
  }
  text = text.substr(0, slot - 1);
  std::memcpy(to, text.data(), text.size());
}

// Characters of the whole part of x as "%.0f" writes it, with its sign.
int whole_digits(double x) {
  // The largest double has 309 digits before the point, so sign and end mark fit as well. For
  // example, -12.7 is cut to -12 and needs 3 characters.
  char text[400];
  const int n = std::snprintf(text, sizeof text, "%.0f", std::trunc(x));
  return std::max(n, 1);
}

class StatFileReader {
 public:
  StatFileReader(DataSet& set, Progress* progress) : set_(set), progress_(progress) {}
  int run();

 private:
  bool prepare_variables();
  bool create_cache();
  void complete();

  DataSet& set_;
  Progress* progress_;
  ForeignDescription d_;
  // Owned by this object as a bare handle: create_cache opens it, run() closes it on success and
  // on failure.
  std::FILE* cache_ = nullptr;
  std::string cache_file_;
  // The stream writes through this buffer, so it must exist until the cache is closed; being a
  // member, it outlives create_cache.
  std::vector<char> cache_buffer_;
};

// Checks that every variable reads a column of the file and gives each its width in the cache.
bool StatFileReader::prepare_variables() {
  const int columns = static_cast<int>(d_.variables.size());
  for (size_t i = 0; i < set_.vars.size(); ++i) {
    Variable& v = set_.vars[i];
    // Columns count from 0 here and from 1 in the message.
    if (v.column < 0 || v.column >= columns) {
      return fail(format_message(message(NO_SUCH_COLUMN_MESSAGE), static_cast<int>(i) + 1, v.long_name.c_str(),
                                 v.column + 1, set_.data_path.c_str(), columns));
    }
    const ForeignVariable& fv = d_.variables[static_cast<size_t>(v.column)];
    // A width given by the description is kept; only a missing one is taken from the file. A
    // number read as an identifier gets room for its longest text.
    if (v.kind == ID && v.width <= 0) {
      v.width = fv.is_string ? std::clamp(fv.storage_width, 1, MAX_STAT_ID_WIDTH) : NUMBER_ID_WIDTH;
    }
    if (v.kind == CATEGORIAL) {
      for (const std::string& code : v.category_codes) v.width = std::max(v.width, static_cast<int>(code.size()));
    }
    if (v.is_numeric()) {
      // The sums and counts start afresh, so a data set that is read again does not add to its
      // former totals.
      v.min = NO_MIN;
      v.max = NO_MAX;
      v.sum = 0;
      v.total_weight = 0;
    }
    v.n_missing = 0;
    v.n_invalid = 0;
  }
  return true;
}

bool StatFileReader::create_cache() {
  // The name becomes part of a path, so it is checked before that path is put together.
  if (!is_plain_name(set_.name)) return fail(refused_name_text(set_.name));
  std::string path = shell().scratch_dir + set_.name;
  unique_file_name(path, 2, "bin");
  cache_ = create_exclusive_file(path, 0).release();
  if (cache_ == nullptr) return fail(format_message(message(62), path.c_str()));
  cache_buffer_.resize(WRITE_BLOCK);
  // A stream takes a buffer only before its first read or write, so this comes straight after
  // opening.
  std::setvbuf(cache_, cache_buffer_.data(), _IOFBF, cache_buffer_.size());
  // Set only once the file has been created, so the cleanup in run() removes no file that this run
  // did not make.
  cache_file_ = path;
  set_.cache_name = path.substr(shell().scratch_dir.size());
  // Offsets follow from the widths, which is why prepare_variables has to run first.
  if (!compute_value_offsets(set_)) return fail(message(88));
  for (Variable& v : set_.vars) v.display_width = v.width;
  return true;
}

void StatFileReader::complete() {
  int max_categories = 2;
  for (Variable& v : set_.vars) {
    v.n_valid = set_.n_units - v.n_missing - v.n_invalid;
    if (v.kind == CATEGORIAL) max_categories = std::max(max_categories, v.n_classes);
    v.needs_classes = v.is_numeric();
    // Without a valid value, min and max still hold their starting marks and would give
    // meaningless widths.
    if (!v.is_numeric() || v.n_valid == 0) continue;
    // The widths the text reader measures in the data, from the smallest and largest value.
    const int digits = std::max(whole_digits(v.min), whole_digits(v.max));
    v.int_digits = std::max(v.int_digits, digits);
    if (v.kind == COUNT) v.width = v.display_width = std::max(v.width, digits);
  }
  set_.max_categories = max_categories;
}

// Returns the number of listed errors, or -1 when no usable cache results.
int StatFileReader::run() {
  if (set_.vars.empty()) {
    fail(format_message(message(89), 1, "VARIABLE"));
    return -1;
  }
  std::string error;
  if (!read_foreign_description(set_.data_path, d_, error)) {
    fail(error);
    return -1;
  }
  if (!prepare_variables()) return -1;
  const std::string listing_path = error_listing_path();
  std::FILE* listing = recreate_exclusive_file(listing_path).release();
  if (listing == nullptr) {
    fail(format_message(message(62), listing_path.c_str()));
    return -1;
  }
  // From here on a failure only clears ok and does not return, because the listing and the cache
  // still have to be closed and a partial cache removed.
  bool ok = create_cache();
  const std::int64_t limit = set_.n_units > 0 ? set_.n_units : 0;
  int errors = 0;
  std::int32_t stored = 0;
  std::vector<ShiftedSums> moments;
  if (ok) {
    try {
      CacheSink sink(set_, d_, cache_, listing, progress_);
      diagnostics().clear();
      ok = read_foreign_values(set_.data_path, d_, limit, sink, error);
      // An empty error means that the sink ended the reading and has already set its own message,
      // which must not be overwritten.
      if (!ok && !error.empty()) set_message(error);
      if (!ok) report_failure(STATUS_FAIL);
      errors = sink.errors;
      stored = sink.stored;
      moments = sink.finish_statistics();
    } catch (const std::bad_alloc&) {
      ok = fail(message(88));
    }
  }
  // A file that announced more cases than it holds is listed, as a short data file is.
  if (ok && d_.rows > stored && (limit == 0 || limit > stored)) {
    // With a limit of 200, 500 rows announced and 150 stored, the listing says 200 and 150: only
    // cases that were asked for can be short.
    const std::int64_t announced = limit > 0 ? std::min<std::int64_t>(limit, d_.rows) : d_.rows;
    std::fprintf(listing, "%s\n",
                 format_message(message(FEWER_CASES_MESSAGE), static_cast<int>(announced), static_cast<int>(stored)).c_str());
    ++errors;
  }
  const bool listed = std::ferror(listing) == 0;
  // fclose stands first in the condition so that it runs whatever the other tests give. The error
  // flag had to be read before, as the stream is gone afterwards.
  if ((std::fclose(listing) != 0 || !listed) && ok) ok = fail(format_message(message(62), listing_path.c_str()));
  if (cache_ != nullptr) {
    const bool written = std::ferror(cache_) == 0;
    // Closing writes out the last block, so a full disk may show only here; both the earlier flag
    // and this result count.
    if ((std::fclose(cache_) != 0 || !written) && ok) ok = fail(format_message(message(62), cache_file_.c_str()));
    cache_ = nullptr;
  }
  if (ok && stored == 0) ok = fail(format_message(message(141), static_cast<int>(set_.n_units), 0));
  if (!ok) {
    if (!cache_file_.empty()) std::remove(cache_file_.c_str());
    // The data set must not go on naming a cache that has just been removed.
    set_.cache_name.clear();
    return -1;
  }
  // The requested number of cases gives way to the number stored, on which the counts of valid
  // values below depend.
  set_.n_units = stored;
  for (size_t i = 0; i < set_.vars.size(); ++i) {
    Variable& v = set_.vars[i];
    if (v.is_numeric()) {
      v.n_valid = set_.n_units - v.n_missing - v.n_invalid;
      complete_moments(v, moments[i], v.kind == QUANTITATIVE && v.weight >= 0);
    }
  }
  complete();
  if (compute_classes(set_, false, false) != 0) return errors;
  set_output_formats(set_);
  if (shell().settings.test_table) write_documentation_table(set_);
  return errors;
}

}  // namespace

bool is_stat_file(const std::string& path) {
  const ForeignFormat format = foreign_format_of_file(path);
  return format != ForeignFormat::None;
}

int describe_stat_file(DataSet& data_set) {
  std::vector<std::string> notices;
  return describe_stat_file(data_set, notices, nullptr);
}

int describe_stat_file(DataSet& data_set, std::vector<std::string>& notices, Progress* progress) {
  diagnostics().clear();
  ForeignDescription d;
  std::string error;
  if (!read_foreign_description(data_set.data_path, d, error)) {
    fail(error);
    return 0;
  }
  std::vector<ForeignProfile> profiles;
  try {
    profiles.resize(d.variables.size());
    ProfileSink sink(d, profiles, progress);
    // The limit of 0 reads the whole file: categories and text lengths are learned from all rows,
    // whatever number of cases the data set asks for.
    if (!read_foreign_values(data_set.data_path, d, 0, sink, error)) {
      if (!error.empty()) set_message(error);
      report_failure(STATUS_FAIL);
      return 0;
    }
    describe_foreign(d, profiles, data_set, notices);
  } catch (const std::bad_alloc&) {
    fail(message(88));
    return 0;
  }
  // describe_foreign has no return value; when it runs out of memory it stops early, and the
  // shorter list of variables is the sign of it.
  if (data_set.vars.size() != d.variables.size()) {
    fail(message(88));
    return 0;
  }
  return STATUS_OK;
}

int read_stat_file(DataSet& data_set, Progress* progress) {
  std::vector<std::string> notices;
  return read_stat_file(data_set, notices, progress);
}

int read_stat_file(DataSet& data_set, std::vector<std::string>& notices, Progress* progress) {
  data_set.from_stat_file = true;
  // Variables already present, for instance from a parameter file, are kept, and the describing
  // pass is left out.
  if (data_set.vars.empty() && describe_stat_file(data_set, notices, progress) != STATUS_OK) return -1;
  StatFileReader reader(data_set, progress);
  return reader.run();
}

}  // namespace kolm
