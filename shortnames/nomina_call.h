#pragma once
// The entry point of the Nomina library and the plain views of the caller's data that it reads.
//
// The caller (the factorial set-up) describes its analysis columns with the structures below,
// calls __CallNomina, and on STATUS_OK takes back the names in column_names and, for a table of
// counts, the column groups. Every pointer belongs to the caller; the library allocates nothing
// for it and frees nothing of it, and writes only:
//   - column_names[0 .. n_cols_total-1], each a buffer of short_name_size bytes (at most
//     min(12, short_name_size - 1) bytes of UTF-8 text and a terminator);
//   - group_sizes[0 .. n_cols_total-1] at most (tables of counts only);
//   - params->n_active_groups and params->n_supp_groups (tables of counts only).
// The two scratch buffers of the call are accepted for the caller's convenience and left alone.

#include <stdint.h>

extern "C" {

enum {
  NOMINA_ROLE_ACTIVE = 2,
  NOMINA_ROLE_SUPPLEMENTARY = 3,
  NOMINA_CA_MODE_UNDECIDED = 1,
  NOMINA_CA_MODE_COUNT = 2,
  NOMINA_CA_MODE_CATEGORIAL = 4,
  NOMINA_COMMAND_PCA = 3,            // command_state of principal components
  NOMINA_COMMAND_CORRESPONDENCES = 4,
  NOMINA_SETTINGS_SHORT_NAME_SIZE = 3,  // index in the four settings
  NOMINA_MESSAGE_COUNT = 947,           // entries of the message table (the grid's words are 931, 932)
  NOMINA_HELP_TOPIC = 2027,
};

// Status values returned: STATUS_OK (30000) confirmed, -10000 the user went back, STATUS_FAIL
// (-100) the window was closed otherwise or the call's data was inconsistent.
enum { NOMINA_STATUS_OK = 30000, NOMINA_STATUS_BACK = -10000, NOMINA_STATUS_FAIL = -100 };

// One variable of the data set, in data-set order. Variables whose role is neither active nor
// supplementary are skipped.
typedef struct NominaVariable {
  const char* long_name;
  const char* short_name;               // null or empty when the variable has none
  const char* const* category_labels;   // n_classes labels; read for tables of categories
  int16_t n_classes;
  int16_t role;
} NominaVariable;

typedef struct NominaDataSet {
  int32_t n_vars;
  const NominaVariable* vars;
} NominaDataSet;

// The fields of the analysis parameters that the library reads, and the two group counts it
// writes for tables of counts.
typedef struct NominaParams {
  const NominaDataSet* data_set;
  int16_t n_active_vars;
  int16_t n_supp_vars;
  int16_t n_active_cols;
  int16_t n_supp_cols;
  int16_t n_cols_total;
  int16_t n_active_groups;
  int16_t n_supp_groups;
  int16_t ca_mode;
} NominaParams;

// Arguments: the caller's instance (kept, unused); the parameters; four 16-bit settings
// (default_n_classes, default_threshold_type, long_name_limit, short_name_size); the message table
// (NOMINA_MESSAGE_COUNT UTF-8 texts); the help page's path and the help kind; command_state, read
// once; group_sizes; column_names; two scratch buffers.
typedef int16_t (*CallNominaFunction)(void* instance, NominaParams* params, const int16_t* settings,
                                      const char* const* messages, const char* help_path,
                                      int16_t help_kind, const int16_t* command_state,
                                      int16_t* group_sizes, char** column_names, char* scratch_a,
                                      char* scratch_b);

__attribute__((visibility("default"))) int16_t __CallNomina(
    void* instance, NominaParams* params, const int16_t* settings, const char* const* messages,
    const char* help_path, int16_t help_kind, const int16_t* command_state, int16_t* group_sizes,
    char** column_names, char* scratch_a, char* scratch_b);

}  // extern "C"
