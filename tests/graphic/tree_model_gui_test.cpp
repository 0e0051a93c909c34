// The tree display's model: the Ward merge it replays, the dendrogram it builds from the levels
// file, the numbers of classes it knows when the levels file is missing.
#include <gtest/gtest.h>

#include <algorithm>

#include "graphic/levels_fixture.h"
#include "support/temp_dir.h"
#include "tools/graphic/tree_model.h"

namespace graphic {
namespace {

std::vector<std::tuple<double, double, double>> sorted(const std::vector<Stem>& stems) {
  std::vector<std::tuple<double, double, double>> out;
  for (const Stem& s : stems) out.emplace_back(s.x, s.y0, s.y1);
  std::sort(out.begin(), out.end());
  return out;
}
std::vector<std::tuple<double, double, double>> sorted(const std::vector<Bar>& bars) {
  std::vector<std::tuple<double, double, double>> out;
  for (const Bar& b : bars) out.emplace_back(b.x0, b.x1, b.y);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(TreeModel, WardPairWeighsDistanceByMass) {
  struct Case {
    const char* what;
    std::vector<double> centres;
    std::vector<double> masses;
    int factors;
    int a, b;
  };
  const Case cases[] = {
      // 0-1 lie closest, but the light class 3 costs least to merge: 1.44 x .009 / .91 < .81 / 1.8.
      {"mass outweighs distance", {0, 1, 2.2}, {0.9, 0.9, 0.01}, 1, 1, 2},
      {"equal costs take the first pair", {0, 1, 2, 3}, {1, 1, 1, 1}, 1, 0, 1},
      {"distance over every factor", {0, 0, 3, 0, 0, 2}, {1, 1, 1}, 2, 0, 2},
  };
  for (const Case& c : cases) {
    const MergePair pair = ward_pair(c.centres, c.masses, c.factors);
    EXPECT_EQ(pair.a, c.a) << c.what;
    EXPECT_EQ(pair.b, c.b) << c.what;
  }
}

TEST(TreeModel, DendrogramJoinsTheMergedClasses) {
  kolm::test::TempDir dir;
  dir.write("tree.grf", "1 2\n3 2 \npart 0.900000 0.600000 \n");
  dir.write("CENTRI.PAR", kolm::test::levels_file_bytes(kolm::test::seven_objects_levels()));
  TreeModel model;
  ASSERT_EQ(load_tree_model(dir.file("tree.grf"), model), TreeState::Read);
  ASSERT_EQ(model.levels_state, LevelsState::Read);
  EXPECT_EQ(model.classes, (std::vector<int>{3, 2}));
  const double low = 1 - 0.9, high = 1 - 0.6;
  EXPECT_EQ(model.leaves, 3);
  // Classes 2 and 3 join at the second level; class 1 goes up alone to the root.
  EXPECT_EQ(sorted(model.stems), sorted(std::vector<Stem>{{0, low, 1}, {1, low, high}, {2, low, high}, {1.5, high, 1}}));
  EXPECT_EQ(sorted(model.bars), sorted(std::vector<Bar>{{1, 2, high}, {0, 1.5, 1}}));
  // A cut between the two levels crosses three classes, above the second level two.
  EXPECT_EQ(model.level_at_height((low + high) / 2), 0);
  EXPECT_EQ(model.level_at_height((high + 1) / 2), 1);
  EXPECT_EQ(model.level_at_height(low / 2), -1);
  EXPECT_EQ(model.level_at_height(1.0), -1);
}

TEST(TreeModel, ClassesEmptiedByTheConsolidationFollowTheirObjects) {
  // Four classes; merging the first two leaves three, but the consolidation empties the class at
  // 5 and the next level has two: its objects went to the class at 9.
  std::vector<kolm::test::LevelBlock> blocks = {
      {4, {0, 0.1, 5, 9}, {0.25, 0.25, 0.25, 0.25}, {2, 2, 2, 2}, {1, 1, 2, 2, 3, 3, 4, 4}},
      {2, {0.05, 7}, {0.5, 0.5}, {4, 4}, {1, 1, 1, 1, 2, 2, 2, 2}},
  };
  kolm::test::TempDir dir;
  dir.write("tree.grf", "1 2\n4 2 \npart 0.900000 0.500000 \n");
  dir.write("CENTRI.PAR", kolm::test::levels_file_bytes(blocks));
  TreeModel model;
  ASSERT_EQ(load_tree_model(dir.file("tree.grf"), model), TreeState::Read);
  ASSERT_EQ(model.levels_state, LevelsState::Read);
  EXPECT_EQ(sorted(model.bars), sorted(std::vector<Bar>{{0, 1, 0.5}, {2, 3, 0.5}, {0.5, 2.5, 1}}));
}

TEST(TreeModel, WithoutUsableLevelsTheCurveStillKnowsItsClasses) {
  struct Case {
    const char* what;
    const char* tree;
    std::string levels;  // empty: no levels file
    LevelsState state;
    std::vector<int> classes;
  };
  const std::string two_levels = kolm::test::levels_file_bytes(kolm::test::seven_objects_levels());
  const Case cases[] = {
      {"skipped labels between shown ones lose one class each", "1 5\n45 - 43 - 41 \npart .9 .8 .7 .6 .5 \n",
       "", LevelsState::Missing, {45, 44, 43, 42, 41}},
      {"a gap that does not fit stays unknown", "1 3\n10 - 7 \npart .9 .8 .7 \n", "", LevelsState::Missing,
       {10, 0, 7}},
      {"levels of another run", "1 2\n5 4 \npart .9 .8 \n", two_levels, LevelsState::Mismatch, {5, 4}},
      {"a damaged levels file", "1 2\n3 2 \npart .9 .8 \n", "\x03", LevelsState::Damaged, {3, 2}},
  };
  for (const Case& c : cases) {
    kolm::test::TempDir dir;
    dir.write("tree.grf", c.tree);
    if (!c.levels.empty()) dir.write("centri.par", c.levels);  // found whatever its case
    TreeModel model;
    ASSERT_EQ(load_tree_model(dir.file("tree.grf"), model), TreeState::Read) << c.what;
    EXPECT_EQ(model.levels_state, c.state) << c.what;
    EXPECT_EQ(model.classes, c.classes) << c.what;
    EXPECT_FALSE(model.has_dendrogram()) << c.what;
  }
}

}  // namespace
}  // namespace graphic
