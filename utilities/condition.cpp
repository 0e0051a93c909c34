/*
 * Turns a typed condition into a compiled form, then applies it to open data sets to give one byte
 * per case. compile_condition stores the record sizes it compiled for, and evaluate_condition_mask
 * compares them with the data sets it is given before reading their caches in step. Messages go to
 * the diagnostics, and a failed call leaves its output empty.
 */
#include "utilities/condition.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>

#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/cache_layout.h"
#include "utilities/case_blocks.h"

namespace kolm {

ExprOutcome compile_condition(const std::string& text, const std::vector<const DataSet*>& data_sets,
                              const ConditionOptions& options, CompiledCondition& out) {
  // Cleared first and filled only from a finished made, so a caller who reuses out never keeps an
  // older condition after a failure.
  out = CompiledCondition{};
  if (data_sets.empty() || data_sets.size() > static_cast<size_t>(MAX_NAMED_DATA_SETS)) {
    set_message(format_message(message(data_sets.empty() ? 78 : 75), message(340)));
    return ExprOutcome{STATUS_FAIL, -1, 0};
  }
  const ExprContext context = program_expr_context(options.use, data_sets, options.ids_as_numbers);
  CompiledCondition made;
  const ExprOutcome outcome = compile_expression(context, text, made.expr);
  if (!outcome.ok()) return outcome;
  made.text = expression_reference_form(context, text);
  // Built from the reference form, so made.text has to be set before it.
  made.display = expression_display_form(made.text, data_sets, static_cast<int>(data_sets.size()));
  for (const DataSet* set : data_sets) made.record_sizes.push_back(set->record_size);
  out = std::move(made);
  return outcome;
}

Status evaluate_condition_mask(const CompiledCondition& condition, const std::vector<const DataSet*>& data_sets,
                               std::vector<unsigned char>& selected, Progress* progress) {
  selected.clear();
  if (data_sets.empty() || data_sets.size() != condition.record_sizes.size() || condition.empty()) {
    set_message(message(271));
    return STATUS_FAIL;
  }
  const DataSet& source = *data_sets[0];
  for (size_t k = 0; k < data_sets.size(); ++k) {
    const DataSet& set = *data_sets[k];
    if (set.n_units != source.n_units) {
      set_message(format_message(message(258), source.name.c_str(), set.name.c_str()));
      return STATUS_FAIL;
    }
    if (set.record_size != condition.record_sizes[k]) {  // not the layout it was compiled for
      set_message(format_message(message(61), cache_path(set).c_str()));
      return STATUS_FAIL;
    }
  }
  std::vector<std::unique_ptr<CacheBlockReader>> readers;
  std::unique_ptr<BlockEvaluator> evaluator;
  int block_cases = EXPR_BLOCK_CASES;
  for (const DataSet* set : data_sets) {
    // The smallest block size wins, since all readers must deliver the same cases per round.
    block_cases = std::min(block_cases, block_cases_for(static_cast<size_t>(set->record_size)));
  }
  try {
    // The whole mask is allocated before reading, so the blocks can be written straight into it.
    selected.assign(static_cast<size_t>(source.n_units), 0);
    evaluator = std::make_unique<BlockEvaluator>(condition.expr);
    for (const DataSet* set : data_sets) {
      readers.push_back(std::make_unique<CacheBlockReader>());
      if (!readers.back()->open(cache_path(*set), set->record_size, block_cases)) {
        selected.clear();
        set_message(format_message(message(61), cache_path(*set).c_str()));
        return STATUS_FAIL;
      }
    }
  } catch (const std::bad_alloc&) {
    selected.clear();
    set_message(message(88));
    return STATUS_NO_MEMORY;
  }
  // Case i of every data set is read together, a block of cases at a time.
  RecordBlock block;
  std::array<int, MAX_NAMED_DATA_SETS> counts{};
  for (size_t k = 0; k < data_sets.size(); ++k) block.stride[k] = static_cast<size_t>(data_sets[k]->record_size);
  // With no cases the loop is skipped, and the result is an empty mask with STATUS_OK.
  for (std::int64_t done = 0; done < source.n_units;) {
    block.n = static_cast<int>(std::min<std::int64_t>(block_cases, source.n_units - done));
    const int fewest = read_case_block(readers, block, counts);
    if (fewest < block.n) {  // a cache ends early: the message of the first to end, as case by case
      selected.clear();
      // A tie goes to the first data set: counts of 90 and 90 in a block of 100 give message 280,
      // counts of 100 and 90 give 281.
      set_message(message(counts[0] == fewest ? 280 : 281));
      return STATUS_FAIL;
    }
    // Each block lands at its own offset: with blocks of 256, the second one fills bytes 256
    // onwards.
    evaluator->holds(block, selected.data() + done);
    done += block.n;
    if (!go_on(progress, "selecting", done, source.n_units)) {
      // A stop drops the cases already evaluated, so a partial mask can't be taken for a full one.
      selected.clear();
      set_message(message(STOPPED_MESSAGE));
      return STATUS_FAIL;
    }
  }
  return STATUS_OK;
}

std::int64_t count_selected(const std::vector<unsigned char>& mask) {
  std::int64_t n = 0;
  // Counts bytes equal to 1, not merely nonzero ones: 1, 0, 1 gives 2.
  for (unsigned char b : mask) n += b == 1;
  return n;
}

}  // namespace kolm
