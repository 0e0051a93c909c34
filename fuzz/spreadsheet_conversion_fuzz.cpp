// Spreadsheet text of any content: the conversion must end with an outcome, never crash or
// overrun; a converted file holds aligned lines (all of one length), one per converted line, and
// a conversion that does not succeed writes nothing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "data_set_fuzz_support.h"
#include "datasets/spreadsheet_conversion.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kolm::fuzz::set_up_engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kolm;
  if (size == 0) return 0;
  // The first byte chooses the kinds of file and the headings flag.
  const unsigned choice = data[0];
  const std::string input = fuzz::write_input(choice & 1 ? "sheet.csv" : "sheet.TXT", data + 1, size - 1);
  const std::string output = shell().scratch_dir + (choice & 2 ? "out.CSV" : "out.DAT");
  std::remove(output.c_str());
  const ConversionResult result = convert_spreadsheet_text({input, output, (choice & 4) != 0});
  std::ifstream written(output, std::ios::binary);
  if (result.outcome != ConversionOutcome::Converted) {
    if (written.is_open()) std::abort();
    if (result.outcome == ConversionOutcome::Uneven &&
        (result.uneven.empty() || result.uneven.size() > static_cast<size_t>(MAX_UNEVEN_LINES))) {
      std::abort();
    }
    return 0;
  }
  if (!written.is_open()) std::abort();
  int lines = 0;
  size_t length = 0;
  for (std::string line; std::getline(written, line); ++lines) {
    if (lines == 0) length = line.size();
    if (line.size() != length) std::abort();
  }
  if (lines != result.lines_written) std::abort();
  return 0;
}
