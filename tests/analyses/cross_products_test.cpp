/*
 * Checks CrossProductAccumulator against sums written out as plain loops. Generated records are
 * fed through both accumulate(), which drives the class, and reference(), which adds term by term,
 * and expect_same() compares the two results within a rounding tolerance. Both fill row-major
 * arrays in which just the lower triangle is written, so a stray write above the diagonal shows up
 * as a difference. Two small cases with hand-worked numbers cover row profiles with a zero total
 * and the mirroring of the triangle.
 */
#include "analyses/cross_products.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "support/near.h"

namespace kolm {
namespace {

struct Data {
  int n_active;
  int n_supp;
  std::vector<std::vector<double>> records;
  // One per record: the weight for Weighted, the total of the active columns for RowProfiles.
  std::vector<double> factors;
};

struct Result {
  std::vector<double> active, supp, sums, sumsq;
  double total = 0.0;
};

// The fixed seed makes each data set repeatable. Weights are never zero here: record 0 gets 1.0,
// record 3 gets 0.25 + 3 * 0.5 = 1.75.
Data make_data(int n_active, int n_supp, int n_records, bool counts, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> value(-3.0, 7.0);
  std::uniform_int_distribution<int> count(0, 9);
  Data d{n_active, n_supp, {}, {}};
  for (int r = 0; r < n_records; ++r) {
    std::vector<double> x(size_t(n_active + n_supp));
    for (double& v : x) v = counts ? count(rng) : value(rng);
    // Supplementary columns keep their counts, so such a record has factor 0 and yet still adds to
    // the column sums.
    if (counts && r % 7 == 3)  // an object whose active columns are all zero
      for (int i = 0; i < n_active; ++i) x[size_t(i)] = 0.0;
    double factor = 0.0;
    if (counts) {
      for (int i = 0; i < n_active; ++i) factor += x[size_t(i)];
    } else {
      factor = r % 5 == 0 ? 1.0 : 0.25 + (r % 11) * 0.5;
    }
    d.records.push_back(x);
    d.factors.push_back(factor);
  }
  return d;
}

// The accumulation written out term by term, record by record.
Result reference(CrossProductKind kind, const Data& d) {
  const int nt = d.n_active + d.n_supp;
  Result out{std::vector<double>(size_t(d.n_active * d.n_active)), std::vector<double>(size_t(d.n_supp * nt)),
             std::vector<double>(size_t(nt)), std::vector<double>(size_t(nt)), 0.0};
  for (size_t r = 0; r < d.records.size(); ++r) {
    const std::vector<double>& x = d.records[r];
    const double f = d.factors[r];
    if (kind == CrossProductKind::Weighted) {
      for (int i = 0; i < nt; ++i) {
        out.sums[size_t(i)] += x[size_t(i)] * f;
        out.sumsq[size_t(i)] += x[size_t(i)] * x[size_t(i)] * f;
        for (int j = 0; j <= i; ++j) {
          const double p = x[size_t(i)] * x[size_t(j)] * f;
          // Supplementary rows span all nt columns. With 5 active and 3 supplementary, i = 6 and j
          // = 2 land in row 1 of 8 cells, at index 10.
          if (i < d.n_active) out.active[size_t(i * d.n_active + j)] += p;
          else out.supp[size_t((i - d.n_active) * nt + j)] += p;
        }
      }
      out.total += f;
    } else {
      // Column sums are unweighted and taken before the test on f, so a record with no total still
      // counts here; supp and sumsq stay zero for this kind.
      for (int i = 0; i < nt; ++i) out.sums[size_t(i)] += x[size_t(i)];
      if (f > 0.0) {
        for (int i = 0; i < d.n_active; ++i)
          for (int j = 0; j <= i; ++j) out.active[size_t(i * d.n_active + j)] += x[size_t(i)] * x[size_t(j)] / f;
        out.total += f;
      }
    }
  }
  return out;
}

// Each record is written straight into the row next_row() returns, then closed by commit_row()
// with its factor. finish() must come before the results are read, since records may still be
// waiting in an unfinished block.
Result accumulate(CrossProductKind kind, const Data& d, std::vector<double>* shift = nullptr) {
  const int nt = d.n_active + d.n_supp;
  Result out{std::vector<double>(size_t(d.n_active * d.n_active)), std::vector<double>(size_t(d.n_supp * nt)),
             std::vector<double>(size_t(nt)), std::vector<double>(size_t(nt)), 0.0};
  CrossProductArrays arrays;
  arrays.active = out.active.data();
  arrays.sums = out.sums.data();
  if (kind == CrossProductKind::Weighted) {  // correspondences leave these two alone
    arrays.supp = out.supp.data();
    arrays.sumsq = out.sumsq.data();
  }
  if (shift != nullptr) {
    // Prefilled with -1 so that a shift left unwritten does not pass for the expected record.
    shift->assign(size_t(nt), -1.0);
    arrays.shift = shift->data();
  }
  CrossProductAccumulator acc(kind, d.n_active, d.n_supp, arrays);
  for (size_t r = 0; r < d.records.size(); ++r) {
    std::copy(d.records[r].begin(), d.records[r].end(), acc.next_row());
    acc.commit_row(d.factors[r]);
  }
  acc.finish();
  out.total = arrays.total;
  return out;
}

void expect_same(const Result& got, const Result& want) {
  // Blocked additions round in another order, so equality is not exact. The tolerance follows the
  // largest reference entry, and starting from 1 keeps it above zero when there are no records.
  double scale = 1.0;
  for (const auto* v : {&want.active, &want.supp, &want.sums, &want.sumsq})
    for (double x : *v) scale = std::max(scale, std::fabs(x));
  const double tol = 1e-13 * scale;
  EXPECT_TRUE(test::near_all(got.active, want.active, tol)) << "active";
  EXPECT_TRUE(test::near_all(got.supp, want.supp, tol)) << "supplementary";
  EXPECT_TRUE(test::near_all(got.sums, want.sums, tol)) << "sums";
  EXPECT_TRUE(test::near_all(got.sumsq, want.sumsq, tol)) << "squares";
  EXPECT_NEAR(got.total, want.total, tol);
}

TEST(CrossProducts, BlockedAccumulationMatchesTheRecordByRecordSums) {
  struct Case {
    CrossProductKind kind;
    int n_active, n_supp, n_records;
  };
  // Record counts around the block size and the four-record groups; no, one and several
  // supplementary columns; the upper triangle and the cells past each supplementary row's own
  // column must stay zero (the reference never writes them).
  const Case cases[] = {
      {CrossProductKind::Weighted, 5, 3, 150}, {CrossProductKind::Weighted, 1, 0, 3},
      {CrossProductKind::Weighted, 7, 1, 64},  {CrossProductKind::Weighted, 4, 2, 0},
      {CrossProductKind::RowProfiles, 6, 2, 131}, {CrossProductKind::RowProfiles, 3, 0, 5},
  };
  unsigned seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.n_active << "+" << c.n_supp << " x " << c.n_records);
    const Data d = make_data(c.n_active, c.n_supp, c.n_records, c.kind == CrossProductKind::RowProfiles, seed++);
    expect_same(accumulate(c.kind, d), reference(c.kind, d));
  }
}

// Given room for a shift, the sums are those of the deviations from the first record of non-zero
// weight, whichever block it falls in; the records of weight 0 before it, here far off, add
// nothing and do not give the shift.
TEST(CrossProducts, ShiftedSumsAreThoseOfTheDeviationsFromTheFirstWeightedRecord) {
  for (size_t first : {size_t(2), size_t(70)}) {
    SCOPED_TRACE(first);
    Data d = make_data(5, 2, 150, false, 7);
    for (size_t r = 0; r < first; ++r) {
      d.factors[r] = 0.0;
      for (double& x : d.records[r]) x = 1e9;
    }
    Data centred = d;
    // Subtracts the row from d, not from centred, whose own copy of that row turns to zeros during
    // the loop.
    for (auto& record : centred.records)
      for (size_t j = 0; j < record.size(); ++j) record[j] -= d.records[first][j];
    std::vector<double> shift;
    expect_same(accumulate(CrossProductKind::Weighted, d, &shift), reference(CrossProductKind::Weighted, centred));
    EXPECT_EQ(shift, d.records[first]);
  }
}

// The first object has total 0 and adds only its 5 to the third sum, giving 5 + 1 = 6; dividing by
// its total would spoil the products.
TEST(CrossProducts, RowProfilesSkipObjectsWithoutTotalButCountTheirColumns) {
  Data d{2, 1, {{0, 0, 5}, {2, 2, 1}}, {0.0, 4.0}};
  const Result got = accumulate(CrossProductKind::RowProfiles, d);
  EXPECT_EQ(got.active, (std::vector<double>{1.0, 0.0, 1.0, 1.0}));  // 2*2/4 in the lower triangle
  EXPECT_EQ(got.sums, (std::vector<double>{2.0, 2.0, 6.0}));
  EXPECT_EQ(got.total, 4.0);
}

TEST(CrossProducts, MirrorFillsTheUpperTriangle) {
  // Row-major 3 by 3: the 2, 4 and 5 below the diagonal are copied to their transposed cells.
  std::vector<double> m = {1, 0, 0, 2, 3, 0, 4, 5, 6};
  mirror_lower_triangle(m.data(), 3);
  EXPECT_EQ(m, (std::vector<double>{1, 2, 4, 2, 3, 5, 4, 5, 6}));
}

}  // namespace
}  // namespace kolm
