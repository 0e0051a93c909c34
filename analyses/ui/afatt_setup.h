#pragma once
// What the set-up dialog "AfattDlgBox" keeps between its events, shared by its two source files
// (the lists and roles, the validation at OK).

#include <vector>

#include "analyses/factorial_params.h"
#include "datasets/data_set.h"
#include "platform/dialog.h"

namespace kolm::afatt_setup {

struct SetupState {
  bool is_pca = true;
  int slot = -1;  // the data set in use, -1 before one is chosen
  int ca_mode = CA_MODE_UNDECIDED;
  int weight_var = -1;
  // Index in vars of each line of the lists, in list order (header lines not counted).
  std::vector<int> active, available, supplementary, labels, weights;
};

DataSet* data_set_in_use(const SetupState& state);

// The name the variables chosen are kept under: each analysis keeps its own.
inline const char* choice_name(const SetupState& state) { return state.is_pca ? "AfattDlgBox/ACOMP" : "AfattDlgBox/ACORR"; }

// Fills the request from the dialog's fields. Every failing check appends its message; false
// when one failed.
bool gather_request(Dialog& dialog, const SetupState& state, FactorialRequest& request);

// Validation, the short-names step and the end of the dialog with STATUS_OK.
void confirm(Dialog& dialog, const SetupState& state);

}  // namespace kolm::afatt_setup
