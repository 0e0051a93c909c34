// Expression texts of any content against a small pair of data sets: compiling must end with a
// status whose place lies inside the text, and a compiled expression must evaluate on any record
// to 1, 0 or no value (conditions) or to a number that is never a NaN (formulas). Evaluated over
// a block of those records, every case must get bit for bit what it gets alone. The reference
// form of a compiled text (short names written as A3, B.AGE as B2) must compile and give the
// same values.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data_set_fuzz_support.h"
#include "datasets/cache_layout.h"
#include "platform/byte_io.h"
#include "utilities/expression.h"
#include "utilities/expression_block.h"

namespace {

using namespace kolm;

Variable variable(const char* name, const char* short_name, int kind, int width = 0) {
  Variable v;
  v.long_name = name;
  v.short_name = short_name;
  v.kind = kind;
  v.width = width;
  if (kind == CATEGORIAL) {
    v.category_codes = {"N", "C", "01", "maj"};
    v.category_labels = {"a", "b", "c", "d"};
    v.n_classes = 4;
  }
  v.mean = 12.5;
  v.sum = 1e300;
  v.stdev = 3;
  return v;
}

struct Sets {
  DataSet a, b;
  Sets() {
    a.name = "people";
    // Hours is named N, a code of Region too; Rooms shares its name with Age.
    a.vars = {variable("Income", "INCOME", QUANTITATIVE), variable("Age", "Età", COUNT),
              variable("Region", "REGION", CATEGORIAL), variable("Code", "CODE_1", ID, 6),
              variable("Hours", "N", QUANTITATIVE)};
    b.name = "homes";
    b.vars = {variable("Rent", "RENT", QUANTITATIVE), variable("Rooms", "Età", COUNT)};
    for (DataSet* s : {&a, &b}) {
      s->n_vars = static_cast<int>(s->vars.size());
      compute_value_offsets(*s);
    }
  }
};

Sets& sets() {
  static Sets s;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kolm::fuzz::set_up_engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Sets& s = sets();
  static const ExprUse USES[] = {ExprUse::Select, ExprUse::Crosstab, ExprUse::MergeFormula, ExprUse::MergeCondition};
  const ExprUse use = USES[data[0] & 3];
  const bool ids_as_numbers = (data[0] & 4) != 0;
  std::vector<const DataSet*> named = {&s.a, &s.b};
  if (use == ExprUse::Crosstab) named.pop_back();
  const ExprContext context = program_expr_context(use, named, ids_as_numbers);
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  CompiledExpr expr;
  const ExprOutcome outcome = compile_expression(context, text, expr);
  if (!outcome.ok()) {
    if (!expr.empty()) std::abort();
    if (outcome.offset >= 0 && static_cast<size_t>(outcome.offset) + static_cast<size_t>(outcome.length) > text.size())
      std::abort();
  }
  (void)expression_display_form(text, named, 2);
  if (!outcome.ok()) return 0;
  CompiledExpr by_reference;
  if (!compile_expression(context, expression_reference_form(context, text), by_reference).ok()) std::abort();
  // Records: plain values, the codes, zeros, and bytes of the input itself.
  static const double VALUES[][3] = {{10, 30, 1}, {-9999, -9999, -9999}, {-998, -998, -998}, {0, 0, 0}, {-1, -5, 7}};
  const auto size_a = static_cast<size_t>(s.a.record_size);
  const auto size_b = static_cast<size_t>(s.b.record_size);
  std::vector<unsigned char> block_a(6 * size_a), block_b(6 * size_b);
  double alone[6];
  const bool formula = use == ExprUse::MergeFormula;
  std::vector<unsigned char> ra(size_a), rb(size_b);
  for (int k = 0; k < 6; ++k) {
    if (k < 5) {
      const double* v = VALUES[k];
      std::fill(ra.begin(), ra.end(), 0);
      std::fill(rb.begin(), rb.end(), 0);
      put_le_double(ra.data() + s.a.value_offsets[0], v[0]);
      put_le32(ra.data() + s.a.value_offsets[1], static_cast<std::int32_t>(v[1]));
      put_le32(ra.data() + s.a.value_offsets[2], static_cast<std::int32_t>(v[2]));
      std::memcpy(ra.data() + s.a.value_offsets[3], "12ab", 4);
      put_le_double(ra.data() + s.a.value_offsets[4], v[1]);
      put_le_double(rb.data() + s.b.value_offsets[0], v[2]);
      put_le32(rb.data() + s.b.value_offsets[1], static_cast<std::int32_t>(v[0]));
    } else {  // whatever bytes: an ID field without its terminating zero included
      for (size_t i = 0; i < ra.size(); ++i) ra[i] = data[i % size];
      for (size_t i = 0; i < rb.size(); ++i) rb[i] = data[(i * 7) % size];
    }
    const unsigned char* records[2] = {ra.data(), rb.data()};
    if (formula) {
      alone[k] = evaluate_formula(expr, records);
      if (std::isnan(alone[k])) std::abort();
      const double again = evaluate_formula(by_reference, records);
      if (std::memcmp(&alone[k], &again, sizeof(double)) != 0) std::abort();
    } else {
      alone[k] = evaluate_condition(expr, records);
      if (alone[k] != 0 && alone[k] != 1 && alone[k] != EXPR_MISSING) std::abort();
      if (evaluate_condition(by_reference, records) != alone[k]) std::abort();
    }
    std::memcpy(block_a.data() + static_cast<size_t>(k) * size_a, ra.data(), size_a);
    std::memcpy(block_b.data() + static_cast<size_t>(k) * size_b, rb.data(), size_b);
  }
  BlockEvaluator evaluator(expr);
  RecordBlock block;
  block.base[0] = block_a.data();
  block.base[1] = block_b.data();
  block.stride[0] = size_a;
  block.stride[1] = size_b;
  block.n = 6;
  double together[6];
  unsigned char holds[6];
  if (formula) {
    evaluator.formulas(block, together);
  } else {
    evaluator.conditions(block, together);
    evaluator.holds(block, holds);
  }
  for (int k = 0; k < 6; ++k) {
    if (std::memcmp(&alone[k], &together[k], sizeof(double)) != 0) std::abort();
    if (!formula && holds[k] != (alone[k] == 1.0 ? 1 : 0)) std::abort();
  }
  return 0;
}
