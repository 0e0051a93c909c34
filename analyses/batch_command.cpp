/*
 * Builds the command text from the analysis set-up, option by option, each piece bringing its own
 * leading space. Paths and names pass through the shell quoting, and 0-based variable indexes
 * become 1-based numbers on the way out.
 */
#include "analyses/batch_command.h"

#include <algorithm>

#include "datasets/data_set.h"

namespace kolm {

std::string shell_word(const std::string& text) {
  // Empty text does not count as plain: it comes out as '' so that its option still has an
  // argument.
  const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == '/' || c == ',' || c == ':' || c == '+' || c == '=';
  });
  if (plain) return text;
  std::string quoted = "'";
  for (char c : text) {
    // A single quote cannot stand inside single quotes, so the string is closed, an escaped quote
    // added and the string reopened: it's becomes 'it'\''s'.
    if (c == '\'')
      quoted.append("'\\''");
    else
      quoted.push_back(c);
  }
  quoted.push_back('\'');
  return quoted;
}

std::string data_file_options(const DataSet& set) {
  std::string options;
  if (!set.param_path.empty()) options += " --param " + shell_word(set.param_path);
  return options + " --data " + shell_word(set.data_path);
}

std::string number_list(const std::vector<int>& zero_based) {
  std::vector<int> n = zero_based;
  std::sort(n.begin(), n.end());
  std::string list;
  for (size_t i = 0; i < n.size();) {
    // i and j bound a run of consecutive numbers: 7,1,2,3,4 sorts to 1-4 and 7 and gives 2-5,8. A
    // repeated number breaks the run, so 1,1 gives 2,2.
    size_t j = i;
    while (j + 1 < n.size() && n[j + 1] == n[j] + 1) ++j;
    if (!list.empty()) list += ',';
    list += std::to_string(n[i] + 1);
    if (j > i) list.append(1, '-').append(std::to_string(n[j] + 1));
    i = j + 1;
  }
  return list;
}

std::string factorial_batch_command(const FactorialState& state, const DataSet& ds) {
  const FactorialParams& p = state.params;
  std::vector<int> active, supp;
  for (int v = 0; v < ds.n_vars; ++v) {
    const int role = ds.vars[static_cast<size_t>(v)].role;
    if (role == ROLE_ACTIVE) active.push_back(v);
    if (role == ROLE_SUPPLEMENTARY) supp.push_back(v);
  }
  std::string c = p.is_pca ? "kolmbatch pca" : "kolmbatch ca";
  const auto add = [&c](const char* option, const std::string& value) {
    c.append(" ").append(option);
    if (!value.empty()) c.append(" ").append(value);
  };
  c += data_file_options(ds);
  add("--name", shell_word(ds.name));
  add("--out", shell_word(state.output_dir));
  add("--active", number_list(active));
  if (!supp.empty()) add("--supp", number_list(supp));
  // A negative index leaves the option out; index 0 is written as 1.
  if (p.weight_var >= 0) add("--weight", std::to_string(p.weight_var + 1));
  if (p.label_var >= 0) add("--label", std::to_string(p.label_var + 1));
  if (p.is_pca && p.covariance) add("--covariance", "");
  add("--objects", std::to_string(p.n_active_objects).append(",").append(std::to_string(p.n_supp_objects)));
  if (p.ca_mode == CA_MODE_COUNT) {
    std::string groups;
    // Active groups come first, then the supplementary ones, so group_sizes must hold both.
    for (int g = 0; g < p.n_active_groups + p.n_supp_groups; ++g)
      groups.append(g > 0 ? "," : "").append(std::to_string(state.group_sizes[static_cast<size_t>(g)]));
    add("--groups", groups);
  }
  return c;
}

std::string factors_option(const FactorialParams& p) {
  std::string option = " --factors ";
  for (const int count : {p.n_factors_saved, p.n_factors_objects, p.n_factors_variables, p.n_factors_plane})
    option.append(std::to_string(count)).push_back(',');
  option.pop_back();
  return option;
}

}  // namespace kolm
