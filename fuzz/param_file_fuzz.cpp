// Parameter files of any content: the reader must end with a status, never crash or overrun,
// and what it accepts must survive the writer and a second reading.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "datasets/param_file.h"
#include "data_set_fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kolm::fuzz::set_up_engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kolm;
  reset_data_sets();
  if (!new_data_set_slot()) return 0;
  DataSet& set = *current_data_set();
  set.name = "F";
  set.param_path = fuzz::write_input("input.txt", data, size);
  const int result = read_parameter_file(set);
  if (result == STATUS_OK && !set.vars.empty()) {
    const std::string copy = shell().scratch_dir + "copy.txt";
    if (write_parameter_file(set, copy, set.delimiter == 0 ? ' ' : set.delimiter)) {
      DataSet again;
      again.param_path = copy;
      // The writer's file describes delimited data, so it must read back cleanly.
      if (read_parameter_file(again) != STATUS_OK || again.vars.size() != set.vars.size()) std::abort();
    }
  }
  free_data_set(data_sets().current_data_set);
  return 0;
}
