#pragma once
// Eigen decomposition of the symmetric matrix of a factorial analysis: Householder reduction to
// tridiagonal form, then QL iterations with implicit shifts, eigenvectors accumulated.
// Plain arrays, no files, no reports.

#include "core/status.h"

namespace kolm {

// Status of a decomposition that gave up: more than EIGEN_MAX_ITERATIONS QL sweeps for one
// eigenvalue. message_buffer then holds message 599.
constexpr Status STATUS_NO_CONVERGENCE = 599;
constexpr int EIGEN_MAX_ITERATIONS = 30;

// Eigenvalues at or below this count as zero when the factors to keep are counted.
constexpr double EIGEN_RETAIN_THRESHOLD = 0.00001;

// Diagonalises the symmetric n x n matrix `a` (row-major, both triangles filled) in place.
// On STATUS_OK, eigenvalues[0..n-1] are in decreasing order (equal values keep the order in
// which the QL iterations found them) and row i of `a` is the unit eigenvector of eigenvalues[i].
// `work` (n reals) receives the off-diagonal of the tridiagonal form and is then used by the
// iterations. On STATUS_NO_CONVERGENCE the contents of `a` and `eigenvalues` are undefined.
Status diagonalise_symmetric(double* a, int n, double* eigenvalues, double* work);

// Number of leading eigenvalues greater than EIGEN_RETAIN_THRESHOLD, counting from the largest and
// stopping at the first that is not; `trace` receives their sum.
int count_retained_factors(const double* eigenvalues, int n, double& trace);

}  // namespace kolm
