// kolmbatch select: loads a data set (and the parallel data sets of --with), selects the cases
// that satisfy the condition into a new data set as the selection dialog does, prints its
// statistics in the stats format and, with --save-param/--save-data, writes it as a parameter
// file and a delimited data file.

#include <cstdio>
#include <filesystem>

#include "condition_option.h"
#include "console_ui.h"
#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/shown_text.h"
#include "core/string_table.h"
#include "datasets/cache_layout.h"
#include "datasets/data_reader.h"
#include "datasets/data_set_save.h"
#include "datasets/load_data_set.h"
#include "datasets/param_file.h"
#include "datasets/statistics.h"
#include "opened_sets.h"
#include "utilities/case_selection.h"
#include "verbs.h"

namespace kolm::batch {
namespace {

int failure() {
  const std::string text = console_text(diagnostics().text());
  if (!text.empty()) std::fprintf(stderr, "%s\n", text.c_str());
  return 1;
}

// The two files land together or neither does.
bool save(DataSet& set, const std::string& param, const std::string& data) {
  const int delimiter = set.delimiter != 0 ? set.delimiter : ',';
  diagnostics().clear();
  return write_data_set_files(set, cache_path(set), data, param, delimiter) == STATUS_OK;
}

}  // namespace

int run_select(const Arguments& given, Progress* progress) {
  Arguments arguments = given;
  ConditionArguments condition;
  if (!take_condition_arguments(arguments, condition)) return 1;
  Arguments pairs;
  std::vector<std::string> with;
  bool replace = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--replace") {
      replace = true;
    } else if (arguments[i] == "--with" && i + 1 < arguments.size()) {
      with.push_back(arguments[++i]);
    } else {
      pairs.push_back(arguments[i]);
    }
  }
  std::vector<std::string> values;
  if (!parse_options(pairs, {"--param", "--data", "--name", "--save-param", "--save-data"}, values)) return 1;
  const std::string& save_param = values[3];
  const std::string& save_data = values[4];
  if (values[1].empty() || values[2].empty() || condition.text.empty()) {
    std::fputs("kolmbatch: select needs --data, --name and --condition\n", stderr);
    return 1;
  }
  if (save_param.empty() != save_data.empty()) {
    std::fputs("kolmbatch: --save-param and --save-data go together\n", stderr);
    return 1;
  }
  std::vector<std::string> inputs = {values[0], values[1]};
  std::vector<std::pair<std::string, std::string>> parallel;
  for (const std::string& pair : with) {
    const size_t comma = pair.find(',');
    if (comma == 0 || comma + 1 == pair.size() || pair.empty()) {
      std::fprintf(stderr, "kolmbatch: --with needs PARAM,DATA or DATA, not %s\n", escape_controls(pair, false).c_str());
      return 1;
    }
    // A data file alone describes itself (a statistical file, a delimited file with a heading line).
    if (comma == std::string::npos) parallel.emplace_back(std::string(), pair);
    else parallel.emplace_back(pair.substr(0, comma), pair.substr(comma + 1));
    inputs.push_back(parallel.back().first);
    inputs.push_back(parallel.back().second);
  }
  if (!save_param.empty() && !outputs_may_be_written({save_param, save_data}, inputs, replace)) return 1;

  OpenedSets opened;
  SelectionRequest request;
  if (!load_named_data_set(values[0], values[1], progress, opened, request.source)) return 1;
  request.named.push_back(request.source);
  for (const auto& [param, data] : parallel) {
    int slot = -1;
    if (!load_named_data_set(param, data, progress, opened, slot)) return 1;
    request.named.push_back(slot);
  }
  request.name = values[2];
  request.condition = condition.text;
  request.ids_as_numbers = condition.ids_as_numbers;
  request.progress = progress;
  diagnostics().clear();
  const SelectionResult result = select_cases(request);
  if (result.status != STATUS_OK) {
    if (result.condition_fault) {
      print_condition_fault(condition.text, result.condition);
      return 1;
    }
    return failure();
  }
  opened.slots.push_back(result.slot);
  DataSet& made = *data_set_at(result.slot);
  if (!save_param.empty() && !save(made, save_param, save_data)) return failure();
  print_made_statistics(made);
  return 0;
}

}  // namespace kolm::batch
