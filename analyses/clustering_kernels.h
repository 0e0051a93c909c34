#pragma once
// Small kernels of the clustering over plain arrays: the random generator of the starts, the
// sort of partitions and crossed classes, squared distances, the Ward merge cost.

#include <cstdint>
#include <vector>

namespace kolm {

// The classic portable rand()/srand() pair: values 0..32767, and for a given seed the same
// sequence on every platform, so that random start 0 gives the same partitions everywhere.
class StartGenerator {
 public:
  explicit StartGenerator(unsigned seed = 1) : next_(seed) {}
  void seed(unsigned seed) { next_ = seed; }
  int draw() {
    next_ = next_ * 1103515245u + 12345u;
    return static_cast<int>((next_ / 65536u) % 32768u);
  }
  static constexpr int MAX = 32767;

 private:
  std::uint32_t next_;
};

// One starting object of n: rand() x n / 32767, at most n - 1.
inline std::int64_t start_object(int r, std::int64_t n) {
  const std::int64_t pick = static_cast<std::int64_t>(r) * n / StartGenerator::MAX;
  return pick < n - 1 ? pick : n - 1;
}

// Draws count distinct numbers of 0..n-1 (count <= n), redrawing a number already drawn.
void draw_starts(StartGenerator& generator, std::int64_t n, int count, std::vector<std::int64_t>& out);

struct SortItem {
  double value = 0;
  int position = 0;  // 1-based place before the sort
};

// Shell sort into decreasing value with gaps 2^j - 1, from the largest below the number of items
// down to 1; at each gap an item moves forward while its value is strictly greater than the one a
// gap before it. The order among equal values is whatever this procedure gives, and the crossing
// depends on it, so it is kept as it is.
void shell_sort_decreasing(std::vector<SortItem>& items);

inline double squared_distance(const double* a, const double* b, int f) {
  double sum = 0;
  for (int i = 0; i < f; ++i) {
    const double d = a[i] - b[i];
    sum += d * d;
  }
  return sum;
}

// Ward's cost of merging two classes: the between-class inertia the merge loses.
inline double ward_cost(const double* ca, double ma, const double* cb, double mb, int f) {
  const double m = ma + mb;
  return m > 0 ? squared_distance(ca, cb, f) * ma * mb / m : 0.0;
}

// The pair a < b of the n classes with the smallest Ward cost, scanned a ascending then b
// ascending, the first among equal costs.
struct WardPair {
  int a = 0;
  int b = 1;
};
WardPair cheapest_ward_pair(const double* centres, const double* masses, int n, int f);

// Crosses q partitions of n objects (class numbers 1..k, one byte per object; partitions[0] the
// best) into stable groups: the crossed class c1 + k (c2 - 1) + k^2 (c3 - 1) ..., crossed classes
// sorted by decreasing count with the sort above, numbered 1, 2, ... as long as they hold objects.
// group gets each object's stable group; returns the number of groups. Throws std::bad_alloc when
// the k^q counts do not fit.
int cross_into_stable_groups(const std::vector<const std::uint8_t*>& partitions, std::int64_t n, int k,
                             std::vector<std::int32_t>& group);

// Replaces class a by the merge of a and b (mass-weighted centre, summed mass and count) and moves
// the classes after b down one place.
void merge_classes(double* centres, double* masses, std::int32_t* counts, int n, int f, WardPair pair);

}  // namespace kolm
