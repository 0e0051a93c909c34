// Data files of any content against a description with every kind of variable: reading must
// list or refuse what it cannot use, and the passes after it must run on what it stored. Each
// file is read twice, on one thread in one chunk and on three threads in chunks of a few bytes:
// both must give the same cache, listing and statistics.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a reading left: its result, cache and listing bytes, and every figure of every variable.
struct Reading {
  int result = -1;
  std::string cache;
  std::string listing;
  std::vector<std::uint64_t> figures;  // bit patterns: a NaN equals itself
  bool operator==(const Reading&) const = default;
};

Reading read_with(const kolm::ReadingPlan& plan, kolm::DataSet& set) {
  using namespace kolm;
  set_reading_plan(plan);
  Reading reading;
  reading.result = read_data_file(set);
  reading.listing = file_text(error_listing_path());
  if (reading.result < 0) return reading;
  reading.cache = file_text(cache_path(set));
  reading.figures.push_back(static_cast<std::uint64_t>(set.n_units));
  for (const Variable& v : set.vars) {
    for (double x : {static_cast<double>(v.n_missing), static_cast<double>(v.n_invalid), static_cast<double>(v.width),
                     static_cast<double>(v.int_digits), static_cast<double>(v.decimals), v.min, v.max, v.mean, v.stdev,
                     v.sum, v.total_weight}) {
      reading.figures.push_back(std::bit_cast<std::uint64_t>(x));
    }
    for (double x : v.thresholds) reading.figures.push_back(std::bit_cast<std::uint64_t>(x));
  }
  return reading;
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
  const DataSet described = set;
  const Reading whole = read_with(ReadingPlan{1, size_t{1} << 20}, set);
  if (whole.result >= 0) std::remove(cache_path(set).c_str());
  set = described;
  const Reading chunked = read_with(ReadingPlan{3, size_t{1} + data[0] % 61, size_t{1} + data[0] % 200}, set);
  set_reading_plan(ReadingPlan{});
  if (!(whole == chunked)) std::abort();
  if (chunked.result >= 0) {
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
