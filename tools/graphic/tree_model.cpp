/*
 * Builds what the display draws from two files: the tree file gives the curve and the heights, the
 * levels file gives the merges. load_tree_model reads the tree file first, then read_hierarchy
 * goes through the stored levels in pairs and parents_of works out where each class went, using
 * ward_pair for the expected merge. Only when the two files agree does build_dendrogram turn those
 * links into stems and bars. If the levels file cannot be used, the curve remains and levels_state
 * tells why.
 */
#include "tools/graphic/tree_model.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "formats/cluster_levels_reader.h"
#include "formats/cluster_tree_reader.h"

namespace graphic {

namespace {

constexpr const char* LEVELS_FILE_NAME = "CENTRI.PAR";

std::string upper(std::string text) {
  // toupper is undefined for negative values other than EOF, which a plain char above 127 can be,
  // hence the cast to unsigned char.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A skipped label between two shown ones is known when the levels between them lose one class
// each: 45 - 43 gives 44.
std::vector<int> classes_from_labels(const std::vector<int>& labels) {
  std::vector<int> classes = labels;
  int shown = -1;
  for (int i = 0; i < static_cast<int>(labels.size()); ++i) {
    if (labels[static_cast<size_t>(i)] == 0) continue;
    // The gap is filled only if the labels fall by exactly the number of levels between them.
    // Labels 45, 0, 40 fall by 5 over 2 steps, so the middle one stays 0, unknown.
    if (shown >= 0 && labels[static_cast<size_t>(shown)] - labels[static_cast<size_t>(i)] == i - shown) {
      for (int k = shown + 1; k < i; ++k) classes[static_cast<size_t>(k)] = labels[static_cast<size_t>(shown)] - (k - shown);
    }
    shown = i;
  }
  return classes;
}

// The stored levels as a forest: parents[i][j] is the class (0-based) of level i + 1 that class j
// of level i went into.
struct Hierarchy {
  std::vector<int> classes;
  std::vector<std::vector<int>> parents;
};

// A merge joins classes a and b in a's place and moves the classes after b down one place. When
// the consolidation of the next level emptied classes, they were removed and the rest renumbered;
// each merged class then goes where most of its objects went (the lowest class among equals).
std::vector<int> parents_of(const kolm::StoredLevel& from, const kolm::StoredLevel& to, int factors) {
  const int n = from.classes;
  const MergePair pair = ward_pair(from.centres, from.masses, factors);
  std::vector<int> merged(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) {
    // With five classes and the pair (1, 3), classes 0 to 4 become 0, 1, 2, 1, 3. Without a pair
    // each class keeps its number.
    merged[static_cast<size_t>(j)] = pair.b < 0 || j < pair.b ? j : (j == pair.b ? pair.a : j - 1);
  }
  // Exactly one class fewer means that nothing was removed beyond the merge, so the numbering
  // above holds and the objects need not be counted.
  if (pair.b >= 0 && to.classes == n - 1) return merged;
  std::vector<std::pair<int, int>> moves;  // (merged class, class at the next level) per object
  moves.reserve(from.object_classes.size());
  for (size_t o = 0; o < from.object_classes.size() && o < to.object_classes.size(); ++o) {
    // Object classes count from 1 and 0 means no class; letting 0 through would make the
    // subtraction below run out of range.
    if (from.object_classes[o] == 0 || to.object_classes[o] == 0) continue;
    moves.emplace_back(merged[from.object_classes[o] - 1u], to.object_classes[o] - 1);
  }
  // Sorting puts equal moves side by side to be counted as runs, with the targets of one source in
  // rising order.
  std::sort(moves.begin(), moves.end());
  std::vector<int> destination(static_cast<size_t>(n), -1);
  std::vector<int> best(static_cast<size_t>(n), 0);
  for (size_t i = 0; i < moves.size();) {
    size_t run = i;
    while (run < moves.size() && moves[run] == moves[i]) ++run;
    const auto [source, target] = moves[i];
    // The strict comparison keeps the lower target on a tie: if 5 objects go to class 1 and 5 to
    // class 3, class 1 stays.
    if (static_cast<int>(run - i) > best[static_cast<size_t>(source)]) {
      best[static_cast<size_t>(source)] = static_cast<int>(run - i);
      destination[static_cast<size_t>(source)] = target;
    }
    i = run;
  }
  std::vector<int> parents(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) {
    const int target = destination[static_cast<size_t>(merged[static_cast<size_t>(j)])];
    // A merged class with no counted object keeps its own number, capped at the next level's last
    // class.
    parents[static_cast<size_t>(j)] = target >= 0 ? target : std::min(merged[static_cast<size_t>(j)], to.classes - 1);
  }
  return parents;
}

LevelsState read_hierarchy(const std::string& path, Hierarchy& hierarchy) {
  if (path.empty()) return LevelsState::Missing;
  kolm::LevelsLayout layout;
  const kolm::LevelsReadStatus found = kolm::find_levels_layout(path, layout);
  if (found == kolm::LevelsReadStatus::CannotOpen) return LevelsState::Missing;
  if (found != kolm::LevelsReadStatus::Ok) return LevelsState::Damaged;
  if (layout.factors == 0) return LevelsState::Read;  // no levels
  kolm::ClusterLevelsReader reader;
  if (reader.open(path, layout) != kolm::LevelsReadStatus::Ok) return LevelsState::Missing;
  kolm::StoredLevel previous, current;
  bool first = true;
  while (reader.next(current)) {
    // Links need two levels, so parents ends one entry shorter than classes.
    if (!first) hierarchy.parents.push_back(parents_of(previous, current, layout.factors));
    hierarchy.classes.push_back(current.classes);
    // Swapping passes the level on without copying its vectors; current is then filled by the next
    // read.
    std::swap(previous, current);
    first = false;
  }
  // The loop ends both at the end of the file and on an error, and only the status tells them
  // apart. After an error the hierarchy may be partly filled, and the caller leaves it aside.
  return reader.status() == kolm::LevelsReadStatus::Ok ? LevelsState::Read : LevelsState::Damaged;
}

// Leaves are placed in the order a walk from the top level meets them, so no branches cross; a
// branch that goes up unmerged is one stem from where it was born.
void build_dendrogram(const Hierarchy& h, TreeModel& model) {
  // Every class of every level becomes a node, numbered level by level. Class counts 4, 3, 2 give
  // first_node 0, 4, 7, 9, so class 1 of the last level is node 8.
  const int levels = static_cast<int>(h.classes.size());
  if (levels == 0) return;
  std::vector<size_t> first_node(static_cast<size_t>(levels) + 1, 0);
  for (int i = 0; i < levels; ++i) first_node[static_cast<size_t>(i) + 1] = first_node[static_cast<size_t>(i)] + static_cast<size_t>(h.classes[static_cast<size_t>(i)]);
  const size_t nodes = first_node.back();
  auto node_of = [&](int level, int cls) { return first_node[static_cast<size_t>(level)] + static_cast<size_t>(cls); };
  std::vector<int> level_of(nodes);
  for (int i = 0; i < levels; ++i)
    for (size_t v = first_node[static_cast<size_t>(i)]; v < first_node[static_cast<size_t>(i) + 1]; ++v) level_of[v] = i;

  // Children of every node, class by class.
  std::vector<size_t> child_start(nodes + 1, 0);
  std::vector<size_t> parent(nodes, nodes);  // nodes: none (the top level)
  for (int i = 0; i + 1 < levels; ++i) {
    for (int j = 0; j < h.classes[static_cast<size_t>(i)]; ++j) {
      const size_t p = node_of(i + 1, h.parents[static_cast<size_t>(i)][static_cast<size_t>(j)]);
      parent[node_of(i, j)] = p;
      // Counting one place ahead lets the running sum below turn the counts into start positions:
      // the children of v lie from child_start[v] up to child_start[v + 1].
      ++child_start[p + 1];
    }
  }
  for (size_t v = 0; v < nodes; ++v) child_start[v + 1] += child_start[v];
  std::vector<size_t> children(child_start.back());
  // A separate write position per parent, so that child_start stays intact for the later walks.
  std::vector<size_t> filled(child_start.begin(), child_start.end() - 1);
  for (size_t v = 0; v < nodes; ++v)
    if (parent[v] != nodes) children[filled[parent[v]]++] = v;
  auto child_count = [&](size_t v) { return child_start[v + 1] - child_start[v]; };

  std::vector<double> x(nodes, 0.0);
  std::vector<size_t> stack;
  // Pushed in reverse so that the lowest class is popped first; the children below are pushed the
  // same way.
  for (size_t v = first_node.back(); v-- > first_node[static_cast<size_t>(levels) - 1];) stack.push_back(v);
  int leaves = 0;
  while (!stack.empty()) {
    const size_t v = stack.back();
    stack.pop_back();
    // A node without children is a leaf: every class of the first level, and any later class that
    // none went into.
    if (child_count(v) == 0) x[v] = leaves++;
    for (size_t c = child_start[v + 1]; c-- > child_start[v];) stack.push_back(children[c]);
  }
  std::vector<double> birth(nodes, 0.0);
  for (size_t v = 0; v < nodes; ++v) {  // levels in order, so children come first
    const double height = model.heights[static_cast<size_t>(level_of[v])];
    if (child_count(v) == 0) {
      birth[v] = height;
      continue;
    }
    const size_t first = children[child_start[v]], last = children[child_start[v + 1] - 1];
    // A branch stands midway between its outer children. Leaves at 0 and 1 join at 0.5, and
    // joining that with a leaf at 2 gives 1.25.
    x[v] = (x[first] + x[last]) / 2;
    if (child_count(v) == 1) {
      // A lone child passes on its birth height, so one stem can span several levels.
      birth[v] = birth[first];
    } else {
      birth[v] = height;
      model.bars.push_back({x[first], x[last], height});
    }
  }
  // A node that is its parent's only child gets no stem here, because the parent carries the line
  // on. Top level classes rise to 1.0, where the last bar joins them.
  for (size_t v = 0; v < nodes; ++v) {
    if (parent[v] == nodes) {
      model.stems.push_back({x[v], birth[v], 1.0});
    } else if (child_count(parent[v]) >= 2) {
      model.stems.push_back({x[v], birth[v], model.heights[static_cast<size_t>(level_of[parent[v]])]});
    }
  }
  const size_t top = first_node[static_cast<size_t>(levels) - 1];
  if (nodes - top >= 2) model.bars.push_back({x[top], x[nodes - 1], 1.0});
  model.leaves = leaves;
}

}  // namespace

// Tries every pair; centres holds one row of factors values per class. Squared distance 4 with
// masses 1 and 3 costs 4 x 1 x 3 / 4 = 3. With fewer than two classes the result keeps -1, -1.
MergePair ward_pair(const std::vector<double>& centres, const std::vector<double>& masses, int factors) {
  MergePair best;
  double best_cost = 0;
  const int n = static_cast<int>(masses.size());
  for (int a = 0; a < n; ++a) {
    for (int b = a + 1; b < n; ++b) {
      double distance = 0;
      for (int f = 0; f < factors; ++f) {
        const double d = centres[static_cast<size_t>(a * factors + f)] - centres[static_cast<size_t>(b * factors + f)];
        distance += d * d;
      }
      const double ma = masses[static_cast<size_t>(a)], mb = masses[static_cast<size_t>(b)];
      const double cost = distance * ma * mb / (ma + mb);
      // The first pair is taken whatever its cost; after that only a strictly smaller cost
      // replaces it.
      if (best.a < 0 || cost < best_cost) {
        best = {a, b};
        best_cost = cost;
      }
    }
  }
  return best;
}

std::string levels_file_beside(const std::string& tree_path) {
  namespace fs = std::filesystem;
  // The calls given this error code report failures through it instead of throwing, so an
  // unreadable folder ends in "".
  std::error_code error;
  fs::path folder = fs::path(tree_path).parent_path();
  // A bare file name has no parent path and stands for the current folder.
  if (folder.empty()) folder = ".";
  const fs::path exact = folder / LEVELS_FILE_NAME;
  if (fs::is_regular_file(exact, error)) return exact.string();
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (upper(it->path().filename().string()) == LEVELS_FILE_NAME && it->is_regular_file(error)) return it->path().string();
  }
  return std::string();
}

int TreeModel::level_at_height(double y) const {
  if (y >= 1.0) return -1;
  int found = -1;
  // Heights never fall, so the search can stop at the first one above y. With heights 0.1, 0.3,
  // 0.3, 0.6 a cut at 0.4 gives level 2, the last of the equal ones, and a cut at 0.05 gives -1.
  for (int i = 0; i < levels() && heights[static_cast<size_t>(i)] <= y; ++i) found = i;
  return found;
}

TreeState load_tree_model(const std::string& tree_path, TreeModel& model) {
  model = TreeModel();
  kolm::ClusterTree tree;
  const kolm::TreeReadStatus read = kolm::read_tree_file(tree_path, tree);
  if (read == kolm::TreeReadStatus::CannotOpen) return TreeState::CannotOpen;
  if (read != kolm::TreeReadStatus::Ok) return TreeState::Damaged;
  model.labels = tree.labels;
  model.shares = tree.shares;
  model.classes = classes_from_labels(tree.labels);
  double height = 0;
  for (double share : tree.shares) {
    // Shares 0.9, 0.7, 0.72 give heights 0.1, 0.3, 0.3: a share that rises again keeps the level
    // at the height reached before.
    height = std::clamp(std::max(height, 1.0 - share), 0.0, 1.0);
    model.heights.push_back(height);
  }
  Hierarchy hierarchy;
  model.levels_state = read_hierarchy(levels_file_beside(tree_path), hierarchy);
  // The tree file itself was read, so the result is Read even without a usable levels file.
  if (model.levels_state != LevelsState::Read) return TreeState::Read;
  bool matches = static_cast<int>(hierarchy.classes.size()) == model.levels();
  for (int i = 0; matches && i < model.levels(); ++i) {
    const int label = model.labels[static_cast<size_t>(i)];
    // Only labels that are shown can contradict the levels file; a skipped one, 0, fits any count.
    matches = label == 0 || label == hierarchy.classes[static_cast<size_t>(i)];
  }
  if (!matches) {
    model.levels_state = LevelsState::Mismatch;
    return TreeState::Read;
  }
  // The levels file has a count for every level, so its counts replace those worked out from the
  // labels.
  model.classes = hierarchy.classes;
  build_dendrogram(hierarchy, model);
  return TreeState::Read;
}

}  // namespace graphic
