#pragma once
// The tree file the tree display reads after a clustering: "1 <levels>", then one label per stored
// level (its number of classes, or "-" where a long list is thinned out), then "part" and the
// between-class share of inertia of every level.

#include <string>
#include <vector>

namespace kolm {

// Whether level i (0-based) of count shows its number: all under 40 levels, every second from 40
// to 69, every third from 70 on, always starting with the first.
bool tree_level_labelled(int i, int count);

std::string cluster_tree_text(const std::vector<int>& level_classes, const std::vector<double>& shares);

// Reads a tree file back: the levels' labels (0 for "-") and shares. False on anything else.
bool parse_cluster_tree(const std::string& text, std::vector<int>& labels, std::vector<double>& shares);

}  // namespace kolm
