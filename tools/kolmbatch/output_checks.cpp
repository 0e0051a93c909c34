// The checks a verb makes on its output files before it reads or writes anything, so that a run
// that cannot go on leaves every file as it was.

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "console_ui.h"
#include "core/shown_text.h"
#include "platform/output_file.h"
#include "verbs.h"

namespace kolm::batch {
namespace {

bool refuse(const char* text, const std::string& path) {
  std::fprintf(stderr, text, escape_controls(path, false).c_str());
  return false;
}

}  // namespace

bool outputs_may_be_written(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs,
                            bool replace, const std::vector<std::string>& read_back) {
  for (const std::string& out : outputs) {
    for (const std::string& in : inputs) {
      if (!same_file(out, in)) continue;
      std::fprintf(stderr, "kolmbatch: the output %s is the input file %s; choose another output\n",
                   escape_controls(out, false).c_str(), escape_controls(in, false).c_str());
      return false;
    }
  }
  std::vector<bool> streams;
  for (const std::string& out : outputs) {
    const OutputTarget target = output_target(out);
    if (target == OutputTarget::Folder) return refuse("kolmbatch: %s is a folder; name a file to write\n", out);
    const bool read_again = std::find(read_back.begin(), read_back.end(), out) != read_back.end();
    if (target == OutputTarget::Other || (target == OutputTarget::Stream && read_again))
      return refuse("kolmbatch: %s is not a regular file (a device, FIFO or socket); name a file to write\n", out);
    streams.push_back(target == OutputTarget::Stream);
  }
  if (replace) return true;
  for (size_t i = 0; i < outputs.size(); ++i) {
    // A FIFO or a character device is written into, not replaced: it holds nothing to lose.
    struct stat st {};
    if (streams[i] || ::lstat(outputs[i].c_str(), &st) != 0) continue;
    return refuse("kolmbatch: %s already exists; give --replace to replace it\n", outputs[i]);
  }
  return true;
}

}  // namespace kolm::batch
