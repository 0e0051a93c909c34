/*
 * Sums up numeric variables straight from the bytes of cache records. The constructor copies
 * offsets and starting totals into one column per numeric variable, so add works on the record and
 * the columns alone. The set sees new totals only after finish, which finds variables by index:
 * their order must not change in between.
 */
#include "datasets/record_statistics.h"

#include "core/shell_state.h"
#include "datasets/value_range.h"
#include "platform/byte_io.h"

namespace kolm {

RecordStatistics::RecordStatistics(const DataSet& set) {
  const Settings& s = shell().settings;
  missing_d_ = s.missing_value_code;
  invalid_d_ = s.invalid_value_code;
  missing_i_ = s.missing_value_int;
  invalid_i_ = s.invalid_value_int;
  for (size_t i = 0; i < set.vars.size(); ++i) {
    const Variable& v = set.vars[i];
    if (!v.is_numeric()) continue;
    Column c;
    c.variable = i;
    c.offset = set.value_offsets[i];
    c.real = v.kind == QUANTITATIVE;
    c.min = v.min;  // as the description left them: the sums go on from there
    c.max = v.max;
    c.sum = v.sum;
    c.total_weight = v.total_weight;
    // A COUNT variable is counted unit by unit, whatever weight it names.
    c.weighted = v.kind == QUANTITATIVE && v.weight >= 0;
    if (c.weighted) {
      const auto w = static_cast<size_t>(v.weight);
      c.weight_offset = set.value_offsets[w];
      c.weight_real = set.vars[w].kind == QUANTITATIVE;
    }
    columns_.push_back(c);
  }
}

inline double RecordStatistics::value(const unsigned char* record, int offset, bool real) const {
  // The signed cast keeps negative counts: bytes FF FF FF FF give -1. A double holds any 32-bit
  // whole number exactly, so comparing with the codes stays exact.
  return real ? get_le_double(record + offset) : static_cast<double>(static_cast<std::int32_t>(get_le32(record + offset)));
}

inline bool RecordStatistics::valid(double x, bool real) const {
  return real ? x != missing_d_ && x != invalid_d_ : x != missing_i_ && x != invalid_i_;
}

void RecordStatistics::add(const unsigned char* record) {
  for (Column& c : columns_) {
    const double x = value(record, c.offset, c.real);
    if (!valid(x, c.real)) continue;
    widen_range(c.min, c.max, x);
    c.sum += x;
    if (!c.weighted) {
      c.sums.add(x, 1.0);
      continue;
    }
    // A unit whose weight is a code counts in the sum and the range, not in the moments.
    const double w = value(record, c.weight_offset, c.weight_real);
    if (!valid(w, c.weight_real)) continue;
    // With x = 4 and w = 2, sum grows by 4, not 8, and total_weight by 2.
    c.sums.add(x, w);
    c.total_weight += w;
  }
}

void RecordStatistics::add_block(const unsigned char* records, std::int64_t count, int record_size) {
  // The 64-bit r keeps the byte offset from overflowing in blocks beyond 2 GB.
  for (std::int64_t r = 0; r < count; ++r) add(records + r * record_size);
}

const std::vector<ShiftedSums>& RecordStatistics::finish(DataSet& set) const {
  // Non-numeric variables keep empty sums here. The returned reference is to this member, so
  // another finish overwrites it.
  sums_.assign(set.vars.size(), ShiftedSums());
  for (const Column& c : columns_) {
    Variable& v = set.vars[c.variable];
    v.min = c.min;
    v.max = c.max;
    v.sum = c.sum;
    v.total_weight = c.total_weight;
    sums_[c.variable] = c.sums;
  }
  return sums_;
}

}  // namespace kolm
