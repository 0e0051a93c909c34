// Loading a large data file into the column cache with its statistics and classes, measured
// against a bare parse of the same text in one run. The files are generated deterministically:
// units x (20 QUANTITATIVE + 5 CATEGORIAL) values, once comma-separated and once in fixed
// columns. Figures printed:
//   bare parse    map the CSV, split at commas, from_chars each number into per-column sums and
//                 squares: no checks, no cache, one thread (the reference)
//   load          read_data_file: cache, error listing, statistics, equal-frequency classes
//   distribution  the pass that counts units per class (what `kolmbatch stats` adds)
// and the same CSV described with an ID variable, which is measured before its records are built.
//
//   read_data_bench [units] [threads]   (default 1000000 units, threads as many as cores;
//                                        the files go to a folder under TMPDIR)

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/quiet_ui.h"
#include "core/shell_state.h"
#include "datasets/cache_layout.h"
#include "datasets/data_reader.h"
#include "datasets/param_file.h"
#include "datasets/statistics.h"
#include "platform/ui_port.h"

namespace {

constexpr int N_QUANTITATIVE = 20;
constexpr int N_CATEGORIAL = 5;
constexpr int FIXED_WIDTH = 9;  // columns of a QUANTITATIVE value in the fixed-column file
const char* const CODES[] = {"A", "B", "C", "D", "E", "F", "G", "H"};

// fixed: the fixed-column file. with_id: the CSV with its first group read as an ID, whose
// width is measured before the records are built.
void write_description(const std::string& path, bool fixed, bool with_id = false) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  std::fputs(fixed ? "FIELD_DELIMITER NONE\n" : "FIELD_DELIMITER COMMA\n", out);
  int start = 1;
  for (int q = 0; q < N_QUANTITATIVE; ++q) {
    std::fprintf(out, "VARIABLE \"Measure %d\" Q%d QUANTITATIVE\nTHRESHOLDS EQUAL_FREQUENCY\n", q + 1, q + 1);
    if (fixed) std::fprintf(out, "STARTLEN %d %d\n", start, FIXED_WIDTH);
    start += FIXED_WIDTH;
  }
  for (int c = 0; c < N_CATEGORIAL; ++c) {
    if (with_id && c == 0) {
      std::fputs("VARIABLE \"Name\" NAME ID\n", out);
      continue;
    }
    std::fprintf(out, "VARIABLE \"Group %d\" G%d CATEGORIAL 8\n", c + 1, c + 1);
    if (fixed) std::fprintf(out, "STARTLEN %d 1\n", start++);
    for (int k = 0; k < 8; ++k) std::fprintf(out, "VAL %s \"Level %d\"\n", CODES[k], k + 1);
  }
  std::fclose(out);
}

void write_data(const std::string& csv_path, const std::string& fixed_path, long units) {
  std::FILE* csv = std::fopen(csv_path.c_str(), "w");
  std::FILE* fixed = std::fopen(fixed_path.c_str(), "w");
  std::mt19937_64 random(12345);
  std::normal_distribution<double> normal(500.0, 150.0);
  char line[1024];
  char columns[1024];
  for (long u = 0; u < units; ++u) {
    int n = 0;
    int f = 0;
    for (int q = 0; q < N_QUANTITATIVE; ++q) {
      const double x = normal(random);
      n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%.2f,", x);
      f += std::snprintf(columns + f, sizeof columns - static_cast<size_t>(f), "%*.2f", FIXED_WIDTH, x);
    }
    for (int c = 0; c < N_CATEGORIAL; ++c) {
      const char* code = CODES[random() % 8];
      n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%s,", code);
      columns[f++] = code[0];
    }
    line[n - 1] = '\n';
    columns[f++] = '\n';
    std::fwrite(line, 1, static_cast<size_t>(n), csv);
    std::fwrite(columns, 1, static_cast<size_t>(f), fixed);
  }
  std::fclose(csv);
  std::fclose(fixed);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The reference: the least any reader of this CSV does. Returns the seconds it took.
double bare_parse(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  const int fd = open(path.c_str(), O_RDONLY);
  struct stat info {};
  fstat(fd, &info);
  const auto size = static_cast<size_t>(info.st_size);
  const char* text = static_cast<const char*>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0));
  std::vector<double> sums(N_QUANTITATIVE, 0.0);
  std::vector<double> squares(N_QUANTITATIVE, 0.0);
  const char* at = text;
  const char* end = text + size;
  while (at < end) {
    for (int column = 0; column < N_QUANTITATIVE + N_CATEGORIAL; ++column) {
      const char* field = at;
      while (at < end && *at != ',' && *at != '\n') ++at;
      if (column < N_QUANTITATIVE) {
        double x = 0;
        std::from_chars(field, at, x);
        sums[static_cast<size_t>(column)] += x;
        squares[static_cast<size_t>(column)] += x * x;
      }
      ++at;  // the comma or the line end
    }
  }
  munmap(const_cast<char*>(text), size);
  close(fd);
  const double seconds = seconds_since(start);
  if (sums[0] == 42.0) std::printf("(never)\n");  // keeps the sums alive
  return seconds;
}

struct Figures {
  double load = 0;
  double distribution = 0;
  int units = 0;
};

bool load(const std::string& param, const std::string& data, Figures& figures) {
  kolm::new_data_set_slot();
  kolm::DataSet& set = *kolm::current_data_set();
  set.name = "bench";
  set.param_path = param;
  set.data_path = data;
  if (kolm::read_parameter_file(set) != kolm::STATUS_OK) return false;
  auto start = std::chrono::steady_clock::now();
  const int errors = kolm::read_data_file(set);
  figures.load = seconds_since(start);
  if (errors != 0) return false;
  start = std::chrono::steady_clock::now();
  for (kolm::Variable& v : set.vars) v.needs_classes = true;
  kolm::compute_distributions(set, kolm::cache_path(set), false);
  figures.distribution = seconds_since(start);
  figures.units = set.n_units;
  std::remove(kolm::cache_path(set).c_str());
  kolm::free_data_set(kolm::data_sets().current_data_set);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const long units = argc > 1 ? std::atol(argv[1]) : 1000000;
  if (argc > 2) kolm::set_reading_plan(kolm::ReadingPlan{std::atoi(argv[2]), size_t{1} << 20});
  QuietUi quiet;
  kolm::set_ui(&quiet);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kolm-read-bench";
  std::filesystem::create_directories(folder);
  kolm::shell().scratch_dir = folder.string() + "/";
  const std::string csv_param = (folder / "bench.txt").string();
  const std::string fixed_param = (folder / "bench_fixed.txt").string();
  const std::string csv = (folder / "bench.csv").string();
  const std::string fixed = (folder / "bench.dat").string();
  const std::string id_param = (folder / "bench_id.txt").string();
  write_description(csv_param, false);
  write_description(fixed_param, true);
  write_description(id_param, false, true);
  const std::string units_mark = (folder / ("units-" + std::to_string(units))).string();
  if (!std::filesystem::exists(units_mark) || !std::filesystem::exists(fixed)) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().filename().string().rfind("units-", 0) == 0) std::filesystem::remove(entry.path());
    }
    write_data(csv, fixed, units);
    std::fclose(std::fopen(units_mark.c_str(), "w"));
  }
  const double csv_mb = static_cast<double>(std::filesystem::file_size(csv)) / 1e6;
  const double fixed_mb = static_cast<double>(std::filesystem::file_size(fixed)) / 1e6;
  kolm::data_sets();

  Figures delimited;
  Figures columns;
  Figures named;
  if (!load(csv_param, csv, delimited) || !load(fixed_param, fixed, columns) || !load(id_param, csv, named)) return 1;
  // The peak of the loads alone: the bare parse maps the whole file.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double bare = bare_parse(csv);
  std::printf("units %d; CSV %.1f MB, fixed columns %.1f MB\n", delimited.units, csv_mb, fixed_mb);
  std::printf("bare parse of the CSV:           %6.3f s  %6.1f MB/s\n", bare, csv_mb / bare);
  std::printf("load CSV (statistics, classes):  %6.3f s  %6.1f MB/s  %.2fx the bare parse\n", delimited.load,
              csv_mb / delimited.load, delimited.load / bare);
  std::printf("  + distribution pass:           %6.3f s  (together %.2fx)\n", delimited.distribution,
              (delimited.load + delimited.distribution) / bare);
  std::printf("load fixed columns:              %6.3f s  %6.1f MB/s  %.2fx the bare parse per byte\n",
              columns.load, fixed_mb / columns.load, (columns.load / fixed_mb) / (bare / csv_mb));
  std::printf("  + distribution pass:           %6.3f s\n", columns.distribution);
  std::printf("load CSV with an ID (two passes): %6.3f s  %6.1f MB/s  %.2fx the bare parse\n", named.load,
              csv_mb / named.load, named.load / bare);
  std::printf("peak RSS of the loads: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}
