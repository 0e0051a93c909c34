// A parameter file and a data file of any content, loaded together as the load command does and
// followed by the statistics, classing, counting and report passes: nothing may crash, hang or
// overrun, and every pass must count each variable's values as the load did.
//
// The input is the parameter file, the byte SEPARATOR, then the data file (no separator: the
// data file is empty).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "datasets/cache_layout.h"
#include "datasets/data_text_writer.h"
#include "datasets/documentation.h"
#include "datasets/load_data_set.h"
#include "datasets/statistics.h"
#include "data_set_fuzz_support.h"

namespace {

constexpr unsigned char SEPARATOR = 0x01;

struct Counts {
  int valid, missing, invalid;
};

std::vector<Counts> counts_of(const kolm::DataSet& set) {
  std::vector<Counts> counts;
  for (const kolm::Variable& v : set.vars) counts.push_back({v.n_valid, v.n_missing, v.n_invalid});
  return counts;
}

// The passes over the cache classify values as the reader did when it stored them.
void check_same_counts(const kolm::DataSet& set, const std::vector<Counts>& loaded, bool numeric_only) {
  for (size_t i = 0; i < set.vars.size(); ++i) {
    const kolm::Variable& v = set.vars[i];
    if (v.kind == kolm::ID || (numeric_only && !v.is_numeric())) continue;
    const Counts& c = loaded[i];
    if (v.n_valid != c.valid || v.n_missing != c.missing || v.n_invalid != c.invalid) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kolm::fuzz::set_up_engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kolm;
  const auto* split = static_cast<const uint8_t*>(std::memchr(data, SEPARATOR, size));
  const size_t param_size = split == nullptr ? size : static_cast<size_t>(split - data);
  const size_t data_start = split == nullptr ? size : param_size + 1;
  reset_data_sets();
  if (!new_data_set_slot()) return 0;
  DataSet& set = *current_data_set();
  const LoadRequest request{fuzz::write_input("data.txt", data + data_start, size - data_start),
                            fuzz::write_input("param.txt", data, param_size), "F"};
  if (load_data_set(set, request).outcome == LoadOutcome::Loaded && !set.cache_name.empty()) {
    const std::vector<Counts> loaded = counts_of(set);
    for (const Variable& v : set.vars) {
      if (v.n_valid + v.n_missing + v.n_invalid != set.n_units) std::abort();
    }
    const std::string cache = cache_path(set);
    for (Variable& v : set.vars) v.needs_classes = v.is_numeric();
    if (compute_statistics(set, false) == 1) check_same_counts(set, loaded, true);
    compute_classes(set, false, false);
    for (Variable& v : set.vars) v.needs_classes = true;
    if (distribution_report(set, cache, shell().scratch_dir + "report.stat") == 1) check_same_counts(set, loaded, false);
    write_data_text(set, cache, shell().scratch_dir + "out.dat", ',');
  }
  free_data_set(data_sets().current_data_set);
  return 0;
}
