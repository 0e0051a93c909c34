/*
 * Checks diagonalise_symmetric and count_retained_factors with matrices whose answers can be had
 * another way. Generators build symmetric matrices, either random or from chosen eigenvalues, and
 * check_decomposition sends each through the solver and compares the result with a separate Jacobi
 * routine and with the input itself. Matrices are flat row-major vectors, and the solver's
 * eigenvectors are read as rows. Further tests cover tie order, non-finite input and the cut-off
 * for retained factors.
 */
#include "analyses/eigen_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "support/scripted_ui.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "core/diagnostics.h"

namespace kolm {
namespace {

using Mat = std::vector<double>;  // row-major n x n

// The cast comes before the multiplication, so the offset is computed in size_t and not in int.
double& at(Mat& m, int n, int i, int j) { return m[static_cast<size_t>(i) * n + j]; }
double at(const Mat& m, int n, int i, int j) { return m[static_cast<size_t>(i) * n + j]; }

// Eigenvalues by plain cyclic Jacobi rotations: slow but independent of the solver under test.
std::vector<double> jacobi_eigenvalues(Mat a, int n) {
  // Each sweep visits every pair above the diagonal once. The loop ends early only when the sum of
  // squares is exactly 0.0, which tiny entries reach by underflow; otherwise the 100 sweeps bound
  // it.
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0.0;
    for (int p = 0; p < n; ++p)
      for (int q = p + 1; q < n; ++q) off += at(a, n, p, q) * at(a, n, p, q);
    if (off == 0.0) break;
    for (int p = 0; p < n; ++p) {
      for (int q = p + 1; q < n; ++q) {
        const double apq = at(a, n, p, q);
        // An entry that is already zero needs no rotation, and dividing by it below would spoil
        // theta.
        if (apq == 0.0) continue;
        const double theta = (at(a, n, q, q) - at(a, n, p, p)) / (2.0 * apq);
        // This is the smaller root of t*t + 2*theta*t - 1 = 0, so the angle stays within 45
        // degrees. For {2, 1, 1, 2} theta is 0, t is 1, and the diagonal becomes 1 and 3. Zero
        // must count as positive here, or t would lose its sign.
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const double c = 1.0 / std::sqrt(t * t + 1);
        const double s = t * c;
        for (int k = 0; k < n; ++k) {  // A <- A J (columns p, q)
          // Both old values are read before either is written, since each new one depends on both.
          const double akp = at(a, n, k, p), akq = at(a, n, k, q);
          at(a, n, k, p) = c * akp - s * akq;
          at(a, n, k, q) = s * akp + c * akq;
        }
        for (int k = 0; k < n; ++k) {  // A <- J^T A (rows p, q)
          const double apk = at(a, n, p, k), aqk = at(a, n, q, k);
          at(a, n, p, k) = c * apk - s * aqk;
          at(a, n, q, k) = s * apk + c * aqk;
        }
      }
    }
  }
  std::vector<double> values(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) values[static_cast<size_t>(i)] = at(a, n, i, i);
  // Decreasing order, because the caller compares with the solver's values index by index.
  std::sort(values.begin(), values.end(), std::greater<>());
  return values;
}

// A random orthogonal matrix by Gram-Schmidt on random rows.
Mat random_orthogonal(int n, std::mt19937_64& rng) {
  std::normal_distribution<double> normal;
  Mat q(static_cast<size_t>(n) * n);
  for (double& v : q) v = normal(rng);
  for (int i = 0; i < n; ++i) {
    // The second pass removes the components along earlier rows that rounding leaves after the
    // first.
    for (int pass = 0; pass < 2; ++pass) {
      for (int j = 0; j < i; ++j) {
        double dot = 0.0;
        for (int k = 0; k < n; ++k) dot += at(q, n, i, k) * at(q, n, j, k);
        for (int k = 0; k < n; ++k) at(q, n, i, k) -= dot * at(q, n, j, k);
      }
    }
    double norm = 0.0;
    for (int k = 0; k < n; ++k) norm += at(q, n, i, k) * at(q, n, i, k);
    for (int k = 0; k < n; ++k) at(q, n, i, k) /= std::sqrt(norm);
  }
  return q;
}

// Q^T diag(values) Q: a symmetric matrix with exactly the given eigenvalues.
Mat with_eigenvalues(const std::vector<double>& values, std::mt19937_64& rng) {
  const int n = static_cast<int>(values.size());
  const Mat q = random_orthogonal(n, rng);
  Mat a(static_cast<size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k) at(a, n, i, j) += at(q, n, k, i) * values[static_cast<size_t>(k)] * at(q, n, k, j);
  // The two mirrored sums multiply in a different order and can differ in the last bit, so the
  // lower triangle is copied over the upper.
  for (int i = 0; i < n; ++i)  // exact symmetry, as the engine builds it
    for (int j = 0; j < i; ++j) at(a, n, j, i) = at(a, n, i, j);
  return a;
}

Mat random_symmetric(int n, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  Mat a(static_cast<size_t>(n) * n);
  // One draw fills both mirrored places, which makes the symmetry exact.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) at(a, n, i, j) = at(a, n, j, i) = uniform(rng);
  return a;
}

// Checks a decomposition of `original`: decreasing order, eigenvalues equal to Jacobi's, rows
// orthonormal, and V^T diag(l) V rebuilding the matrix; all relative to the matrix's size.
void check_decomposition(const Mat& original, int n) {
  // The solver overwrites its input with the eigenvectors, so it works on a copy and original
  // stays for the comparisons. A failed ASSERT leaves only this helper; the calling test goes on.
  Mat v = original;
  std::vector<double> values(static_cast<size_t>(n)), work(static_cast<size_t>(n));
  ASSERT_EQ(diagonalise_symmetric(v.data(), n, values.data(), work.data()), STATUS_OK);

  double scale = 0.0;
  for (double x : original) scale = std::max(scale, std::fabs(x));
  // With a largest entry of 1, n = 120 gives 1.2e-11, while n = 5 gives 1e-12 because n / 10 is 0
  // and is raised to 1. The 1e-300 floor keeps the tolerance above zero for the all-zero matrix.
  const double tol = 1e-12 * std::max(scale, 1e-300) * std::max(1, n / 10);

  EXPECT_TRUE(std::is_sorted(values.begin(), values.end(), std::greater<>()));
  const std::vector<double> expected = jacobi_eigenvalues(original, n);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(values[size_t(i)], expected[size_t(i)], tol) << "eigenvalue " << i;

  double worst_orth = 0.0, worst_rebuild = 0.0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      double dot = 0.0, rebuilt = 0.0;
      for (int k = 0; k < n; ++k) {
        // The dot product runs along rows i and j, the rebuilt entry down columns i and j, since
        // row k holds eigenvector k.
        dot += at(v, n, i, k) * at(v, n, j, k);
        rebuilt += at(v, n, k, i) * values[size_t(k)] * at(v, n, k, j);
      }
      worst_orth = std::max(worst_orth, std::fabs(dot - (i == j ? 1.0 : 0.0)));
      worst_rebuild = std::max(worst_rebuild, std::fabs(rebuilt - at(original, n, i, j)));
    }
  }
  EXPECT_LE(worst_orth, 1e-12) << "n = " << n;
  EXPECT_LE(worst_rebuild, tol) << "n = " << n;
}

TEST(EigenSolver, RandomSymmetricMatricesOfSeveralSizes) {
  std::mt19937_64 rng(20240607);
  for (int n : {1, 2, 5, 50, 120}) {
    SCOPED_TRACE(n);
    check_decomposition(random_symmetric(n, rng), n);
  }
}

TEST(EigenSolver, RepeatedAndNearZeroEigenvalues) {
  std::mt19937_64 rng(7);
  struct Case {
    const char* what;
    std::vector<double> values;
  };
  std::vector<double> rank_deficient(50, 0.0);  // a correlation matrix of collinear columns
  // Ten values from 5.0 down to 1.4, followed by forty exact zeros.
  for (int i = 0; i < 10; ++i) rank_deficient[size_t(i)] = 5.0 - 0.4 * i;
  std::vector<double> clustered(120);
  // Forty values equal 2.0, forty equal 1e-14, and forty lie 0.003 apart from 0.502 to 0.619.
  for (int i = 0; i < 120; ++i) clustered[size_t(i)] = i % 3 == 0 ? 2.0 : (i % 3 == 1 ? 1e-14 : 0.5 + i * 1e-3);
  const Case cases[] = {
      {"two equal", {3.0, 3.0}},
      {"triple plus distinct", {1.0, 4.0, 4.0, 4.0, -2.0}},
      {"near zero", {2.5, 1e-13, -1e-13, 1.0, 1e-9}},
      {"rank deficient", rank_deficient},
      {"clustered", clustered},
      {"all zero", std::vector<double>(5, 0.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = static_cast<int>(c.values.size());
    // The listed values only shape the matrix; the expected ones come from Jacobi on the built
    // matrix, so rounding in the construction does not count against the solver.
    check_decomposition(with_eigenvalues(c.values, rng), n);
  }
}

TEST(EigenSolver, EqualEigenvaluesKeepTheirOrderWhenSorted) {
  // Diagonal input: the eigenvectors are the unit vectors, found in diagonal order.
  Mat a = {1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 3};
  std::vector<double> values(4), work(4);
  ASSERT_EQ(diagonalise_symmetric(a.data(), 4, values.data(), work.data()), STATUS_OK);
  EXPECT_EQ(values, (std::vector<double>{3, 3, 1, 1}));
  // The diagonal is 1, 3, 1, 3: the threes sit on axes 1 and 3, the ones on 0 and 2. The sign of
  // an eigenvector is free, hence fabs.
  const int expected_axis[] = {1, 3, 0, 2};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::fabs(at(a, 4, i, expected_axis[i])), 1.0) << "row " << i;
}

TEST(EigenSolver, NonFiniteMatrixIsReportedAsNoConvergence) {
  test::ScopedScriptedUi scripted;
  reset_shell();
  shell().program_dir = KOLM_BIN_DIR "/";
  ASSERT_EQ(load_string_table(), STATUS_OK);
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    Mat a = {1.0, bad, bad, 2.0};
    std::vector<double> values(2), work(2);
    // Cleared on each turn, so the text left by the NaN case cannot pass for that of infinity.
    set_message("");
    EXPECT_EQ(diagonalise_symmetric(a.data(), 2, values.data(), work.data()), STATUS_NO_CONVERGENCE);
    EXPECT_EQ(diagnostics().text(), message(599));
    // Without this, two empty texts would satisfy the comparison above.
    EXPECT_FALSE(diagnostics().text().empty());
  }
  free_string_table();
}

TEST(EigenSolver, RetainedFactorsStopAtTheFirstNegligibleEigenvalue) {
  struct Case {
    std::vector<double> values;
    int kept;
    double trace;
  };
  // In the first case the count stops at 1e-6, so the later 2.0 is neither kept nor added to the
  // trace: 3 + 1 = 4.
  const Case cases[] = {
      {{3.0, 1.0, 1e-6, 2.0}, 2, 4.0},
      {{0.5, 0.00001, 0.00001}, 1, 0.5},
      {{-1.0, 2.0}, 0, 0.0},
      {{}, 0, 0.0},
  };
  for (const Case& c : cases) {
    // A start value no case expects shows that the trace is written even when nothing is kept.
    double trace = -1.0;
    EXPECT_EQ(count_retained_factors(c.values.data(), int(c.values.size()), trace), c.kept);
    EXPECT_DOUBLE_EQ(trace, c.trace);
  }
}

}  // namespace
}  // namespace kolm
