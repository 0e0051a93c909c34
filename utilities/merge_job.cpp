// The merge: checks of the request, the new data set's variables and column plan, and the
// streaming pass that assembles its cases from the named data sets' caches.

#include "utilities/merge_job.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/diagnostics.h"
#include "core/file_names.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/cache_layout.h"
#include "datasets/param_file.h"
#include "datasets/statistics.h"
#include "datasets/value_range.h"
#include "datasets/moments.h"
#include "platform/private_file.h"
#include "utilities/case_blocks.h"
#include "utilities/record_fields.h"

namespace kolm {
namespace {

constexpr size_t WRITE_BUFFER = 1 << 20;

// Where one value of the new record comes from and goes to.
struct PlanEntry {
  ColumnSource source = ColumnSource::Copy;
  int data_set = 0;     // Copy, Recode: the named data set read
  int in_offset = 0;    // Copy, Recode: the value's place in that data set's record
  bool in_double = false;  // Recode: the source value is a double
  int out_offset = 0;
  int size = 0;
  int compiled = 0;  // Formula: index in formulas; IfVal: in if_lines; Recode: in the request
};

// One compiled IF ... VAL line; an empty expression is the ELSE line.
struct CompiledLine {
  CompiledExpr condition;
  bool is_else = false;
  std::int32_t category = 0;
};

struct Plan {
  std::vector<PlanEntry> entries;
  std::vector<CompiledExpr> formulas;
  std::vector<std::vector<CompiledLine>> if_lines;
  int counts[4] = {0, 0, 0, 0};  // copied, formula, IF ... VAL, recoded
};

bool checked_name(const MergeRequest& request, const std::vector<const DataSet*>& named) {
  if (request.name.empty()) {
    append_message(message(77));
    return false;
  }
  for (const DataSet* set : named) {
    if (same_text_nocase(set->name, request.name)) {
      append_message(format_message(message(278), request.name.c_str()));
      return false;
    }
  }
  if (find_data_set(request.name) >= 0) {
    append_message(message(279));
    return false;
  }
  if (request.name.size() > static_cast<size_t>(MAX_DATA_SET_NAME)) {
    append_message(format_text("%s %s (max. %d)\n", message(186), request.name.c_str(), MAX_DATA_SET_NAME));
    return false;
  }
  if (!is_plain_name(request.name)) {
    append_message(refused_name_text(request.name));
    return false;
  }
  return true;
}

// The checks of OK, in order. Messages collect in the diagnostics.
bool request_is_sound(const MergeRequest& request, std::vector<const DataSet*>& named) {
  if (request.named.empty()) {
    append_message(format_message(message(78), message(341)));
    return false;
  }
  if (request.named.size() > static_cast<size_t>(MAX_NAMED_DATA_SETS)) {
    append_message(format_message(message(75), message(341)));
    return false;
  }
  for (int slot : request.named) {
    const DataSet* set = data_set_at(slot);
    if (set == nullptr) {
      append_message(message(74));
      return false;
    }
    if (!named.empty() && set->n_units != named[0]->n_units) {
      append_message(format_message(message(258), set->name.c_str(), named[0]->name.c_str()));
      return false;
    }
    named.push_back(set);
  }
  if (request.columns.empty()) {
    append_message(message(393));
    return false;
  }
  return checked_name(request, named);
}

// A variable made by the merge, with the configured class settings.
Variable new_variable(const std::string& name, int kind) {
  const Settings& s = shell().settings;
  Variable v;
  v.long_name = name;
  v.short_name = make_short_name(name);
  v.kind = kind;
  v.n_classes = s.default_n_classes;
  v.threshold_type = s.default_threshold_type;
  v.classes_default = true;
  v.threshold_default = true;
  v.weight = -1;
  return v;
}

Variable categorial_variable(const std::string& name, const std::vector<std::string>& codes,
                             const std::vector<std::string>& labels) {
  Variable v = new_variable(name, CATEGORIAL);
  v.n_classes = static_cast<int>(codes.size());
  v.category_codes = codes;
  v.category_labels = labels;
  v.decimals = 0;
  size_t widest = 1;
  for (const std::string& code : codes) widest = std::max(widest, code.size());
  v.width = v.display_width = static_cast<int>(widest);
  v.value_format = format_text("%%%ds ", v.display_width);
  return v;
}

// A copied variable keeps its texts, settings, statistics and classes; its weight would name a
// variable of another data set, so it goes.
Variable copied_variable(const Variable& source) {
  Variable v = source;
  v.column = v.start = 0;
  v.weight = -1;
  v.classes_changed = false;
  v.short_name_changed = false;
  return v;
}

bool fail_column(MergeResult& result, size_t column, const ExprOutcome& outcome, int line = -1) {
  result.failed_column = static_cast<int>(column);
  result.failed_line = line;
  result.place = outcome;
  return false;
}

// The new data set's variables and the column plan; formulas and IF conditions are compiled
// against the named data sets.
bool make_plan(const MergeRequest& request, const std::vector<const DataSet*>& named, DataSet& made, Plan& plan,
               MergeResult& result) {
  const ExprContext formula_context = program_expr_context(ExprUse::MergeFormula, named, false);
  const ExprContext condition_context = program_expr_context(ExprUse::MergeCondition, named, false);
  int offset = 0;
  for (size_t i = 0; i < request.columns.size(); ++i) {
    const MergeColumn& column = request.columns[i];
    PlanEntry entry;
    entry.source = column.source;
    entry.out_offset = offset;
    Variable v;
    switch (column.source) {
      case ColumnSource::Copy: {
        if (column.data_set < 0 || column.data_set >= static_cast<int>(named.size()) || column.variable < 0 ||
            column.variable >= named[static_cast<size_t>(column.data_set)]->n_vars) {
          set_message(message(74));
          return false;
        }
        const DataSet& from = *named[static_cast<size_t>(column.data_set)];
        v = copied_variable(from.vars[static_cast<size_t>(column.variable)]);
        entry.data_set = column.data_set;
        entry.in_offset = from.value_offsets[static_cast<size_t>(column.variable)];
        ++plan.counts[0];
        break;
      }
      case ColumnSource::Formula: {
        const FormulaDefinition& d = request.formulas.at(static_cast<size_t>(column.definition));
        CompiledExpr expr;
        const ExprOutcome outcome = compile_expression(formula_context, d.formula, expr);
        if (!outcome.ok()) return fail_column(result, i, outcome);
        entry.compiled = static_cast<int>(plan.formulas.size());
        plan.formulas.push_back(std::move(expr));
        v = new_variable(d.name, d.kind == COUNT ? COUNT : QUANTITATIVE);
        v.decimals = v.kind == COUNT ? 0 : std::clamp(d.decimals, 0, MAX_FORMULA_DECIMALS);
        v.needs_classes = true;
        ++plan.counts[1];
        break;
      }
      case ColumnSource::IfVal: {
        const IfValDefinition& d = request.if_vals.at(static_cast<size_t>(column.definition));
        std::vector<CompiledLine> lines;
        for (size_t l = 0; l < d.lines.size(); ++l) {
          const IfValLine& line = d.lines[l];
          CompiledLine compiled;
          compiled.is_else = line.is_else;
          compiled.category = line.category;
          if (!line.is_else) {
            const ExprOutcome outcome = compile_expression(condition_context, line.condition, compiled.condition);
            if (!outcome.ok()) return fail_column(result, i, outcome, static_cast<int>(l));
          }
          lines.push_back(std::move(compiled));
        }
        entry.compiled = static_cast<int>(plan.if_lines.size());
        plan.if_lines.push_back(std::move(lines));
        v = categorial_variable(d.name, d.codes, d.labels);
        ++plan.counts[2];
        break;
      }
      case ColumnSource::Recode: {
        const RecodeDefinition& d = request.recodes.at(static_cast<size_t>(column.definition));
        if (d.data_set < 0 || d.data_set >= static_cast<int>(named.size()) || d.variable < 0 ||
            d.variable >= named[static_cast<size_t>(d.data_set)]->n_vars || d.codes.empty()) {
          set_message(message(74));
          return false;
        }
        const DataSet& from = *named[static_cast<size_t>(d.data_set)];
        entry.data_set = d.data_set;
        entry.in_offset = from.value_offsets[static_cast<size_t>(d.variable)];
        entry.in_double = from.vars[static_cast<size_t>(d.variable)].kind == QUANTITATIVE;
        entry.compiled = column.definition;
        v = categorial_variable(d.name, d.codes, d.labels);
        ++plan.counts[3];
        break;
      }
    }
    entry.size = cache_value_size(v);
    offset += entry.size;
    if (offset > MAX_RECORD_BYTES) {
      set_message(message(88));
      return false;
    }
    if (column.source != ColumnSource::Copy && !alloc_class_arrays(v)) return false;
    made.max_name_len = std::max(made.max_name_len, static_cast<int>(v.long_name.size()));
    made.vars.push_back(std::move(v));
    made.value_offsets.push_back(entry.out_offset);
    plan.entries.push_back(entry);
  }
  made.n_vars = static_cast<int>(made.vars.size());
  made.record_size = offset;
  return true;
}

// Per-variable tallies of the pass.
struct Tally {
  double min = NO_MIN;
  double max = NO_MAX;
};

// The statistics of a numeric variable of the new data set, gathered as its values are stored:
// the same tests on the stored value, in the same order of cases, as a statistics pass over the
// new cache makes, so the cache need not be read again for them.
struct Gathered {
  double min = NO_MIN;
  double max = NO_MAX;
  double sum = 0;
  std::int32_t n_valid = 0, n_invalid = 0, n_missing = 0;
  ShiftedSums sums;

  // codes: the missing and invalid codes of the variable's kind.
  void add(double x, const double codes[2]) {
    if (x == codes[0]) {
      ++n_missing;
      return;
    }
    if (x == codes[1]) {
      ++n_invalid;
      return;
    }
    ++n_valid;
    widen_range(min, max, x);
    sum += x;
    sums.add(x, 1.0);  // the variables of a merge have no weight
  }

  void apply(Variable& v) const {
    v.min = min;
    v.max = max;
    v.sum = sum;
    v.mean = v.stdev = v.total_weight = 0;
    v.n_valid = n_valid;
    v.n_invalid = n_invalid;
    v.n_missing = n_missing;
    complete_moments(v, sums, false);
  }
};

// What the block pass works with, made before it so that the pass allocates nothing.
struct PassWork {
  std::vector<std::unique_ptr<BlockEvaluator>> formulas;            // one per plan.formulas
  std::vector<std::vector<std::unique_ptr<BlockEvaluator>>> lines;  // per plan.if_lines; null: ELSE
  std::vector<double> values;                                       // a formula's values
  std::vector<std::int32_t> categories;                             // an IF ... VAL variable's
  std::vector<unsigned char> holds, open;                           // a line holds; no line held yet
  std::vector<unsigned char> records;                               // the block's new records
  std::vector<std::int32_t> per_category;                           // a block's cases per category
  std::vector<Tally> tallies;                                       // per variable
  std::vector<Gathered> gathered;                                   // per variable
  bool gathering = false;  // statistics are gathered (no numeric variable has a weight)
  // The numeric variables, gathered case by case across all of them, so that their sums (each a
  // chain of additions in the order of the cases) advance side by side.
  struct Numeric {
    size_t offset = 0;
    bool quantitative = false;
    double codes[2] = {0, 0};
    Gathered* gathered = nullptr;
  };
  std::vector<Numeric> numeric;
};

void make_work(const Plan& plan, const DataSet& made, int block_cases, PassWork& work) {
  for (const CompiledExpr& formula : plan.formulas) work.formulas.push_back(std::make_unique<BlockEvaluator>(formula));
  for (const std::vector<CompiledLine>& lines : plan.if_lines) {
    work.lines.emplace_back();
    for (const CompiledLine& line : lines) {
      work.lines.back().push_back(line.is_else ? nullptr : std::make_unique<BlockEvaluator>(line.condition));
    }
  }
  const auto cases = static_cast<size_t>(block_cases);
  work.values.resize(cases);
  work.categories.resize(cases);
  work.holds.resize(cases);
  work.open.resize(cases);
  work.records.assign(cases * static_cast<size_t>(made.record_size), 0);
  size_t categories = 0;
  for (const Variable& v : made.vars) categories = std::max(categories, v.class_counts.size());
  work.per_category.resize(categories + 1);  // and one for the cases without a category
  work.tallies.resize(made.vars.size());
  work.gathered.resize(made.vars.size());
  work.gathering = std::none_of(made.vars.begin(), made.vars.end(),
                                [](const Variable& v) { return v.is_numeric() && v.weight >= 0; });
  const Settings& s = shell().settings;
  for (size_t i = 0; work.gathering && i < made.vars.size(); ++i) {
    const Variable& v = made.vars[i];
    if (!v.is_numeric()) continue;
    PassWork::Numeric n;
    n.offset = static_cast<size_t>(made.value_offsets[i]);
    n.quantitative = v.kind == QUANTITATIVE;
    n.codes[0] = n.quantitative ? s.missing_value_code : s.missing_value_int;
    n.codes[1] = n.quantitative ? s.invalid_value_code : s.invalid_value_int;
    n.gathered = &work.gathered[i];
    work.numeric.push_back(n);
  }
}

// The category of each case of the block: that of the first line whose condition holds (or the
// ELSE line). A line whose condition has no value for the case (a missing age in `A3 < 18`) ends
// the search with the missing code: whether the case belongs there is not known, so no later line
// may take it. A case that no line covers gets the invalid code.
void if_val_categories(const std::vector<CompiledLine>& lines, std::vector<std::unique_ptr<BlockEvaluator>>& evaluators,
                       const RecordBlock& block, const std::int32_t codes[2], PassWork& work) {
  const auto n = static_cast<size_t>(block.n);
  std::fill(work.categories.begin(), work.categories.begin() + block.n, codes[1]);
  std::fill(work.open.begin(), work.open.begin() + block.n, 1);
  size_t open = n;  // cases still without a line that decides
  for (size_t l = 0; l < lines.size() && open > 0; ++l) {
    if (evaluators[l] == nullptr) {
      for (size_t i = 0; i < n; ++i) {
        if (work.open[i] != 0) work.categories[i] = lines[l].category;
      }
      break;
    }
    evaluators[l]->conditions(block, work.values.data());
    const std::int32_t category = lines[l].category;
    open = 0;
    for (size_t i = 0; i < n; ++i) {  // without branches: whether a line holds is anyone's guess
      const double result = work.values[i];
      const bool takes = work.open[i] != 0 && result == 1.0;
      const bool unknown = work.open[i] != 0 && result == EXPR_MISSING;
      work.categories[i] = takes ? category : unknown ? codes[0] : work.categories[i];
      work.open[i] = static_cast<unsigned char>(work.open[i] & !(takes || unknown));
      open += work.open[i];
    }
  }
}

// Counts the block's categories of a categorial variable; codes: the missing and invalid codes.
void count_categories(const std::int32_t* categories, size_t n, const std::int32_t codes[2], Variable& v,
                      PassWork& work) {
  const size_t slots = v.class_counts.size();
  std::int32_t* per = work.per_category.data();
  std::fill(per, per + slots + 1, 0);
  std::int32_t missing = 0;
  for (size_t i = 0; i < n; ++i) {
    const std::int32_t c = categories[i];
    missing += c == codes[0];
    const bool valid = c != codes[0] && c != codes[1] && c >= 0 && static_cast<size_t>(c) < slots;
    ++per[valid ? static_cast<size_t>(c) : slots];
  }
  for (size_t c = 0; c < slots; ++c) {
    v.class_counts[c] += per[c];
    v.n_valid += per[c];
  }
  v.n_missing += missing;
  v.n_invalid += per[slots] - missing;
}

// recode_class without branches for a few classes, where the class of the next case cannot be
// guessed: the first i with value < thresholds[i + 1], else the last class.
inline int class_of_value(const std::vector<double>& thresholds, double value) {
  const size_t n = thresholds.size();
  if (n > 16) return recode_class(thresholds, value);
  int c = static_cast<int>(n) - 1;
  for (size_t i = n - 1; i-- > 0;) c = value < thresholds[i + 1] ? static_cast<int>(i) : c;
  return c;
}

// The block's values of column i of the new records, from the named data sets' records.
void assemble_column(const MergeRequest& request, const Plan& plan, size_t i, const RecordBlock& block,
                     DataSet& made, PassWork& work) {
  const Settings& s = shell().settings;
  const PlanEntry& e = plan.entries[i];
  Variable& v = made.vars[i];
  const size_t size = static_cast<size_t>(made.record_size);
  const auto n = static_cast<size_t>(block.n);
  unsigned char* to = work.records.data() + e.out_offset;
  const unsigned char* from = block.base[static_cast<size_t>(e.data_set)] + e.in_offset;
  const size_t stride = block.stride[static_cast<size_t>(e.data_set)];
  const bool quantitative = v.kind == QUANTITATIVE;
  const std::int32_t codes[2] = {made.missing_code, s.invalid_value_int};
  switch (e.source) {
    case ColumnSource::Copy:
      if (e.size == 8) {
        for (size_t k = 0; k < n; ++k, to += size, from += stride) std::memcpy(to, from, 8);
      } else if (e.size == 4) {
        for (size_t k = 0; k < n; ++k, to += size, from += stride) std::memcpy(to, from, 4);
      } else {
        for (size_t k = 0; k < n; ++k, to += size, from += stride) std::memcpy(to, from, static_cast<size_t>(e.size));
      }
      break;
    case ColumnSource::Formula: {
      work.formulas[static_cast<size_t>(e.compiled)]->formulas(block, work.values.data());
      Tally& t = work.tallies[i];
      for (size_t k = 0; k < n; ++k, to += size) {
        double x = work.values[k];
        if (quantitative) {
          // Beyond the loader's limit a value has no value: a saved copy would load it as such.
          if (!(std::fabs(x) <= LARGEST_DATA_VALUE)) x = s.missing_value_code;
          if (x == s.missing_value_code) ++v.n_missing;
          put_record_double(to, x);
        } else {
          // Truncated toward zero; a value no 32-bit count can hold has no value.
          const bool fits = x > -2147483648.0 && x < 2147483648.0;
          const std::int32_t c = fits ? static_cast<std::int32_t>(x) : s.missing_value_int;
          if (c == s.missing_value_int) ++v.n_missing;
          put_record_int32(to, c);
          x = c;
        }
        widen_range(t.min, t.max, x);
      }
      break;
    }
    case ColumnSource::IfVal: {
      const size_t k_if = static_cast<size_t>(e.compiled);
      if_val_categories(plan.if_lines[k_if], work.lines[k_if], block, codes, work);
      for (size_t k = 0; k < n; ++k, to += size) put_record_int32(to, work.categories[k]);
      count_categories(work.categories.data(), n, codes, v, work);
      break;
    }
    case ColumnSource::Recode: {
      const RecodeDefinition& d = request.recodes[static_cast<size_t>(e.compiled)];
      std::int32_t* categories = work.categories.data();
      size_t counted = 0;  // the categories of the cases that are not missing
      for (size_t k = 0; k < n; ++k, to += size, from += stride) {
        const double x = e.in_double ? record_double(from) : static_cast<double>(record_int32(from));
        const bool missing = x == (e.in_double ? s.missing_value_code : s.missing_value_int);
        const bool invalid = x == (e.in_double ? s.invalid_value_code : s.invalid_value_int);
        std::int32_t category = s.invalid_value_int;
        if (missing) {
          category = made.missing_code;
          ++v.n_missing;
        } else if (!invalid && !d.groups) {
          category = class_of_value(d.thresholds, x);
        } else if (!invalid && x >= 0 && x < static_cast<double>(d.category_map.size())) {
          category = d.category_map[static_cast<size_t>(x)];
        }
        put_record_int32(to, category);
        if (!missing) categories[counted++] = category;
      }
      count_categories(categories, counted, codes, v, work);
      break;
    }
  }
}

// The statistics of the block's values of the numeric variables, as stored in the new records.
void gather_statistics(const RecordBlock& block, size_t record_size, PassWork& work) {
  const unsigned char* record = work.records.data();
  for (int k = 0; k < block.n; ++k, record += record_size) {
    for (const PassWork::Numeric& v : work.numeric) {
      const unsigned char* at = record + v.offset;
      v.gathered->add(v.quantitative ? record_double(at) : record_int32(at), v.codes);
    }
  }
}

// The streaming pass: case i of every named data set, read a block of cases at a time, makes
// case i of the new cache; formulas and IF conditions are evaluated over the whole block. False
// with the message in the diagnostics.
bool assemble_cases(const MergeRequest& request, const std::vector<const DataSet*>& named, const Plan& plan,
                    DataSet& made, PassWork& work) {
  int block_cases = block_cases_for(static_cast<size_t>(made.record_size));
  for (const DataSet* set : named) block_cases = std::min(block_cases, block_cases_for(static_cast<size_t>(set->record_size)));
  std::vector<std::unique_ptr<CacheBlockReader>> readers;
  for (const DataSet* set : named) {
    readers.push_back(std::make_unique<CacheBlockReader>());
    if (!readers.back()->open(cache_path(*set), set->record_size, block_cases)) {
      set_message(format_message(message(61), cache_path(*set).c_str()));
      return false;
    }
  }
  make_work(plan, made, block_cases, work);
  const std::string out_path = cache_path(made);
  FilePtr out = recreate_exclusive_file(out_path, WRITE_BUFFER);
  if (!out) {
    set_message(format_message(message(62), out_path.c_str()));
    return false;
  }
  RecordBlock block;
  std::array<int, MAX_NAMED_DATA_SETS> counts{};
  for (size_t k = 0; k < named.size(); ++k) block.stride[k] = static_cast<size_t>(named[k]->record_size);
  const size_t size = static_cast<size_t>(made.record_size);
  for (std::int64_t done = 0; done < made.n_units;) {
    block.n = static_cast<int>(std::min<std::int64_t>(block_cases, made.n_units - done));
    const int fewest = read_case_block(readers, block, counts);
    if (fewest < block.n) {  // the first cache to end, as case by case
      const size_t k = static_cast<size_t>(std::find(counts.begin(), counts.end(), fewest) - counts.begin());
      set_message(format_message(message(534), named[k]->cache_name.c_str()));
      return false;
    }
    for (size_t i = 0; i < plan.entries.size(); ++i) assemble_column(request, plan, i, block, made, work);
    gather_statistics(block, size, work);
    const auto n = static_cast<size_t>(block.n);
    if (std::fwrite(work.records.data(), size, n, out.get()) != n) {
      set_message(format_message(message(62), out_path.c_str()));
      return false;
    }
    done += block.n;
    if (!go_on(request.progress, "merging", done, made.n_units)) {
      set_message(message(STOPPED_MESSAGE));
      return false;
    }
  }
  if (std::fflush(out.get()) != 0) {
    set_message(format_message(message(62), out_path.c_str()));
    return false;
  }
  return true;
}

int printed_width(double value, int decimals) {
  return static_cast<int>(format_text("%.*f", decimals, value).size());
}

// Widths and formats of the made variables, from the values the pass stored.
void set_formats(const Plan& plan, const std::vector<Tally>& tallies, DataSet& made) {
  const int missing_width = static_cast<int>(format_text("%d", made.missing_code).size());
  for (size_t i = 0; i < plan.entries.size(); ++i) {
    Variable& v = made.vars[i];
    if (plan.entries[i].source == ColumnSource::Formula) {
      const Tally& t = tallies[i];
      const double lo = made.n_units > 0 ? t.min : 0.0;
      const double hi = made.n_units > 0 ? t.max : 0.0;
      const int d = v.kind == QUANTITATIVE ? v.decimals : 0;
      const int w = std::max(printed_width(hi, d), printed_width(lo, d));
      v.display_width = w;
      v.int_digits = d == 0 ? w : w - d - 1;
      v.value_format = format_text("%%%d.%df", w, d);
      if (v.kind == QUANTITATIVE && d != 0) v.value_format_fine = format_text("%%%d.%df", w, d + 1);
    }
    if (v.n_missing != 0) v.display_width = std::max(v.display_width, missing_width);
  }
}

}  // namespace

bool parse_variable_reference(const std::string& text, const std::vector<const DataSet*>& named, int& data_set,
                              int& variable) {
  if (text.size() < 2 || text.size() > 7) return false;
  const int set = (text[0] & ~0x20) - 'A';
  if (set < 0 || set >= static_cast<int>(named.size())) return false;
  int number = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    number = number * 10 + (text[i] - '0');
  }
  if (number < 1 || number > named[static_cast<size_t>(set)]->n_vars) return false;
  data_set = set;
  variable = number - 1;
  return true;
}

std::string merge_header_text(const std::vector<const DataSet*>& named, int n_vars, const int counts[4]) {
  std::string text = format_text("# %s\n", message(394));
  for (const DataSet* set : named) {
    if (!set->data_path.empty()) {
      text += format_text("# < %s >\n", set->data_path.c_str());
    } else {
      text += "# " + format_message(message(472), set->name.c_str()) + "\n";
    }
  }
  return text + format_message(message(395), '#', n_vars, counts[0], counts[1], counts[2], counts[3]) + "\n\n";
}

MergeResult run_merge(const MergeRequest& request) {
  MergeResult result;
  std::vector<const DataSet*> named;
  if (!request_is_sound(request, named)) return result;
  DataSetsState& state = data_sets();
  const int previous = state.current_data_set;
  if (!new_data_set_slot()) {
    set_message(message(88));
    return result;
  }
  const int slot = state.current_data_set;
  ++state.n_open_data_sets;
  DataSet& made = *data_set_at(slot);
  const auto undo = [&] {
    free_data_set(slot);
    --state.n_open_data_sets;
    state.current_data_set = previous;
    return result;
  };
  try {
    const Settings& s = shell().settings;
    made.name = request.name;
    made.missing_value = s.missing_value_code;
    made.missing_code = s.missing_value_int;
    made.delimiter = ' ';
    made.n_units = named[0]->n_units;
    Plan plan;
    if (!make_plan(request, named, made, plan, result)) return undo();
    std::string path = shell().scratch_dir + made.name;
    unique_file_name(path, 2, "bin");
    made.cache_name = path.substr(shell().scratch_dir.size());
    PassWork work;
    if (!assemble_cases(request, named, plan, made, work)) return undo();
    set_formats(plan, work.tallies, made);
    made.header_text = merge_header_text(named, made.n_vars, plan.counts);
    made.saved = false;
    for (Variable& v : made.vars) v.needs_classes = v.is_numeric();
    // An active condition was compiled for another data set's records: the new data set's
    // statistics take every case. They were gathered by the pass unless a variable has a weight.
    const bool condition_active = state.condition_active;
    state.condition_active = false;
    bool have_statistics = false;
    if (work.gathering) {
      for (size_t i = 0; i < made.vars.size(); ++i) {
        if (!made.vars[i].is_numeric()) continue;
        work.gathered[i].apply(made.vars[i]);
        have_statistics = true;
      }
    } else {
      have_statistics = compute_statistics(made, false) == 1;
    }
    if (have_statistics) compute_classes(made, false, false);
    state.condition_active = condition_active;
    made.max_categories = 0;
    for (const Variable& v : made.vars) {
      if (v.kind == CATEGORIAL) made.max_categories = std::max(made.max_categories, v.n_classes);
    }
  } catch (const std::bad_alloc&) {
    set_message(message(88));
    return undo();
  }
  result.status = STATUS_OK;
  result.slot = slot;
  return result;
}

}  // namespace kolm
