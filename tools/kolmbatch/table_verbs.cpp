/*
 * Gives verbs that work on one loaded data set their common steps: loading it into a slot held for
 * an object's lifetime, taking flags out of the arguments, turning variable numbers into indices
 * and a condition into a mask. The data set must be loaded before the variable options and the
 * condition are read, since both are checked against it. Users count variables from 1, the code
 * from 0. A step that fails returns false, its message going to standard error.
 */
#include "table_verbs.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>

#include "console_ui.h"
#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/load_data_set.h"

namespace kolm::batch {
namespace {

// The whole text must be digits with at most a leading minus: "12x" stops short of the end, and an
// empty or overflowing text sets ec.
bool whole_number(const std::string& text, long& value) {
  const char* end = text.data() + text.size();
  auto [at, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && at == end;
}

// Returns false in every case, so that a caller can report and fail in one return statement.
bool refuse(const char* option, const std::string& text, const DataSet& set, int kind_mask) {
  const char* kinds = kind_mask == CATEGORIAL ? "CATEGORIAL" : "QUANTITATIVE or COUNT";
  std::fprintf(stderr, "kolmbatch: %s %s: the number of a %s variable from 1 to %d\n", option, console_text(text).c_str(), kinds,
               set.n_vars);
  return false;
}

// The range is checked before vars is read. With 5 variables "3" gives index 2, while "0" and "6"
// fail and leave index untouched.
bool index_of(const std::string& text, const DataSet& set, int kind_mask, int& index) {
  long n = 0;
  if (!whole_number(text, n) || n < 1 || n > set.n_vars) return false;
  if ((set.vars[static_cast<size_t>(n - 1)].kind & kind_mask) == 0) return false;
  index = static_cast<int>(n - 1);
  return true;
}

}  // namespace

LoadedDataSet::~LoadedDataSet() {
  if (slot_ >= 0) free_data_set(slot_);  // also removes the cache from the scratch folder
}

bool LoadedDataSet::load(const std::string& param, const std::string& data, Progress* progress) {
  if (!new_data_set_slot()) {
    set_message(message(88));
    diagnostics_failure();
    return false;
  }
  // Recorded before the load, so that the destructor frees the slot even when loading fails.
  slot_ = data_sets().current_data_set;
  LoadRequest request{data, param, std::filesystem::path(data).stem().string()};
  request.progress = progress;
  const LoadResult result = load_data_set(get(), request);
  if (result.outcome == LoadOutcome::DescriptionFaulty) {
    append_message(format_message(message(136), param.c_str()));
    diagnostics_failure();
    return false;
  }
  return result.outcome == LoadOutcome::Loaded;  // other failures are already on standard error
}

// An index of -1 with a true result means that the option was left out.
bool variable_option(const char* option, const std::string& text, const DataSet& set, int kind_mask,
                     bool may_be_empty, int& index) {
  index = -1;
  if (text.empty() && may_be_empty) return true;
  return index_of(text, set, kind_mask, index) || refuse(option, text, set, kind_mask);
}

// "2,4-6" gives 1, 3, 4, 5; order and repeats are kept. An empty text or a trailing comma yields
// an empty item, which is refused.
bool variable_list_option(const char* option, const std::string& text, const DataSet& set, int kind_mask,
                          std::vector<int>& indices) {
  indices.clear();
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = std::min(text.find(',', start), text.size());
    const std::string item = text.substr(start, comma - start);
    // Searching from the second character leaves "-3" a single negative number, refused by the
    // range check.
    const size_t dash = item.find('-', 1);
    int first = 0, last = 0;
    // The ends of a range may be of any kind here; the loop below checks every variable in it
    // against kind_mask.
    const bool ok = dash == std::string::npos
                        ? index_of(item, set, ALL_KINDS, first) && (last = first, true)
                        : index_of(item.substr(0, dash), set, ALL_KINDS, first) &&
                              index_of(item.substr(dash + 1), set, ALL_KINDS, last) && first <= last;
    if (!ok) return refuse(option, text, set, kind_mask);
    for (int v = first; v <= last; ++v) {
      if ((set.vars[static_cast<size_t>(v)].kind & kind_mask) == 0) return refuse(option, text, set, kind_mask);
      indices.push_back(v);
    }
    // After the last item comma equals text.size(), so this steps past the end and stops the loop.
    start = comma + 1;
  }
  return true;
}

TableFlags take_flags(std::vector<std::string>& arguments) {
  TableFlags flags;
  std::vector<std::string> rest;
  for (const std::string& a : arguments) {
    if (a == "--replace") flags.replace = true;
    else if (a == "--ids-as-numbers") flags.ids_as_numbers = true;
    else rest.push_back(a);
  }
  arguments = std::move(rest);
  return flags;
}

bool condition_option(const std::string& text, bool ids_as_numbers, ExprUse use, const DataSet& set,
                      CompiledCondition& condition, std::vector<unsigned char>& mask, Progress* progress) {
  // diagnostics_failure prints whatever the message buffer holds, so earlier text is cleared
  // first.
  set_message("");
  ConditionOptions options;
  options.use = use;
  options.ids_as_numbers = ids_as_numbers;
  const ExprOutcome outcome = compile_condition(text, {&set}, options, condition);
  if (!outcome.ok()) {
    diagnostics_failure();
    // An offset equal to the length is valid for substr and gives an empty part; a larger one
    // would throw.
    if (outcome.offset >= 0 && static_cast<size_t>(outcome.offset) <= text.size()) {
      const std::string part = text.substr(static_cast<size_t>(outcome.offset), static_cast<size_t>(std::max(outcome.length, 0)));
      std::fprintf(stderr, "kolmbatch: in the condition at character %d: %s\n", outcome.offset + 1, console_text(part).c_str());
    }
    return false;
  }
  if (evaluate_condition_mask(condition, {&set}, mask, progress) != STATUS_OK) {
    diagnostics_failure();
    return false;
  }
  return true;
}

int diagnostics_failure() {
  const std::string text = console_text(diagnostics().text());
  if (!text.empty()) std::fprintf(stderr, "%s\n", text.c_str());
  return 1;
}

}  // namespace kolm::batch
