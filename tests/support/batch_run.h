#pragma once
// Runs the built kolmbatch as a child process with an argument vector, a working folder and its
// own TMPDIR, and collects its exit status and both output streams.

#include <string>
#include <vector>

namespace kolm::test {

struct BatchRun {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// arguments exclude the program itself; tmpdir becomes TMPDIR; the streams are captured through
// files in tmpdir, which must exist. program defaults to the built kolmbatch.
BatchRun run_kolmbatch(const std::vector<std::string>& arguments, const std::string& working_dir,
                       const std::string& tmpdir, const std::string& program = {});

std::string slurp(const std::string& path);

}  // namespace kolm::test
