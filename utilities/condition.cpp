#include "utilities/condition.h"

#include <memory>
#include <new>

#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/cache_layout.h"

namespace kolm {

ExprOutcome compile_condition(const std::string& text, const std::vector<const DataSet*>& data_sets,
                              const ConditionOptions& options, CompiledCondition& out) {
  out = CompiledCondition{};
  if (data_sets.empty() || data_sets.size() > static_cast<size_t>(MAX_NAMED_DATA_SETS)) {
    set_message(format_message(message(data_sets.empty() ? 78 : 75), message(340)));
    return ExprOutcome{STATUS_FAIL, -1, 0};
  }
  const ExprContext context = program_expr_context(options.use, data_sets, options.ids_as_numbers);
  CompiledCondition made;
  const ExprOutcome outcome = compile_expression(context, text, made.expr);
  if (!outcome.ok()) return outcome;
  made.text = text;
  made.display = expression_display_form(text, data_sets, static_cast<int>(data_sets.size()));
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
  std::vector<std::unique_ptr<CacheReader>> readers;
  std::vector<const unsigned char*> records(data_sets.size(), nullptr);
  try {
    selected.assign(static_cast<size_t>(source.n_units), 0);
    for (const DataSet* set : data_sets) {
      readers.push_back(std::make_unique<CacheReader>());
      if (!readers.back()->open(cache_path(*set), set->record_size)) {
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
  // Unit i of every data set is read together; each reader fills its buffer a block at a time.
  for (std::int32_t i = 0; i < source.n_units; ++i) {
    for (size_t k = 0; k < readers.size(); ++k) {
      records[k] = readers[k]->next();
      if (records[k] == nullptr) {
        selected.clear();
        set_message(message(k == 0 ? 280 : 281));
        return STATUS_FAIL;
      }
    }
    selected[static_cast<size_t>(i)] = evaluate_condition(condition.expr, records.data()) == 1.0 ? 1 : 0;
    if (!go_on(progress, "selecting", i + 1, source.n_units)) {
      selected.clear();
      set_message(message(STOPPED_MESSAGE));
      return STATUS_FAIL;
    }
  }
  return STATUS_OK;
}

std::int64_t count_selected(const std::vector<unsigned char>& mask) {
  std::int64_t n = 0;
  for (unsigned char b : mask) n += b == 1;
  return n;
}

}  // namespace kolm
