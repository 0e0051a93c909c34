// Dictionaries of any content: the reader must end with a status, never crash or overrun; what it
// accepts must be a usable description, and reading the same bytes as fixed-column data must end
// with a status too.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "data_set_fuzz_support.h"
#include "datasets/data_reader.h"
#include "datasets/dictionary_reader.h"
#include "datasets/param_file.h"
#include "formats/cache_format.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kolm::fuzz::set_up_engine();
  return 0;
}

namespace {

void check_variables(const kolm::DataSet& set) {
  using namespace kolm;
  if (set.vars.empty() || set.n_vars != static_cast<int>(set.vars.size()) || set.delimiter != 0) std::abort();
  for (const Variable& v : set.vars) {
    if (v.start < 0 || v.width < 1 || v.short_name.empty() || v.short_name.size() > MAX_SHORT_NAME) std::abort();
    if (v.long_name.empty() || v.weight != -1 || !v.needs_classes) std::abort();
    switch (v.kind) {
      case CATEGORIAL:
        if (v.n_classes < 1 || v.category_codes.size() != static_cast<size_t>(v.n_classes) ||
            v.category_labels.size() != v.category_codes.size() || v.class_counts.size() != v.category_codes.size()) {
          std::abort();
        }
        for (const std::string& code : v.category_codes)
          if (code.empty() || code.size() > MAX_CODE) std::abort();
        break;
      case QUANTITATIVE:
        if (v.thresholds.size() != static_cast<size_t>(v.n_classes) + 1 || v.divisor < 0) std::abort();
        break;
      case ID: break;
      default: std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kolm;
  reset_data_sets();
  if (!new_data_set_slot()) return 0;
  DataSet& set = *current_data_set();
  set.name = "F";
  set.param_path = fuzz::write_input("input.dcf", data, size);
  const int result = read_dictionary(set);
  if (result != STATUS_OK && result != STATUS_NO_MEMORY && (result < 1 || result > MAX_ERROR_LINE)) std::abort();
  if (result == STATUS_OK) {
    check_variables(set);
    // The same bytes as the data file, while a record stays of a sensible size.
    long long record = 0;
    for (const Variable& v : set.vars) record += cache_value_size(v.kind, v.width);
    if (record <= 1 << 16) {
      set.data_path = set.param_path;
      const int errors = read_data_file(set);
      if (errors < -1) std::abort();
    }
  }
  free_data_set(data_sets().current_data_set);
  return 0;
}
