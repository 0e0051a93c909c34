#pragma once
// The spreadsheet conversion dialog "ExcelBox" and the command that runs it.

namespace kolm::excel_box {

enum : int {
  INPUT_LABEL = 500,
  OUTPUT_LABEL = 501,
  HEADINGS = 502,
  HELP_BUTTON = 506,
  CHOOSE_INPUT = 507,
  CHOOSE_OUTPUT = 508,
  INPUT_PATH = 509,
  OUTPUT_PATH = 510,
  OK_BUTTON = 549,
  CANCEL_BUTTON = 550,
};

constexpr int HELP_TOPIC = 2009;

}  // namespace kolm::excel_box

namespace kolm {

class MainWindow;

// Runs the dialog with the last entries. On DIALOG_OK conversion_settings().last holds the
// checked request (and the user agreed to replace an existing output).
int run_excel_box();

// Command 200: the dialog, a look at the input in the editor, the conversion and its outcome
// (shell/ui/conversion_commands.cpp).
void install_conversion_commands(MainWindow& window);

}  // namespace kolm
