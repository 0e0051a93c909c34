#pragma once
// Helpers of the statistical-file tests: running R and PSPP on a file (the programs that own the
// formats give the expected figures) and reading their "key value" answers.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/batch_run.h"
#include "support/temp_dir.h"

namespace kolm::test {

inline bool have_program(const char* path) { return access(path, X_OK) == 0; }

// Runs an R script (haven and foreign loaded) with the given arguments; its standard output.
inline std::string run_r(const std::string& script, const std::vector<std::string>& arguments, const TempDir& dir) {
  const std::string file = dir.file("script.R");
  dir.write("script.R", "suppressMessages({library(haven); library(foreign)})\n" + script);
  std::vector<std::string> words = {"--vanilla", file};
  words.insert(words.end(), arguments.begin(), arguments.end());
  const BatchRun run = run_kolmbatch(words, dir.dir(), dir.path().string(), "/usr/bin/Rscript");
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

// Runs PSPP on a syntax text in dir; its listing goes nowhere.
inline void run_pspp(const std::string& syntax, const TempDir& dir) {
  dir.write("syntax.sps", syntax);
  const BatchRun run =
      run_kolmbatch({"-b", "-O", "format=txt", "-o", "/dev/null", dir.file("syntax.sps")}, dir.dir(),
                    dir.path().string(), "/usr/bin/pspp");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
}

// "key value" lines into a map (the value is the rest of the line).
inline std::map<std::string, std::string> key_values(const std::string& text) {
  std::map<std::string, std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    out[line.substr(0, blank)] = line.substr(blank + 1);
  }
  return out;
}

inline double number_of(const std::map<std::string, std::string>& values, const std::string& key) {
  const auto found = values.find(key);
  EXPECT_NE(found, values.end()) << key;
  return found == values.end() ? 0.0 : std::strtod(found->second.c_str(), nullptr);
}

}  // namespace kolm::test

#define SKIP_WITHOUT(program)                                          \
  if (!kolm::test::have_program(program)) GTEST_SKIP() << program << " is not installed"
