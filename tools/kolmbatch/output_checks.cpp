// The checks a verb makes on its output files before it reads or writes anything, so that a run
// that cannot go on leaves every file as it was.

#include <sys/stat.h>

#include <cstdio>

#include "platform/output_file.h"
#include "verbs.h"

namespace kolm::batch {

bool outputs_may_be_written(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs,
                            bool replace) {
  for (const std::string& out : outputs) {
    for (const std::string& in : inputs) {
      if (!same_file(out, in)) continue;
      std::fprintf(stderr, "kolmbatch: the output %s is the input file %s; choose another output\n",
                   out.c_str(), in.c_str());
      return false;
    }
  }
  if (replace) return true;
  for (const std::string& out : outputs) {
    struct stat st {};
    if (::lstat(out.c_str(), &st) != 0) continue;
    std::fprintf(stderr, "kolmbatch: %s already exists; give --replace to replace it\n", out.c_str());
    return false;
  }
  return true;
}

}  // namespace kolm::batch
