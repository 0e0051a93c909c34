/*
 * Draws the starting objects of the random runs, crosses several partitions into groups, and finds
 * and applies the cheapest merge of two classes. The crossing turns an object's class in each
 * partition into one number, counts the objects per number and ranks the counts with the Shell
 * sort. The two merge functions share arrays of centres stored class after class, f values per
 * class; the pair found by cheapest_ward_pair can go straight to merge_classes, which changes
 * those arrays in place.
 */
#include "analyses/clustering_kernels.h"

#include <algorithm>

namespace kolm {

void draw_starts(StartGenerator& generator, std::int64_t n, int count, std::vector<std::int64_t>& out) {
  out.clear();
  while (static_cast<int>(out.size()) < count) {
    // A pick already taken still uses up a draw, so the generator can advance by more than count
    // steps.
    const std::int64_t pick = start_object(generator.draw(), n);
    if (std::find(out.begin(), out.end(), pick) == out.end()) out.push_back(pick);
  }
}

void shell_sort_decreasing(std::vector<SortItem>& items) {
  const std::size_t n = items.size();
  std::size_t gap = 1;
  while (2 * gap + 1 < n) gap = 2 * gap + 1;  // largest 2^j - 1 below n
  if (n < 2) return;
  // Halving in integers steps through the same 2^j - 1 series: 10 items give gaps 7, 3 and 1, then
  // 0 ends the loop.
  for (; gap >= 1; gap /= 2) {
    for (std::size_t i = gap; i < n; ++i) {
      const SortItem item = items[i];
      std::size_t j = i;
      while (j >= gap && item.value > items[j - gap].value) {
        items[j] = items[j - gap];
        j -= gap;
      }
      items[j] = item;
    }
  }
}

int cross_into_stable_groups(const std::vector<const std::uint8_t*>& partitions, std::int64_t n, int k,
                             std::vector<std::int32_t>& group) {
  std::int64_t crossed_count = 1;
  for (std::size_t s = 0; s < partitions.size(); ++s) crossed_count *= k;
  std::vector<double> counts(static_cast<std::size_t>(crossed_count), 0.0);
  group.resize(static_cast<std::size_t>(n));
  for (std::int64_t o = 0; o < n; ++o) {
    std::int64_t number = 0, factor = 1;
    for (const std::uint8_t* partition : partitions) {
      // Classes are digits in base k, the first partition lowest: with k = 3, classes 2 and 3 give
      // 1 + 3 * 2 = 7.
      number += factor * (partition[o] - 1);
      factor *= k;
    }
    group[static_cast<std::size_t>(o)] = static_cast<std::int32_t>(number);  // 0-based crossed class for now
    counts[static_cast<std::size_t>(number)] += 1;
  }
  std::vector<SortItem> sizes(static_cast<std::size_t>(crossed_count));
  for (std::int64_t c = 0; c < crossed_count; ++c)
    sizes[static_cast<std::size_t>(c)] = {counts[static_cast<std::size_t>(c)], static_cast<int>(c + 1)};
  shell_sort_decreasing(sizes);
  std::vector<std::int32_t> number_of(static_cast<std::size_t>(crossed_count), 0);
  int groups = 0;
  for (const SortItem& item : sizes) {
    // Counts decrease from here on, so the first empty crossed class ends the numbering.
    if (item.value < 1) break;
    number_of[static_cast<std::size_t>(item.position - 1)] = ++groups;
  }
  for (std::int32_t& g : group) g = number_of[static_cast<std::size_t>(g)];
  return groups;
}

WardPair cheapest_ward_pair(const double* centres, const double* masses, int n, int f) {
  WardPair best;
  double best_cost = 0;
  bool found = false;
  for (int a = 0; a < n - 1; ++a) {
    const double* ca = centres + static_cast<std::size_t>(a) * f;
    for (int b = a + 1; b < n; ++b) {
      const double cost = ward_cost(ca, masses[a], centres + static_cast<std::size_t>(b) * f, masses[b], f);
      // The flag lets the first pair in whatever its cost, and the strict comparison keeps the
      // earliest of equals. With fewer than two classes the default pair 0, 1 comes back.
      if (!found || cost < best_cost) {
        best = {a, b};
        best_cost = cost;
        found = true;
      }
    }
  }
  return best;
}

void merge_classes(double* centres, double* masses, std::int32_t* counts, int n, int f, WardPair pair) {
  double* ca = centres + static_cast<std::size_t>(pair.a) * f;
  const double* cb = centres + static_cast<std::size_t>(pair.b) * f;
  const double m = masses[pair.a] + masses[pair.b];
  // The old masses are still needed here, so they are summed into class a afterwards. Masses 1 and
  // 3 at 0 and 4 give 3; two massless classes meet halfway instead of dividing by zero.
  for (int i = 0; i < f; ++i)
    ca[i] = m > 0 ? (ca[i] * masses[pair.a] + cb[i] * masses[pair.b]) / m : (ca[i] + cb[i]) / 2;
  masses[pair.a] = m;
  counts[pair.a] += counts[pair.b];
  // Needs a < b, or this shift would move the merged class. The last place keeps stale values, so
  // the caller must count one class fewer.
  for (int c = pair.b; c < n - 1; ++c) {
    std::copy_n(centres + static_cast<std::size_t>(c + 1) * f, f, centres + static_cast<std::size_t>(c) * f);
    masses[c] = masses[c + 1];
    counts[c] = counts[c + 1];
  }
}

}  // namespace kolm
