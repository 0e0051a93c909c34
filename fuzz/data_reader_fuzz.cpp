// Data files of any content against a description with every kind of variable: reading must
// list or refuse what it cannot use, and the passes after it must run on what it stored.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "datasets/cache_layout.h"
#include "datasets/data_reader.h"
#include "datasets/data_text_writer.h"
#include "datasets/param_file.h"
#include "datasets/statistics.h"
#include "data_set_fuzz_support.h"

namespace {

// The first input byte picks the layout of the data.
const char* description(unsigned char pick) {
  switch (pick % 4) {
    case 0:
      return "HEADINGS YES\nMISSING_VALUE 0\nFIELD_DELIMITER COMMA\nVARIABLE \"q\" QUANTITATIVE\nWEIGHT W\n"
             "THRESHOLDS EQUAL_FREQUENCY\nVARIABLE \"n\" COUNT\nVARIABLE \"c\" CATEGORIAL 2\nVAL a \"A\"\nVAL 1 \"B\"\n"
             "VARIABLE \"i\" ID\nVARIABLE \"w\" W QUANTITATIVE\n";
    case 1:
      return "FIELD_DELIMITER SPACE\nVARIABLE \"q\" QUANTITATIVE\nDECIMALS 1\nSKIP 1\nVARIABLE \"n\" COUNT\n"
             "THRESHOLDS 1 5 9\nVARIABLE \"i\" ID\n";
    case 2:
      return "FIELD_DELIMITER SEMICOLON\nVARIABLE \"c\" CATEGORIAL 3\nVAL x \"X\"\nVAL y \"Y\"\nVAL zz \"Z\"\n"
             "VARIABLE \"q\" QUANTITATIVE\nTHRESHOLDS EQUAL_WIDTH\n";
    default:
      return "FIELD_DELIMITER NONE\nVARIABLE \"i\" ID\nSTARTLEN 1 3\nVARIABLE \"q\" QUANTITATIVE\nSTARTLEN 4 5\n"
             "THRESHOLDS EQUAL_FREQUENCY\nVARIABLE \"c\" CATEGORIAL 2\nSTARTLEN 9 1\nVAL A \"a\"\nVAL B \"b\"\n"
             "VARIABLE \"n\" COUNT\nSTARTLEN 2 2\n";
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kolm::fuzz::set_up_engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kolm;
  if (size == 0) return 0;
  reset_data_sets();
  if (!new_data_set_slot()) return 0;
  DataSet& set = *current_data_set();
  set.name = "F";
  const char* param = description(data[0]);
  set.param_path = fuzz::write_input("param.txt", reinterpret_cast<const unsigned char*>(param), std::strlen(param));
  set.data_path = fuzz::write_input("data.txt", data + 1, size - 1);
  if (read_parameter_file(set) != STATUS_OK) std::abort();  // the descriptions above are sound
  if (read_data_file(set) >= 0) {
    const std::string cache = cache_path(set);
    for (Variable& v : set.vars) v.needs_classes = true;
    compute_statistics(set, false);
    compute_classes(set, false, false);
    for (Variable& v : set.vars) v.needs_classes = true;
    compute_distributions(set, cache, false);
    write_data_text(set, cache, shell().scratch_dir + "out.dat", ',');
  }
  free_data_set(data_sets().current_data_set);
  return 0;
}
