// kolmbatch stats: loads a data set as the load dialog does, writes the statistics report of the
// Stats button, and prints one line of statistics per variable.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "condition_option.h"
#include "console_ui.h"
#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/shown_text.h"
#include "core/string_table.h"
#include "datasets/cache_layout.h"
#include "datasets/data_reader.h"
#include "datasets/documentation.h"
#include "datasets/load_data_set.h"
#include "verbs.h"

namespace kolm::batch {
namespace {

const char* kind_word(int kind) {
  switch (kind) {
    case QUANTITATIVE: return "QUANTITATIVE";
    case COUNT: return "COUNT";
    case CATEGORIAL: return "CATEGORIAL";
    default: return "ID";
  }
}

}  // namespace

void print_statistics(const std::vector<Variable>& vars) {
  std::puts("number\tshort_name\tkind\tn_valid\tn_missing\tn_invalid\tmin\tmax\tmean\tstdev");
  for (size_t i = 0; i < vars.size(); ++i) {
    const Variable& v = vars[i];
    std::printf("%d\t%s\t%s\t%d\t%d\t%d", static_cast<int>(i) + 1, escape_controls(v.short_name, false).c_str(), kind_word(v.kind),
                v.n_valid, v.n_missing, v.n_invalid);
    if (v.is_numeric() && v.n_valid > 0) {  // without a valid value there is nothing to print
      std::printf("\t%.10g\t%.10g\t%.10g\t%.10g\n", v.min, v.max, v.mean, v.stdev);
    } else {
      std::fputs("\t\t\t\t\n", stdout);
    }
  }
}

namespace {

}  // namespace

void copy_error_listing(std::FILE* to) {
  std::FILE* listing = std::fopen(error_listing_path().c_str(), "rb");
  if (listing == nullptr) return;
  // Line by line, so that a value's escape sequence is shown escaped, never sent to the terminal.
  char* line = nullptr;
  size_t room = 0;
  for (ssize_t n; (n = ::getline(&line, &room, listing)) > 0;) {
    const std::string shown = escape_controls(std::string_view(line, static_cast<size_t>(n)));
    std::fwrite(shown.data(), 1, shown.size(), to);
  }
  std::free(line);
  std::fclose(listing);
}

int buffer_failure() {
  const std::string text = console_text(diagnostics().text());
  if (!text.empty()) std::fprintf(stderr, "%s\n", text.c_str());
  return 1;
}

void show_load_notices(const LoadResult& result) {
  for (const std::string& notice : result.notices) std::fprintf(stderr, "%s\n", console_text(notice).c_str());
}

void show_data_errors(const DataSet& set) {
  std::fprintf(stderr, "%s\n", console_text(format_message(message(140), set.data_path.c_str(),
                                                            error_listing_path().c_str())).c_str());
  copy_error_listing(stderr);  // "Show it?": the scratch folder goes when the run ends
}

namespace {

// While it lives, the statistics passes count only the cases that satisfy the condition.
class ConditionInForce {
 public:
  explicit ConditionInForce(const CompiledCondition& condition) {
    DataSetsState& state = data_sets();
    state.condition_active = true;
    state.second_set_mode = false;
    state.condition_text = condition.text;
    state.condition_display = condition.display;
    state.evaluate_condition = [&condition](const unsigned char* record) {
      const unsigned char* records[1] = {record};
      return static_cast<int>(evaluate_condition(condition.expr, records));
    };
  }
  ~ConditionInForce() {
    DataSetsState& state = data_sets();
    state.condition_active = false;
    state.evaluate_condition = nullptr;
    state.condition_text.clear();
    state.condition_display.clear();
  }
  ConditionInForce(const ConditionInForce&) = delete;
  ConditionInForce& operator=(const ConditionInForce&) = delete;
};

// The figures of the counting pass over the selected cases: the minimum and maximum of the
// selection, and for IDs the number of cases selected.
std::vector<Variable> selected_figures(const DataSet& set) {
  std::vector<Variable> vars = set.vars;
  for (Variable& v : vars) {
    if (v.is_numeric()) {
      v.min = v.filtered_min;
      v.max = v.filtered_max;
    } else if (v.kind == ID) {
      v.n_valid = data_sets().n_selected_units;
      v.n_missing = v.n_invalid = 0;
    }
  }
  return vars;
}

// Loads, reports and prints; the data set stays in its slot for the caller to free.
int stats_on_slot(DataSet& set, const LoadRequest& request, const std::string& report,
                  const ConditionArguments& condition) {
  const LoadResult result = load_data_set(set, request);
  if (result.outcome == LoadOutcome::DescriptionFaulty) {
    append_message(format_message(message(136), request.param_path.c_str()));
    return buffer_failure();
  }
  if (result.outcome != LoadOutcome::Loaded) return 1;  // already shown on standard error
  show_load_notices(result);
  if (result.data_errors > 0) show_data_errors(set);
  // The counting pass of the report recounts only what it tables (not ID variables), so the
  // printed figures are those of the load.
  const std::vector<Variable> loaded = set.vars;
  for (Variable& v : set.vars) v.needs_classes = true;
  if (condition.text.empty()) {
    if (distribution_report(set, cache_path(set), report) == 0) return 1;
    print_statistics(loaded);
    return 0;
  }
  CompiledCondition compiled;
  if (!compile_batch_condition(condition, {&set}, ExprUse::SetVar, compiled)) return 1;
  ConditionInForce in_force(compiled);
  if (distribution_report(set, cache_path(set), report) == 0) return 1;
  print_statistics(selected_figures(set));
  return 0;
}

}  // namespace

int run_stats(const Arguments& given, Progress* progress) {
  Arguments arguments = given;
  ConditionArguments condition;
  if (!take_condition_arguments(arguments, condition)) return 1;
  Arguments pairs;
  bool replace = false;
  for (const std::string& a : arguments) {
    if (a == "--replace") replace = true;
    else pairs.push_back(a);
  }
  std::vector<std::string> values;
  if (!parse_options(pairs, {"--param", "--data", "--name", "--report"}, values)) return 1;
  LoadRequest request{values[1], values[0], values[2]};
  request.progress = progress;
  if (request.name.empty() && !request.data_path.empty()) {
    request.name = std::filesystem::path(request.data_path).stem().string();
  }
  const std::string report = values[3].empty() ? request.name + ".stat" : values[3];
  if (!outputs_may_be_written({report}, {request.param_path, request.data_path}, replace)) return 1;
  if (!new_data_set_slot()) {
    set_message(message(88));
    return buffer_failure();
  }
  const int slot = data_sets().current_data_set;
  const int status = stats_on_slot(*data_set_at(slot), request, report, condition);
  free_data_set(slot);  // also removes the cache and its views from the scratch folder
  return status;
}

}  // namespace kolm::batch
