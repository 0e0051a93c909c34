#include "datasets/record_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/number_text.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/moments.h"
#include "platform/byte_io.h"

namespace kolm {
namespace {

enum ValueStatus : unsigned char { VALID, MISSING, INVALID };

// Listing texts of the reader beyond the ones of the published table.
constexpr int INVALID_CODE_MESSAGE = 862;  // variable number, long name, text
constexpr int MISSING_CODE_MESSAGE = 863;  // variable number, long name, text

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr size_t PACKED_CODE = 8;

// text (at most PACKED_CODE characters) lower-cased into one word.
std::uint64_t packed_word(std::string_view text) {
  std::uint64_t word = 0;
  for (size_t k = 0; k < text.size(); ++k) {
    word |= static_cast<std::uint64_t>(static_cast<unsigned char>(ascii_lower(text[k]))) << (8 * k);
  }
  return word;
}

// A number written with a decimal comma, as the number check reads it: the comma becomes a point
// in buffer (MAX_NUMBER_TEXT + 1 characters). A text too long for a number is left as it is.
std::string_view with_decimal_point(std::string_view text, char* buffer) {
  const std::string_view trimmed = trim_blanks(text);
  if (trimmed.size() > MAX_NUMBER_TEXT || trimmed.find(',') == std::string_view::npos) return text;
  for (size_t k = 0; k < trimmed.size(); ++k) buffer[k] = trimmed[k] == ',' ? '.' : trimmed[k];
  return std::string_view(buffer, trimmed.size());
}

}  // namespace

void append_listing_line(std::string& listing, std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  listing.append(text);
  listing.push_back('\n');
}

void StretchFindings::reset(size_t variables) {
  tallies.assign(variables, ColumnTally());
  listing.clear();
  errors = 0;
}

void StretchFindings::merge_into(std::vector<ColumnTally>& totals) const {
  for (size_t i = 0; i < tallies.size() && i < totals.size(); ++i) {
    ColumnTally& t = totals[i];
    const ColumnTally& s = tallies[i];
    t.n_missing += s.n_missing;
    t.n_invalid += s.n_invalid;
    t.int_digits = std::max(t.int_digits, s.int_digits);
    t.decimals = std::max(t.decimals, s.decimals);
    t.width = std::max(t.width, s.width);
  }
}

RecordBuilder::RecordBuilder(const DataSet& set) : set_(set) {
  const Settings& s = shell().settings;
  missing_d_ = s.missing_value_code;
  invalid_d_ = s.invalid_value_code;
  missing_i_ = s.missing_value_int;
  invalid_i_ = s.invalid_value_int;
  texts.assign(set.vars.size(), std::string_view());
  packed_.resize(set.vars.size());
  for (size_t i = 0; i < set.vars.size(); ++i) {
    const Variable& v = set.vars[i];
    if (v.kind != CATEGORIAL) continue;
    PackedCodes packed;
    bool short_codes = true;
    for (const std::string& code : v.category_codes) {
      short_codes = short_codes && code.size() <= PACKED_CODE;
      if (!short_codes) break;
      packed.words.push_back(packed_word(code));
      packed.lengths.push_back(static_cast<std::uint8_t>(code.size()));
    }
    if (short_codes) packed_[i] = std::move(packed);
  }
}

// The first category code of variable i that equals text without regard to case, or -1.
int RecordBuilder::code_index(size_t i, std::string_view text) const {
  const PackedCodes& packed = packed_[i];
  const std::vector<std::string>& codes = set_.vars[i].category_codes;
  if (packed.words.size() == codes.size()) {
    if (text.size() > PACKED_CODE) return -1;
    const std::uint64_t word = packed_word(text);
    for (size_t c = 0; c < packed.words.size(); ++c) {
      if (packed.words[c] == word && packed.lengths[c] == text.size()) return static_cast<int>(c);
    }
    return -1;
  }
  for (size_t c = 0; c < codes.size(); ++c) {
    if (same_text_nocase(text, codes[c])) return static_cast<int>(c);
  }
  return -1;
}

void RecordBuilder::build(std::int64_t record_number, unsigned char* record, StretchFindings& findings) {
  record_ = record;
  findings_ = &findings;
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
}

void RecordBuilder::list_value(size_t i, std::string_view text, int message_number) {
  ++findings_->errors;
  if (!record_listed_) {
    findings_->listing += format_text("Rec. %lld:\n", static_cast<long long>(record_number_));
    record_listed_ = true;
  }
  const std::string shown(text);
  append_listing_line(findings_->listing, format_message(message(message_number), static_cast<int>(i) + 1,
                                                         set_.vars[i].long_name.c_str(), shown.c_str()));
}

bool RecordBuilder::is_missing_text(std::string_view text) const {
  const std::string_view trimmed = trim_blanks(text);
  for (const std::string& missing : set_.missing_texts) {
    if (same_text_nocase(trimmed, missing)) return true;
  }
  return false;
}

void RecordBuilder::store_missing(size_t i) {
  ++findings_->tallies[i].n_missing;
  if (set_.vars[i].kind == QUANTITATIVE) put_le_double(at(i), missing_d_);
  else put_le32(at(i), missing_i_);
}

void RecordBuilder::bad_value(size_t i, std::string_view text) {
  ++findings_->tallies[i].n_invalid;
  list_value(i, text, 139);
}

// A value written in the data that equals the configured missing or invalid code is read as that
// code, so that the load, the statistics and every report count it alike; the listing says so.
// Returns true when value was such a code (it is stored, counted and listed).
bool RecordBuilder::code_value(size_t i, std::string_view text, double value, double missing, double invalid) {
  const bool quantitative = set_.vars[i].kind == QUANTITATIVE;
  if (value == missing) {
    ++findings_->tallies[i].n_missing;
    list_value(i, text, MISSING_CODE_MESSAGE);
    if (quantitative) put_le_double(at(i), missing_d_);
    else put_le32(at(i), missing_i_);
    return true;
  }
  if (value == invalid) {
    ++findings_->tallies[i].n_invalid;
    list_value(i, text, INVALID_CODE_MESSAGE);
    if (quantitative) put_le_double(at(i), invalid_d_);
    else put_le32(at(i), invalid_i_);
    return true;
  }
  return false;
}

void RecordBuilder::quantitative(size_t i, std::string_view text) {
  const Variable& v = set_.vars[i];
  ColumnTally& tally = findings_->tallies[i];
  double value = 0;
  // The listing shows the text as written, also when a decimal comma was read as a point.
  const std::string_view written = trim_blanks(text);
  char converted[MAX_NUMBER_TEXT + 1];
  if (set_.decimal_comma) text = with_decimal_point(text, converted);
  RealMarks marks;
  const NumberCheck check = check_real(text, value, &marks);
  if (check == NumberCheck::Bad) {
    bad_value(i, written);
    put_le_double(at(i), invalid_d_);
    return;
  }
  if (check == NumberCheck::Blank || value == set_.missing_value) {
    ++tally.n_missing;
    put_le_double(at(i), missing_d_);
    return;
  }
  if (v.divisor != 0) value /= v.divisor;
  // Compared as stored: the cache value is what every later pass classifies.
  if (code_value(i, written, value, missing_d_, invalid_d_)) return;
  if (!(std::fabs(value) <= LARGEST_DATA_VALUE)) {  // its square would overflow the sums
    bad_value(i, written);
    put_le_double(at(i), invalid_d_);
    return;
  }
  int before = 0;
  int after = 0;
  fixed_shape(text, marks, before, after);
  tally.int_digits = std::max(tally.int_digits, before);
  tally.decimals = std::max(tally.decimals, after);
  put_le_double(at(i), value);
}

void RecordBuilder::count(size_t i, std::string_view text) {
  std::int32_t value = 0;
  const NumberCheck check = check_whole(text, value);
  if (check == NumberCheck::Bad) {
    bad_value(i, text);
    put_le32(at(i), invalid_i_);
    return;
  }
  if (check == NumberCheck::Blank || value == set_.missing_code) {
    ++findings_->tallies[i].n_missing;
    put_le32(at(i), missing_i_);
    return;
  }
  if (code_value(i, text, value, missing_i_, invalid_i_)) return;
  put_le32(at(i), value);
}

void RecordBuilder::categorial(size_t i, std::string_view text) {
  const Variable& v = set_.vars[i];
  // In fixed columns a code narrower than its field stands among blanks: " 1" in a field of two
  // columns is the code "1". An exact match comes first, so a code written with blanks still counts.
  const std::string_view trimmed = set_.delimiter == 0 ? trim_blanks(text) : text;
  for (std::string_view candidate : {text, trimmed}) {
    const int c = code_index(i, candidate);
    if (c >= 0) {
      put_le32(at(i), c);
      return;
    }
    if (trimmed.size() == text.size()) break;
  }
  // Files written by other programs hold a category's text where it is too long for a code.
  if (set_.labels_in_data) {
    const std::string_view label = trim_blanks(text);
    for (size_t c = 0; c < v.category_labels.size(); ++c) {
      if (same_text_nocase(label, v.category_labels[c])) {
        put_le32(at(i), static_cast<std::int32_t>(c));
        return;
      }
    }
  }
  if (trim_blanks(text).empty() || leading_whole(text) == set_.missing_code) {
    ++findings_->tallies[i].n_missing;
    put_le32(at(i), missing_i_);
    return;
  }
  // A number that is no category code is invalid, or the code it equals.
  std::int32_t number = 0;
  std::string_view digits = text;
  if (check_whole(digits, number) == NumberCheck::Good && code_value(i, digits, number, missing_i_, invalid_i_)) {
    return;
  }
  bad_value(i, text);
  put_le32(at(i), invalid_i_);
}

void RecordBuilder::id(size_t i, std::string_view text) {
  const size_t slot = static_cast<size_t>(set_.vars[i].width) + 1;
  const std::string_view kept = trim_blanks(text).substr(0, slot - 1);
  std::memset(at(i), 0, slot);
  std::memcpy(at(i), kept.data(), kept.size());
}

}  // namespace kolm
