// Loading a large SPSS file (cache, statistics, classes), side by side with R's haven::read_sav
// on the same file. The file is made once by R (haven::write_sav): units x 25 variables, 10 labelled
// categorial ones (one with a declared missing value), 10 with decimals, 3 whole numbers and 2
// texts (one of few values, one different in every case).
//
//   stat_file_bench [units]     (default 500000; the file goes to a folder under TMPDIR)
//
// Needs Rscript with haven; prints the best of three runs of each.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/quiet_ui.h"
#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/data_set.h"
#include "datasets/stat_file.h"
#include "platform/ui_port.h"

// POSIX leaves it to the program to declare environ. It is handed to posix_spawn so that Rscript
// runs with this process's environment.
extern char** environ;

namespace {

// The script takes the number of units and the target path, in that order. The fixed seed draws
// the same values again for the same number of units. Labels cover 1 to 5 only, so a 6 is the
// declared missing value in cat01 and a value without a label in the other nine. The codes have at
// least seven digits: case 42 becomes U0000042.
const char* const MAKE_FILE = R"(
suppressMessages(library(haven))
a <- commandArgs(TRUE); n <- as.integer(a[1]); set.seed(7)
d <- list()
for (k in 1:10) {
  x <- sample(1:6, n, replace = TRUE)
  labs <- setNames(1:5, paste("Level", 1:5))
  d[[sprintf("cat%02d", k)]] <- if (k == 1) labelled_spss(x, c(labs, Refused = 6), na_values = 6) else labelled(x, labs)
}
for (k in 1:10) d[[sprintf("num%02d", k)]] <- round(rnorm(n, 500, 150), 2)
for (k in 1:3) d[[sprintf("int%02d", k)]] <- sample(0:90, n, replace = TRUE)
d$town <- sample(c("Rome", "Milan", "Naples", "Turin", "Palermo"), n, replace = TRUE)
d$code <- sprintf("U%07d", 1:n)
write_sav(tibble::as_tibble(d), a[2])
)";

// The clock runs inside R, around read_sav alone, so starting Rscript and loading haven do not
// count. The single number printed is what main converts with atof.
const char* const TIME_HAVEN = R"(
suppressMessages(library(haven))
f <- commandArgs(TRUE)[1]
t <- system.time(d <- read_sav(f))
cat(sprintf("%.3f\n", t[["elapsed"]]))
)";

// Runs Rscript with an argument vector; its standard output.
std::string run_r(const std::string& script, const std::vector<std::string>& arguments, const std::string& folder) {
  // Both names are fixed within the folder and overwritten by the next call, so calls that share a
  // folder must follow one another.
  const std::string file = folder + "/script.R";
  const std::string out = folder + "/r.out";
  // The stream is a temporary that closes at the end of this statement, so the script is
  // completely written before Rscript opens it.
  std::ofstream(file) << script;
  std::vector<std::string> words = {"/usr/bin/Rscript", "--vanilla", file};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // These pointers refer to the strings held in words, so words must not grow or change between
  // here and the spawn. The null pointer added last marks the end of the vector.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only descriptor 1 goes to the file, emptied first. Standard error stays shared with this
  // process, so R's own messages remain visible.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  // The value stays -1 when the spawn fails, so that case is reported below like a failing script.
  // After a wait it holds the raw wait status: exit code 1 shows as 256.
  int status = -1;
  if (posix_spawn(&pid, words[0].c_str(), &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  if (status != 0) std::fprintf(stderr, "Rscript failed (%d)\n", status);
  // A failure is only printed; the caller gets whatever output there was and has to judge the
  // result itself.
  return text.str();
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const long units = argc > 1 ? std::atol(argv[1]) : 500000;
  QuietUi quiet;
  kolm::set_ui(&quiet);
  char self[PATH_MAX] = {};
  // readlink writes no terminating zero, so the path is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    // Two steps up from the program file, then into bin: /work/build/stat_file_bench gives
    // /work/bin. The slash is added afterwards because parent_path and the / operator leave none
    // at the end.
    const auto bin = std::filesystem::path(std::string(self, static_cast<size_t>(n))).parent_path().parent_path() / "bin";
    kolm::shell().program_dir = bin.string() + "/";
    kolm::load_string_table();
  }
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kolm-stat-bench";
  std::filesystem::create_directories(folder);
  kolm::shell().scratch_dir = folder.string() + "/";
  // The number of units is part of the name, so each size has its own file, which later runs
  // reuse. After a change to MAKE_FILE the old file has to be deleted, or it is measured again.
  const std::string sav = (folder / ("bench" + std::to_string(units) + ".sav")).string();
  if (!std::filesystem::exists(sav)) {
    std::printf("writing %s with R haven ...\n", sav.c_str());
    run_r(MAKE_FILE, {std::to_string(units), sav}, folder.string());
  }
  // The file's existence decides here, since run_r does not return the script's status.
  if (!std::filesystem::exists(sav)) return 1;
  std::printf("%s: %ld units x 25 variables, %.1f MB\n", sav.c_str(), units,
              static_cast<double>(std::filesystem::file_size(sav)) / 1e6);

  double best_describe = 1e9;
  double best_load = 1e9;
  for (int run = 0; run < 3; ++run) {
    kolm::reset_data_sets();
    if (!kolm::new_data_set_slot()) return 1;
    kolm::DataSet& described = *kolm::current_data_set();
    described.name = "bench";
    described.data_path = sav;
    // The clock starts after the slot is set up, so only the description pass is measured.
    auto start = std::chrono::steady_clock::now();
    if (kolm::describe_stat_file(described) != kolm::STATUS_OK) {
      std::fprintf(stderr, "%s\n", kolm::diagnostics().text().c_str());
      return 1;
    }
    best_describe = std::min(best_describe, seconds_since(start));
    // The described set is given up before the load is timed. The load then begins with a new slot
    // and has to do the description itself, which is why its time includes that pass.
    kolm::free_data_set(kolm::data_sets().current_data_set);

    if (!kolm::new_data_set_slot()) return 1;
    kolm::DataSet& set = *kolm::current_data_set();
    set.name = "bench";
    set.data_path = sav;
    start = std::chrono::steady_clock::now();
    // A negative result is a failure; zero or more is the number of listed errors, and the run
    // goes on.
    const int errors = kolm::read_stat_file(set);  // described by the file, then read
    const double seconds = seconds_since(start);
    if (errors < 0) {
      std::fprintf(stderr, "%s\n", kolm::diagnostics().text().c_str());
      return 1;
    }
    best_load = std::min(best_load, seconds);
    if (run == 0) {
      std::printf("loaded %d units, %d variables, %d listed errors\n", static_cast<int>(set.n_units), set.n_vars, errors);
    }
    kolm::free_data_set(kolm::data_sets().current_data_set);
  }
  double best_haven = 1e9;
  for (int run = 0; run < 3; ++run) {
    // Each round starts a new R process, so nothing R holds in memory carries over to the next.
    best_haven = std::min(best_haven, std::atof(run_r(TIME_HAVEN, {sav}, folder.string()).c_str()));
  }
  std::printf("description pass alone:                  %.3f s\n", best_describe);
  std::printf("load (description, cache, statistics, classes): %.3f s\n", best_load);
  std::printf("R haven::read_sav:                       %.3f s\n", best_haven);
  // Below 1 the load here is the faster one: 0.5 s against 1.0 s prints 0.50.
  std::printf("ratio load / haven:                      %.2f\n", best_load / best_haven);
  return 0;
}
