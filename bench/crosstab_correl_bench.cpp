// Cross-tabulation and correlations over a large data set, against the plain load of the same
// file: units x (20 QUANTITATIVE with about 2% missing values, 2 CATEGORIAL of 10 categories, a
// QUANTITATIVE weight). Then, when /usr/bin/python3 has pandas, the same work from data in memory
// (bench/crosstab_correl_pandas.py).
//
//   crosstab_correl_bench [units]     (default 1000000; the files go to a folder under TMPDIR)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "analyses/correlation.h"
#include "analyses/crosstab.h"
#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/data_reader.h"
#include "datasets/param_file.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/ui_port.h"
#include "bench/quiet_ui.h"

namespace {

// Also the index of the first CATEGORIAL variable, because the QUANTITATIVE measures come first in
// the description.
constexpr int N_QUANTITATIVE = 20;
constexpr int N_CATEGORIES = 10;

// The order of the VARIABLE lines is the order of the fields write_data puts on each line, and it
// gives the indices main uses: 0 to 19 for the measures, 20 and 21 for the groups, 22 for the
// weight.
void write_description(const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  // The comma and -9999 must agree with what write_data prints.
  std::fputs("FIELD_DELIMITER COMMA\nMISSING_VALUE -9999\n", out);
  for (int q = 0; q < N_QUANTITATIVE; ++q) std::fprintf(out, "VARIABLE \"Measure %d\" Q%d QUANTITATIVE\n", q + 1, q + 1);
  for (int g = 0; g < 2; ++g) {
    std::fprintf(out, "VARIABLE \"Group %d\" G%d CATEGORIAL %d\n", g + 1, g + 1, N_CATEGORIES);
    for (int k = 0; k < N_CATEGORIES; ++k) std::fprintf(out, "VAL %d \"Level %d\"\n", k + 1, k + 1);
  }
  std::fputs("VARIABLE \"Weight\" W QUANTITATIVE\n", out);
  std::fclose(out);
}

void write_data(const std::string& path, long units) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  std::mt19937_64 random(2026);
  std::normal_distribution<double> normal(500.0, 150.0);
  char line[1024];
  for (long u = 0; u < units; ++u) {
    int n = 0;
    // One draw shared by the measures of a unit. With 0.3 of it in each, two measures correlate at
    // 0.09 / 1.09, about 0.083.
    const double common = normal(random);
    for (int q = 0; q < N_QUANTITATIVE; ++q) {
      // One value in 50 is missing, drawn for each measure separately, so a pair of measures is
      // complete in about 0.98 x 0.98 = 96% of the units.
      if (random() % 50 == 0) n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "-9999,");
      else n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%.2f,", 0.3 * common + normal(random));
    }
    const int g1 = static_cast<int>(random() % N_CATEGORIES);
    // The second group lies 0 to 3 places after the first, wrapping round, so only 40 of the 100
    // cells can fill: g1 = 8 with a step of 3 gives 1, written as codes 9 and 2.
    const int g2 = (g1 + static_cast<int>(random() % 4)) % N_CATEGORIES;
    // The weight runs from 0.500 to 1.499.
    n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%d,%d,%.3f\n", g1 + 1, g2 + 1,
                       0.5 + static_cast<double>(random() % 1000) / 1000.0);
    std::fwrite(line, 1, static_cast<size_t>(n), out);
  }
  std::fclose(out);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const long units = argc > 1 ? std::atol(argv[1]) : 1000000;
  // Declared ahead of the work that may speak to the user and alive until main ends, since set_ui
  // gets its address.
  QuietUi quiet;
  kolm::set_ui(&quiet);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kolm-table-bench";
  std::filesystem::create_directories(folder);
  kolm::shell().scratch_dir = folder.string() + "/";
  // The message table of the build's program folder, for readable failures and report texts.
  kolm::shell().program_dir = kolm::executable_dir() + "../bin/";
  if (kolm::load_string_table() != kolm::STATUS_OK) std::fputs("no message table: reports without texts\n", stderr);
  const std::string param = (folder / "bench.txt").string();
  const std::string data = (folder / "bench.csv").string();
  write_description(param);
  write_data(data, units);

  kolm::new_data_set_slot();
  kolm::DataSet& set = *kolm::current_data_set();
  set.name = "bench";
  set.param_path = param;
  set.data_path = data;
  if (kolm::read_parameter_file(set) != kolm::STATUS_OK) {
    std::fprintf(stderr, "description refused: %s\n", kolm::diagnostics().text().c_str());
    return 1;
  }
  // The description is already read, so the load time covers the data file alone.
  auto start = std::chrono::steady_clock::now();
  const int errors = kolm::read_data_file(set);
  if (errors != 0) {
    std::fprintf(stderr, "data not read (%d): %s\n", errors, kolm::diagnostics().text().c_str());
    return 1;
  }
  const double load = seconds_since(start);

  kolm::CrosstabRequest cross;
  cross.data_set = &set;
  cross.row_var = N_QUANTITATIVE;
  cross.col_var = N_QUANTITATIVE + 1;
  cross.weight_var = N_QUANTITATIVE + 2;
  kolm::CrosstabResult table;
  start = std::chrono::steady_clock::now();
  if (kolm::run_crosstab(cross, table, nullptr) != kolm::STATUS_OK) {
    std::fprintf(stderr, "%s\n", kolm::diagnostics().text().c_str());
    return 1;
  }
  const double crosstab = seconds_since(start);

  kolm::CorrelationRequest correl;
  correl.data_set = &set;
  // The 20 measures make 190 distinct pairs.
  for (int q = 0; q < N_QUANTITATIVE; ++q) correl.vars.push_back(q);
  kolm::CorrelationResult matrix;
  start = std::chrono::steady_clock::now();
  if (kolm::run_correlations(correl, matrix, nullptr) != kolm::STATUS_OK) {
    std::fprintf(stderr, "%s\n", kolm::diagnostics().text().c_str());
    return 1;
  }
  const double correlations = seconds_since(start);

  std::printf("units %d\n", set.n_units);
  std::printf("plain load (read_data_file): %.2f s\n", load);
  std::printf("cross-tabulation, 10 x 10 with a weight, report included: %.2f s (%.2f of the load)\n", crosstab,
              crosstab / load);
  std::printf("correlations of 20 variables, pairwise (missing values), report included: %.2f s (%.2f of the load)\n",
              correlations, correlations / load);
  // Figures to check the work by, not only its speed. For a million units r should come near 0.083
  // on some 960,000 cases, and the first cell near 25,000, a tenth of the units times a quarter.
  std::printf("r(Q1, Q2) = %.10f on %d cases; G1 = 1, G2 = 1: %lld cases\n", matrix.pair(0, 1).correlation,
              matrix.pair(0, 1).n, static_cast<long long>(table.table.counts[table.table.at(0, 0)]));
  // Flushed before the script starts, so that these lines come ahead of its output even when
  // stdout is a pipe or a file.
  std::fflush(stdout);
  // The compiler names this source relative to the build folder, the parent of the program's.
  std::filesystem::path source(__FILE__);
  if (source.is_relative()) source = std::filesystem::path(kolm::executable_dir()) / ".." / source;
  const std::string script = source.parent_path() / "crosstab_correl_pandas.py";
  // The script gets the same CSV file. What run_process returns is not looked at, so the
  // benchmark's own exit code does not depend on the script.
  kolm::run_process({"/usr/bin/python3", script, data}, true);
  kolm::free_data_set(kolm::data_sets().current_data_set);
  return 0;
}
