/*
 * Keeps the last choice per dialog and data set in a map held by the program state. A choice goes
 * in and comes out under one key text, joined from the dialog name, the set's two paths and its
 * name. The name helpers turn variable indexes into long names and find the list line that carries
 * a given name.
 */
#include "analyses/ui/variable_choices.h"

#include <map>

#include "platform/program_state.h"

namespace kolm {
namespace {

struct VariableChoices {
  std::map<std::string, VariableChoice> by_key;
};

VariableChoices& choices() { return program_state().part<VariableChoices>(); }

// A data set is known by its files and its name: the slot it sits in changes as sets close.
std::string key_of(const std::string& dialog, const DataSet& set) {
  return dialog + '\n' + set.data_path + '\n' + set.param_path + '\n' + set.name;
}

}  // namespace

void remember_variable_choice(const std::string& dialog, const DataSet& set, const VariableChoice& choice) {
  choices().by_key[key_of(dialog, set)] = choice;
}

const VariableChoice* remembered_variable_choice(const std::string& dialog, const DataSet& set) {
  const auto& map = choices().by_key;
  const auto it = map.find(key_of(dialog, set));
  // The pointer leads into the map: storing again under the same key changes what it shows, and
  // forgetting the choices ends it.
  return it == map.end() ? nullptr : &it->second;
}

void forget_variable_choices() { choices().by_key.clear(); }

std::string variable_name(const DataSet& set, int v) {
  return v >= 0 && v < static_cast<int>(set.vars.size()) ? set.vars[static_cast<size_t>(v)].long_name : std::string();
}

std::vector<std::string> variable_names(const DataSet& set, const std::vector<int>& vars) {
  std::vector<std::string> names;
  for (int v : vars) names.push_back(variable_name(set, v));
  return names;
}

int line_of_variable(const DataSet& set, const std::vector<int>& lines, const std::string& name, int offset) {
  // An index out of range also yields an empty name, so an empty name must not be searched for.
  if (name.empty()) return -1;
  for (size_t k = 0; k < lines.size(); ++k)
    if (variable_name(set, lines[k]) == name) return static_cast<int>(k) + offset;
  return -1;
}

}  // namespace kolm
