#pragma once
// What the tree display draws, built from the tree file and the levels file beside it: the curve
// of the between-class share of inertia over the stored levels and the dendrogram of the levels.
// No Qt here.

#include <string>
#include <vector>

namespace graphic {

// A vertical line of the dendrogram at x from height y0 up to y1, and a horizontal bar joining
// branches. x counts leaves from 0; heights are within-class shares of inertia (0 .. 1).
struct Stem {
  double x = 0, y0 = 0, y1 = 0;
};
struct Bar {
  double x0 = 0, x1 = 0, y = 0;
};

enum class LevelsState { Read, Missing, Damaged, Mismatch };

struct TreeModel {
  // Per stored level, in the order stored (most classes first).
  std::vector<int> classes;   // 0 where neither file tells
  std::vector<int> labels;    // the label the tree file shows, 0 where it skips it
  std::vector<double> shares; // between-class inertia / total inertia
  std::vector<double> heights;  // where the level sits in the dendrogram: 1 - share, never falling

  LevelsState levels_state = LevelsState::Missing;
  int leaves = 0;  // 0: no dendrogram
  std::vector<Stem> stems;
  std::vector<Bar> bars;

  int levels() const { return static_cast<int>(shares.size()); }
  bool has_dendrogram() const { return leaves > 0; }
  // The stored level whose classes a cut of the dendrogram at height y crosses; -1 below the
  // leaves or at the top, where every class has joined.
  int level_at_height(double y) const;
};

enum class TreeState { Read, CannotOpen, Damaged };

// Reads the tree file and, beside it, the levels file (found without regard to case).
TreeState load_tree_model(const std::string& tree_path, TreeModel& model);

// The levels file in the tree file's folder; "" when the folder holds none.
std::string levels_file_beside(const std::string& tree_path);

// The two classes (0-based, a < b) a hierarchy merges next: the pair with the smallest Ward cost
// |centre a - centre b|^2 x mass a x mass b / (mass a + mass b), the first pair among equals.
struct MergePair {
  int a = -1, b = -1;
};
MergePair ward_pair(const std::vector<double>& centres, const std::vector<double>& masses, int factors);

}  // namespace graphic
