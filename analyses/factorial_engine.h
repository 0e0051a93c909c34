#pragma once
// The factorial analysis run: one pass over the column cache writes the analysis matrix file and
// the head of the .PCS file and accumulates the cross-products; they are normalised into the
// correlation / covariance matrix (principal components) or the matrix of the row profiles
// (correspondences), the first report sections are written, and the matrix is diagonalised.
// The results step (factorial_results.h) then turns the eigenvectors into tables and files.

#include <cstdint>
#include <utility>
#include <string>
#include <vector>

#include "analyses/factorial_params.h"
#include "core/progress.h"
#include "core/shell_state.h"
#include "platform/byte_io.h"
#include "core/status.h"
#include "platform/output_file.h"

namespace kolm {

struct DataSet;

// Status of a factor-count choice that the user cancelled.
constexpr Status STATUS_CANCELLED = 5;

// One column of the analysis: the variable it comes from and, for a table of categories, the
// category it counts (-1 otherwise).
struct AnalysisColumn {
  int var = 0;
  int category = -1;
  int kind = 0;
  int offset = 0;  // byte offset of the variable's value in a cache record
};

// What a run takes from the program around it, copied when it starts so the run reads no global.
struct RunEnvironment {
  Settings settings;        // missing and invalid codes
  std::string scratch_dir;  // ends in the separator; page files and the quality preview go there
};

// The environment of the calling program: its settings and scratch folder.
RunEnvironment run_environment();

// Everything a run holds from the data pass to the end of the results.
struct FactorialRun {
  FactorialRun(FactorialState& set_up, RunEnvironment environment)
      : setup(set_up), env(std::move(environment)) {}

  FactorialState& setup;  // the applied request: parameters, column names, groups, output folder
  const RunEnvironment env;
  FactorialParams& params() const { return setup.params; }
  Progress* progress = nullptr;  // told how far the data pass and the results are; may stop them
  std::string report_path;
  std::string pcs_path;
  std::string matrix_path;  // the analysis matrix file
  std::string plane_path;
  // Each is written under a temporary name and lands with the others when the run succeeds; a
  // failed run leaves the earlier report and result files as they were.
  OutputFile report;
  OutputFile pcs;
  OutputFile matrix;
  OutputFile plane;  // opened only when the run writes a plane file

  std::vector<AnalysisColumn> columns;  // n_cols_total, in column order
  int label_width = 0;                  // L of the analysis matrix file
  int record_length = 0;                // R of the analysis matrix file
  int header_length = 0;                // bytes before the first object record
  std::int32_t n_units = 0;

  std::vector<double> active;       // n_active x n_active: cross-products, matrix, eigenvectors
  std::vector<double> supp;         // n_supp rows of n_total
  std::vector<double> sums;         // means (principal components) or column totals
  std::vector<double> spreads;      // standard deviations (principal components)
  std::vector<double> shifts;       // principal components: the value each column's sums are taken from
  std::vector<double> eigenvalues;  // decreasing
  std::vector<double> work;
  double total = 0;   // total weight W, or grand total N
  double trace = 0;   // sum of the retained eigenvalues (the trivial one left out later)
  double trivial = 0; // correspondences: the trivial eigenvalue
  int retained = 0;   // leading eigenvalues above the threshold (trivial one included)
  int value_digits = 0;    // D of the statistics table
  int value_decimals = 0;  // P of the statistics table

  // Factors a user can choose: retained, less the trivial one for correspondences.
  int factors_available() const;
};

// How the run asks for the factor counts once the eigenvalue table is written. The GUI answers
// with its dialog, kolmbatch with its --factors option.
class FactorCountPort {
 public:
  virtual ~FactorCountPort() = default;
  // The report is complete up to the eigenvalue table; path is a copy of it under the report's
  // name in the scratch folder, line is the editor's line argument for it. Without windows there
  // is nobody to show it to.
  virtual void show_report(const std::string&, int) {}
  // Sets the four counts in run.params() and returns STATUS_OK; STATUS_CANCELLED when the
  // user cancels (the report so far is kept); any other status is a failure whose text is in the
  // run's diagnostics (nothing is kept). May call write_quality_preview (factorial_results.h) any
  // number of times.
  virtual Status choose_factor_counts(FactorialRun& run) = 0;
};

// Runs the analysis the set-up describes (apply_factorial_request fills it); reports any failure
// with report_error before returning it. On STATUS_OK the report, .PCS, analysis matrix and plane
// files are complete and setup.last_report_path / last_plane_path name them; on any other outcome
// every earlier file in the output folder is as it was (a cancelled factor choice keeps the new
// report as far as it was written).
Status run_factorial(FactorialState& setup, const RunEnvironment& env, FactorCountPort& port,
                     Progress* progress = nullptr);

// Steps of the run, exposed for the results step and the tests.
Status open_factorial_files(FactorialRun& run);  // cache-independent: .PCS and matrix files
Status factorial_data_pass(FactorialRun& run);   // pass, object summary, normalisation, warning
Status normalise_factorial(FactorialRun& run);
Status diagonalise_factorial(FactorialRun& run);

// Object label of record k (0-based) without an object-name variable: "U" and the record number
// padded with zeros to the digits of n_units.
std::string unit_label(std::int32_t record, std::int32_t n_units);
int decimal_digits(long long value);  // digits of |value| (1 for 0)

}  // namespace kolm
