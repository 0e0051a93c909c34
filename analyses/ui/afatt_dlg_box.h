#pragma once
// The dialogs of the factorial analyses: the set-up "AfattDlgBox", the factor-count dialog
// "MyAfattBox" and the modeless result dialog "AfattResultDlgBox"; and the call of the
// short-names library made at the set-up's OK.

#include <functional>
#include <memory>
#include <string>

#include "analyses/factorial_engine.h"
#include "platform/dialog.h"
#include "core/status.h"

namespace kolm::afatt_dlg_box {

enum : int {
  DATA_SETS_LABEL = 399,
  DATA_SETS = 4460,
  DATA_BUTTON = 4461,
  DOC_BUTTON = 4462,
  STATS_BUTTON = 4463,
  INSTRUCTIONS = 425,
  FOLDER_LABEL = 427,
  FOLDER = 428,
  CHOOSE_FOLDER = 429,
  ACTIVE_HEADER = 404,
  ACTIVE_LIST = 405,
  ACTIVE_TO_AVAILABLE = 406,
  AVAILABLE_TO_ACTIVE = 407,
  AVAILABLE_HEADER = 408,
  AVAILABLE_LIST = 409,
  AVAILABLE_TO_SUPP = 410,
  SUPP_TO_AVAILABLE = 411,
  SUPP_HEADER = 412,
  SUPP_LIST = 413,
  MATRIX_LABEL = 421,
  COVARIANCE = 422,
  CORRELATION = 423,
  STATISTICS = 426,
  ACTIVE_OBJECTS_LABEL = 430,
  ACTIVE_OBJECTS = 431,
  SUPP_OBJECTS_LABEL = 432,
  SUPP_OBJECTS = 433,
  LABEL_VAR_LABEL = 417,
  LABEL_VAR = 414,
  WEIGHT_LABEL = 418,
  WEIGHT = 415,
  OK_BUTTON = 4464,
  CANCEL_BUTTON = 4465,
  HELP_BUTTON = 420,
};

constexpr int HELP_TOPIC = 2001;
constexpr int MAX_FOLDER = 259;  // characters of the output folder

}  // namespace kolm::afatt_dlg_box

namespace kolm::my_afatt_box {

enum : int {
  TEXT = 440,
  SAVED_LABEL = 441,
  SAVED = 442,
  OBJECTS_LABEL = 443,
  OBJECTS = 444,
  VARIABLES_LABEL = 445,
  VARIABLES = 446,
  PLANE_LABEL = 447,
  PLANE = 448,
  PREVIEW = 439,
  OK_BUTTON = 4464,
  CANCEL_BUTTON = 4465,
  HELP_BUTTON = 450,
};

constexpr int CANCELLED = 5;  // the dialog's result when the user gives up

}  // namespace kolm::my_afatt_box

namespace kolm::afatt_result_dlg_box {

enum : int { TEXT = 830, VIEWER = 831, REPORT = 832, CLOSE = 833 };

}  // namespace kolm::afatt_result_dlg_box

namespace kolm {

// The set-up dialog for command_state 3 (principal components) or 4 (correspondences). On
// STATUS_OK the factorial state holds the parameters, the confirmed column names and groups, and
// the output folder; 0 when the user cancelled.
int run_afatt_dlg_box();

// The factor counts chosen in MyAfattBox.
// Runs the results step in preview mode for n factors of the variables and returns the preview
// file's path, or an empty text when it could not be written.
using QualityPreview = std::function<std::string(int n_factors)>;

// The factor-count dialog for `retained` factors. STATUS_OK with the counts, or
// my_afatt_box::CANCELLED.
int run_my_afatt_box(int retained, FactorCounts& counts, const QualityPreview& preview);

// The run's factor-count choice answered by MyAfattBox, with the preview written by the run.
class DialogFactorCountPort : public FactorCountPort {
 public:
  // Opens the report in the text editor without waiting.
  void show_report(const std::string& path, int line) override;
  Status choose_factor_counts(FactorialRun& run) override;
};

// Opens the modeless result dialog for the report and plane file given, replacing the one open.
// Without a plane file (an analysis that kept no factor for it) the viewer button is off.
void open_afatt_result_dlg_box(bool is_pca, const std::string& report_path, const std::string& plane_path);
// The result dialog while it is open, or null.
std::shared_ptr<Dialog> afatt_result_dialog();

// Loads the short-names library from the program folder, lets the user confirm the names of the
// columns laid out in the factorial state, and releases the library. STATUS_OK when confirmed
// (names and groups are then in the factorial state); 838 / 839 (reported) when the library or
// its entry point is missing; any other status when the user went back.
Status call_short_names_library();

class MainWindow;
// Registers commands 13 (principal components) and 14 (correspondences) with the main window.
void install_factorial_commands(MainWindow& window);

// Process-wide state of the factorial dialogs.
struct FactorialUiState {
  std::shared_ptr<Dialog> results_dialog;
};
FactorialUiState& factorial_ui();
void reset_factorial_ui();

}  // namespace kolm
