/*
 * Computes the statistic in two passes over the cells: the first sums the margins and N, the
 * second adds up each cell's squared deviation divided by its expected count.
 */
#include "analyses/crosstab_chi_square.h"

#include <cstddef>
#include <vector>

#include "analyses/distribution_tails.h"

namespace kolm {

ChiSquare chi_square_test(const double* cells, int rows, int cols) {
  ChiSquare result;
  std::vector<double> row_total(static_cast<std::size_t>(rows), 0.0);
  std::vector<double> col_total(static_cast<std::size_t>(cols), 0.0);
  double n = 0.0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const double x = cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)];
      row_total[static_cast<std::size_t>(r)] += x;
      col_total[static_cast<std::size_t>(c)] += x;
      n += x;
    }
  }
  int r_used = 0;
  int c_used = 0;
  for (double t : row_total) r_used += t != 0.0;
  for (double t : col_total) c_used += t != 0.0;
  result.no_weight = r_used == 0 || c_used == 0;
  // Empty rows and columns do not count: 3 rows by 4 columns with one column empty give 2 x 2 = 4.
  // With nothing used the product is (-1) x (-1) = 1, so the df test alone would not stop an empty
  // table.
  result.df = (r_used - 1) * (c_used - 1);
  if (result.no_weight || result.df <= 0 || !(n > 0.0)) {
    result.df = 0;
    return result;
  }
  result.tested = true;
  for (int r = 0; r < rows; ++r) {
    const double row = row_total[static_cast<std::size_t>(r)];
    // An empty row would make the expected counts 0 and divide by zero below.
    if (row == 0.0) continue;
    for (int c = 0; c < cols; ++c) {
      const double col = col_total[static_cast<std::size_t>(c)];
      if (col == 0.0) continue;
      // For cells 10 20 / 20 10, N is 60 and each expected count is 30 x 30 / 60 = 15, so chi2 is
      // 4 x 25 / 15, about 6.67.
      const double expected = row * col / n;
      if (expected < 5.0) result.small_expected = true;
      const double d = cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)] - expected;
      result.chi2 += d * d / expected;
    }
  }
  result.probability = chi_square_upper_tail(result.chi2, result.df);
  return result;
}

}  // namespace kolm
