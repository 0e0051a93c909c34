/*
 * Saves and closes open data sets one slot at a time. The two passes over all sets take their slot
 * list from open_slots() first, then use the single-slot functions; a 0 from
 * save_data_set_by_slot() means ask again, a 1 means go on. Closing also drops the factorial
 * analysis's reference, so that it does not outlive the set.
 */
#include "shell/data_set_closing.h"

#include <vector>

#include "analyses/batch_command.h"
#include "analyses/factorial_params.h"
#include "core/file_filters.h"
#include "core/errors.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/data_set.h"
#include "datasets/data_set_save.h"
#include "platform/paths.h"
#include "platform/ui_port.h"
#include "shell/output.h"

namespace kolm {
namespace {

// Slots of the open data sets, in order; taken before a pass that may close some of them.
std::vector<int> open_slots() {
  std::vector<int> slots;
  const DataSetsState& state = data_sets();
  for (size_t slot = 0; slot < state.open_data_sets.size(); ++slot) {
    if (state.open_data_sets[slot]) slots.push_back(static_cast<int>(slot));
  }
  return slots;
}

}  // namespace

std::string save_batch_command(const DataSet& set, const SaveRequest& request) {
  if (!set.saved || set.data_path.empty()) return std::string();
  const char* const words[] = {"SPACE", "COMMA", "SEMICOLON"};
  // choice_of_delimiter() gives the index into words, so the order of the words must match its
  // choices: a result of 1 writes COMMA.
  std::string command = "kolmbatch save" + data_file_options(set) + " --to " + shell_word(request.output_path) + " --delimiter " +
                        words[choice_of_delimiter(request.delimiter)];
  if (request.headings) command += " --headings";
  if (request.quote_ids) command += " --quote-ids";
  if (!request.missing_code.empty()) command += " --missing " + shell_word(request.missing_code);
  return command;
}

int save_data_set_by_slot(int slot) {
  DataSet* set = data_set_at(slot);
  // An empty slot answers 1, because a 0 would keep the save loop in save_all_data_sets() turning
  // for ever.
  if (set == nullptr) return 1;
  FileChooserRequest request;
  request.title = format_message(message(155), set->name.c_str());
  request.initial_dir = shell().working_dir;
  request.initial_name = file_name_of(free_save_proposal(shell().working_dir, set->name, "DAT"));
  request.filters = file_filters({"dat"});
  request.mode = FileChooserMode::Save;
  std::vector<std::string> paths;
  if (!ui().choose_file(request, paths) || paths.empty()) return 1;
  if (!confirm_save_outputs(paths.front())) return 0;
  SaveRequest save;
  save.slot = slot;
  save.output_path = paths.front();
  save.delimiter = ' ';
  save.headings = set->headings;
  save.quote_ids = set->quote_ids;
  save.move_paths = true;
  if (save_data_set(save) != STATUS_OK) report_error(STATUS_FAIL);
  return 1;
}

bool ask_to_save(int slot) {
  const DataSet* set = data_set_at(slot);
  if (set == nullptr) return false;
  ui().beep();
  const std::string text = format_message(message(set->names_changed ? 806 : 312), set->name.c_str());
  return ui().message_box(text, message(648), BOX_YES_NO | BOX_ICON_WARNING | BOX_TOPMOST) == ANSWER_YES;
}

void close_open_data_set(int slot) {
  FactorialState& analysis = factorial();
  // Done while the set is still in its slot, because the pointer is compared with
  // data_set_at(slot). The null test matters for an empty slot, where two null pointers would
  // otherwise count as a match.
  if (analysis.data_set_slot == slot || (analysis.params.data_set != nullptr && analysis.params.data_set == data_set_at(slot))) {
    analysis.data_set_slot = -1;
    analysis.params.data_set = nullptr;
  }
  close_data_set(slot);
}

void save_all_data_sets() {
  for (int slot : open_slots()) {
    if (data_set_at(slot)->saved) continue;
    // All the work is in the condition: a declined overwrite gives 0 and brings the chooser up
    // again.
    while (save_data_set_by_slot(slot) == 0) {
    }
  }
}

void close_all_data_sets() {
  for (int slot : open_slots()) {
    if (!data_set_at(slot)->saved && ask_to_save(slot)) {
      // After a declined overwrite the question comes again, so answering No there leaves the loop
      // and the set is closed without saving.
      while (save_data_set_by_slot(slot) == 0 && ask_to_save(slot)) {
      }
    }
    close_open_data_set(slot);
  }
  data_sets().n_open_data_sets = 0;
  shell().line_buffer = message(389);
  log_line();
}

}  // namespace kolm
