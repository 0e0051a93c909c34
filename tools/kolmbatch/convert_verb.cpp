// kolmbatch convert: the spreadsheet text conversion of File > TXT files from EXCEL, without the
// look at the input in the editor. The lines with another cell count and the removed columns are
// told on standard error.

#include <cstdio>

#include "console_ui.h"
#include "core/diagnostics.h"
#include "datasets/spreadsheet_conversion.h"
#include "verbs.h"

namespace kolm::batch {

int run_convert(const Arguments& arguments, Progress* progress) {
  Arguments pairs;
  ConversionRequest request;
  bool replace = false;
  for (const std::string& a : arguments) {
    if (a == "--headings") request.first_line_headings = true;
    else if (a == "--replace") replace = true;
    else pairs.push_back(a);
  }
  std::vector<std::string> values;
  if (!parse_options(pairs, {"--in", "--out"}, values)) return 1;
  request.input_path = values[0];
  request.output_path = values[1];
  diagnostics().clear();
  if (!check_conversion_entries(request)) {
    std::fprintf(stderr, "%s\n", console_text(diagnostics().text()).c_str());
    return 1;
  }
  if (!outputs_may_be_written({request.output_path}, {request.input_path}, replace)) return 1;
  const ConversionResult result = convert_spreadsheet_text(request, progress);
  if (result.outcome == ConversionOutcome::Converted) {
    const std::string removed = removed_columns_text(result);
    if (!removed.empty()) std::fprintf(stderr, "%s\n", console_text(removed).c_str());
    return 0;
  }
  std::fprintf(stderr, "%s\n", console_text(diagnostics().text()).c_str());
  if (result.outcome == ConversionOutcome::Uneven) {
    std::fprintf(stderr, "%s\n", console_text(uneven_lines_listing(result)).c_str());
  }
  return 1;
}

}  // namespace kolm::batch
