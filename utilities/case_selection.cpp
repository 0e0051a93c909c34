/*
 * Makes a new data set from the cases of a source for which a condition holds, and writes the
 * texts that describe and replay that selection. select_cases checks the request and compiles its
 * condition, takes a new slot, copies the source's structure into it, then filters the records
 * block by block into the new cache. The number of cases, the header and the statistics follow,
 * because they depend on what the pass wrote. The slot is taken in the shared state of open data
 * sets, so a failure after that point has to give it back and restore the current data set.
 */
#include "utilities/case_selection.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "analyses/batch_command.h"
#include "core/diagnostics.h"
#include "core/file_names.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/cache_layout.h"
#include "datasets/statistics.h"
#include "platform/private_file.h"
#include "utilities/case_blocks.h"
#include "utilities/condition.h"

namespace kolm {
namespace {

constexpr size_t WRITE_BUFFER = 1 << 20;

// The checks of the request, in the order the dialog's OK runs them. Messages are collected;
// false ends the selection.
bool request_is_sound(const SelectionRequest& request, std::vector<const DataSet*>& named, CompiledCondition& condition,
                      SelectionResult& result) {
  // Faults that leave the later checks meaningful only clear this flag, so one attempt can report
  // several of them: a missing source and an empty name are both listed. The other faults return
  // at once.
  bool sound = true;
  const DataSet* source = data_set_at(request.source);
  if (source == nullptr) {
    append_message(message(74));
    sound = false;
  }
  if (request.named.empty()) {
    append_message(format_message(message(78), message(340)));
    return false;
  }
  if (request.named.size() > static_cast<size_t>(MAX_NAMED_DATA_SETS)) {
    append_message(format_message(message(75), message(340)));
    return false;
  }
  for (int slot : request.named) {
    const DataSet* set = data_set_at(slot);
    if (set == nullptr) {
      append_message(message(74));
      return false;
    }
    // The source may be null here, since a missing source doesn't end the checks. Equal numbers of
    // cases are required because the pass reads all the data sets with one shared block length.
    if (source != nullptr && set->n_units != source->n_units) {
      append_message(format_message(message(258), source->name.c_str(), set->name.c_str()));
      return false;
    }
    named.push_back(set);
  }
  if (request.name.empty()) {
    append_message(message(77));
    sound = false;
  } else if (find_data_set(request.name) >= 0) {
    append_message(message(279));
    return false;
  } else if (request.name.size() > static_cast<size_t>(MAX_DATA_SET_NAME)) {
    append_message(format_text("%s %s (max. %d)\n", message(186), request.name.c_str(), MAX_DATA_SET_NAME));
    sound = false;
  } else if (!is_plain_name(request.name)) {
    append_message(refused_name_text(request.name));  // it names the cache file
    sound = false;
  }
  if (request.condition.empty()) {
    append_message(message(261));
    return false;
  }
  ConditionOptions options;
  options.use = ExprUse::Select;
  options.ids_as_numbers = request.ids_as_numbers;
  // The compiler's messages are gathered apart from those collected above. The scope closes before
  // set_message runs, so the text goes to the caller's diagnostics.
  Diagnostics own;
  {
    DiagnosticsScope scope(own);
    result.condition = compile_condition(request.condition, named, options, condition);
  }
  if (!result.condition.ok()) {
    set_message(own.text());  // the condition's fault is shown alone, with its place selected
    result.condition_fault = true;
    return false;
  }
  // A condition that compiles doesn't cancel the earlier faults: with an empty name the result is
  // still false, and that message stands.
  return sound;
}

// The new data set: the source's structure and classes, no statistics yet, no files of its own.
void copy_structure(const DataSet& source, const std::string& name, DataSet& made) {
  // record_size and value_offsets must stay the source's, because filter_pass copies whole records
  // byte for byte. The number of cases, the cache name and the header are left for select_cases to
  // fill in.
  made.name = name;
  made.record_size = source.record_size;
  made.n_vars = source.n_vars;
  made.max_name_len = source.max_name_len;
  made.max_categories = source.max_categories;
  made.missing_value = source.missing_value;
  made.missing_code = source.missing_code;
  made.delimiter = source.delimiter;
  made.quote_ids = source.quote_ids;
  made.headings = source.headings;
  made.n_columns = source.n_columns;
  made.value_offsets = source.value_offsets;
  made.vars = source.vars;
  for (Variable& v : made.vars) {
    // Taken by value, so that the bounds can be put back below whatever alloc_class_arrays leaves
    // in v.thresholds.
    const std::vector<double> bounds = v.thresholds;
    v.column = v.start = 0;
    v.sum = v.min = v.max = v.mean = v.stdev = v.filtered_min = v.filtered_max = v.total_weight = 0;
    v.n_valid = v.n_invalid = v.n_missing = 0;
    v.classes_changed = false;
    v.needs_classes = v.is_numeric();
    if (v.kind == ID) continue;
    alloc_class_arrays(v);
    for (size_t i = 0; i < bounds.size() && i < v.thresholds.size(); ++i) v.thresholds[i] = bounds[i];
  }
}

// Reads case i of the source and of every named data set together, a block of cases at a time,
// and appends the source's record to the new cache when the condition holds. The source is read
// once: through the reader of the named data set it is, else through its own. The number of
// cases written, or -1 (reported).
std::int64_t filter_pass(const SelectionRequest& request, const CompiledExpr& condition, const DataSet& source,
                         const std::vector<const DataSet*>& named, const std::string& out_path) {
  // One block size serves all readers, so the widest record among the source and the named data
  // sets decides it. With different sizes, the same index in two blocks would mean different
  // cases.
  int block_cases = block_cases_for(static_cast<size_t>(source.record_size));
  int source_index = -1;
  for (size_t k = 0; k < named.size(); ++k) {
    block_cases = std::min(block_cases, block_cases_for(static_cast<size_t>(named[k]->record_size)));
    // The first match is enough: a source named twice still supplies its records through one
    // reader.
    if (named[k] == &source && source_index < 0) source_index = static_cast<int>(k);
  }
  const auto open = [&](const DataSet& set, CacheBlockReader& reader) {
    if (reader.open(cache_path(set), set.record_size, block_cases)) return true;
    set_message(format_message(message(61), cache_path(set).c_str()));
    return false;
  };
  CacheBlockReader own_source;
  if (source_index < 0 && !open(source, own_source)) return -1;
  std::vector<std::unique_ptr<CacheBlockReader>> readers;
  std::unique_ptr<BlockEvaluator> evaluator;
  const size_t size = static_cast<size_t>(source.record_size);
  // kept has room for a whole block, so a block in which all cases hold fits without a further
  // check.
  std::vector<unsigned char> holds, kept;
  try {
    for (const DataSet* set : named) {
      readers.push_back(std::make_unique<CacheBlockReader>());
      if (!open(*set, *readers.back())) return -1;
    }
    evaluator = std::make_unique<BlockEvaluator>(condition);
    holds.resize(static_cast<size_t>(block_cases));
    kept.resize(static_cast<size_t>(block_cases) * size);
  } catch (const std::bad_alloc&) {
    set_message(message(88));
    return -1;
  }
  // Created after the inputs are open and the buffers allocated, so a failure in those steps
  // leaves no output file.
  FilePtr out = recreate_exclusive_file(out_path, WRITE_BUFFER);
  if (!out) {
    set_message(format_message(message(62), out_path.c_str()));
    return -1;
  }
  RecordBlock block;
  std::array<int, MAX_NAMED_DATA_SETS> counts{};
  for (size_t k = 0; k < named.size(); ++k) block.stride[k] = static_cast<size_t>(named[k]->record_size);
  std::int64_t written = 0;
  for (std::int64_t done = 0; done < source.n_units;) {
    // The last block may be shorter: 1,000 cases in blocks of 256 give 256, 256, 256 and 232.
    block.n = static_cast<int>(std::min<std::int64_t>(block_cases, source.n_units - done));
    int source_count = 0;
    // A separate source reader has to advance once per round, in step with the named readers, or
    // its records would no longer match the evaluated cases.
    const unsigned char* records = source_index < 0 ? own_source.next(source_count) : nullptr;
    const int fewest = read_case_block(readers, block, counts);
    if (source_index >= 0) {
      records = block.base[static_cast<size_t>(source_index)];
      source_count = counts[static_cast<size_t>(source_index)];
    }
    if (std::min(source_count, fewest) < block.n) {  // the first cache to end, as case by case
      // A tie counts as the source ending: if the source delivers 90 cases and the fewest is 90,
      // message 280 is given; with 100 against 90 it is 281.
      set_message(message(source_count <= fewest ? 280 : 281));
      return -1;
    }
    evaluator->holds(block, holds.data());
    size_t n_kept = 0;
    for (int i = 0; i < block.n; ++i) {
      if (holds[static_cast<size_t>(i)] == 0) continue;
      // Kept records are packed without gaps: if cases 0 and 3 hold, they go to positions 0 and 1,
      // and n_kept ends at 2.
      std::memcpy(kept.data() + n_kept * size, records + static_cast<size_t>(i) * size, size);
      ++n_kept;
    }
    // A block with no selected case passes this test, since fwrite then returns 0 and n_kept is 0.
    if (std::fwrite(kept.data(), size, n_kept, out.get()) != n_kept) {
      set_message(format_message(message(62), out_path.c_str()));
      return -1;
    }
    written += static_cast<std::int64_t>(n_kept);
    done += block.n;
    // Asked after the last block too, so a stop at that moment still discards the selection.
    if (!go_on(request.progress, "selecting", done, source.n_units)) {
      set_message(message(STOPPED_MESSAGE));
      return -1;
    }
  }
  // Records may still sit in the stream's buffer, so a full disk can first show up here. Flushing
  // also puts them in the file before the statistics are computed.
  if (std::fflush(out.get()) != 0) {
    set_message(format_message(message(62), out_path.c_str()));
    return -1;
  }
  // An empty selection returns 0, which select_cases treats as a failure, so no data set without
  // cases is made.
  if (written == 0) set_message(message(297));
  return written;
}

}  // namespace

// A source with a header keeps it and gets this selection appended, so repeated selections build
// up a record of their steps. Otherwise a new header names the source's files, or its name when it
// has no data file. The condition is passed as a %s argument, so a percent sign in it is not read
// as a placeholder.
std::string selection_header_text(const DataSet& source, std::int32_t n, const std::string& condition) {
  if (!source.header_text.empty()) {
    return source.header_text + "# " + format_message(message(301), n) +
           format_text("\n# %s\n#  < %s >\n\n", message(302), condition.c_str());
  }
  std::string text;
  if (!source.data_path.empty()) {
    text = format_text("# %s\n#  < %s >,\n# %s%s >,\n# ", message(298), source.data_path.c_str(), message(299),
                       source.param_path.c_str());
  } else {
    text = format_text("# %s < %s >", message(470), source.name.c_str());
  }
  return text + format_message(message(300), n) + format_text("\n# ' %s '\n\n", condition.c_str());
}

std::string selection_batch_command(const SelectionRequest& request) {
  const DataSet* source = data_set_at(request.source);
  // The source's files come first on the command line and the others follow as --with in order, so
  // the letters in the condition fit only if the source is the first named data set.
  if (source == nullptr || request.named.empty() || request.named[0] != request.source) return "";
  // A data set read from files; the data file alone when it describes itself.
  const auto files = [](const DataSet* set) { return set != nullptr && !set->data_path.empty(); };
  if (!files(source)) return "";
  std::string command = "kolmbatch select" + data_file_options(*source);
  for (size_t k = 1; k < request.named.size(); ++k) {
    const DataSet* set = data_set_at(request.named[k]);
    if (!files(set)) return "";
    // A data set with a parameter file is written as one word, such as "p.txt,d.txt"; without one
    // it is just "d.txt".
    command += " --with " + shell_word(set->param_path.empty() ? set->data_path : set->param_path + "," + set->data_path);
  }
  std::vector<const DataSet*> named;
  // No null pointer gets in here: the source and the other named slots have all been checked
  // above.
  for (int slot : request.named) named.push_back(data_set_at(slot));
  const ExprContext context = program_expr_context(ExprUse::Select, named, request.ids_as_numbers);
  command += " --condition " + shell_word(expression_reference_form(context, request.condition));
  if (request.ids_as_numbers) command += " --ids-as-numbers";
  return command + " --name " + shell_word(request.name);
}

SelectionResult select_cases(const SelectionRequest& request) {
  SelectionResult result;
  std::vector<const DataSet*> named;
  CompiledCondition condition;
  if (!request_is_sound(request, named, condition, result)) return result;
  DataSetsState& state = data_sets();
  // This reference and the pointers in named are used after the new slot is taken, so taking a
  // slot must not move the open data sets.
  const DataSet& source = *data_set_at(request.source);

  // Remembered because new_data_set_slot changes the current data set. If it fails, the count has
  // not been raised yet and undo is not needed.
  const int previous = state.current_data_set;
  if (!new_data_set_slot()) {
    set_message(message(88));
    return result;
  }
  const int slot = state.current_data_set;
  ++state.n_open_data_sets;
  DataSet& made = *data_set_at(slot);
  // Reverses the slot, the count and the current data set together; each failure past this point
  // must call it before returning.
  const auto undo = [&] {
    free_data_set(slot);
    --state.n_open_data_sets;
    state.current_data_set = previous;
  };
  try {
    copy_structure(source, request.name, made);
  } catch (const std::bad_alloc&) {
    undo();
    set_message(message(88));
    return result;
  }
  // Must be set before cache_path(made) is asked for. The file takes the data set's name, which
  // request_is_sound has checked.
  made.cache_name = request.name + ".BIN";
  const std::int64_t n = filter_pass(request, condition.expr, source, named, cache_path(made));
  if (n <= 0) {
    undo();
    result.pass_failed = true;
    return result;
  }
  // The narrowing loses nothing, since n cannot exceed the source's own n_units.
  made.n_units = static_cast<std::int32_t>(n);
  made.header_text = selection_header_text(source, made.n_units, condition.text);
  made.saved = false;
  state.condition_active = false;
  // Runs after the pass has filled the cache and n_units is set. Classes are computed only when
  // compute_statistics returns 1.
  if (compute_statistics(made, false) == 1) compute_classes(made, false, false);
  result.status = STATUS_OK;
  result.slot = slot;
  return result;
}

}  // namespace kolm
