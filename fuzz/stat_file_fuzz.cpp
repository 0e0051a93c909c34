// Statistical files of any content (SPSS, Stata, SAS, by their first bytes): describing and reading
// them must end with a status, never crash or overrun; what is accepted must be a usable
// description (short names, codes and categories within their limits), and writing it back as an
// SPSS file must end with a status too.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data_set_fuzz_support.h"
#include "datasets/cache_layout.h"
#include "datasets/stat_file.h"
#include "datasets/stat_file_writer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kolm::fuzz::set_up_engine();
  return 0;
}

namespace {

void check_description(const kolm::DataSet& set) {
  using namespace kolm;
  if (set.vars.empty() || set.n_vars != static_cast<int>(set.vars.size())) std::abort();
  for (size_t i = 0; i < set.vars.size(); ++i) {
    const Variable& v = set.vars[i];
    if (v.short_name.empty() || v.short_name.size() > MAX_SHORT_NAME || v.long_name.empty()) std::abort();
    for (size_t j = 0; j < i; ++j) {
      if (same_text_nocase(v.short_name, set.vars[j].short_name)) std::abort();
    }
    if (v.weight >= static_cast<int>(set.vars.size())) std::abort();
    if (v.kind == CATEGORIAL) {
      if (v.n_classes < 1 || v.category_codes.size() != static_cast<size_t>(v.n_classes) ||
          v.category_labels.size() != v.category_codes.size()) {
        std::abort();
      }
      for (const std::string& code : v.category_codes)
        if (code.empty() || code.size() > MAX_CODE) std::abort();
    } else if (v.kind == ID) {
      if (v.width < 1 || v.width > 255) std::abort();
    } else if (v.kind != QUANTITATIVE && v.kind != COUNT) {
      std::abort();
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
  set.data_path = fuzz::write_input("input.stat", data, size);
  const int errors = read_stat_file(set);
  if (errors < -1) std::abort();
  if (errors >= 0) {
    check_description(set);
    if (set.n_units < 1) std::abort();
    std::FILE* out = std::tmpfile();
    if (out != nullptr) {
      write_stat_file(set, cache_path(set), out, "F.sav");
      std::fclose(out);
    }
  }
  free_data_set(data_sets().current_data_set);
  return 0;
}
