// Times the two numerical kernels of a factorial analysis: the cross-product accumulation of the
// data pass (1,000,000 records x 50 columns, weighted, as for principal components) and the eigen
// decomposition for 50 and 100 columns. Run by hand: factorial_kernels_bench [records] [columns].

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "analyses/cross_products.h"
#include "analyses/eigen_solver.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The correlation matrix from the accumulated sums (of deviations from the shift), as the engine
// normalises it.
std::vector<double> correlation(const kolm::CrossProductArrays& a, const std::vector<double>& m, int p) {
  std::vector<double> mean(static_cast<size_t>(p)), sd(static_cast<size_t>(p));
  for (int i = 0; i < p; ++i) {
    mean[size_t(i)] = a.sums[i] / a.total;
    sd[size_t(i)] = std::sqrt(a.sumsq[i] / a.total - mean[size_t(i)] * mean[size_t(i)]);
  }
  std::vector<double> c(m.size());
  for (int i = 0; i < p; ++i)
    for (int j = 0; j <= i; ++j) {
      const double v = (m[size_t(i * p + j)] / a.total - mean[size_t(i)] * mean[size_t(j)]) /
                       (sd[size_t(i)] * sd[size_t(j)]);
      c[size_t(i * p + j)] = c[size_t(j * p + i)] = v;
    }
  return c;
}

double time_solver(int p, int repeats) {
  std::mt19937_64 rng(p);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> base(static_cast<size_t>(p) * p);
  for (int i = 0; i < p; ++i)
    for (int j = 0; j <= i; ++j) base[size_t(i * p + j)] = base[size_t(j * p + i)] = u(rng);
  std::vector<double> a, values(static_cast<size_t>(p)), work(static_cast<size_t>(p));
  double best = 1e30;
  for (int r = 0; r < repeats; ++r) {
    a = base;
    const auto start = Clock::now();
    if (kolm::diagonalise_symmetric(a.data(), p, values.data(), work.data()) != kolm::STATUS_OK) {
      std::fprintf(stderr, "no convergence for p = %d\n", p);
      std::exit(1);
    }
    best = std::min(best, seconds_since(start));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const long records = argc > 1 ? std::atol(argv[1]) : 1000000;
  const int p = argc > 2 ? std::atoi(argv[2]) : 50;

  // A pool of distinct records stands in for the cache; copying one per record mimics decoding.
  const int pool_rows = 4096;
  std::mt19937_64 rng(42);
  std::normal_distribution<double> normal;
  std::vector<double> pool(static_cast<size_t>(pool_rows) * p);
  for (int r = 0; r < pool_rows; ++r) {
    const double common = normal(rng);
    for (int j = 0; j < p; ++j) pool[size_t(r * p + j)] = common * (j % 5) + normal(rng);
  }

  const size_t np = static_cast<size_t>(p);
  std::vector<double> m(np * np), sums(np), sumsq(np);
  kolm::CrossProductArrays arrays;
  arrays.active = m.data();
  arrays.sums = sums.data();
  arrays.sumsq = sumsq.data();
  std::vector<double> shift(np);  // as the engine does: sums of the deviations from a shift
  arrays.shift = shift.data();
  kolm::CrossProductAccumulator acc(kolm::CrossProductKind::Weighted, p, 0, arrays);
  auto start = Clock::now();
  for (long r = 0; r < records; ++r) {
    std::memcpy(acc.next_row(), &pool[size_t(r % pool_rows) * size_t(p)], sizeof(double) * size_t(p));
    acc.commit_row(1.0 + static_cast<double>(r & 3) * 0.25);
  }
  acc.finish();
  const double t_acc = seconds_since(start);

  start = Clock::now();
  std::vector<double> c = correlation(arrays, m, p);
  std::vector<double> values(np), work(np);
  const kolm::Status st = kolm::diagonalise_symmetric(c.data(), p, values.data(), work.data());
  const double t_eig = seconds_since(start);

  std::printf("accumulation  %ld x %d: %.3f s (%.1f M records/s)\n", records, p, t_acc,
              static_cast<double>(records) / t_acc / 1e6);
  std::printf("correlation + eigen p = %d: %.6f s (status %d, largest eigenvalue %.4f)\n", p, t_eig, st,
              values[0]);
  std::printf("solver p = 50:  %.6f s\n", time_solver(50, 20));
  std::printf("solver p = 100: %.6f s\n", time_solver(100, 10));
  return 0;
}
