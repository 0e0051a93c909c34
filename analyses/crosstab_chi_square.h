#pragma once
// The chi-square test of a two-way table, over plain arrays: the rows and columns with a non-zero
// total take part, each expected count is rounded to a whole number before it is used, and the
// tail probability is the package's closed-form approximation.

namespace kolm {

struct ChiSquare {
  bool tested = false;          // false: fewer than two occurring rows or columns (df 0)
  double chi2 = 0.0;
  int df = 0;
  bool has_probability = false;  // the probability is given only for a chi-square above 1e-7
  double probability = 0.0;
  bool small_expected = false;   // some rounded expected count below 5
};

// cells: rows x cols values, row after row (no margins). Expected counts are
// (int)(row total x column total / N + 0.5); cells whose expected count rounds to 0 add nothing.
ChiSquare chi_square_test(const double* cells, int rows, int cols);

// 10^(-(e^2)/4) with e = sqrt(chi2) + 7/6 - sqrt(df).
double chi_square_probability(double chi2, int df);

}  // namespace kolm
