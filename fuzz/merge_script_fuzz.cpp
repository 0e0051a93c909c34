// Merge scripts and IF ... VAL texts of any content: the script reader and the line parser must
// end with an answer, never crash or overrun; an accepted text gives categories that exist and
// codes within their width, and a refusal points inside the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data_set_fuzz_support.h"
#include "datasets/cache_layout.h"
#include "merge_script.h"

namespace {

// The pair is built on first use and kept for the life of the process, so what the initializer
// fills in is what each run reads. The index must be 0 or 1, as nothing checks it.
kolm::DataSet& data_set(int which) {
  static kolm::DataSet sets[2];
  return sets[which];
}

// The class count comes from the code list, so a variable added without codes has 0 classes. Each
// code also serves as its own label.
void add(kolm::DataSet& set, const char* name, int kind, std::vector<std::string> codes = {}) {
  kolm::Variable v;
  v.long_name = name;
  v.kind = kind;
  v.width = 8;
  v.n_classes = static_cast<int>(codes.size());
  v.category_codes = codes;
  v.category_labels = codes;
  v.min = 0;
  v.max = 100;
  set.vars.push_back(v);
}

// Runs on the whole input and on each IF ... VAL statement of an accepted script; offsets count
// from the start of the text passed in.
void check_if_val(const std::string& text, const kolm::ExprContext& context) {
  kolm::IfValDefinition d;
  const kolm::ExprOutcome outcome = kolm::parse_if_val_lines(context, text, d);
  if (outcome.ok()) {
    for (const kolm::IfValLine& line : d.lines) {
      // A category is an index into the codes: with two codes, 0 and 1 pass and 2 aborts.
      if (line.category < 0 || static_cast<size_t>(line.category) >= d.codes.size()) std::abort();
    }
    for (const std::string& code : d.codes) {
      if (code.size() > static_cast<size_t>(kolm::MAX_CODE)) std::abort();
    }
  } else if (outcome.offset >= 0 &&
             static_cast<size_t>(outcome.offset) + static_cast<size_t>(outcome.length) > text.size()) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kolm;
  fuzz::set_up_engine();
  DataSet& a = data_set(0);
  a.name = "A";
  add(a, "Income", QUANTITATIVE);
  add(a, "Age", COUNT);
  add(a, "Region", CATEGORIAL, {"N", "C", "S"});
  add(a, "Code", ID);
  DataSet& b = data_set(1);
  b.name = "B";
  add(b, "Rent", QUANTITATIVE);
  add(b, "Heating", CATEGORIAL, {"G", "E"});
  // Runs after the last add, because the count, offsets and class arrays are derived from the
  // finished variable list.
  for (DataSet* set : {&a, &b}) {
    set->n_vars = static_cast<int>(set->vars.size());
    compute_value_offsets(*set);
    for (Variable& v : set->vars) alloc_class_arrays(v);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kolm;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ExprContext context = program_expr_context(ExprUse::MergeCondition, {&data_set(0), &data_set(1)}, false);
  // Trying the raw input here reaches the line parser even when the bytes are no valid script.
  check_if_val(text, context);
  batch::MergeScript script;
  std::string error;
  if (!batch::read_merge_script(text, script, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  for (const batch::ScriptStatement& s : script.statements) {
    if (s.kind == batch::StatementKind::IfVal) check_if_val(s.text, context);
  }
  MergeRequest request;
  if (batch::build_merge_request(script, {&data_set(0), &data_set(1)}, request, error)) {
    for (const MergeColumn& c : request.columns) {
      const size_t n = c.source == ColumnSource::Formula ? request.formulas.size()
                       : c.source == ColumnSource::IfVal ? request.if_vals.size()
                       : c.source == ColumnSource::Recode ? request.recodes.size()
                                                          : 1;
      // The cast turns a negative definition into a huge number, so this one test covers both
      // ends. With two formulas, definition 2 or -1 aborts.
      if (c.source != ColumnSource::Copy && static_cast<size_t>(c.definition) >= n) std::abort();
    }
  }
  return 0;
}
