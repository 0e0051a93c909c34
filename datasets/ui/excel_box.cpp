/*
 * Runs the modal dialog that collects an input file, an output file and a headings choice for a
 * spreadsheet conversion. run_excel_box sends the init event to init and control events to
 * command, which fills the fields through choose, put_path and input_chosen. OK goes to confirm,
 * which writes the entries into conversion_settings().last, has them checked and ends the dialog
 * with DIALOG_OK. The conversion itself is left to the caller, and init offers the stored entries
 * again at the next run.
 */
#include "datasets/ui/excel_box.h"

#include <filesystem>
#include <string>
#include <vector>

#include "core/file_filters.h"
#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/data_set.h"
#include "datasets/spreadsheet_conversion.h"
#include "platform/dialog.h"
#include "platform/paths.h"
#include "platform/ui_port.h"

namespace kolm {
namespace {

using namespace excel_box;

// The length test comes first because size() - 4 would wrap around for a shorter name and substr
// would throw. "a.c" is therefore simply not a .CSV file.
bool has_csv_extension(const std::string& path) {
  return path.size() >= 4 && same_text_nocase(path.substr(path.size() - 4), ".CSV");
}

void put_path(Dialog& dialog, int edit, const std::string& path) {
  dialog.set_text(edit, path);
  const int end = static_cast<int>(path.size());
  dialog.set_selected_range(edit, end, end);  // the caret at the end, the name in view
}

// A new input: the headings box only makes sense for a .CSV file, and the output is proposed
// beside the input as a .DAT file.
void input_chosen(Dialog& dialog, const std::string& path) {
  dialog.enable(HEADINGS, has_csv_extension(path));
  // An emptied input leaves the proposed output as it stands; only the headings box has been
  // disabled by then.
  if (path.empty()) return;
  // Replaces whatever the output field holds: "run1.txt" proposes "run1.DAT", and a name without
  // an extension gets ".DAT" added.
  put_path(dialog, OUTPUT_PATH, std::filesystem::path(path).replace_extension(".DAT").string());
}

// Returns false and leaves path untouched when the user cancels or no file comes back, so the
// callers change their fields only on true.
bool choose(int title, FileChooserMode mode, std::vector<FileFilter> filters, std::string& path) {
  FileChooserRequest request;
  request.title = message(title);
  request.initial_dir = shell().working_dir;
  request.filters = std::move(filters);
  request.mode = mode;
  std::vector<std::string> paths;
  if (!ui().choose_file(request, paths) || paths.empty()) return false;
  path = paths.front();
  return true;
}

// OK: the entries are checked, an existing output is replaced only when the user agrees.
void confirm(Dialog& dialog) {
  diagnostics().clear();
  // A reference to the shared settings: the entries are stored before they are checked, so refused
  // ones are also kept for the next run.
  ConversionRequest& request = conversion_settings().last;
  request.input_path = dialog.text(INPUT_PATH);
  request.output_path = dialog.text(OUTPUT_PATH);
  request.first_line_headings = dialog.checked(HEADINGS);  // also when the box is disabled
  if (!check_conversion_entries(request)) {
    report_error(STATUS_FAIL);
    return;
  }
  if (file_exists(request.output_path)) {
    // "No" is the default button, and any answer but yes returns to the open dialog with the
    // entries intact.
    const int answer = ui().message_box(format_message(message(321), request.output_path.c_str()), "",
                                        BOX_YES_NO | BOX_ICON_WARNING | BOX_DEFAULT_SECOND);
    if (answer != ANSWER_YES) return;
  }
  dialog.end(DIALOG_OK);
}

void init(Dialog& dialog) {
  set_dialog_owner(&dialog);
  dialog.set_title(message(201));
  dialog.set_style(INPUT_LABEL, STYLE_LABEL);
  dialog.set_style(OUTPUT_LABEL, STYLE_LABEL);
  for (int id : {INPUT_PATH, CHOOSE_INPUT, HEADINGS, OUTPUT_PATH, CHOOSE_OUTPUT, OK_BUTTON, CANCEL_BUTTON, HELP_BUTTON}) {
    dialog.set_style(id, STYLE_PLAIN);
  }
  const ConversionRequest& last = conversion_settings().last;
  if (!last.input_path.empty()) dialog.set_text(INPUT_PATH, last.input_path);
  if (!last.output_path.empty()) dialog.set_text(OUTPUT_PATH, last.output_path);
  dialog.set_text(HEADINGS, message(642));
  dialog.set_checked(HEADINGS, false);
  dialog.enable(HEADINGS, false);
  dialog.set_help_topic(HELP_TOPIC);
}

bool command(Dialog& dialog, const DialogEvent& event) {
  std::string path;
  // Handled ahead of the click filter, since typing arrives as Changed and would be dropped there.
  if (event.id == INPUT_PATH) {
    // A typed input proposes its output as a chosen one does.
    if (event.notify == Notify::Changed) input_chosen(dialog, dialog.text(INPUT_PATH));
    return true;
  }
  if (event.notify != Notify::Clicked) return false;
  switch (event.id) {
    case CHOOSE_INPUT:
      if (choose(202, FileChooserMode::Open,
                 file_filters({"txt", "csv"}), path)) {
        put_path(dialog, INPUT_PATH, path);
        input_chosen(dialog, path);
      }
      return true;
    case CHOOSE_OUTPUT:
      if (choose(203, FileChooserMode::Save,
                 file_filters({"dat", "csv"}), path)) {
        put_path(dialog, OUTPUT_PATH, path);
      }
      return true;
    case OK_BUTTON: confirm(dialog); return true;
    case CANCEL_BUTTON: dialog.end(DIALOG_CANCEL); return true;
    case HELP_BUTTON: ui().show_help(shell().help_path, HELP_TOPIC); return true;
    default: return false;
  }
}

}  // namespace

int run_excel_box() {
  const int result = run_modal_dialog("ExcelBox", [](Dialog& dialog, const DialogEvent& event) {
    if (event.kind == DialogEventKind::Init) {
      init(dialog);
      return true;
    }
    if (event.kind != DialogEventKind::Command) return false;
    return command(dialog, event);
  });
  // init registered the dialog as owner; it is gone once the modal run returns, so the pointer
  // must not stay registered.
  set_dialog_owner(nullptr);
  return result;
}

}  // namespace kolm
