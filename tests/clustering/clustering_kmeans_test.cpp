// k-means steps: an emptied class renumbers the rest, and the bounded assignment gives exactly what
// comparing every object with every centre gives, through runs and merges.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "analyses/clustering_kernels.h"
#include "analyses/clustering_kmeans.h"

namespace kolm {
namespace {

TEST(KMeansStep, AnEmptiedClassRenumbersTheClassesAfterIt) {
  // Objects at 0, 1, 10, 11 on one factor; centres 0, 100, 10: nobody goes to 100.
  const std::vector<double> x = {0, 1, 10, 11};
  const std::vector<double> m = {0.25, 0.25, 0.25, 0.25};
  KMeans km({x.data(), m.data(), 4, 1});
  // Class 1 starts at 100, farther from every object than 0 or 10, so it gets nothing. Old class 2
  // then becomes class 1, which the assignment and count below rely on.
  const double start[] = {0, 100, 10};
  km.start(start, 3);
  const double g[] = {5.5};
  const double criterion = km.step(g);
  ASSERT_EQ(km.classes(), 2);
  EXPECT_EQ(std::vector<double>(km.centres(), km.centres() + 2), (std::vector<double>{0.5, 10.5}));
  EXPECT_EQ(std::vector<std::int32_t>(km.assignment(), km.assignment() + 4), (std::vector<std::int32_t>{0, 0, 1, 1}));
  EXPECT_EQ(km.counts()[1], 2);
  // Between-class inertia: each class has mass 0.5 and its centre, 0.5 or 10.5, lies 5 from g =
  // 5.5, giving 12.5 + 12.5 = 25.
  EXPECT_DOUBLE_EQ(criterion, 0.5 * 25 + 0.5 * 25);
}

TEST(KMeansStep, EqualDistancesGoToTheLowerClass) {
  const std::vector<double> x = {5};
  const std::vector<double> m = {1};
  KMeans km({x.data(), m.data(), 1, 1});
  // Both centres are at squared distance 4 from the object. One class takes it, the other empties
  // and is dropped, and the remaining centre moves onto the object.
  const double start[] = {7, 3};
  km.start(start, 2);
  const double g[] = {5};
  km.step(g);
  EXPECT_EQ(km.classes(), 1);
  EXPECT_EQ(km.centres()[0], 5);
}

// Plain Lloyd step for the comparison: every object against every centre.
struct Reference {
  std::vector<double> centres;
  std::vector<int> assign;
  void step(const std::vector<double>& x, const std::vector<double>& m, int f) {
    // Centres lie row by row, f values each, so the class count follows from the length and
    // shrinks when step drops an empty class.
    const int n = static_cast<int>(centres.size()) / f;
    const size_t objects = m.size();
    assign.assign(objects, 0);
    for (size_t o = 0; o < objects; ++o) {
      double best = INFINITY;
      for (int c = 0; c < n; ++c) {
        double d = 0;
        for (int i = 0; i < f; ++i) d += (x[o * f + i] - centres[c * f + i]) * (x[o * f + i] - centres[c * f + i]);
        // The strict comparison leaves a tie with the lower class number.
        if (d < best) best = d, assign[o] = c;
      }
    }
    std::vector<double> sums(centres.size(), 0.0), mass(static_cast<size_t>(n), 0.0);
    std::vector<int> count(static_cast<size_t>(n), 0);
    for (size_t o = 0; o < objects; ++o) {
      // Added in object order: the test compares centres with exact equality, and another order of
      // additions could round differently.
      for (int i = 0; i < f; ++i) sums[assign[o] * f + i] += m[o] * x[o * f + i];
      mass[assign[o]] += m[o];
      ++count[assign[o]];
    }
    std::vector<double> next;
    // Counts 2, 0, 2 give 0, -1, 1. The -1 never reaches assign, because no object points to an
    // empty class.
    std::vector<int> renumber(static_cast<size_t>(n), -1);
    for (int c = 0, kept = 0; c < n; ++c) {
      if (count[c] == 0) continue;
      renumber[c] = kept++;
      for (int i = 0; i < f; ++i) next.push_back(sums[c * f + i] / mass[c]);
    }
    for (int& a : assign) a = renumber[a];
    centres = next;
  }
};

TEST(KMeansStep, BoundedAssignmentMatchesTheFullComparison) {
  std::mt19937 random(7);
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> uniform(0.5, 2.0);
  const int f = 3, objects = 3000, k = 40;
  std::vector<double> x(objects * f), m(objects);
  double total = 0;
  for (int o = 0; o < objects; ++o) {
    const int blob = o % 12;
    // Twelve overlapping clouds: the low three bits of blob shift the axes by 3, and blob itself
    // is added on the first. Blob 5 is centred at (8, 0, 3).
    for (int i = 0; i < f; ++i) x[o * f + i] = normal(random) + 3.0 * ((blob >> i) & 1) + (i == 0 ? blob : 0);
    total += m[o] = uniform(random);
  }
  for (double& w : m) w /= total;
  // Exact duplicates make ties that the bounds must leave to the full comparison.
  for (int o = 0; o < 200; ++o)
    for (int i = 0; i < f; ++i) x[(o + 1000) * f + i] = x[o * f + i];
  const double g[] = {0, 0, 0};

  KMeans km({x.data(), m.data(), objects, f});
  Reference ref;
  // The starts are objects 0, 53, ... up to 39 x 53 = 2067, within the 3000.
  for (int c = 0; c < k; ++c)
    for (int i = 0; i < f; ++i) ref.centres.push_back(x[(c * 53) * f + i]);
  km.start(ref.centres.data(), k);
  const auto same = [&](const char* where, int step) {
    // The class count is checked first because the centre loop below indexes km by the reference's
    // size.
    ASSERT_EQ(km.classes() * f, static_cast<int>(ref.centres.size())) << where << step;
    for (int o = 0; o < objects; ++o) ASSERT_EQ(km.assignment()[o], ref.assign[o]) << where << step << " object " << o;
    for (size_t i = 0; i < ref.centres.size(); ++i) ASSERT_EQ(km.centres()[i], ref.centres[i]) << where << step;
  };
  for (int step = 0; step < 25; ++step) {
    km.step(g);
    ref.step(x, m, f);
    same("run step ", step);
  }
  // Merges as the hierarchy makes them, each followed by consolidation steps.
  while (km.classes() > 2) {
    const int n = km.classes();
    // Copies, because merge_classes changes its arrays in place.
    std::vector<double> centres(km.centres(), km.centres() + n * f), masses(km.masses(), km.masses() + n);
    std::vector<std::int32_t> counts(km.counts(), km.counts() + n);
    const WardPair pair = cheapest_ward_pair(centres.data(), masses.data(), n, f);
    merge_classes(centres.data(), masses.data(), counts.data(), n, f, pair);
    std::vector<int> new_of_old(static_cast<size_t>(n));
    // Relies on pair.a < pair.b. With n = 5 and pair (1, 3), old classes 0 1 2 3 4 become 0 1 2 1
    // 3, matching the gap merge_classes closes.
    for (int c = 0; c < n; ++c) new_of_old[c] = c < pair.b ? c : c == pair.b ? pair.a : c - 1;
    // Using remap instead of start checks the following steps on the state km carries over the
    // merge.
    km.remap(centres.data(), n - 1, new_of_old.data());
    // Only the first n - 1 rows are valid after the merge. The reference needs no class map, since
    // its step assigns every object afresh.
    ref.centres.assign(centres.begin(), centres.begin() + (n - 1) * f);
    for (int step = 0; step < 3; ++step) {
      km.step(g);
      ref.step(x, m, f);
      same("merge step ", n);
    }
  }
}

}  // namespace
}  // namespace kolm
