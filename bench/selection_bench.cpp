// Selecting cases with a five-comparison condition from a large data set, against the plain load of
// the same file. The data file is generated deterministically: units x (8 QUANTITATIVE +
// 2 CATEGORIAL) values, comma-separated. With a python3 that has pandas, the same filter from data
// in memory is timed in the same run by bench/selection_bench_pandas.py.
//
//   selection_bench [units] [runs] [python3]
//       (default 1000000, 5 and /usr/bin/python3; the files go to a folder under TMPDIR)

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "datasets/cache_layout.h"
#include "datasets/data_reader.h"
#include "datasets/param_file.h"
#include "platform/ui_port.h"
#include "core/shell_state.h"
#include "utilities/case_selection.h"
#include "utilities/condition.h"
#include "bench/quiet_ui.h"

extern char** environ;

namespace {

constexpr int N_QUANTITATIVE = 8;
const char* const CODES[] = {"A", "B", "C", "D", "E", "F", "G", "H"};
const char* const CONDITION = "A1 > 500 AND A2 < 600 AND (A3 >= 400 OR A4 <= 450) AND A9 = C";

void write_description(const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  std::fputs("FIELD_DELIMITER COMMA\nHEADINGS YES\n", out);
  for (int q = 0; q < N_QUANTITATIVE; ++q) std::fprintf(out, "VARIABLE \"Measure %d\" Q%d QUANTITATIVE\n", q + 1, q + 1);
  for (int c = 0; c < 2; ++c) {
    std::fprintf(out, "VARIABLE \"Group %d\" G%d CATEGORIAL 8\n", c + 1, c + 1);
    for (int k = 0; k < 8; ++k) std::fprintf(out, "VAL %s \"Level %d\"\n", CODES[k], k + 1);
  }
  std::fclose(out);
}

void write_data(const std::string& path, long units) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  std::fputs("Q1,Q2,Q3,Q4,Q5,Q6,Q7,Q8,G1,G2\n", out);
  std::mt19937_64 random(12345);
  std::normal_distribution<double> normal(500.0, 150.0);
  char line[512];
  for (long u = 0; u < units; ++u) {
    int n = 0;
    for (int q = 0; q < N_QUANTITATIVE; ++q) n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%.2f,", normal(random));
    for (int c = 0; c < 2; ++c) n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%s,", CODES[random() % 8]);
    line[n - 1] = '\n';
    std::fwrite(line, 1, static_cast<size_t>(n), out);
  }
  std::fclose(out);
}

// The same filter in pandas, from data in memory.
void run_pandas(const std::string& python, const std::string& data) {
  const std::string script = std::string(KOLM_SOURCE_DIR) + "/bench/selection_bench_pandas.py";
  std::vector<std::string> arguments = {python, script, data};
  std::vector<char*> argv;
  for (std::string& s : arguments) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, python.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    std::printf("pandas: %s could not be started\n", python.c_str());
    return;
  }
  int status = 0;
  waitpid(pid, &status, 0);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const long units = argc > 1 ? std::atol(argv[1]) : 1000000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::string python = argc > 3 ? argv[3] : "/usr/bin/python3";
  QuietUi quiet;
  kolm::set_ui(&quiet);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kolm-selection-bench";
  std::filesystem::create_directories(folder);
  kolm::shell().scratch_dir = folder.string() + "/";
  const std::string param = (folder / "bench.txt").string();
  const std::string data = (folder / "bench.csv").string();
  write_description(param);
  write_data(data, units);

  kolm::new_data_set_slot();
  const int slot = kolm::data_sets().current_data_set;
  kolm::DataSet& set = *kolm::current_data_set();
  set.name = "bench";
  set.param_path = param;
  set.data_path = data;
  if (kolm::read_parameter_file(set) != kolm::STATUS_OK) return 1;
  ++kolm::data_sets().n_open_data_sets;
  auto start = std::chrono::steady_clock::now();
  if (kolm::read_data_file(set) != 0) return 1;
  const double load_time = seconds_since(start);

  // Reading the cache alone, for scale.
  start = std::chrono::steady_clock::now();
  {
    kolm::CacheReader reader;
    reader.open(kolm::cache_path(set), set.record_size);
    long long sum = 0;
    while (const unsigned char* record = reader.next()) sum += record[0];
    if (sum == 42) std::puts("");
  }
  const double read_time = seconds_since(start);

  // The condition alone over the cache: compile once, one pass that reads the cache in blocks.
  // Best of several runs, as the pandas script takes its best of three.
  double mask_time = 1e30, mask_cpu = 1e30;
  std::vector<unsigned char> mask;
  for (int run = 0; run < runs; ++run) {
    const std::clock_t cpu_start = std::clock();
    start = std::chrono::steady_clock::now();
    kolm::CompiledCondition condition;
    if (!kolm::compile_condition(CONDITION, {&set}, kolm::ConditionOptions{}, condition).ok()) return 1;
    if (kolm::evaluate_condition_mask(condition, {&set}, mask) != kolm::STATUS_OK) return 1;
    mask_time = std::min(mask_time, seconds_since(start));
    mask_cpu = std::min(mask_cpu, static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC);
  }

  // The whole selection: filter pass into the new cache, then its statistics and classes.
  kolm::SelectionRequest request;
  request.source = slot;
  request.named = {slot};
  request.name = "selected";
  request.condition = CONDITION;
  start = std::chrono::steady_clock::now();
  const kolm::SelectionResult result = kolm::select_cases(request);
  const double select_time = seconds_since(start);
  if (result.status != kolm::STATUS_OK) return 1;

  std::printf("units %d, condition %s\n", set.n_units, CONDITION);
  std::printf("plain load (read_data_file): %.3f s\n", load_time);
  std::printf("reading the cache alone: %.3f s\n", read_time);
  std::printf("condition over the cache (mask, best of %d): %.3f s wall, %.3f s CPU, %lld selected\n", runs,
              mask_time, mask_cpu, static_cast<long long>(kolm::count_selected(mask)));
  std::printf("selection into a new data set (with its statistics and classes): %.3f s, %.2f x the load\n",
              select_time, select_time / load_time);
  std::printf("data file for the pandas comparison: %s\n", data.c_str());
  std::fflush(stdout);
  run_pandas(python, data);
  kolm::free_data_set(result.slot);
  kolm::free_data_set(slot);
  return 0;
}
