// Reading a large delimited data file into the column cache, then a statistics pass and an
// equal-frequency classing pass over the cache. The file is generated deterministically:
// units x (20 QUANTITATIVE + 5 CATEGORIAL) values, comma-separated.
//
//   read_data_bench [units]     (default 1000000; the files go to a folder under TMPDIR)

#include <sys/resource.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "datasets/data_reader.h"
#include "datasets/param_file.h"
#include "datasets/statistics.h"
#include "platform/ui_port.h"
#include "core/shell_state.h"
#include "bench/quiet_ui.h"

namespace {

constexpr int N_QUANTITATIVE = 20;
constexpr int N_CATEGORIAL = 5;
const char* const CODES[] = {"A", "B", "C", "D", "E", "F", "G", "H"};

void write_description(const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  std::fputs("FIELD_DELIMITER COMMA\n", out);
  for (int q = 0; q < N_QUANTITATIVE; ++q) {
    std::fprintf(out, "VARIABLE \"Measure %d\" Q%d QUANTITATIVE\nTHRESHOLDS EQUAL_FREQUENCY\n", q + 1, q + 1);
  }
  for (int c = 0; c < N_CATEGORIAL; ++c) {
    std::fprintf(out, "VARIABLE \"Group %d\" G%d CATEGORIAL 8\n", c + 1, c + 1);
    for (int k = 0; k < 8; ++k) std::fprintf(out, "VAL %s \"Level %d\"\n", CODES[k], k + 1);
  }
  std::fclose(out);
}

void write_data(const std::string& path, long units) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  std::mt19937_64 random(12345);
  std::normal_distribution<double> normal(500.0, 150.0);
  char line[1024];
  for (long u = 0; u < units; ++u) {
    int n = 0;
    for (int q = 0; q < N_QUANTITATIVE; ++q) n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%.2f,", normal(random));
    for (int c = 0; c < N_CATEGORIAL; ++c) {
      n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%s,", CODES[random() % 8]);
    }
    line[n - 1] = '\n';
    std::fwrite(line, 1, static_cast<size_t>(n), out);
  }
  std::fclose(out);
}

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const long units = argc > 1 ? std::atol(argv[1]) : 1000000;
  QuietUi quiet;
  kolm::set_ui(&quiet);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kolm-read-bench";
  std::filesystem::create_directories(folder);
  kolm::shell().scratch_dir = folder.string() + "/";
  const std::string param = (folder / "bench.txt").string();
  const std::string data = (folder / "bench.csv").string();
  write_description(param);
  if (!std::filesystem::exists(data) || std::filesystem::file_size(data) == 0 || argc > 1) write_data(data, units);
  const double megabytes = static_cast<double>(std::filesystem::file_size(data)) / 1e6;

  kolm::data_sets();
  kolm::new_data_set_slot();
  kolm::DataSet& set = *kolm::current_data_set();
  set.name = "bench";
  set.param_path = param;
  set.data_path = data;
  if (kolm::read_parameter_file(set) != kolm::STATUS_OK) return 1;

  auto start = std::chrono::steady_clock::now();
  double cpu = cpu_seconds();
  const int errors = kolm::read_data_file(set);
  const double read_time = seconds_since(start);
  const double read_cpu = cpu_seconds() - cpu;
  if (errors != 0) return 1;

  start = std::chrono::steady_clock::now();
  cpu = cpu_seconds();
  for (kolm::Variable& v : set.vars) v.needs_classes = v.is_numeric();
  kolm::compute_statistics(set, false);
  kolm::compute_classes(set, true, false);
  const double classes_time = seconds_since(start);
  const double classes_cpu = cpu_seconds() - cpu;

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("units %d, file %.1f MB\n", set.n_units, megabytes);
  std::printf("read_data_file (two passes, classes included): %.2f s wall, %.2f s CPU, %.1f MB/s of CPU\n",
              read_time, read_cpu, megabytes / read_cpu);
  std::printf("compute_statistics + compute_classes (equal frequency): %.2f s wall, %.2f s CPU\n", classes_time,
              classes_cpu);
  std::printf("peak RSS: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  kolm::free_data_set(kolm::data_sets().current_data_set);
  return 0;
}
