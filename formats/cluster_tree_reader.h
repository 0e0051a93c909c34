#pragma once
// Reading the tree file a clustering leaves for the tree display: line 1 "1 <levels>", line 2 one
// token per stored level (its number of classes, or "-" where the label is skipped), line 3 "part"
// followed by each level's between-class share of inertia. Levels come in the order stored, from
// the most classes down.

#include <string>
#include <vector>

namespace kolm {

struct ClusterTree {
  std::vector<int> labels;     // per level: its number of classes, or 0 where the label is skipped
  std::vector<double> shares;  // per level: between-class inertia / total inertia
  int levels() const { return static_cast<int>(shares.size()); }
};

enum class TreeReadStatus { Ok, CannotOpen, Damaged };

// Reads the whole file; Damaged when a line is missing, a field is not a number, or the token
// and share counts differ from the announced number of levels.
TreeReadStatus read_tree_file(const std::string& path, ClusterTree& tree);
TreeReadStatus parse_tree_file(const std::string& text, ClusterTree& tree);

}  // namespace kolm
