#pragma once
// Cross-product accumulation of the factorial data pass, over plain arrays.
//
// Columns are numbered 0 .. n_total-1: the n_active active columns first, then the supplementary
// ones. The lower triangle of the n_total x n_total cross-product matrix is kept in two arrays:
//   active: n_active x n_active, row-major; row i holds columns 0..i;
//   supp:   n_supp rows of n_total; row s belongs to column n_active+s and holds columns
//           0..n_active+s.
// Records are gathered into blocks of contiguous rows, so each matrix row is loaded and stored
// once per group of records rather than once per record.
//
// Weighted sums are best taken of deviations from a shift (one value of each column): sums of
// squares and cross-products of raw values around a large mean cancel their leading digits when
// the means are taken out. The accumulator does this when it is given room for the shift.

#include <cstddef>
#include <vector>

namespace kolm {

enum class CrossProductKind {
  // Principal components: every record has a weight w; sums, sums of squares, active and
  // supplementary cross-products are all weighted by w; the total is the sum of the weights.
  Weighted,
  // Correspondences: the record's second number is its row total r; column totals receive the
  // raw values of every record, the active cross-products x[i]*x[j]/r only the records with r > 0,
  // whose totals make the grand total. Supplementary cross-products and squares are not kept.
  RowProfiles,
};

// The arrays the accumulation adds to; all owned by the caller and zeroed by it before the pass.
struct CrossProductArrays {
  double* active = nullptr;  // n_active * n_active
  double* supp = nullptr;    // n_supp * n_total (Weighted only; may be null for RowProfiles)
  double* sums = nullptr;    // n_total: weighted sums, or column totals for RowProfiles
  double* sumsq = nullptr;   // n_total: weighted sums of squares (Weighted only)
  double total = 0.0;        // total weight, or grand total for RowProfiles
  // Weighted only, may be null: the accumulator fills it with the values of the first record of
  // non-zero weight and subtracts them from every record, so that sums, squares and
  // cross-products are those of the deviations from it. Null: the values are taken as they are.
  double* shift = nullptr;   // n_total
};

// Adds one block of records as they are: rows holds n_rows records of n_total values each, contiguous;
// factors[r] is record r's weight (Weighted) or row total (RowProfiles). scaled must hold
// n_rows * n_total reals of scratch.
void accumulate_cross_products(CrossProductKind kind, int n_active, int n_supp, const double* rows,
                               const double* factors, int n_rows, double* scaled,
                               CrossProductArrays& out);

// Copies the lower triangle of an n x n row-major matrix into its upper triangle.
void mirror_lower_triangle(double* matrix, int n);

// Gathers records into blocks and feeds them to accumulate_cross_products. The caller writes the
// values of the next record into next_row() and then calls commit_row(); finish() flushes the
// last, partial block. The block is allocated once, at construction.
class CrossProductAccumulator {
 public:
  static constexpr int BLOCK_ROWS = 64;

  CrossProductAccumulator(CrossProductKind kind, int n_active, int n_supp, CrossProductArrays& out);

  double* next_row() { return rows_.data() + static_cast<std::size_t>(filled_) * n_total_; }
  void commit_row(double factor) {
    factors_[static_cast<std::size_t>(filled_)] = factor;
    if (++filled_ == BLOCK_ROWS) flush();
  }
  void finish() { flush(); }

 private:
  void flush();
  void subtract_shift();

  CrossProductKind kind_;
  int n_active_;
  int n_supp_;
  std::size_t n_total_;
  CrossProductArrays& out_;
  int filled_ = 0;
  bool shift_taken_ = false;
  std::vector<double> rows_;
  std::vector<double> scaled_;
  std::vector<double> factors_;
};

}  // namespace kolm
