/*
 * Builds sums and the lower triangle of a cross-product matrix from records handed over one at a
 * time. Records collect in a block; a full block, or the final call, is shifted if asked, scaled
 * by the record factors, added to the column sums and then multiplied into the matrix rows. The
 * products pair raw values with scaled ones, so each factor enters once. Results are added to the
 * caller's arrays, which carry the running totals from block to block.
 */
#include "analyses/cross_products.h"

namespace kolm {
namespace {

using Size = std::size_t;

// Two reals in one SSE register; gcc and clang both know this extension, and the loop below does
// not rely on the optimiser's choice to vectorise.
typedef double Pair __attribute__((vector_size(16)));

// Copying through memcpy asks for no alignment. With an odd number of columns, every second record
// starts on an address that is not a multiple of 16, where a direct Pair access would not be
// allowed.
inline Pair load_pair(const double* p) {
  Pair v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}
inline void store_pair(double* p, Pair v) { __builtin_memcpy(p, &v, sizeof v); }

// m[j] += a0*w0[j] + a1*w1[j] + a2*w2[j] + a3*w3[j] for j < len: four records per pass over the
// matrix row, so the row is loaded and stored a quarter as often.
void add_four(double* __restrict m, const double* __restrict w0, const double* __restrict w1,
              const double* __restrict w2, const double* __restrict w3, double a0, double a1,
              double a2, double a3, Size len) {
  const Pair b0 = {a0, a0}, b1 = {a1, a1}, b2 = {a2, a2}, b3 = {a3, a3};
  Size j = 0;
  // Written as j + 2 <= len because len - 2 would wrap for a length of 1. A length of 5 takes
  // pairs at 0 and 2, and the loop below adds element 4.
  for (; j + 2 <= len; j += 2) {
    const Pair sum = b0 * load_pair(w0 + j) + b1 * load_pair(w1 + j) + b2 * load_pair(w2 + j) +
                     b3 * load_pair(w3 + j);
    store_pair(m + j, load_pair(m + j) + sum);
  }
  for (; j < len; ++j) m[j] += a0 * w0[j] + a1 * w1[j] + a2 * w2[j] + a3 * w3[j];
}

void add_one(double* __restrict m, const double* __restrict w, double a, Size len) {
  for (Size j = 0; j < len; ++j) m[j] += a * w[j];
}

void subtract_row(double* __restrict row, const double* __restrict shift, Size n) {
  Size j = 0;
  for (; j + 2 <= n; j += 2) store_pair(row + j, load_pair(row + j) - load_pair(shift + j));
  for (; j < n; ++j) row[j] -= shift[j];
}

// Each record scaled by its factor; RowProfiles records without a positive total become zero so
// that they add nothing to the cross-products.
void scale_rows(CrossProductKind kind, const double* __restrict rows, const double* factors,
                int n_rows, Size n_total, double* __restrict scaled) {
  for (int r = 0; r < n_rows; ++r) {
    const double f = factors[r];
    double by = f;
    // For a record 1, 3 with total 4 the scaled values are 0.25 and 0.75; the product 1 * 0.75 is
    // then x[i]*x[j]/r.
    if (kind == CrossProductKind::RowProfiles) by = f > 0.0 ? 1.0 / f : 0.0;
    const double* x = rows + static_cast<Size>(r) * n_total;
    double* s = scaled + static_cast<Size>(r) * n_total;
    for (Size j = 0; j < n_total; ++j) s[j] = x[j] * by;
  }
}

void add_sums(CrossProductKind kind, const double* __restrict rows, const double* __restrict scaled,
              const double* factors, int n_rows, Size n_total, CrossProductArrays& out) {
  double* __restrict sums = out.sums;
  for (int r = 0; r < n_rows; ++r) {
    const double* x = rows + static_cast<Size>(r) * n_total;
    const double* s = scaled + static_cast<Size>(r) * n_total;
    if (kind == CrossProductKind::Weighted) {
      double* __restrict sumsq = out.sumsq;
      for (Size j = 0; j < n_total; ++j) {
        sums[j] += s[j];
        // Raw value times scaled value gives w*x*x; squaring the scaled value would count the
        // weight twice.
        sumsq[j] += x[j] * s[j];
      }
      out.total += factors[r];
    } else {
      for (Size j = 0; j < n_total; ++j) sums[j] += x[j];
      if (factors[r] > 0.0) out.total += factors[r];
    }
  }
}

}  // namespace

void accumulate_cross_products(CrossProductKind kind, int n_active, int n_supp, const double* rows,
                               const double* factors, int n_rows, double* scaled,
                               CrossProductArrays& out) {
  const Size n_total = static_cast<Size>(n_active) + static_cast<Size>(n_supp);
  // Reached with no rows when the last block was exactly full and has already been flushed.
  if (n_rows <= 0 || n_total == 0) return;
  scale_rows(kind, rows, factors, n_rows, n_total, scaled);
  add_sums(kind, rows, scaled, factors, n_rows, n_total, out);

  // For RowProfiles the loop ends before the supplementary rows, so the supp array, which may be
  // null, is not touched.
  const Size last = kind == CrossProductKind::Weighted ? n_total : static_cast<Size>(n_active);
  // Finds where matrix row i begins in the two arrays. With 3 active and 2 supplementary columns,
  // row 4 is the second row of supp, at offset 1 * 5.
  const auto target = [&](Size i) {
    return i < static_cast<Size>(n_active) ? out.active + i * static_cast<Size>(n_active)
                                           : out.supp + (i - static_cast<Size>(n_active)) * n_total;
  };
  int r = 0;
  for (; r + 4 <= n_rows; r += 4) {
    const double* x = rows + static_cast<Size>(r) * n_total;
    const double* w = scaled + static_cast<Size>(r) * n_total;
    // Length i + 1 covers columns 0 to i, the diagonal included, so nothing above it is written.
    for (Size i = 0; i < last; ++i) {
      add_four(target(i), w, w + n_total, w + 2 * n_total, w + 3 * n_total, x[i], x[n_total + i],
               x[2 * n_total + i], x[3 * n_total + i], i + 1);
    }
  }
  // The records left over from the groups of four: of 10 records, the last 2 come here. A full
  // block of 64 leaves none.
  for (; r < n_rows; ++r) {
    const double* x = rows + static_cast<Size>(r) * n_total;
    const double* w = scaled + static_cast<Size>(r) * n_total;
    for (Size i = 0; i < last; ++i) add_one(target(i), w, x[i], i + 1);
  }
}

// The lower half must be complete before this runs, as whatever stands above the diagonal is
// overwritten.
void mirror_lower_triangle(double* matrix, int n) {
  const Size size = static_cast<Size>(n);
  for (Size i = 0; i < size; ++i) {
    for (Size j = 0; j < i; ++j) matrix[j * size + i] = matrix[i * size + j];
  }
}

// out is held by reference, so it and its arrays must outlive the accumulator. The buffers are
// sized from n_total_, which works because that member is declared before them.
CrossProductAccumulator::CrossProductAccumulator(CrossProductKind kind, int n_active, int n_supp,
                                                 CrossProductArrays& out)
    : kind_(kind),
      n_active_(n_active),
      n_supp_(n_supp),
      n_total_(static_cast<Size>(n_active) + static_cast<Size>(n_supp)),
      out_(out),
      rows_(n_total_ * BLOCK_ROWS),
      scaled_(n_total_ * BLOCK_ROWS),
      factors_(BLOCK_ROWS) {}

// The shift is taken from the first record with a weight: records of weight 0 before it add
// nothing, shifted or not.
void CrossProductAccumulator::subtract_shift() {
  double* shift = out_.shift;
  double* rows = rows_.data();
  // One shift serves the whole pass. Taking a new one for a later block would mix deviations from
  // different origins in the same sums.
  if (!shift_taken_) {
    int first = 0;
    while (first < filled_ && factors_[static_cast<Size>(first)] == 0.0) ++first;
    // A block with no weighted record goes on unshifted, and the next block looks again.
    if (first == filled_) return;
    const double* row = rows + static_cast<Size>(first) * n_total_;
    // Copied out before the subtraction below, which turns this very row into zeros: values 1000,
    // 1002, 1001 become 0, 2, 1.
    for (Size j = 0; j < n_total_; ++j) shift[j] = row[j];
    shift_taken_ = true;
  }
  for (int r = 0; r < filled_; ++r) subtract_row(rows + static_cast<Size>(r) * n_total_, shift, n_total_);
}

void CrossProductAccumulator::flush() {
  // The shift has to precede the accumulation, because both the scaled copy and the raw factors of
  // the products are taken from rows_.
  if (kind_ == CrossProductKind::Weighted && out_.shift != nullptr && filled_ > 0) subtract_shift();
  accumulate_cross_products(kind_, n_active_, n_supp_, rows_.data(), factors_.data(), filled_,
                            scaled_.data(), out_);
  // Makes next_row() start again at the top of the block; the old values are simply overwritten.
  filled_ = 0;
}

}  // namespace kolm
