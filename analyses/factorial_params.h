#pragma once
// The parameters of a factorial analysis (principal components or correspondences), the column
// labels and groups, and the plain request that the set-up dialog and kolmbatch both fill.
// The set-up fills everything up to the object counts; the engine fills tmp_record_size and the
// object counts actually used; the results fill the factor counts.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/status.h"
#include "formats/pcs_file.h"

namespace kolm {

struct DataSet;

// Place of a variable in the set-up dialog (Variable::role).
enum VariableRole : int {
  ROLE_NONE = 0,
  ROLE_AVAILABLE = 1,
  ROLE_ACTIVE = 2,
  ROLE_SUPPLEMENTARY = 3
};

// command_state of the two analyses.
constexpr int COMMAND_PCA = 3;
constexpr int COMMAND_CA = 4;

// Process-wide state of the factorial analyses.
struct FactorialState {
  FactorialParams params;
  int data_set_slot = -1;                 // slot of params.data_set in the open data sets
  std::vector<ColumnName> column_names;   // n_cols_total buffers, zero-filled before naming
  // Capacity n_cols_total (a group has at least one column); active groups first.
  std::vector<std::int16_t> group_sizes;
  std::string output_dir;                 // without a trailing separator
  int random_seed = 0;                    // seconds of the analysis start, seed of the clustering
  std::string last_report_path;           // report and plane file of the last analysis
  std::string last_plane_path;
  std::string last_pcs_path;              // the .PCS file the clustering set-up offers first
};

FactorialState& factorial();
void reset_factorial();

// The text of column i of a set-up (empty when i is out of range).
std::string column_name(const FactorialState& setup, int i);
// The same for the program's own set-up, factorial().
std::string column_name(int i);
// Stores text as column i's label, cut to 12 bytes (never inside a UTF-8 character).
void set_column_name(int i, const std::string& text);

// The message of an object range outside the data set, or empty: the first `active` records are
// the active objects (1 to n_units), the next `supplementary` ones the supplementary objects.
std::string active_objects_fault(long long active, std::int32_t n_units);
std::string supplementary_objects_fault(long long active, long long supplementary, std::int32_t n_units);

// The four factor counts the user chooses once the eigenvalues are known: the factors whose object
// coordinates the .PCS file keeps, and those shown in the objects table, the variables table and the
// plane file.
struct FactorCounts {
  int saved = 0;
  int objects = 0;
  int variables = 0;
  int plane = 0;
};

// The message lines of every count outside what the analysis offers (saved: 0 to available; the
// three tables: 0 to the smaller of available and MAX_FACTORS), each ending in a line end; empty
// when all four are valid. A count that could not be read is passed as -1.
std::string factor_count_faults(const FactorCounts& counts, int available);

// What a set-up gathers: one plain request, filled by the set-up dialog or by kolmbatch.
struct FactorialRequest {
  int data_set_slot = -1;
  bool is_pca = true;
  bool covariance = false;
  std::vector<int> roles;  // one per variable of the data set: ROLE_ACTIVE, ROLE_SUPPLEMENTARY, else unused
  int weight_var = -1;
  int label_var = -1;
  std::int32_t n_active_objects = 0;
  std::int32_t n_supp_objects = 0;
  std::string output_dir;
  // Confirmed short names, one per column in column order; empty: the proposed names are used.
  std::vector<std::string> column_names;
  // Tables of counts: column counts of the active groups, then the supplementary ones; empty:
  // one group of the active columns (and one of the supplementary columns when there are any).
  std::vector<std::int16_t> group_sizes;
};

// Checks the request and fills FactorialParams up to the object counts, output_dir, a zero-filled
// column_names and group_sizes (filled for tables of categories), as the set-up does before it asks
// for the short names. Every failing check appends its message; returns STATUS_OK or STATUS_FAIL
// (message 88 / status 88 when memory runs out).
Status set_factorial_layout(const FactorialRequest& request);

// set_factorial_layout, then the column names (the request's, or the proposals) and the groups of
// a table of counts, then the names copied back into the data set as at the set-up's OK.
Status apply_factorial_request(const FactorialRequest& request);

// Copies the column names back into the data set: changed short names (tables of one column per
// variable) or category labels (tables of categories). A change of letter case alone is no change.
void copy_back_column_names();

// The short name proposed for column `column` of the current layout when nobody edits the names:
// for a table of categories the category label, otherwise the variable's short name or, when it
// has none, its long name; cut to 12 bytes.
std::string proposed_column_name(int column);

}  // namespace kolm
