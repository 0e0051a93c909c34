#pragma once
// The part of a .PCS file that a factorial analysis appends when it keeps object coordinates:
// the inertia of the kept factors, the label width, the digits and decimals of its report's
// values, the record length, one record per object (label, relative mass, coordinates), and for
// principal components the standard deviation of every column.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kolm {

struct PcsSummary {
  double inertia = 0;      // sum of the kept factors' eigenvalues
  int label_width = 0;     // Lo: a label field holds Lo + 1 bytes
  int value_digits = 0;    // D
  int value_decimals = 0;  // P
  int record_length = 0;   // Lo + 8 x f + 9
};

// Reads the fields after the column names; false on a short read or a record length that does not
// match f factors.
bool read_pcs_summary(std::FILE* file, int f, PcsSummary& out);

// The object records: labels in one buffer of (Lo + 1)-byte fields, always terminated.
struct PcsObjects {
  std::int64_t count = 0;
  int label_size = 0;  // Lo + 1
  std::vector<char> labels;
  std::vector<double> masses;  // count
  std::vector<double> coords;  // count x f
  const char* label(std::int64_t o) const { return labels.data() + o * label_size; }
};

// Whether the rest of the file holds count records (and, for principal components, spreads of
// n_spreads columns): checked before the arrays are made, so a damaged head claiming millions of
// objects is refused as short rather than allocated for.
bool pcs_records_fit(std::FILE* file, const PcsSummary& summary, std::int64_t count, int n_spreads);

// Reads count records of f coordinates; false on a short read (out holds what was read). Throws
// std::bad_alloc when the arrays do not fit.
bool read_pcs_objects(std::FILE* file, const PcsSummary& summary, int f, std::int64_t count, PcsObjects& out);

// The standard deviations of n columns that follow the records of a principal components analysis.
bool read_pcs_spreads(std::FILE* file, int n, std::vector<double>& out);

}  // namespace kolm
