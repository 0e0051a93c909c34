#include "analyses/eigen_solver.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <vector>

#include "core/shell_state.h"
#include "core/string_table.h"

namespace kolm {
namespace {

// sqrt(x^2 + y^2) without overflow or destructive underflow: the smaller magnitude is divided by
// the larger before squaring.
double stable_hypot(double x, double y) {
  const double ax = std::fabs(x);
  const double ay = std::fabs(y);
  if (ax > ay) {
    const double q = ay / ax;
    return ax * std::sqrt(1.0 + q * q);
  }
  if (ay == 0.0) return 0.0;
  const double q = ax / ay;
  return ay * std::sqrt(1.0 + q * q);
}

class Matrix {
 public:
  Matrix(double* data, int n) : data_(data), n_(static_cast<std::size_t>(n)) {}
  double* row(int i) const { return data_ + static_cast<std::size_t>(i) * n_; }
  double& at(int i, int j) const { return row(i)[j]; }

 private:
  double* data_;
  std::size_t n_;
};

// One Householder step on row i: annihilates a(i, 0..i-2) by the reflection P = I - u u^T / H
// applied on both sides, working on the lower triangle only. Row i keeps u, column i keeps u / H
// for the accumulation of the transformation. Returns H (0 when the row needed no reflection).
double householder_step(const Matrix& a, int i, double* e) {
  const int l = i - 1;
  double* u = a.row(i);
  if (l == 0) {
    e[i] = u[0];
    return 0.0;
  }
  double scale = 0.0;  // scaling by the row's size keeps the squares in range
  for (int k = 0; k <= l; ++k) scale += std::fabs(u[k]);
  if (scale == 0.0) {
    e[i] = u[l];
    return 0.0;
  }
  double h = 0.0;
  for (int k = 0; k <= l; ++k) {
    u[k] /= scale;
    h += u[k] * u[k];
  }
  const double f = u[l];
  const double g = f >= 0.0 ? -std::sqrt(h) : std::sqrt(h);  // sign chosen against cancellation
  e[i] = scale * g;
  h -= f * g;
  u[l] = f - g;

  // p = A u / H (into e[0..l]) and K = u^T p / 2H.
  double u_dot_p = 0.0;
  for (int j = 0; j <= l; ++j) {
    a.at(j, i) = u[j] / h;
    const double* rj = a.row(j);
    double s = 0.0;
    for (int k = 0; k <= j; ++k) s += rj[k] * u[k];
    for (int k = j + 1; k <= l; ++k) s += a.at(k, j) * u[k];
    e[j] = s / h;
    u_dot_p += e[j] * u[j];
  }
  const double half_k = u_dot_p / (h + h);

  // A' = A - q u^T - u q^T with q = p - K u (q overwrites p in e).
  for (int j = 0; j <= l; ++j) {
    const double uj = u[j];
    const double qj = e[j] - half_k * uj;
    e[j] = qj;
    double* rj = a.row(j);
    for (int k = 0; k <= j; ++k) rj[k] -= uj * e[k] + qj * u[k];
  }
  return h;
}

// Reduces `a` to tridiagonal form T = Q^T A Q: diagonal into d, sub-diagonal into e (e[i] couples
// i-1 and i, e[0] = 0), and replaces `a` by Q^T, so that row j of `a` is the j-th basis vector.
void reduce_to_tridiagonal(const Matrix& a, int n, double* d, double* e, std::vector<double>& g) {
  for (int i = n - 1; i > 0; --i) d[i] = householder_step(a, i, e);
  d[0] = 0.0;
  e[0] = 0.0;

  // Accumulate Q = P(n-1) ... P(1) from the inside out; row sweeps keep the access contiguous.
  for (int i = 0; i < n; ++i) {
    const int l = i - 1;
    if (d[i] != 0.0) {
      std::fill(g.begin(), g.begin() + i, 0.0);
      const double* u = a.row(i);
      for (int k = 0; k <= l; ++k) {
        const double uk = u[k];
        const double* rk = a.row(k);
        for (int j = 0; j <= l; ++j) g[static_cast<std::size_t>(j)] += uk * rk[j];
      }
      for (int k = 0; k <= l; ++k) {
        const double vk = a.at(k, i);
        double* rk = a.row(k);
        for (int j = 0; j <= l; ++j) rk[j] -= g[static_cast<std::size_t>(j)] * vk;
      }
    }
    d[i] = a.at(i, i);
    a.at(i, i) = 1.0;
    for (int j = 0; j <= l; ++j) a.at(j, i) = a.at(i, j) = 0.0;
  }
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) std::swap(a.at(i, j), a.at(j, i));
  }
}

// Applies the plane rotation of the QL sweep to basis rows i and i+1.
void rotate_rows(const Matrix& z, int n, int i, double s, double c) {
  double* lo = z.row(i);
  double* hi = z.row(i + 1);
  for (int k = 0; k < n; ++k) {
    const double f = hi[k];
    hi[k] = s * lo[k] + c * f;
    lo[k] = c * lo[k] - s * f;
  }
}

// QL iterations with implicit shifts on the tridiagonal (d, e), rotating the rows of z.
// e[i] couples i-1 and i on entry. Returns false when one eigenvalue needs too many sweeps.
bool tridiagonal_ql(double* d, double* e, int n, const Matrix& z) {
  for (int i = 1; i < n; ++i) e[i - 1] = e[i];
  e[n - 1] = 0.0;
  // An off-diagonal element is negligible at rounding level of its neighbours or of the whole
  // matrix: a purely relative test never deflates between tiny eigenvalues of a larger matrix.
  double norm = 0.0;
  for (int i = 0; i < n; ++i) norm = std::max(norm, std::fabs(d[i]) + std::fabs(e[i]));
  for (int l = 0; l < n; ++l) {
    int sweeps = 0;
    for (;;) {
      // The block starting at l ends at the first negligible off-diagonal element.
      int m = l;
      for (; m < n - 1; ++m) {
        const double dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
        if (std::fabs(e[m]) <= DBL_EPSILON * std::max(dd, norm)) break;
      }
      if (m == l) break;
      if (sweeps++ == EIGEN_MAX_ITERATIONS) return false;

      // Wilkinson-type shift from the leading 2 x 2 block.
      double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
      double r = stable_hypot(g, 1.0);
      g = d[m] - d[l] + e[l] / (g + (g >= 0.0 ? r : -r));
      double s = 1.0;
      double c = 1.0;
      double p = 0.0;
      bool underflow = false;
      for (int i = m - 1; i >= l; --i) {
        const double f = s * e[i];
        const double b = c * e[i];
        r = stable_hypot(f, g);
        e[i + 1] = r;
        if (r == 0.0) {  // the bulge vanished: deflate here and sweep again
          d[i + 1] -= p;
          e[m] = 0.0;
          underflow = true;
          break;
        }
        s = f / r;
        c = g / r;
        g = d[i + 1] - p;
        r = (d[i] - g) * s + 2.0 * c * b;
        p = s * r;
        d[i + 1] = g + p;
        g = c * r - b;
        rotate_rows(z, n, i, s, c);
      }
      if (underflow) continue;
      d[l] -= p;
      e[l] = g;
      e[m] = 0.0;
    }
  }
  return true;
}

// Orders the eigenvalues decreasingly, equal values keeping their order, and moves the rows along.
void sort_decreasing(double* d, int n, const Matrix& z) {
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [d](int x, int y) { return d[x] > d[y]; });

  // Apply the permutation by row swaps: where[r] is the position now holding original row r.
  std::vector<int> where(order.size());
  std::vector<int> holder(order.size());
  std::iota(where.begin(), where.end(), 0);
  std::iota(holder.begin(), holder.end(), 0);
  for (int i = 0; i < n; ++i) {
    const int want = order[static_cast<std::size_t>(i)];
    const int from = where[static_cast<std::size_t>(want)];
    if (from == i) continue;
    std::swap(d[i], d[from]);
    std::swap_ranges(z.row(i), z.row(i) + n, z.row(from));
    const int displaced = holder[static_cast<std::size_t>(i)];
    holder[static_cast<std::size_t>(from)] = displaced;
    where[static_cast<std::size_t>(displaced)] = from;
    holder[static_cast<std::size_t>(i)] = want;
    where[static_cast<std::size_t>(want)] = i;
  }
}

Status no_convergence() {
  set_message(message(599));
  return STATUS_NO_CONVERGENCE;
}

}  // namespace

Status diagonalise_symmetric(double* a, int n, double* eigenvalues, double* work) {
  if (n <= 0) return STATUS_OK;
  const std::size_t cells = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  // A non-finite entry would make the ordering meaningless; it is reported like a failed iteration.
  if (!std::all_of(a, a + cells, [](double v) { return std::isfinite(v); })) return no_convergence();

  const Matrix m(a, n);
  std::vector<double> scratch(static_cast<std::size_t>(n));
  reduce_to_tridiagonal(m, n, eigenvalues, work, scratch);
  if (!tridiagonal_ql(eigenvalues, work, n, m)) return no_convergence();
  sort_decreasing(eigenvalues, n, m);
  return STATUS_OK;
}

int count_retained_factors(const double* eigenvalues, int n, double& trace) {
  trace = 0.0;
  int kept = 0;
  while (kept < n && eigenvalues[kept] > EIGEN_RETAIN_THRESHOLD) trace += eigenvalues[kept++];
  return kept;
}

}  // namespace kolm
