// The tree-file and levels-file readers on files written by hand from their layouts.
#include <gtest/gtest.h>

#include <bit>

#include "formats/cluster_levels_file.h"
#include "formats/cluster_levels_reader.h"
#include "formats/cluster_tree_file.h"
#include "formats/cluster_tree_reader.h"
#include "graphic/levels_fixture.h"
#include "platform/byte_io.h"
#include "support/temp_dir.h"

namespace kolm {
namespace {

TEST(ClusterTreeReader, ReadsLabelsAndSharesInLevelOrder) {
  // As a clustering writes it: numbers and skipped labels, each token followed by a blank.
  ClusterTree tree;
  ASSERT_EQ(parse_tree_file("1 3\n5 - 3 \npart 0.912345 0.800000 0.512000 \n", tree), TreeReadStatus::Ok);
  EXPECT_EQ(tree.labels, (std::vector<int>{5, 0, 3}));
  EXPECT_EQ(tree.shares, (std::vector<double>{0.912345, 0.8, 0.512}));
  // Line breaks written as CR LF read the same; no levels at all is a valid, empty tree.
  ASSERT_EQ(parse_tree_file("1 2\r\n4 3 \r\npart 0.5 0.25 \r\n", tree), TreeReadStatus::Ok);
  EXPECT_EQ(tree.labels, (std::vector<int>{4, 3}));
  ASSERT_EQ(parse_tree_file("1 0\n\npart \n", tree), TreeReadStatus::Ok);
  EXPECT_EQ(tree.levels(), 0);
}

TEST(ClusterTreeReader, RefusesDamagedFiles) {
  const char* damaged[] = {
      "",                                  // nothing
      "1 2\n4 3 \n",                       // no shares line
      "2 2\n4 3 \npart 0.5 0.2 \n",        // another kind of file
      "1 3\n4 3 \npart 0.5 0.2 \n",        // fewer labels than levels
      "1 2\n4 3 \npart 0.5 \n",            // fewer shares than levels
      "1 2\n4 x \npart 0.5 0.2 \n",        // a label that is no number
      "1 2\n4 3 \npart 0.5 nan \n",        // a share that is no number
      "1 2\n4 3 \nshares 0.5 0.2 \n",      // third line without its keyword
      "1 -2\n\npart \n",                   // a negative count
  };
  for (const char* text : damaged) {
    ClusterTree tree;
    EXPECT_EQ(parse_tree_file(text, tree), TreeReadStatus::Damaged) << text;
    EXPECT_EQ(tree.levels(), 0) << text;
  }
  ClusterTree tree;
  test::TempDir dir;
  EXPECT_EQ(read_tree_file(dir.file("tree.grf"), tree), TreeReadStatus::CannotOpen);
  dir.write("tree.grf", "1 1\n2 \npart 0.250000 \n");
  ASSERT_EQ(read_tree_file(dir.file("tree.grf"), tree), TreeReadStatus::Ok);
  EXPECT_EQ(tree.labels, std::vector<int>{2});
}

TEST(ClusterLevelsReader, FindsTheLayoutAndReadsEveryField) {
  test::TempDir dir;
  const std::vector<test::LevelBlock> blocks = test::seven_objects_levels();
  dir.write("CENTRI.PAR", test::levels_file_bytes(blocks));
  LevelsLayout layout;
  ASSERT_EQ(find_levels_layout(dir.file("CENTRI.PAR"), layout), LevelsReadStatus::Ok);
  EXPECT_EQ(layout.factors, 2);
  EXPECT_EQ(layout.objects, 7);

  ClusterLevelsReader reader;
  ASSERT_EQ(reader.open(dir.file("CENTRI.PAR"), layout), LevelsReadStatus::Ok);
  StoredLevel level;
  for (const test::LevelBlock& block : blocks) {
    ASSERT_TRUE(reader.next(level));
    EXPECT_EQ(level.classes, block.classes);
    EXPECT_EQ(level.centres, block.centres);
    EXPECT_EQ(level.masses, block.masses);
    EXPECT_EQ(level.counts, block.counts);
    EXPECT_EQ(level.object_classes, block.object_classes);
  }
  EXPECT_FALSE(reader.next(level));
  EXPECT_EQ(reader.status(), LevelsReadStatus::Ok);
}

TEST(ClusterLevelsReader, LayoutOfManyFactorsAndOneFactor) {
  // One factor and eight factors: the search must not stop at a smaller factor count whose
  // blocks happen to start plausibly.
  for (int factors : {1, 8}) {
    std::vector<test::LevelBlock> blocks;
    for (int n = 4; n >= 2; --n) {
      test::LevelBlock block;
      block.classes = n;
      for (int v = 0; v < n * factors; ++v) block.centres.push_back(0.125 * v - 1.0);
      block.masses.assign(static_cast<size_t>(n), 1.0 / n);
      block.counts.assign(static_cast<size_t>(n), 0);
      for (int o = 0; o < 9; ++o) {
        const int c = o % n + 1;
        block.object_classes.push_back(static_cast<std::uint16_t>(c));
        ++block.counts[static_cast<size_t>(c - 1)];
      }
      blocks.push_back(block);
    }
    test::TempDir dir;
    dir.write("CENTRI.PAR", test::levels_file_bytes(blocks));
    LevelsLayout layout;
    ASSERT_EQ(find_levels_layout(dir.file("CENTRI.PAR"), layout), LevelsReadStatus::Ok) << factors;
    EXPECT_EQ(layout.factors, factors);
    EXPECT_EQ(layout.objects, 9);
  }
}

TEST(ClusterLevelsReader, DamagedFilesAreRefused) {
  const std::string whole = test::levels_file_bytes(test::seven_objects_levels());
  std::vector<test::LevelBlock> rising = test::seven_objects_levels();
  std::swap(rising[0], rising[1]);  // levels must come with fewer classes each time
  std::vector<test::LevelBlock> stray = test::seven_objects_levels();
  stray[0].object_classes[2] = 4;  // a class number above the level's classes
  const std::string cases[] = {
      whole.substr(0, whole.size() - 1),  // the last block cut short
      whole + "x",                        // bytes after the last block
      std::string("\0\0", 2),             // a level without classes
      test::levels_file_bytes(rising),
      test::levels_file_bytes(stray),
  };
  for (const std::string& bytes : cases) {
    test::TempDir dir;
    dir.write("CENTRI.PAR", bytes);
    LevelsLayout layout;
    EXPECT_EQ(find_levels_layout(dir.file("CENTRI.PAR"), layout), LevelsReadStatus::Damaged) << bytes.size();
  }
  // A block cut short is Damaged for a reader that was given the layout, after the whole blocks.
  test::TempDir dir;
  dir.write("CENTRI.PAR", whole.substr(0, whole.size() - 3));
  ClusterLevelsReader reader;
  ASSERT_EQ(reader.open(dir.file("CENTRI.PAR"), LevelsLayout{2, 7}), LevelsReadStatus::Ok);
  StoredLevel level;
  EXPECT_TRUE(reader.next(level));
  EXPECT_FALSE(reader.next(level));
  EXPECT_EQ(reader.status(), LevelsReadStatus::Damaged);
  // An empty file is a hierarchy without levels; a missing one cannot be opened.
  dir.write("EMPTY.PAR", "");
  LevelsLayout layout{5, 5};
  EXPECT_EQ(find_levels_layout(dir.file("EMPTY.PAR"), layout), LevelsReadStatus::Ok);
  EXPECT_EQ(layout.factors, 0);
  EXPECT_EQ(find_levels_layout(dir.file("NONE.PAR"), layout), LevelsReadStatus::CannotOpen);
}

TEST(ClusterReaders, ReadWhatTheClusteringWrites) {
  // The tree display finds its way in the files the clustering writes: three factors, five
  // objects, levels of 4, 3 and 2 classes, a thinned label list of 45 levels.
  test::TempDir dir;
  {
    FilePtr file(std::fopen(dir.file("CENTRI.PAR").c_str(), "wb"));
    ASSERT_TRUE(file);
    for (int n = 4; n >= 2; --n) {
      std::vector<double> centres(static_cast<size_t>(3 * n)), masses(static_cast<size_t>(n), 1.0 / n);
      for (size_t v = 0; v < centres.size(); ++v) centres[v] = 0.5 * static_cast<double>(v) - n;
      std::vector<std::int32_t> counts(static_cast<size_t>(n), 0);
      std::vector<std::uint16_t> classes(5);
      for (size_t o = 0; o < classes.size(); ++o) {
        classes[o] = static_cast<std::uint16_t>(o % static_cast<size_t>(n) + 1);
        ++counts[classes[o] - 1u];
      }
      ASSERT_TRUE(write_cluster_level(file.get(), n, 3, centres.data(), masses.data(), counts.data(), classes.data(), 5));
    }
  }
  LevelsLayout layout;
  ASSERT_EQ(find_levels_layout(dir.file("CENTRI.PAR"), layout), LevelsReadStatus::Ok);
  EXPECT_EQ(layout.factors, 3);
  EXPECT_EQ(layout.objects, 5);

  std::vector<int> classes;
  std::vector<double> shares;
  for (int i = 0; i < 45; ++i) {
    classes.push_back(46 - i);
    shares.push_back(0.9 - 0.01 * i);
  }
  ClusterTree tree;
  ASSERT_EQ(parse_tree_file(cluster_tree_text(classes, shares), tree), TreeReadStatus::Ok);
  ASSERT_EQ(tree.levels(), 45);
  for (int i = 0; i < 45; ++i) {
    EXPECT_EQ(tree.labels[static_cast<size_t>(i)], i % 2 == 0 ? classes[static_cast<size_t>(i)] : 0) << i;
    EXPECT_NEAR(tree.shares[static_cast<size_t>(i)], shares[static_cast<size_t>(i)], 5e-7) << i;
  }
}

}  // namespace
}  // namespace kolm
