// Times a whole factorial analysis in its three stages (data pass with the analysis matrix file,
// diagonalisation, results with tables, plane file and .PCS records): principal components on
// 1,000,000 x 50 QUANTITATIVE and correspondences on 200,000 x 20 CATEGORIAL of 5 categories
// (100 columns). Run by hand: factorial_run_bench [pca_records] [ca_records] [folder].

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "analyses/factorial_engine.h"
#include "analyses/factorial_params.h"
#include "analyses/factorial_report.h"
#include "analyses/factorial_results.h"
#include "platform/byte_io.h"
#include "datasets/cache_layout.h"
#include "datasets/data_set.h"
#include "core/shell_state.h"
#include "core/diagnostics.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace kolm;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A data set of n_units records of n_vars variables of one kind, its cache written to scratch.
void make_data_set(const std::string& name, int n_vars, int kind, long n_units) {
  new_data_set_slot();
  DataSet& ds = *current_data_set();
  ds.name = name;
  ds.n_units = static_cast<std::int32_t>(n_units);
  ds.cache_name = name + ".BIN";
  for (int i = 0; i < n_vars; ++i) {
    Variable v;
    v.long_name = "Variable " + std::to_string(i + 1);
    v.short_name = std::string("V").append(std::to_string(i + 1));
    v.kind = kind;
    v.decimals = 2;
    // Wide bounds: the generated values, a sum of two normal draws with weights up to 1, stay
    // within a few units of 0.
    v.min = -100;
    v.max = 100;
    if (kind == CATEGORIAL) {
      v.n_classes = 5;
      for (int c = 0; c < 5; ++c) v.category_labels.push_back(std::string("V").append(std::to_string(i + 1)) + "c" + std::to_string(c + 1));
    }
    ds.vars.push_back(v);
  }
  ds.n_vars = n_vars;
  // Sets the offsets and the record size used below, so it has to come after the last variable is
  // added.
  compute_value_offsets(ds);
  std::mt19937_64 random(42);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::vector<unsigned char> record(static_cast<size_t>(ds.record_size));
  std::FILE* out = std::fopen(cache_path(ds).c_str(), "wb");
  for (long u = 0; u < n_units; ++u) {
    const double common = normal(random);  // a shared factor, so that the matrix has structure
    for (int i = 0; i < n_vars; ++i) {
      unsigned char* at = record.data() + ds.value_offsets[static_cast<size_t>(i)];
      // The share of the common factor goes from 0 to 6/7 with i % 7: variables 6 and 13 correlate
      // at 0.73 / 1.73, about 0.42, while variable 0 is independent of the others.
      const double x = common * (i % 7) / 7.0 + normal(random);
      // A CATEGORIAL value is stored as a class index from 0 to 4. Cutting x + 2.5 to an integer
      // puts -0.5 to 0.5 in class 2, and the ends are clamped: 0.3 gives 2, 4.0 gives 6 and so 4,
      // -3.0 gives 0.
      if (kind == QUANTITATIVE) put_le_double(at, x);
      else put_le32(at, std::min(4, std::max(0, static_cast<int>(x + 2.5))));
    }
    std::fwrite(record.data(), record.size(), 1, out);
  }
  std::fclose(out);
}

void run(const char* title, bool pca, const std::string& folder) {
  FactorialRequest r;
  // Works on the data set made last, which is the current one.
  r.data_set_slot = data_sets().current_data_set;
  r.is_pca = pca;
  const DataSet& ds = *current_data_set();
  r.roles.assign(static_cast<size_t>(ds.n_vars), ROLE_ACTIVE);
  r.n_active_objects = ds.n_units;
  r.output_dir = folder;
  if (apply_factorial_request(r) != STATUS_OK) {
    std::fprintf(stderr, "%s: request refused: %s\n", title, diagnostics().text().c_str());
    return;
  }
  // Built from the shared factorial state, so the request must have been applied first.
  FactorialRun run(factorial(), run_environment());
  run.report.open(folder + "/" + ds.name + ".TXT");
  auto start = Clock::now();
  // The data pass runs only when the files could be opened; either failure ends this analysis
  // without a timing line.
  if (open_factorial_files(run) != STATUS_OK || factorial_data_pass(run) != STATUS_OK) {
    std::fprintf(stderr, "%s: data pass failed: %s\n", title, diagnostics().text().c_str());
    return;
  }
  write_first_sections(run);
  const double pass = seconds_since(start);
  start = Clock::now();
  diagonalise_factorial(run);
  write_eigenvalue_table(run);
  const double diagonalise = seconds_since(start);
  FactorialParams& p = run.params();
  // The number of factors available is asked for after the diagonalisation. p refers to the run's
  // own parameters, so the three or fewer factors set here are in place before
  // write_factorial_results gets the run.
  const int n = std::min(3, run.factors_available());
  p.n_factors_saved = p.n_factors_objects = p.n_factors_variables = p.n_factors_plane = static_cast<std::int16_t>(n);
  start = Clock::now();
  write_factorial_results(run, false);
  const double results = seconds_since(start);
  std::printf("%s: %d records x %d columns: data pass %.2f s, diagonalisation %.3f s, results %.2f s\n", title,
              ds.n_units, p.n_cols_total, pass, diagonalise, results);
}

}  // namespace

int main(int argc, char** argv) {
  const long pca_records = argc > 1 ? std::atol(argv[1]) : 1000000;
  const long ca_records = argc > 2 ? std::atol(argv[2]) : 200000;
  const std::string folder = argc > 3 ? argv[3] : (std::filesystem::temp_directory_path() / "factorial_bench").string();
  std::filesystem::create_directories(folder);
  // Ends in a slash, whereas run adds its own to folder.
  shell().scratch_dir = folder + "/";
  reset_data_sets();
  make_data_set("pcabench", 50, QUANTITATIVE, pca_records);
  run("principal components", true, folder);
  // Clears the first analysis before the second applies its request to the same state; the first
  // data set keeps its slot, and run takes the newer one as current.
  reset_factorial();
  make_data_set("cabench", 20, CATEGORIAL, ca_records);
  run("correspondences", false, folder);
  reset_factorial();
  reset_data_sets();
  std::filesystem::remove_all(folder);
  return 0;
}
