// The small kernels: the start generator, the sort with its gap rule, the crossing into stable
// groups, the Ward merge, the tree file's labels, the class-count blocks and the profile symbols.

#include <gtest/gtest.h>

#include "analyses/clustering_kernels.h"
#include "analyses/clustering_run.h"
#include "cluster_fixture.h"
#include "formats/cluster_tree_file.h"

namespace kolm {
namespace {

// Values of the portable rand(): next = next x 1103515245 + 12345, (next / 65536) % 32768,
// computed separately for these seeds.
TEST(StartGenerator, GivesThePortableSequenceForASeed) {
  const std::vector<std::pair<unsigned, std::vector<int>>> cases = {
      {1, {16838, 5758, 10113, 17515, 31051, 5627}},
      {37, {425, 30044, 14640}},
  };
  for (const auto& [seed, expected] : cases) {
    StartGenerator g(seed);
    std::vector<int> got;
    for (size_t i = 0; i < expected.size(); ++i) got.push_back(g.draw());
    EXPECT_EQ(got, expected) << "seed " << seed;
  }
}

TEST(StartGenerator, DrawsDistinctObjectsAndRedrawsARepeat) {
  // rand() x 5 / 32767 for 16838, 5758, 10113, 17515 (2 again: drawn anew), 31051.
  StartGenerator g(1);
  std::vector<std::int64_t> starts;
  draw_starts(g, 5, 4, starts);
  EXPECT_EQ(starts, (std::vector<std::int64_t>{2, 0, 1, 4}));
  EXPECT_EQ(start_object(32767, 5), 4);  // the top value is kept within the objects
  EXPECT_EQ(start_object(32767, 1000000), 999999);
}

std::vector<int> sorted_positions(const std::vector<double>& values) {
  std::vector<SortItem> items;
  for (size_t i = 0; i < values.size(); ++i) items.push_back({values[i], static_cast<int>(i + 1)});
  shell_sort_decreasing(items);
  std::vector<int> positions;
  for (const SortItem& item : items) positions.push_back(item.position);
  return positions;
}

// Worked by hand with gaps 2^j - 1 below the number of items (5 items: 3 then 1; 3 items: only 1).
// The ties of the last cases come out in the order the gaps leave them, not in their first order.
TEST(ShellSort, OrdersByDecreasingValueWithItsOwnTieOrder) {
  const std::vector<std::pair<std::vector<double>, std::vector<int>>> cases = {
      {{}, {}},
      {{7}, {1}},
      {{1, 2}, {2, 1}},
      {{1, 1, 2}, {3, 1, 2}},
      {{1, 3, 3, 2}, {2, 3, 4, 1}},
      {{1, 0, 0, 2, 1}, {4, 5, 1, 3, 2}},
      {{4, 3, 2, 1}, {1, 2, 3, 4}},
      {{1, 2, 3, 4, 5, 6, 7, 8}, {8, 7, 6, 5, 4, 3, 2, 1}},
  };
  for (const auto& [values, expected] : cases) EXPECT_EQ(sorted_positions(values), expected);
}

TEST(Crossing, NumbersTheCrossedClassesByDecreasingSize) {
  // Best partition splits 6 objects 1 1 1 2 2 2; the second 1 1 2 2 2 2. Crossed classes
  // (c1 + 3 (c2 - 1)): 1 1 4 5 5 5 -> sizes 3 (5), 2 (1), 1 (4).
  const std::uint8_t best[] = {1, 1, 1, 2, 2, 2};
  const std::uint8_t second[] = {1, 1, 2, 2, 2, 2};
  std::vector<std::int32_t> group;
  EXPECT_EQ(cross_into_stable_groups({best, second}, 6, 3, group), 3);
  EXPECT_EQ(group, (std::vector<std::int32_t>{2, 2, 3, 1, 1, 1}));
  // One partition: its classes by decreasing size.
  EXPECT_EQ(cross_into_stable_groups({second}, 6, 3, group), 2);
  EXPECT_EQ(group, (std::vector<std::int32_t>{2, 2, 1, 1, 1, 1}));
  // k^Q beyond 16 bits (40^3 = 64000 crossed classes) is counted in wider numbers.
  const std::uint8_t a[] = {40, 1}, b[] = {40, 1}, c[] = {40, 2};
  EXPECT_EQ(cross_into_stable_groups({a, b, c}, 2, 40, group), 2);
  EXPECT_EQ(group, (std::vector<std::int32_t>{2, 1}));  // equal sizes: the sort puts 1 + 40*40 first
}

TEST(WardMerge, TakesTheFirstCheapestPairAndClosesTheGap) {
  // Four classes on a line at 0, 1, 2 and 10, equal masses: (1,2) and (2,3) tie at cost 0.5; the
  // first in scan order wins.
  std::vector<double> centres = {0, 0, 1, 0, 2, 0, 10, 0};
  std::vector<double> masses = {1, 1, 1, 1};
  std::vector<std::int32_t> counts = {2, 3, 4, 5};
  const WardPair pair = cheapest_ward_pair(centres.data(), masses.data(), 4, 2);
  EXPECT_EQ(pair.a, 0);
  EXPECT_EQ(pair.b, 1);
  // Unequal masses change the cost: 2 at 0 and 1 at 1 cost 2/3; 1 at 1 and 1 at 2 cost 1/2.
  masses = {2, 1, 1, 1};
  const WardPair heavy = cheapest_ward_pair(centres.data(), masses.data(), 4, 2);
  EXPECT_EQ(heavy.a, 1);
  EXPECT_EQ(heavy.b, 2);
  merge_classes(centres.data(), masses.data(), counts.data(), 4, 2, heavy);
  EXPECT_EQ(std::vector<double>(centres.begin(), centres.begin() + 6), (std::vector<double>{0, 0, 1.5, 0, 10, 0}));
  EXPECT_EQ(std::vector<double>(masses.begin(), masses.begin() + 3), (std::vector<double>{2, 2, 1}));
  EXPECT_EQ(std::vector<std::int32_t>(counts.begin(), counts.begin() + 3), (std::vector<std::int32_t>{2, 7, 5}));
}

std::string tree_labels(int count) {
  std::vector<int> classes;
  std::vector<double> shares;
  for (int i = 0; i < count; ++i) {
    classes.push_back(count + 1 - i);
    shares.push_back(0.5);
  }
  const std::string text = cluster_tree_text(classes, shares);
  const size_t first = text.find('\n') + 1;
  return text.substr(first, text.find('\n', first) - first);
}

TEST(TreeFile, ThinsTheLabelsOfLongHierarchies) {
  // Levels hold count+1 .. 2 classes; the label line shows every, every second or every third.
  const auto expect = [](int count, int every) {
    std::string wanted;
    for (int i = 0; i < count; ++i) wanted += i % every == 0 ? std::to_string(count + 1 - i) + " " : "- ";
    return wanted;
  };
  for (auto [count, every] : {std::pair{39, 1}, {40, 2}, {45, 2}, {69, 2}, {70, 3}}) {
    EXPECT_EQ(tree_labels(count), expect(count, every)) << count << " levels";
  }
  // 45 levels: 23 numbers and 22 dashes; 70 levels: the last level (the 70th) shows its number.
  const std::string l45 = tree_labels(45);
  EXPECT_EQ(std::count(l45.begin(), l45.end(), '-'), 22);
  EXPECT_EQ(tree_labels(70).substr(tree_labels(70).size() - 2), "2 ");
  EXPECT_EQ(cluster_tree_text({3, 2}, {0.75, 0.5}), "1 2\n3 2 \npart 0.750000 0.500000 \n");
}

class ClassCountBlocks : public test::ClusteringTest {};

TEST_F(ClassCountBlocks, CutsClassesAndTotalIntoBlocksOfEleven) {
  struct Case {
    int n;
    std::vector<std::string> last_class_lines;  // the class-number line of each block
  };
  const std::string head = "Class       ";
  const auto numbers = [](int from, int to, bool total) {
    std::string s;
    for (int c = from; c <= to; ++c) s += std::string(5 - std::to_string(c).size(), ' ') + " " + std::to_string(c);
    return total ? s + "   TOT" : s;
  };
  const std::vector<Case> cases = {
      {10, {head + numbers(1, 10, true)}},
      {11, {head + numbers(1, 11, false), head + "   TOT"}},
      {12, {head + numbers(1, 11, false), head + numbers(12, 12, true)}},
  };
  for (const Case& c : cases) {
    std::vector<std::int32_t> counts(static_cast<size_t>(c.n), 3);
    std::vector<double> masses(static_cast<size_t>(c.n), 1.0 / c.n);
    const std::string text = class_count_blocks(counts, masses, 3 * c.n);
    std::vector<std::string> found;
    size_t at = 0;
    while ((at = text.find("Class ", at)) != std::string::npos) {
      found.push_back(text.substr(at, text.find('\n', at) - at));
      ++at;
    }
    EXPECT_EQ(found, c.last_class_lines) << c.n << " classes";
    // The dashes cover 6 per column and 12 for the titles; the total ends the count line.
    const std::string last_block = text.substr(text.rfind("Class "));
    EXPECT_NE(last_block.find(std::to_string(3 * c.n) + "\n"), std::string::npos);
    EXPECT_NE(last_block.find(" 100.0\n"), std::string::npos);
  }
}

TEST(ProfileSymbols, CountTheThresholdsNotAboveTheRatio) {
  struct Case {
    bool pca;
    double value, overall, spread;
    const char* symbol;
  };
  const Case cases[] = {
      // t = (value - 8) / 2.5, each exact in binary
      {true, 11.75, 8, 2.5, "++++"},  // 1.5 standard deviations above
      {true, 7.75, 8, 2.5, " ~~~"},   // 0.1 below
      {true, 10.5, 8, 2.5, "++++"},   // exactly 1.0: the threshold is not above it
      {true, 8.5, 8, 2.5, " ++ "},    // 0.2 exactly
      {true, 7.5, 8, 2.5, " ~~~"},    // -0.2 exactly: both lower thresholds are not above it
      {true, 5.5, 8, 2.5, " -- "},    // -1.0 exactly
      {true, 5.25, 8, 2.5, "----"},
      {true, 12, 10, 0, " ~~~"},      // a constant column
      {false, 5, 10, 0, " -- "},    // half the overall value: 0.5 is not below 0.5
      {false, 4.9, 10, 0, "----"},
      {false, 8, 10, 0, " ~~~"},
      {false, 12, 10, 0, " ++ "},
      {false, 20, 10, 0, "++++"},
      {false, 0, 10, 0, "----"},    // a class without any of the column is far below it
      {false, 0, 0, 0, " ~~~"},     // a column empty overall
  };
  for (const Case& c : cases)
    EXPECT_STREQ(profile_symbol_text(profile_symbol(c.pca, c.value, c.overall, c.spread)), c.symbol)
        << (c.pca ? "pca " : "ca ") << c.value << " vs " << c.overall;
}

}  // namespace
}  // namespace kolm
