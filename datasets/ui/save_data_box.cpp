/*
 * Runs the modal dialog that saves open data sets to files, closes them, or does both, and lets
 * the user view a set's files first. Choosing a set in the list makes it the current one and fills
 * the controls from it; gather later turns the controls back into a SaveRequest. show_file and
 * perform both start from that request, and perform saves before it closes, so a refused or failed
 * save stops the close. The dialog stays open for further sets until none is open or the user
 * leaves.
 */
#include "datasets/ui/save_data_box.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/file_filters.h"
#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/number_text.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/data_set.h"
#include "datasets/data_set_save.h"
#include "datasets/ui/data_set_files.h"
#include "datasets/ui/data_set_lists.h"
#include "platform/dialog.h"
#include "platform/paths.h"
#include "platform/ui_port.h"
#include "shell/data_set_closing.h"
#include "shell/output.h"
#include "shell/ui/status_progress.h"

namespace kolm {
namespace {

using namespace save_data_box;

// The order matters: the row number in the list is what delimiter_of_choice and
// choice_of_delimiter translate, so a word added or moved here must be matched there.
const char* const DELIMITER_WORDS[] = {"SPACE", "COMMA", "SEMICOLON"};

// The result is always false, so that save can report a fault and give up in one return statement.
bool fail(const std::string& text) {
  set_message(text);
  report_error(STATUS_FAIL);
  return false;
}

// List rows and data set slots are numbered separately, so a row must pass through slot_of_listed
// before it is used as a slot.
int chosen_slot(const Dialog& dialog) { return slot_of_listed(dialog.selection(DATA_SETS)); }

int chosen_delimiter(const Dialog& dialog) { return delimiter_of_choice(dialog.selection(DELIMITER)); }

// The working folder, the data set's name and the extension of the delimiter (numbered when that
// data file or its parameter file exists); caret at the end.
void propose_output(Dialog& dialog) {
  const DataSet* set = data_set_at(chosen_slot(dialog));
  if (set == nullptr) return;
  const char* extension = data_extension_for(chosen_delimiter(dialog));
  dialog.set_text(OUTPUT_PATH, free_save_proposal(shell().working_dir, set->name, extension));
  dialog.set_selected_range(OUTPUT_PATH, -1, -1);
}

// Only the controls that concern the output file follow the save box. The missing code, quote and
// headings controls stay usable, because the file views read them too. Code that ticks the box
// itself calls this afterwards.
void follow_save_box(Dialog& dialog) {
  const bool saving = dialog.checked(SAVE_BOX);
  for (int id : {DELIMITER, OUTPUT_LABEL, OUTPUT_PATH, CHOOSE_OUTPUT}) dialog.enable(id, saving);
}

// Overwrites the controls with the set's own values, so choices made for the set selected before
// are not carried over. The delimiter is selected before propose_output runs, because the proposed
// extension is derived from that selection.
void data_set_chosen(Dialog& dialog) {
  const int slot = chosen_slot(dialog);
  const DataSet* set = data_set_at(slot);
  if (set == nullptr) return;
  data_sets().current_data_set = slot;
  dialog.set_text(MISSING_CODE, std::to_string(set->missing_code));
  dialog.set_checked(QUOTE_IDS, set->quote_ids);
  dialog.set_checked(HEADINGS, set->headings);
  dialog.set_selection(DELIMITER, choice_of_delimiter(set->delimiter));
  propose_output(dialog);
}

void choose_output(Dialog& dialog) {
  FileChooserRequest request;
  request.title = format_message(message(155), "");
  request.initial_dir = shell().working_dir;
  request.initial_name = dialog.text(OUTPUT_PATH);
  request.filters = file_filters({"dat", "sav", "dta"});
  request.mode = FileChooserMode::Save;
  std::vector<std::string> paths;
  if (ui().choose_file(request, paths) && !paths.empty()) dialog.set_text(OUTPUT_PATH, paths.front());
}

// The request the dialog's controls describe for the chosen data set.
SaveRequest gather(const Dialog& dialog) {
  SaveRequest request;
  request.slot = chosen_slot(dialog);
  request.output_path = dialog.text(OUTPUT_PATH);
  request.delimiter = chosen_delimiter(dialog);
  request.headings = dialog.checked(HEADINGS);
  request.quote_ids = dialog.checked(QUOTE_IDS);
  // A blank code is refused (message 410), not taken as "keep the data set's code".
  const std::string code = dialog.text(MISSING_CODE);
  // An empty field and one of three spaces both become a single space; "-9" passes unchanged.
  request.missing_code = code.find_first_not_of(' ') == std::string::npos ? std::string(1, ' ') : code;
  request.progress = status_progress();
  // The data set lives in the saved files from now on: a project lists these, and a data set made
  // by a utility gets files of its own.
  request.move_paths = true;
  return request;
}

// Data, Doc and Stats show the data set as it would be saved with the dialog's choices.
void show_file(Dialog& dialog, int button) {
  SaveRequest request = gather(dialog);
  request.output_path = request.missing_code;  // not needed to show the files, only not empty
  const std::string faults = save_request_faults(request);
  if (!faults.empty()) {
    fail(faults);
    return;
  }
  DataSet& set = *data_set_at(request.slot);
  // The code is stored twice, as the number read and as a whole number cut toward zero: "999"
  // gives 999 in both. These settings stay with the data set after the files have been shown, and
  // data_set_chosen puts them back into the controls.
  const double code = read_real(request.missing_code);
  set.missing_value = code;
  set.missing_code = static_cast<std::int32_t>(code);
  set.quote_ids = request.quote_ids;
  set.headings = request.headings;
  set.delimiter = request.delimiter;
  show_data_set_file(button, dialog, DATA_SETS, DATA_BUTTON, DOC_BUTTON, STATS_BUTTON);
}

// Returns true only when the files were written. On false, whether the user declined or the save
// failed, perform returns at once and closes nothing.
bool save(Dialog& dialog, SaveRequest& request) {
  if (!confirm_save_outputs(request.output_path)) return false;
  DataSet& set = *data_set_at(request.slot);
  // Built before the delimiter changes and before save_data_set is asked to move the set's paths,
  // so the command is derived from the set as it was. It goes to the log only after a successful
  // save, and only if it is not empty.
  const std::string replay = save_batch_command(set, request);
  set.delimiter = request.delimiter;
  dialog.show(WRITING_LABEL, true);
  ui().set_wait_cursor(true);
  const Status status = save_data_set(request);
  // The cursor, progress display and label are restored before the status is examined, so a failed
  // save leaves the dialog in its normal state too.
  ui().set_wait_cursor(false);
  end_status_progress();
  dialog.show(WRITING_LABEL, false);
  if (status != STATUS_OK) return fail(std::string(diagnostics().text()));
  const std::string text = format_message(message(332), request.output_path.c_str());
  ui().message_box(text, "", BOX_OK | BOX_ICON_INFO);
  shell().line_buffer = text;
  log_line();
  if (!replay.empty()) append_to_log(replay + "\n");
  return true;
}

void perform(Dialog& dialog) {
  SaveRequest request = gather(dialog);
  if (data_set_at(request.slot) == nullptr) {
    fail(message(184));
    return;
  }
  DataSet& set = *data_set_at(request.slot);
  // Kept in the data set even when neither saving nor closing is ticked.
  set.quote_ids = request.quote_ids;
  set.headings = request.headings;
  if (dialog.checked(SAVE_BOX)) {
    // The entries are checked only when saving, so an unusable output path does not hinder a plain
    // close.
    const std::string faults = save_request_faults(request);
    if (!faults.empty()) {
      fail(faults);
      return;
    }
    if (!save(dialog, request)) return;
  }
  if (dialog.checked(CLOSE_BOX)) {
    // A set still marked as unsaved needs an answer first: yes goes back to the dialog with the
    // save box ticked, any other answer closes the set without saving.
    if (!set.saved) {
      ui().beep();
      const std::string text = format_message(message(set.names_changed ? 806 : 312), set.name.c_str());
      if (ui().message_box(text, message(213), BOX_YES_NO | BOX_ICON_WARNING) == ANSWER_YES) {
        // The user completes the save and presses OK again; nothing is closed before.
        dialog.set_checked(SAVE_BOX, true);
        follow_save_box(dialog);
        return;
      }
    }
    // The log line is composed before the close because set refers to the data set being closed
    // and its name is needed here.
    shell().line_buffer = format_message(message(399), set.name.c_str());
    log_line();
    close_open_data_set(request.slot);
  }
  // Counted after a possible close: with two sets open, closing one leaves 1 and the list is
  // filled again without it; closing the other gives 0 and ends the dialog.
  if (data_sets().n_open_data_sets == 0) {
    dialog.end(DIALOG_OK);
    return;
  }
  list_data_sets(dialog, DATA_SETS);
}

void init(Dialog& dialog, int slot) {
  set_dialog_owner(&dialog);
  dialog.set_title(message(156));
  for (int id : {LIST_LABEL, DELIMITER_LABEL, OUTPUT_LABEL, ACTIONS_LABEL, MISSING_LABEL}) {
    dialog.set_style(id, STYLE_LABEL);
  }
  dialog.set_style(WRITING_LABEL, STYLE_LABEL_RED);
  for (int id : {DATA_SETS, DATA_BUTTON, DOC_BUTTON, STATS_BUTTON, DELIMITER, SAVE_LABEL, SAVE_BOX, CLOSE_LABEL,
                 CLOSE_BOX, OUTPUT_PATH, CHOOSE_OUTPUT, HELP_BUTTON, MISSING_CODE, OK_BUTTON, LEAVE_BUTTON,
                 QUOTE_LABEL, QUOTE_IDS, HEADINGS, HEADINGS_LABEL}) {
    dialog.set_style(id, STYLE_PLAIN);
  }
  list_data_sets(dialog, DATA_SETS);
  for (const char* word : DELIMITER_WORDS) dialog.add_item(DELIMITER, word);
  dialog.set_selection(DELIMITER, 0);
  // The command that opened the dialog decides which action is ticked at first. follow_save_box
  // below depends on this state, so it must come later.
  dialog.set_checked(SAVE_BOX, shell().command_state == COMMAND_SAVE);
  dialog.set_checked(CLOSE_BOX, shell().command_state == COMMAND_CLOSE);
  dialog.set_checked(QUOTE_IDS, false);
  dialog.set_checked(HEADINGS, false);
  dialog.show(WRITING_LABEL, false);
  follow_save_box(dialog);
  dialog.set_help_topic(HELP_TOPIC);
  // A data set named by the caller (the shut-down's question) is chosen at once.
  for (int k = 0; data_set_at(slot) != nullptr && slot_of_listed(k) >= 0; ++k) {
    if (slot_of_listed(k) != slot) continue;
    dialog.set_selection(DATA_SETS, k);
    data_set_chosen(dialog);
  }
}

bool command(Dialog& dialog, const DialogEvent& event) {
  if (event.notify == Notify::SelChange) {
    if (event.id == DATA_SETS) data_set_chosen(dialog);
    else if (event.id == DELIMITER) propose_output(dialog);
    return event.id == DATA_SETS || event.id == DELIMITER;
  }
  if (event.notify != Notify::Clicked) return false;
  // Ticks in the close, quote and headings boxes need no case: their state is read when a button
  // acts on it.
  switch (event.id) {
    case SAVE_BOX: follow_save_box(dialog); return true;
    case CHOOSE_OUTPUT: choose_output(dialog); return true;
    case DATA_BUTTON:
    case DOC_BUTTON:
    case STATS_BUTTON: show_file(dialog, event.id); return true;
    case OK_BUTTON: perform(dialog); return true;
    // Leaving also gives DIALOG_OK, so the result does not tell whether anything was saved or
    // closed.
    case LEAVE_BUTTON: dialog.end(DIALOG_OK); return true;
    case HELP_BUTTON: ui().show_help(shell().help_path, HELP_TOPIC); return true;
    default: return false;
  }
}

}  // namespace

int run_save_data_box(int slot) {
  const int result = run_modal_dialog("SaveDataBox", [slot](Dialog& dialog, const DialogEvent& event) {
    if (event.kind == DialogEventKind::Init) {
      init(dialog, slot);
      return true;
    }
    if (event.kind != DialogEventKind::Command) return false;
    return command(dialog, event);
  });
  set_dialog_owner(nullptr);
  return result;
}

}  // namespace kolm
