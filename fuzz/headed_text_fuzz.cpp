// A delimited file with a heading line of any content, loaded without a parameter file: the
// description must be made or refused, never crash or overrun; a description holds one variable
// per heading name with unique short names and codes that fit, and a file it describes loads with
// every categorial cell read as one of its categories.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data_set_fuzz_support.h"
#include "datasets/content_description.h"
#include "datasets/load_data_set.h"

namespace {

using namespace kolm;

void check_description(const DataSet& set, const HeadedTextSample& sample) {
  if (set.vars.size() != sample.columns.size() || set.n_columns != set.n_vars || !set.headings) std::abort();
  for (size_t i = 0; i < set.vars.size(); ++i) {
    const Variable& v = set.vars[i];
    if (v.short_name.empty() || v.short_name.size() > static_cast<size_t>(MAX_SHORT_NAME)) std::abort();
    for (size_t j = 0; j < i; ++j) {
      if (same_text_nocase(set.vars[j].short_name, v.short_name)) std::abort();
    }
    if (!kind_fits(sample.columns[i], v.kind)) std::abort();
    if (v.kind != CATEGORIAL) continue;
    if (v.n_classes < 1 || v.n_classes > MAX_INFERRED_CATEGORIES) std::abort();
    if (v.category_codes.size() != static_cast<size_t>(v.n_classes)) std::abort();
    for (size_t c = 0; c < v.category_codes.size(); ++c) {
      const std::string& code = v.category_codes[c];
      if (code.empty() || code.size() > static_cast<size_t>(MAX_CODE)) std::abort();
      for (size_t d = 0; d < c; ++d) {
        if (same_text_nocase(v.category_codes[d], code)) std::abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::set_up_engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::write_input("headed.csv", data, size);
  ContentDescription description;
  if (describe_data_file(path, description) != STATUS_OK) return 0;
  check_description(description.set, description.sample);
  if (!new_data_set_slot()) return 0;
  const int slot = data_sets().current_data_set;
  LoadRequest request{path, std::string(), "fuzz"};
  request.description = &description;
  DataSet& set = *data_set_at(slot);
  if (load_data_set(set, request).outcome == LoadOutcome::Loaded) {
    for (const Variable& v : set.vars) {
      if (v.kind == CATEGORIAL && v.n_invalid != 0) std::abort();
    }
  }
  free_data_set(slot);
  return 0;
}
