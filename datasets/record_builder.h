#pragma once
// Turning the field texts of one data record into a cache record: numbers checked and converted,
// category codes looked up, codes for missing and invalid values, and a listing line for each
// value that could not be read. A builder keeps what it finds in the tallies of the stretch of
// records it is given, so that several builders may work on one data set at once.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datasets/data_set.h"

namespace kolm {

// What the records of one stretch told of a variable; stretches are merged in file order.
struct ColumnTally {
  std::int32_t n_missing = 0;
  std::int32_t n_invalid = 0;
  int int_digits = 0;  // QUANTITATIVE: the widest whole part and the most decimals read
  int decimals = 0;
  int width = 0;       // the widest trimmed field text, at most MAX_ID_WIDTH (delimited files)
};

// Where a builder puts its findings: one tally per variable, the listing text and its count.
struct StretchFindings {
  std::vector<ColumnTally> tallies;
  std::string listing;
  int errors = 0;

  void reset(size_t variables);
  void merge_into(std::vector<ColumnTally>& totals) const;
};

class RecordBuilder {
 public:
  // set is only read while records are built.
  explicit RecordBuilder(const DataSet& set);

  std::vector<std::string_view> texts;  // the field text of each variable, set by the caller

  // Fills record (set.record_size bytes) from texts; record_number names it in the listing.
  void build(std::int64_t record_number, unsigned char* record, StretchFindings& findings);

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
  unsigned char* at(size_t i) const { return record_ + set_.value_offsets[i]; }
  int code_index(size_t i, std::string_view text) const;

  // A variable's category codes of at most 8 characters, lower-cased into one word each, so that
  // a code is found by comparing words; empty when a code is longer.
  struct PackedCodes {
    std::vector<std::uint64_t> words;
    std::vector<std::uint8_t> lengths;
  };
  std::vector<PackedCodes> packed_;

  const DataSet& set_;
  double missing_d_, invalid_d_;
  std::int32_t missing_i_, invalid_i_;
  unsigned char* record_ = nullptr;
  StretchFindings* findings_ = nullptr;
  std::int64_t record_number_ = 0;
  bool record_listed_ = false;
};

// Appends text to listing as one line, whether or not it ends with its own line end.
void append_listing_line(std::string& listing, std::string_view text);

}  // namespace kolm
