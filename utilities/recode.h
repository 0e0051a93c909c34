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
// Free thresholds follow the settings dialog's rules: each a number from -999999 to the maximum
// cut to a whole number (287), increasing (288); a first bound less than one unit of the last
// decimal above the minimum is dropped, as are bounds below the minimum and from the maximum on.
// With default_names the codes become 1..n and the labels "name lo-hi" (definition.name must be
// set). False with the message in the diagnostics (127, 128, 129, 217, 291 ...).
bool make_class_recode(DataSet& set, int variable, const ClassRequest& request, bool default_names,
                       RecodeDefinition& definition);

// The default class names: "name 18-29", "name 30-49", "name>=50" (bounds at one more decimal
// than the source has, the upper one just below the next class; for whole numbers the values the
// class holds: "name 7-12" for the bounds 6.93 and 12.87).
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

// ---- The class dialog's trials: it puts settings into the source while it works on it.

// The source as it was before a trial, and the class marks of every variable of its data set.
struct SavedClassSettings {
  int variable = -1;
  Variable source;
  std::vector<char> marked;
};
SavedClassSettings save_class_settings(const DataSet& set, int variable);
// Gives the source back as saved; a number of classes that was changed meanwhile marks it
// classes_changed, so the next pass makes its class arrays again.
void restore_class_settings(DataSet& set, const SavedClassSettings& saved);

// Puts a definition's classes (their number, weight, threshold type and bounds) into its source.
bool put_definition_classes(Variable& source, const RecodeDefinition& definition);

enum class ClassOutcome {
  Formed,   // the source holds the classes
  Refused,  // a setting is wrong: the message is in the diagnostics, not yet shown
  Shown,    // a pass failed and has shown its message already
};
// Puts the request's settings into the source (the weight only into a QUANTITATIVE one) and forms
// its classes alone, on the statistics as they are. A typed count (request.n_classes, 0 for none)
// that the free thresholds do not give is shown as a warning (290) and the thresholds' count is
// kept. The other variables' class marks are cleared.
ClassOutcome form_source_classes(DataSet& set, int variable, const ClassRequest& request);

// A typed number of classes: 0 for a blank text, else a whole number from 1 to
// MAX_RECODE_CLASSES (false, message 128).
bool read_class_count(const std::string& text, int& count);

// Reads category name lines, one per category: a code and a name, double quotes grouping blanks
// (474 for an unclosed quote, 86 for another number of fields; blank lines are skipped), then
// checks them as set_category_names does and stores them. False with the message in the
// diagnostics and the definition unchanged; line is then the 1-based line at fault (0: none).
bool read_category_lines(const std::string& text, RecodeDefinition& definition, int& line);

// The class of a value: the first i with value < thresholds[i + 1], else the last class.
inline int recode_class(const std::vector<double>& thresholds, double value) {
  const size_t n = thresholds.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    if (value < thresholds[i + 1]) return static_cast<int>(i);
  }
  return static_cast<int>(n) - 1;
}

}  // namespace kolm
