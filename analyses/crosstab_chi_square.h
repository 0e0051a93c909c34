#pragma once
// Pearson's chi-square test of a two-way table, over plain arrays: the rows and columns with a
// non-zero total take part, every cell of them with its exact expected count, and the tail
// probability is that of the chi-square distribution. Weighted sums are taken as frequencies.

namespace kolm {

struct ChiSquare {
  bool tested = false;           // false: fewer than two occurring rows or columns (df 0)
  bool no_weight = false;        // nothing in the table: every case weighs 0 (no test either)
  double chi2 = 0.0;
  int df = 0;
  double probability = 0.0;      // of a chi-square at least this large, when tested
  bool small_expected = false;   // some expected count below 5
};

// cells: rows x cols values, row after row (no margins). The expected count of a cell is
// row total x column total / N.
ChiSquare chi_square_test(const double* cells, int rows, int cols);

}  // namespace kolm
