#pragma once
// Delimited text files with a heading line and no description (a spreadsheet's CSV or TSV): the
// heading line names the columns, and every value of the file decides each column's kind. The
// result is the description a parameter file would give, so the text reader then reads the data.
//
// Rules: the delimiter is the one of tab, semicolon and comma that the heading line holds most
// often; columns whose cells are all numbers are QUANTITATIVE (whole numbers: COUNT); other columns
// are CATEGORIAL when they hold at most MAX_INFERRED_CATEGORIES distinct texts (case ignored), else
// ID. Empty cells are missing, and so are NA, N/A, NaN, NULL and "." when a column of numbers
// holds them. A semicolon- or tab-separated file whose numbers use a comma and never a point has a
// decimal comma.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datasets/data_reader.h"
#include "datasets/data_set.h"
#include "core/progress.h"

namespace kolm {

constexpr int MAX_INFERRED_CATEGORIES = 50;  // more distinct texts make an ID
constexpr int MAX_FIRST_VALUES = 3;          // values kept per column for a preview
constexpr int MAX_RAGGED_LISTED = 10;        // lines named when the fields do not match the heading

// What the values of one column allow, beyond the kind chosen for it.
struct SampledColumn {
  std::vector<std::string> first_values;  // the first non-empty cells, as written (trimmed)
  std::vector<std::string> categories;    // the distinct values (case ignored), in order; empty when too many
  bool too_many_values = false;           // more than MAX_INFERRED_CATEGORIES distinct values
  bool numeric = false;                   // every cell is a number (or missing)
  bool whole = false;                     // and every number is a whole 32-bit number
  int decimals = 0;                       // the most decimals written
  bool padded = false;                    // a cell has blanks around its text
};

// What a whole pass over the file found.
struct HeadedTextSample {
  std::vector<SampledColumn> columns;
  MeasuredFields measured;         // records and widths, as the reader's first pass finds them
  bool measured_complete = false;  // every record has its fields: measured may replace that pass
};

// The inference fed line by line, so that a file is read once whatever its size and a fuzzer can
// feed a buffer. Lines are changed in place (as the field splitter does).
class HeadedTextSampler {
 public:
  HeadedTextSampler();
  ~HeadedTextSampler();
  HeadedTextSampler(const HeadedTextSampler&) = delete;
  HeadedTextSampler& operator=(const HeadedTextSampler&) = delete;
  // The first line: the delimiter and the column names. False when it is not a heading line
  // (its text in message_buffer, with file naming the file).
  bool heading(char* line, size_t length, const std::string& file);
  // Each further line; too_long: the line was longer than the package reads (it is then empty).
  void add(char* line, size_t length, bool too_long);
  // The description (headings set, delimiter, variables, missing texts...) into set, whose other
  // fields are left as they are. False with the text in message_buffer for lines whose fields do
  // not match the heading line or a file without values.
  bool finish(DataSet& set, HeadedTextSample& sample, const std::string& file);

  int delimiter() const { return delimiter_; }

  // Stretches of the file sampled apart (on several threads) and merged in file order give what
  // one sampler fed every line gives. A stretch's sampler starts from the one that read the
  // heading line, at the data record first_record (1 for the line after the heading).
  void start_stretch(const HeadedTextSampler& headed, std::int64_t first_record);
  // Takes in what a sampler of the stretch that follows found.
  void merge(const HeadedTextSampler& later);

 private:
  struct Tally;
  void add_cell(Tally& t, std::string_view field);
  static void merge_tally(Tally& into, const Tally& later);
  static void track_distinct(Tally& t, std::string_view text);

  int delimiter_ = 0;
  std::vector<std::string> names_;
  std::vector<Tally> tallies_;
  std::vector<std::string_view> fields_;
  std::int32_t records_ = 0;
  std::int32_t data_lines_ = 0;  // lines with at least one field
  int line_number_ = 1;
  bool complete_ = true;
  bool hash_in_ragged_ = false;
  std::vector<std::pair<int, int>> ragged_;  // line number, fields (the first few)
  std::int64_t n_ragged_ = 0;
};

// Whether path begins with the heading line of a delimited file (decided by its first line: names
// separated by tabs, semicolons or commas, none of them a number).
bool is_headed_text(const std::string& path);

// Describes data_set.data_path from its content. STATUS_OK, or STATUS_FAIL with the reason
// reported; progress (stage "describing") may stop it.
int describe_headed_text(DataSet& data_set, HeadedTextSample& sample, Progress* progress = nullptr);

// Makes variable i of a described file of the given kind, when its values allow it (a preview's
// change). False (nothing changed) otherwise.
bool change_inferred_kind(DataSet& data_set, const HeadedTextSample& sample, int i, int kind);

// Whether the values of a sampled column allow the kind.
bool kind_fits(const SampledColumn& column, int kind);

}  // namespace kolm
