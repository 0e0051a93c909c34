// Saving a large data set from its column cache, against the load of the same data and against
// pandas' to_csv of the same frame (when python3 with pandas is there). The data are those of
// read_data_bench: units x (20 QUANTITATIVE with two decimals + 5 CATEGORIAL), comma-separated.
//
//   save_bench [units]     (default 1000000; the files go to a folder under TMPDIR)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>

#include "core/shell_state.h"
#include "datasets/data_reader.h"
#include "datasets/data_set_save.h"
#include "datasets/param_file.h"
#include "platform/process.h"
#include "platform/ui_port.h"
#include "bench/quiet_ui.h"

namespace {

constexpr int N_QUANTITATIVE = 20;
constexpr int N_CATEGORIAL = 5;
const char* const CODES[] = {"A", "B", "C", "D", "E", "F", "G", "H"};

void write_description(const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  std::fputs("FIELD_DELIMITER COMMA\nMISSING_VALUE -9999\n", out);
  for (int q = 0; q < N_QUANTITATIVE; ++q) std::fprintf(out, "VARIABLE \"Measure %d\" Q%d QUANTITATIVE\n", q + 1, q + 1);
  for (int c = 0; c < N_CATEGORIAL; ++c) {
    std::fprintf(out, "VARIABLE \"Group %d\" G%d CATEGORIAL 8\n", c + 1, c + 1);
    for (int k = 0; k < 8; ++k) std::fprintf(out, "VAL %s \"Level %d\"\n", CODES[k], k + 1);
  }
  std::fclose(out);
}

// One value in a thousand is missing, so that the missing code is written too.
void write_data(const std::string& path, long units) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  std::mt19937_64 random(12345);
  std::normal_distribution<double> normal(500.0, 150.0);
  char line[1024];
  for (long u = 0; u < units; ++u) {
    int n = 0;
    for (int q = 0; q < N_QUANTITATIVE; ++q) {
      const double x = normal(random);
      n += random() % 1000 == 0 ? std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "-9999,")
                                : std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%.2f,", x);
    }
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

// pandas reads the same file, then writes it with to_csv; it prints its own time.
void time_pandas(const std::string& data, const std::string& output) {
  const char* script =
      "import sys, time\n"
      "try:\n"
      "    import pandas as pd\n"
      "except ImportError:\n"
      "    sys.exit(1)\n"
      "frame = pd.read_csv(sys.argv[1], header=None)\n"
      "start = time.perf_counter()\n"
      "frame.to_csv(sys.argv[2], header=False, index=False, float_format='%.2f')\n"
      "print('pandas to_csv (same frame, float_format %%.2f): %.2f s wall' % (time.perf_counter() - start))\n";
  std::fflush(stdout);
  // The python3 first in PATH may be one without pandas; the system's is tried next.
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    const kolm::ProcessOutcome outcome = kolm::run_process({python, "-c", script, data, output}, true);
    if (outcome.started && outcome.exit_code == 0) return;
  }
  std::puts("pandas: not available (python3 with pandas is needed)");
}

}  // namespace

int main(int argc, char** argv) {
  const long units = argc > 1 ? std::atol(argv[1]) : 1000000;
  QuietUi quiet;
  kolm::set_ui(&quiet);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kolm-save-bench";
  std::filesystem::create_directories(folder);
  kolm::shell().scratch_dir = folder.string() + "/";
  const std::string param = (folder / "bench.txt").string();
  const std::string data = (folder / "bench.csv").string();
  const std::string saved = (folder / "saved.csv").string();
  write_description(param);
  if (!std::filesystem::exists(data) || std::filesystem::file_size(data) == 0 || argc > 1) write_data(data, units);

  kolm::data_sets();
  kolm::new_data_set_slot();
  const int slot = kolm::data_sets().current_data_set;
  kolm::DataSet& set = *kolm::current_data_set();
  set.name = "bench";
  set.param_path = param;
  set.data_path = data;
  if (kolm::read_parameter_file(set) != kolm::STATUS_OK) return 1;
  auto start = std::chrono::steady_clock::now();
  double cpu = cpu_seconds();
  if (kolm::read_data_file(set) < 0) return 1;
  const double load_time = seconds_since(start);
  const double load_cpu = cpu_seconds() - cpu;

  kolm::SaveRequest request;
  request.slot = slot;
  request.output_path = saved;
  request.delimiter = ',';
  start = std::chrono::steady_clock::now();
  cpu = cpu_seconds();
  if (kolm::save_data_set(request) != kolm::STATUS_OK) return 1;
  const double save_time = seconds_since(start);
  const double save_cpu = cpu_seconds() - cpu;
  const double megabytes = static_cast<double>(std::filesystem::file_size(saved)) / 1e6;

  std::printf("units %d x %d variables, saved file %.1f MB\n", set.n_units, N_QUANTITATIVE + N_CATEGORIAL, megabytes);
  std::printf("load (read_data_file): %.2f s wall, %.2f s CPU\n", load_time, load_cpu);
  std::printf("save (data and parameter file): %.2f s wall, %.2f s CPU, %.1f MB/s of CPU\n", save_time, save_cpu,
              megabytes / save_cpu);
  time_pandas(data, (folder / "pandas.csv").string());
  kolm::free_data_set(slot);
  return 0;
}
