// Command 200 of the main window: a spreadsheet's text export converted into a data file. The
// user names the files, looks at (and may correct) the input in the editor, and the conversion
// tells its outcome in the pane and the log, or why it failed.

#include <string>

#include "analyses/batch_command.h"
#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/data_reader.h"
#include "datasets/spreadsheet_conversion.h"
#include "datasets/ui/excel_box.h"
#include "platform/dialog.h"
#include "platform/ui_port.h"
#include "shell/menu_state.h"
#include "shell/output.h"
#include "shell/text_editor.h"
#include "shell/ui/main_window.h"
#include "shell/ui/status_progress.h"

namespace kolm {
namespace {

constexpr const char* ERROR_CAPTION = "KOLMEN error!";

// The kolmbatch line that repeats the conversion; the user agreed to replace the output.
std::string conversion_batch_command(const ConversionRequest& request) {
  return "kolmbatch convert --in " + shell_word(request.input_path) + " --out " + shell_word(request.output_path) +
         (request.first_line_headings ? " --headings" : "") + " --replace";
}

// Lines with another cell count: listed in the scratch folder's error listing, which the user may
// open.
void offer_uneven_lines(const ConversionRequest& request, const ConversionResult& result) {
  const std::string listing = error_listing_path();
  if (!write_uneven_listing(result, listing)) {
    ui().message_box(diagnostics().text(), ERROR_CAPTION, BOX_OK | BOX_ICON_WARNING | BOX_FOREGROUND);
    return;
  }
  ui().beep();
  const std::string text = format_message(message(208), request.input_path.c_str(), result.reference_cells) + message(209);
  if (ui().message_box(text, message(213), BOX_YES_NO | BOX_ICON_WARNING) == ANSWER_YES) {
    open_text_file(listing, 1, EDITOR_NO_WAIT, 0);
  }
}

void run_conversion_command() {
  shell().command_state = command_state_for(CMD_EXCEL_TEXT);
  if (run_excel_box() != DIALOG_OK) return;
  const ConversionRequest request = conversion_settings().last;
  ui().message_box(format_message(message(204), request.input_path.c_str()) + message(205) + message(206) + message(207),
                   "", BOX_OK);
  open_text_file(request.input_path, 1, EDITOR_WAIT, 0);
  const ConversionResult result = convert_spreadsheet_text(request, status_progress());
  end_status_progress();
  switch (result.outcome) {
    case ConversionOutcome::Converted: break;
    case ConversionOutcome::Uneven: offer_uneven_lines(request, result); return;
    case ConversionOutcome::WriteFailed:
      ui().message_box(diagnostics().text(), ERROR_CAPTION, BOX_OK | BOX_ICON_WARNING | BOX_FOREGROUND);
      return;
    default: ui().message_box(diagnostics().text(), "", BOX_OK | BOX_FOREGROUND); return;
  }
  print_outcome(message(201), true);
  const std::string removed = removed_columns_text(result);
  if (!removed.empty()) {
    shell().line_buffer = removed;
    log_line();
  }
  append_to_log(conversion_batch_command(request) + "\n");
}

}  // namespace

void install_conversion_commands(MainWindow& window) { window.register_command(CMD_EXCEL_TEXT, run_conversion_command); }

}  // namespace kolm
