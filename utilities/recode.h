#pragma once
// Recoding a variable of a merge's data set into a new CATEGORIAL variable: a QUANTITATIVE or
// COUNT variable cut into classes (each class a category) or a CATEGORIAL variable whose
// categories are gathered into groups (each group a category). The source variable is left as it
// was: its class settings are borrowed to form the classes and given back.

#include <string>
#include <vector>

#include "datasets/data_set.h"

namespace kolm {

constexpr int MAX_RECODE_CLASSES = 500;
constexpr int UNGROUPED = -7777;  // a source category not yet in a group

struct RecodeDefinition {
  int data_set = 0;  // position in the merge's named data sets
  int variable = 0;  // 0-based index of the source
  std::string name;
  bool groups = false;  // grouped categories rather than classes
  std::vector<std::string> codes;   // one per new category
  std::vector<std::string> labels;  // one per new category
  // Classes.
  int weight = -1;
  int threshold_type = THRESHOLD_WIDTH;
  std::vector<double> thresholds;  // lower bound of each class; the first is the source's minimum
  // Groups: the 0-based group of each source category.
  std::vector<int> category_map;
  int n_categories() const { return static_cast<int>(codes.size()); }
};

// How the classes of a recode are asked for.
struct ClassRequest {
  int n_classes = 0;              // equal width or frequency: 1..500
  int threshold_type = THRESHOLD_WIDTH;
  int weight = -1;                // QUANTITATIVE sources only
  std::vector<double> free;       // THRESHOLD_EXPLICIT: the bounds typed
};

// Forms the classes of variable `variable` of set (statistics already computed) as the request
// asks, with the source's settings restored afterwards, and fills the thresholds of definition.
// With default_names the codes become 1..n and the labels "name lo-hi" (definition.name must be
// set). False with the message in the diagnostics (127, 128, 129, 217, 291 ...).
bool make_class_recode(DataSet& set, int variable, const ClassRequest& request, bool default_names,
                       RecodeDefinition& definition);

// The default class names: "name 18-29", "name 30-49", "name>=50" (bounds at one more decimal
// than the source has, the upper one just below the next class).
void default_class_names(const Variable& source, RecodeDefinition& definition);

// Gathers the categories of source into groups: map gives the 0-based group of each source
// category (UNGROUPED: none). Every category must be in a group (message 388) and every group
// from 0 to the largest must hold one. Codes become 1..n and labels "Group n". False with the
// message in the diagnostics.
bool make_group_recode(const Variable& source, const std::vector<int>& map, RecodeDefinition& definition);

// Checks replacement codes and names (at most MAX_CODE characters, distinct: messages 375, 374)
// and stores them in the definition. False with the message in the diagnostics.
bool set_category_names(const std::vector<std::string>& codes, const std::vector<std::string>& labels,
                        RecodeDefinition& definition);

// The class of a value: the first i with value < thresholds[i + 1], else the last class.
inline int recode_class(const std::vector<double>& thresholds, double value) {
  const size_t n = thresholds.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    if (value < thresholds[i + 1]) return static_cast<int>(i);
  }
  return static_cast<int>(n) - 1;
}

}  // namespace kolm
