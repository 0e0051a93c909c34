#include "datasets/data_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string_view>
#include <thread>
#include <vector>

#include "core/field_splitter.h"
#include "core/fields.h"
#include "core/file_names.h"
#include "core/number_text.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/cache_layout.h"
#include "datasets/documentation.h"
#include "datasets/line_chunks.h"
#include "datasets/line_reader.h"
#include "datasets/moments.h"
#include "datasets/ordered_work.h"
#include "datasets/record_builder.h"
#include "datasets/record_statistics.h"
#include "datasets/report.h"
#include "datasets/statistics.h"
#include "platform/private_file.h"

namespace kolm {
namespace {

constexpr size_t WRITE_BLOCK = 1 << 20;

// Listing texts of the reader beyond the ones of the published table.
constexpr int LONG_RECORD_MESSAGE = 860;    // record, longest line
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


constexpr std::int64_t NO_LIMIT = -1;  // every record of the file is read

ReadingPlan& plan() {
  static ReadingPlan current;
  return current;
}

// What one pass over the lines does with each of them.
struct PassKind {
  bool measure = false;  // delimited: the widths of the fields, records without every field
  bool build = false;    // the cache records
};

// One chunk of lines and what the work on it found.
struct ReadChunk {
  LineChunk chunk;
  std::int32_t seen = 0;      // lines within the unit limit
  std::int32_t stored = 0;    // records built
  int leading_refused = 0;    // measuring: records refused before the first usable one
  std::vector<unsigned char> records;
  StretchFindings measured;   // widths; long records and records without every field
  StretchFindings built;      // counts and digits of the values; the values that were not read
  bool out_of_memory = false;
  std::unique_ptr<RecordBuilder> builder;  // made once per slot, used by one thread at a time
  std::vector<std::string_view> fields;
};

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
  bool read_records();
  void append_to_listing(const std::string& text) {
    std::string line;
    append_listing_line(line, text);
    std::fwrite(line.data(), 1, line.size(), listing_);
    ++errors_;
  }
  bool pass(PassKind kind, std::int64_t limit);
  void work(ReadChunk& slot, PassKind kind, std::int64_t limit) const;
  void work_delimited(ReadChunk& slot, PassKind kind, std::int64_t limit) const;
  void work_fixed(ReadChunk& slot, std::int64_t limit) const;
  bool take(ReadChunk& slot, PassKind kind);
  bool take_measures(ReadChunk& slot);
  bool take_records(ReadChunk& slot);
  void end_measures();
  void use_measures(const MeasuredFields& measured);
  bool create_cache();
  bool copy_built_listing();
  void complete_statistics(const std::vector<ShiftedSums>& moments);

  DataSet& set_;
  Progress* progress_;
  const MeasuredFields* measured_;
  std::FILE* listing_ = nullptr;
  std::FILE* built_listing_ = nullptr;  // while measuring in the same pass: after the measures
  std::FILE* cache_ = nullptr;
  std::string cache_file_;
  std::vector<char> cache_buffer_;
  std::uintmax_t file_size_ = 0;
  std::uintmax_t bytes_taken_ = 0;
  int errors_ = 0;
  std::int64_t lines_ = 0;          // lines seen by the last pass, within the unit limit
  std::int64_t stored_ = 0;
  int refused_run_ = 0;             // measuring: records refused from the first one on
  bool all_refused_ = true;
  std::vector<ColumnTally> tallies_;
  std::unique_ptr<RecordStatistics> statistics_;
};

void DataFileReader::work(ReadChunk& slot, PassKind kind, std::int64_t limit) const {
  slot.seen = slot.stored = 0;
  slot.leading_refused = 0;
  slot.out_of_memory = false;
  try {
    if (!slot.builder) slot.builder = std::make_unique<RecordBuilder>(set_);
    if (kind.measure) slot.measured.reset(set_.vars.size());
    if (kind.build) {
      slot.built.reset(set_.vars.size());
      slot.records.resize(static_cast<size_t>(slot.chunk.lines) * static_cast<size_t>(set_.record_size));
    }
    if (set_.delimiter != 0) work_delimited(slot, kind, limit);
    else work_fixed(slot, limit);
  } catch (const std::bad_alloc&) {
    slot.out_of_memory = true;
  }
}

// Records past limit (NO_LIMIT: none) are not read.
void DataFileReader::work_delimited(ReadChunk& slot, PassKind kind, std::int64_t limit) const {
  const int last_column = set_.vars.back().column;
  const auto record_size = static_cast<size_t>(set_.record_size);
  RecordBuilder& builder = *slot.builder;
  bool refusing = true;
  size_t at = 0;
  char* line = nullptr;
  size_t length = 0;
  bool too_long = false;
  for (std::int64_t r = slot.chunk.first_record; slot.chunk.next_line(at, line, length, too_long); ++r) {
    if (limit != NO_LIMIT && r > limit) break;
    ++slot.seen;
    const int n = too_long ? 0 : split_record(line, length, MAX_FIELDS, set_.delimiter, slot.fields);
    const bool complete = !too_long && last_column < n;
    if (kind.measure) {
      if (too_long) {
        append_listing_line(slot.measured.listing,
                            format_message(message(LONG_RECORD_MESSAGE), static_cast<int>(r),
                                           static_cast<int>(LineReader::MAX_LENGTH)));
        ++slot.measured.errors;
      } else if (!complete) {
        append_listing_line(slot.measured.listing, format_message(message(159), static_cast<int>(r)));
        ++slot.measured.errors;
      } else {
        for (size_t i = 0; i < set_.vars.size(); ++i) {
          const auto len = static_cast<int>(trim_blanks(slot.fields[static_cast<size_t>(set_.vars[i].column)]).size());
          int& width = slot.measured.tallies[i].width;
          width = std::max(width, std::min(len, MAX_ID_WIDTH));
        }
      }
      refusing = refusing && !complete;
      if (refusing) ++slot.leading_refused;
    }
    if (!kind.build || too_long) continue;  // a long record is listed by the measures only
    if (!complete) {
      append_listing_line(slot.built.listing, format_message(message(138), static_cast<int>(r), set_.n_columns, n));
      ++slot.built.errors;
      continue;
    }
    for (size_t i = 0; i < set_.vars.size(); ++i) {
      builder.texts[i] = slot.fields[static_cast<size_t>(set_.vars[i].column)];
    }
    builder.build(r, slot.records.data() + static_cast<size_t>(slot.stored) * record_size, slot.built);
    ++slot.stored;
  }
}

void DataFileReader::work_fixed(ReadChunk& slot, std::int64_t limit) const {
  // Every field must lie inside the line, whatever the order of the variables.
  size_t needed = 0;
  for (const Variable& v : set_.vars) needed = std::max(needed, static_cast<size_t>(v.start + v.width));
  const auto record_size = static_cast<size_t>(set_.record_size);
  RecordBuilder& builder = *slot.builder;
  size_t at = 0;
  char* line = nullptr;
  size_t length = 0;
  bool too_long = false;
  for (std::int64_t r = slot.chunk.first_record; slot.chunk.next_line(at, line, length, too_long); ++r) {
    if (limit != NO_LIMIT && r > limit) break;
    ++slot.seen;
    if (too_long) {
      append_listing_line(slot.built.listing, format_message(message(LONG_RECORD_MESSAGE), static_cast<int>(r),
                                                             static_cast<int>(LineReader::MAX_LENGTH)));
      ++slot.built.errors;
      continue;
    }
    if (length < needed) {
      append_listing_line(slot.built.listing, format_message(message(143), static_cast<int>(r)));
      ++slot.built.errors;
      continue;
    }
    for (size_t i = 0; i < set_.vars.size(); ++i) {
      const Variable& v = set_.vars[i];
      builder.texts[i] = std::string_view(line + v.start, static_cast<size_t>(v.width));
    }
    builder.build(r, slot.records.data() + static_cast<size_t>(slot.stored) * record_size, slot.built);
    ++slot.stored;
  }
}

// The measures of a chunk, in file order. A file whose first records are all refused, more than
// EARLY_STOP_ERRORS of them, does not match its description: the reading stops at the first
// record past that count, with its listing line as the message.
bool DataFileReader::take_measures(ReadChunk& slot) {
  const std::string& listing = slot.measured.listing;
  if (all_refused_ && refused_run_ + slot.leading_refused > EARLY_STOP_ERRORS) {
    size_t start = 0;
    size_t end = 0;
    for (int k = refused_run_; k <= EARLY_STOP_ERRORS; ++k) {
      start = end;
      end = listing.find('\n', start) + 1;
    }
    std::fwrite(listing.data(), 1, end, listing_);
    return fail(listing.substr(start, end - start - 1));
  }
  if (slot.leading_refused < slot.seen) all_refused_ = false;
  refused_run_ += slot.leading_refused;
  std::fwrite(listing.data(), 1, listing.size(), listing_);
  errors_ += slot.measured.errors;
  slot.measured.merge_into(tallies_);
  return true;
}

bool DataFileReader::take_records(ReadChunk& slot) {
  std::FILE* to = built_listing_ != nullptr ? built_listing_ : listing_;
  std::fwrite(slot.built.listing.data(), 1, slot.built.listing.size(), to);
  errors_ += slot.built.errors;
  slot.built.merge_into(tallies_);
  const size_t bytes = static_cast<size_t>(slot.stored) * static_cast<size_t>(set_.record_size);
  if (std::fwrite(slot.records.data(), 1, bytes, cache_) != bytes) {
    return fail(format_message(message(62), cache_file_.c_str()));
  }
  statistics_->add_block(slot.records.data(), slot.stored, set_.record_size);
  stored_ += slot.stored;
  return true;
}

bool DataFileReader::take(ReadChunk& slot, PassKind kind) {
  if (slot.out_of_memory) return fail(message(88));
  const std::int64_t before = lines_;
  lines_ += slot.seen;
  bytes_taken_ += slot.chunk.size;
  if (kind.measure && !take_measures(slot)) return false;
  if (kind.build && !take_records(slot)) return false;
  if (progress_ == nullptr) return true;
  // Asked at every PROGRESS_STEP records passed. The units to come are known once measured;
  // until then the share of the file read tells.
  std::int64_t total = set_.n_units;
  if ((kind.measure || total == 0) && bytes_taken_ > 0) {
    const auto estimate = static_cast<std::int64_t>(static_cast<double>(lines_) * static_cast<double>(file_size_) /
                                                    static_cast<double>(bytes_taken_));
    total = total > 0 ? std::min(total, estimate) : estimate;
  }
  for (std::int64_t done = (before / PROGRESS_STEP + 1) * PROGRESS_STEP; done <= lines_; done += PROGRESS_STEP) {
    if (!progress_->advance("reading", done, std::max(total, lines_))) return fail(message(STOPPED_MESSAGE));
  }
  return true;
}

// One pass over the file's lines (records past limit left out).
bool DataFileReader::pass(PassKind kind, std::int64_t limit) {
  LineChunkSource source;
  if (!source.open(set_.data_path)) return fail(input_open_message(set_.data_path, source.open_result()));
  if (set_.headings) source.skip_line();
  lines_ = 0;
  bytes_taken_ = 0;
  const size_t block = plan().chunk_bytes;
  // The records of a chunk are held until their turn: many short lines make a shorter chunk.
  const size_t record_lines = plan().record_bytes / static_cast<size_t>(std::max(set_.record_size, 1));
  const auto max_lines = kind.build ? static_cast<std::int32_t>(std::clamp<size_t>(record_lines, 1, INT32_MAX))
                                    : INT32_MAX;
  bool out_of_memory = false;
  const auto fill = [&](ReadChunk& slot) {
    if (limit != NO_LIMIT && source.lines_given() >= limit) return false;
    try {
      return source.next(slot.chunk, block, max_lines);
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
      return false;
    }
  };
  const auto work_on = [&](ReadChunk& slot) { work(slot, kind, limit); };
  const auto take_back = [&](ReadChunk& slot) { return take(slot, kind); };
  if (!run_in_order<ReadChunk>(reading_threads(), fill, work_on, take_back)) return false;
  if (out_of_memory) return fail(message(88));
  if (source.read_failed()) return fail(format_message(message(61), set_.data_path.c_str()));
  return true;
}

// Widths of every variable and the units, from the measures of the whole file.
void DataFileReader::end_measures() {
  for (size_t i = 0; i < set_.vars.size(); ++i) {
    Variable& v = set_.vars[i];
    v.width = tallies_[i].width;
    for (const std::string& code : v.category_codes) v.width = std::max(v.width, static_cast<int>(code.size()));
  }
  if (set_.n_units == 0 || set_.n_units > lines_) set_.n_units = static_cast<std::int32_t>(lines_);
}

// The measures of an earlier pass over the same file, in place of the reader's own.
void DataFileReader::use_measures(const MeasuredFields& measured) {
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
  cache_buffer_.resize(std::clamp<size_t>(static_cast<size_t>(file_size_), 4096, WRITE_BLOCK));
  std::setvbuf(cache_, cache_buffer_.data(), _IOFBF, cache_buffer_.size());
  cache_file_ = path;
  set_.cache_name = path.substr(shell().scratch_dir.size());
  if (!compute_value_offsets(set_)) return fail(message(88));
  return true;
}

// The listing of the records, kept apart while the measures were listed, goes after them.
bool DataFileReader::copy_built_listing() {
  if (built_listing_ == nullptr) return true;
  std::rewind(built_listing_);
  char buffer[1 << 14];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, built_listing_)) > 0;) {
    std::fwrite(buffer, 1, got, listing_);
  }
  const bool ok = std::ferror(built_listing_) == 0;
  std::fclose(built_listing_);
  built_listing_ = nullptr;
  return ok || fail(format_message(message(61), error_listing_path().c_str()));
}

void DataFileReader::complete_statistics(const std::vector<ShiftedSums>& moments) {
  int max_categories = 2;
  for (size_t i = 0; i < set_.vars.size(); ++i) {
    Variable& v = set_.vars[i];
    v.n_missing += tallies_[i].n_missing;
    v.n_invalid += tallies_[i].n_invalid;
    v.int_digits = std::max(v.int_digits, tallies_[i].int_digits);
    v.decimals = std::max(v.decimals, tallies_[i].decimals);
    v.n_valid = set_.n_units - v.n_missing - v.n_invalid;
    if (v.is_numeric()) complete_moments(v, moments[i], v.kind == QUANTITATIVE && v.weight >= 0);
    if (v.kind == CATEGORIAL) max_categories = std::max(max_categories, v.n_classes);
    v.needs_classes = v.is_numeric();
  }
  set_.max_categories = max_categories;
}

bool DataFileReader::read_records() {
  const bool delimited = set_.delimiter != 0;
  bool has_id = false;
  for (const Variable& v : set_.vars) has_id = has_id || v.kind == ID;
  const std::int64_t declared = set_.n_units > 0 ? set_.n_units : NO_LIMIT;
  tallies_.assign(set_.vars.size(), ColumnTally());
  PassKind kind{delimited && measured_ == nullptr, true};
  if (!kind.measure && delimited) use_measures(*measured_);
  // An ID's place in the record is as wide as its widest text: a file with IDs is measured before
  // its records are built, any other while they are.
  if (kind.measure && has_id) {
    if (!pass(PassKind{true, false}, declared)) return false;
    end_measures();
    tallies_.assign(set_.vars.size(), ColumnTally());
    kind.measure = false;
  }
  // The records' listing follows the measures': kept apart while both are made (without a
  // temporary file, in the order the lines come).
  if (kind.measure) built_listing_ = std::tmpfile();
  if (!create_cache()) return false;
  statistics_ = std::make_unique<RecordStatistics>(set_);
  const std::int64_t limit = delimited && !kind.measure ? set_.n_units : declared;
  if (!pass(kind, limit)) return false;
  if (kind.measure) end_measures();
  if (!copy_built_listing()) return false;
  if (delimited && lines_ < set_.n_units) {
    // The file has fewer records than it had when it was measured.
    append_to_listing(format_message(message(141), static_cast<int>(set_.n_units), static_cast<int>(lines_)));
  }
  return true;
}

int DataFileReader::run() {
  if (set_.vars.empty()) {
    fail(format_message(message(89), 1, "VARIABLE"));
    return -1;
  }
  {
    LineChunkSource probe;
    if (!probe.open(set_.data_path)) {
      fail(input_open_message(set_.data_path, probe.open_result()));
      return -1;
    }
  }
  if (starts_as_utf16(set_.data_path)) {
    fail(format_message(message(UTF16_MESSAGE), set_.data_path.c_str()));
    return -1;
  }
  std::error_code size_error;
  file_size_ = std::filesystem::file_size(set_.data_path, size_error);
  if (size_error) file_size_ = 0;
  const std::string listing_path = error_listing_path();
  listing_ = recreate_exclusive_file(listing_path).release();
  if (listing_ == nullptr) {
    fail(format_message(message(62), listing_path.c_str()));
    return -1;
  }
  bool ok = false;
  try {
    ok = read_records();
  } catch (const std::bad_alloc&) {
    ok = fail(message(88));
  }
  if (built_listing_ != nullptr) std::fclose(built_listing_);
  built_listing_ = nullptr;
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
  set_.n_units = static_cast<std::int32_t>(stored_);
  for (Variable& v : set_.vars) v.display_width = v.width;
  complete_statistics(statistics_->finish(set_));
  if (compute_classes(set_, false, false) != 0) return errors_;
  set_output_formats(set_);
  if (shell().settings.test_table) write_documentation_table(set_);
  return errors_;
}

}  // namespace

std::string error_listing_path() { return shell().scratch_dir + "errors"; }

void set_reading_plan(const ReadingPlan& chosen) { plan() = chosen; }

const ReadingPlan& reading_plan() { return plan(); }

int reading_threads() {
  if (plan().threads > 0) return plan().threads;
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, 16u));
}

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
