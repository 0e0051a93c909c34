// kolmbatch describe: the description a data file without a parameter file gets (a statistical
// file's own, or the one inferred from a delimited file with a heading line), written as the
// parameter file that loads the same data set.

#include <cstdio>

#include "core/status.h"
#include "datasets/content_description.h"
#include "verbs.h"

namespace kolm::batch {

int run_describe(const Arguments& given, Progress* progress) {
  Arguments pairs;
  bool replace = false;
  for (const std::string& a : given) {
    if (a == "--replace") replace = true;
    else pairs.push_back(a);
  }
  std::vector<std::string> values;
  if (!parse_options(pairs, {"--data", "--to"}, values)) return 1;
  const std::string& data = values[0];
  const std::string& to = values[1];
  if (data.empty()) {
    std::fputs("kolmbatch: --data is required\n", stderr);
    return 1;
  }
  if (!to.empty() && !outputs_may_be_written({to}, {data}, replace)) return 1;
  ContentDescription description;
  if (describe_data_file(data, description, progress) != STATUS_OK) return 1;  // the reason is on standard error
  if (to.empty()) {
    write_description_text(description.set, stdout);
    return 0;
  }
  return write_description_file(description.set, to) ? 0 : 1;
}

}  // namespace kolm::batch
