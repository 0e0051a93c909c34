#include "analyses/crosstab_chi_square.h"

#include <cmath>
#include <vector>

namespace kolm {

double chi_square_probability(double chi2, int df) {
  const double e = std::sqrt(chi2) + 1.1666666666666667 - std::sqrt(static_cast<double>(df));
  return std::pow(10.0, -(e * e) / 4.0);
}

ChiSquare chi_square_test(const double* cells, int rows, int cols) {
  ChiSquare result;
  std::vector<double> row_total(static_cast<size_t>(rows), 0.0);
  std::vector<double> col_total(static_cast<size_t>(cols), 0.0);
  double n = 0.0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const double x = cells[static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c)];
      row_total[static_cast<size_t>(r)] += x;
      col_total[static_cast<size_t>(c)] += x;
      n += x;
    }
  }
  int r_used = 0;
  int c_used = 0;
  for (double t : row_total) r_used += t != 0.0;
  for (double t : col_total) c_used += t != 0.0;
  result.df = (r_used - 1) * (c_used - 1);
  if (r_used == 0 || c_used == 0 || result.df <= 0) {
    result.df = 0;
    return result;
  }
  result.tested = true;
  for (int r = 0; r < rows; ++r) {
    if (row_total[static_cast<size_t>(r)] == 0.0) continue;
    for (int c = 0; c < cols; ++c) {
      if (col_total[static_cast<size_t>(c)] == 0.0) continue;
      // Truncated as a conversion to int would, without its overflow on large weighted sums.
      const double expected =
          std::trunc(row_total[static_cast<size_t>(r)] * col_total[static_cast<size_t>(c)] / n + 0.5);
      if (expected < 5.0) result.small_expected = true;
      if (expected == 0.0) continue;
      const double d = cells[static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c)] - expected;
      result.chi2 += d * d / expected;
    }
  }
  if (result.chi2 > 0.0000001) {
    result.has_probability = true;
    result.probability = chi_square_probability(result.chi2, result.df);
  }
  return result;
}

}  // namespace kolm
