/*
 * Shows the description of a data file in a modal box, where names and kinds can be corrected and
 * the result saved or loaded. fill rebuilds the grid and show_variable copies the chosen line into
 * the edit fields; apply checks those fields and writes them to the variable. BoxState carries the
 * unsaved mark and the saved path between these steps, and may_load consults it before the box
 * closes with LOAD. The caller's own description is edited, so applied changes remain in it even
 * after CANCEL.
 */
#include "datasets/ui/description_box.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/file_filters.h"
#include "core/errors.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/content_description.h"
#include "datasets/data_set.h"
#include "datasets/data_set_save.h"
#include "datasets/ui/load_data_box.h"
#include "platform/dialog.h"
#include "platform/ui_port.h"

namespace kolm {
namespace {

using namespace description_box;

constexpr int TITLE_MESSAGE = 981;         // data file
constexpr int GRID_TITLES_MESSAGE = 982;   // the column titles, separated by '|'
constexpr int SUMMARY_MESSAGE = 989;       // variables, records, delimiter
constexpr int DECIMAL_COMMA_MESSAGE = 990;
constexpr int EMPTY_CELLS_MESSAGE = 991;
constexpr int KIND_REFUSED_MESSAGE = 992;  // kind, long name
constexpr int NOT_SAVED_MESSAGE = 993;
constexpr int CATEGORIES_MESSAGE = 994;    // short name
constexpr int SHORT_NAME_MESSAGE = 995;
constexpr int SAVE_TITLE_MESSAGE = 996;

// Widths of the grid's columns, the last one taking the rest of the line.
constexpr int GRID_WIDTHS[] = {4, 13, 25, 13, 10, 16};
// One less than the column's width of 25, which leaves a blank before the kind.
constexpr size_t LONG_NAME_SHOWN = 24;

// KINDS and KIND_WORDS run in parallel, and the KIND list is filled in the same order, so one
// index serves all three; a new kind needs an entry in both arrays and a higher limit in
// kind_choice and apply.
const int KINDS[] = {QUANTITATIVE, COUNT, CATEGORIAL, ID};
const char* const KIND_WORDS[] = {"QUANTITATIVE", "COUNT", "CATEGORIAL", "ID"};

int kind_choice(int kind) {
  for (int k = 0; k < 4; ++k) {
    if (KINDS[k] == kind) return k;
  }
  return -1;
}

// Fills up but does not cut: "AGE" at width 13 gets ten blanks, while a longer text pushes the
// rest of its line to the right.
std::string padded(std::string text, int width) {
  if (static_cast<int>(text.size()) < width) text.append(static_cast<size_t>(width - static_cast<int>(text.size())), ' ');
  return text;
}

std::string grid_heading() {
  const std::string titles = message(GRID_TITLES_MESSAGE);
  std::string line;
  size_t at = 0;
  // One round more than there are widths: the seventh title heads the first values, which run to
  // the end of the line and need no padding. Fewer titles end the loop early.
  for (size_t k = 0; k <= std::size(GRID_WIDTHS); ++k) {
    const size_t bar = titles.find('|', at);
    const std::string title = titles.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
    line += k < std::size(GRID_WIDTHS) ? padded(title, GRID_WIDTHS[k]) : title;
    if (bar == std::string::npos) break;
    at = bar + 1;
  }
  return line;
}

std::string missing_shown(const DataSet& set) {
  std::string shown = message(EMPTY_CELLS_MESSAGE);
  for (const std::string& text : set.missing_texts) shown += ", " + text;
  return shown + ", " + std::to_string(set.missing_code);
}

const char* delimiter_word(int delimiter) {
  switch (delimiter) {
    case ',': return "COMMA";
    case ';': return "SEMICOLON";
    case '\t': return "TABULATOR";
    case ' ': return "SPACE";
    default: return "-";
  }
}

// The two fields move together: an applied edit sets changed and empties saved_path, a successful
// save does the reverse. A path that is not empty therefore names a file written from the current
// description.
struct BoxState {
  ContentDescription& description;
  bool changed = false;      // edited since the last save (or since it was made)
  std::string saved_path;    // the parameter file that holds the description as shown
};

void show_variable(Dialog& dialog, const BoxState& state) {
  const int i = dialog.selection(VARIABLES);
  const auto& vars = state.description.set.vars;
  // With nothing chosen the fields keep what they show.
  if (i < 0 || static_cast<size_t>(i) >= vars.size()) return;
  const Variable& v = vars[static_cast<size_t>(i)];
  dialog.set_text(SHORT_NAME, v.short_name);
  dialog.set_text(LONG_NAME, v.long_name);
  dialog.set_selection(KIND, kind_choice(v.kind));
  dialog.set_text(CATEGORIES_LABEL, format_message(message(CATEGORIES_MESSAGE), v.short_name.c_str()));
  std::string categories;
  for (size_t c = 0; c < v.category_codes.size(); ++c) {
    categories += v.category_codes[c] + " = " + v.category_labels[c] + "\n";
  }
  dialog.set_text(CATEGORIES, categories);
}

void fill(Dialog& dialog, const BoxState& state, int keep) {
  dialog.clear_items(VARIABLES);
  const int n = static_cast<int>(state.description.set.vars.size());
  for (int i = 0; i < n; ++i) dialog.add_item(VARIABLES, description_grid_line(state.description, i));
  // An empty list needs its own case, because std::clamp is undefined when the upper limit, here
  // -1, lies below the lower one.
  dialog.set_selection(VARIABLES, n == 0 ? -1 : std::clamp(keep, 0, n - 1));
  show_variable(dialog, state);
}

bool refuse(const std::string& text) {
  set_message(text);
  report_error(STATUS_FAIL);
  return false;
}

// The names and kind typed for the chosen variable, when they fit.
bool apply(Dialog& dialog, BoxState& state) {
  const int i = dialog.selection(VARIABLES);
  DataSet& set = state.description.set;
  if (i < 0 || static_cast<size_t>(i) >= set.vars.size()) return false;
  Variable& v = set.vars[static_cast<size_t>(i)];
  const std::string short_name = dialog.text(SHORT_NAME);
  // The variable itself is left out of the comparison, so its present name, or the same name in
  // other case, can be applied again.
  const bool taken = std::any_of(set.vars.begin(), set.vars.end(), [&](const Variable& other) {
    return &other != &v && same_text_nocase(other.short_name, short_name);
  });
  if (short_name.empty() || short_name.size() > static_cast<size_t>(MAX_SHORT_NAME) ||
      short_name.find_first_of(" \t\"#") != std::string::npos || taken) {
    return refuse(message(SHORT_NAME_MESSAGE));
  }
  const int choice = dialog.selection(KIND);
  // Without a choice in the list the variable keeps its kind. A kind that differs thus implies a
  // choice from 0 to 3, which makes the index into KIND_WORDS in the refusal below valid.
  const int kind = choice >= 0 && choice < 4 ? KINDS[choice] : v.kind;
  const int old_kind = v.kind;
  const std::string old_short = v.short_name;
  const std::string old_long = v.long_name;
  if (kind != old_kind) {
    // Tried before the names are stored, so that a refusal leaves them untouched. Content other
    // than HeadedText is refused without calling change_inferred_kind.
    const bool changed = state.description.kind == ContentKind::HeadedText &&
                         change_inferred_kind(set, state.description.sample, i, kind);
    if (!changed) {
      return refuse(format_message(message(KIND_REFUSED_MESSAGE), KIND_WORDS[choice], v.long_name.c_str()));
    }
  }
  const std::string long_name = dialog.text(LONG_NAME);
  // An empty long name, or one with a quote or '#', leaves the old one in place without a message,
  // and fill then shows the old one again.
  if (!long_name.empty() && long_name.find_first_of("\"#") == std::string::npos) v.long_name = long_name;
  v.short_name = short_name;
  // Counted anew from 0, since the longest name may just have become shorter.
  set.max_name_len = 0;
  for (const Variable& each : set.vars) set.max_name_len = std::max(set.max_name_len, static_cast<int>(each.long_name.size()));
  // Applying unchanged fields does not count as an edit, so it neither drops the saved path nor
  // leads to the question in may_load.
  if (v.kind != old_kind || v.short_name != old_short || v.long_name != old_long) {
    state.changed = true;
    state.saved_path.clear();
  }
  fill(dialog, state, i);
  return true;
}

bool save_description(BoxState& state) {
  const DataSet& set = state.description.set;
  FileChooserRequest request;
  request.title = message(SAVE_TITLE_MESSAGE);
  request.initial_dir = shell().working_dir;
  // "survey.csv" suggests "survey.TXT". For a data file that already ends in TXT the suggestion is
  // the data file itself, which the comparison below turns down.
  request.initial_name = std::filesystem::path(set.data_path).replace_extension("TXT").string();
  request.filters = file_filters({"txt"});
  request.default_extension = "TXT";
  request.mode = FileChooserMode::Save;
  std::vector<std::string> paths;
  if (!ui().choose_file(request, paths) || paths.empty()) return false;
  // The data file itself is never overwritten by its description.
  std::error_code ignored;
  // Compares the files rather than the spelling of their paths. If the chosen file does not exist
  // yet, the call sets the error code and returns false instead of throwing, and saving goes on.
  if (std::filesystem::equivalent(paths.front(), set.data_path, ignored)) {
    return refuse(format_message(message(62), paths.front().c_str()));
  }
  if (!write_description_file(set, paths.front())) return false;  // reported
  state.saved_path = paths.front();
  state.changed = false;
  return true;
}

// After No, loading goes on with the unsaved edits and an empty saved_path. After Yes it goes on
// only if the save succeeds, so cancelling the file chooser leads back to the box.
bool may_load(BoxState& state) {
  if (!state.changed) return true;
  const int answer = ui().message_box(message(NOT_SAVED_MESSAGE), message(213), BOX_YES_NO | BOX_ICON_QUESTION);
  return answer != ANSWER_YES || save_description(state);
}

}  // namespace

std::string description_grid_line(const ContentDescription& description, int i) {
  const DataSet& set = description.set;
  // at() throws for an index outside the variables, so callers pass 0 to n - 1, as fill does.
  const Variable& v = set.vars.at(static_cast<size_t>(i));
  const int k = kind_choice(v.kind);
  std::string long_name = v.long_name;
  if (long_name.size() > LONG_NAME_SHOWN) long_name = long_name.substr(0, LONG_NAME_SHOWN - 1) + "~";
  std::string line = padded(std::to_string(i + 1), GRID_WIDTHS[0]) + padded(v.short_name, GRID_WIDTHS[1]) +
                     padded(long_name, GRID_WIDTHS[2]) + padded(k >= 0 ? KIND_WORDS[k] : "?", GRID_WIDTHS[3]) +
                     padded(v.kind == CATEGORIAL ? std::to_string(v.n_classes) : "", GRID_WIDTHS[4]) +
                     padded(missing_shown(set), GRID_WIDTHS[5]);
  // The sample may cover fewer columns than there are variables; such a line ends after the
  // missing values.
  if (static_cast<size_t>(i) < description.sample.columns.size()) {
    const auto& first = description.sample.columns[static_cast<size_t>(i)].first_values;
    for (size_t f = 0; f < first.size(); ++f) line += (f > 0 ? ", " : "") + first[f];
  }
  return line;
}

DescriptionChoice run_description_box(ContentDescription& description) {
  // Kept because Init makes this dialog the owner; it is put back after the dialog has ended, so
  // that later boxes do not refer to a closed one.
  const void* owner = dialog_owner();
  BoxState state{description, false, std::string()};
  DescriptionChoice choice;
  run_modal_dialog("DescriptionBox", [&](Dialog& dialog, const DialogEvent& event) {
    if (event.kind == DialogEventKind::Init) {
      set_dialog_owner(&dialog);
      const DataSet& set = description.set;
      dialog.set_title(format_message(message(TITLE_MESSAGE), set.data_path.c_str()));
      std::string summary = format_message(message(SUMMARY_MESSAGE), set.n_vars,
                                           static_cast<int>(description.sample.measured.records),
                                           delimiter_word(set.delimiter));
      if (set.decimal_comma) summary += message(DECIMAL_COMMA_MESSAGE);
      dialog.set_text(SUMMARY, summary);
      dialog.set_text(GRID_HEADING, grid_heading());
      for (const char* word : KIND_WORDS) dialog.add_item(KIND, word);
      for (int id : {SHORT_LABEL, LONG_LABEL, KIND_LABEL, CATEGORIES_LABEL}) dialog.set_style(id, STYLE_LABEL);
      dialog.set_style(SUMMARY, STYLE_BLUE);
      dialog.set_help_topic(load_data_box::HELP_TOPIC);
      // Comes after the KIND list has its words, because showing the first variable selects one of
      // them by index.
      fill(dialog, state, 0);
      dialog.set_focus(VARIABLES);
      return true;
    }
    if (event.kind != DialogEventKind::Command) return false;
    // Moving to another line overwrites whatever was typed but not applied.
    if (event.id == VARIABLES && event.notify == Notify::SelChange) {
      show_variable(dialog, state);
      return true;
    }
    if (event.notify != Notify::Clicked) return false;
    switch (event.id) {
      // The result is not needed: a refusal has been reported and the box stays open with the
      // typed text.
      case APPLY: apply(dialog, state); return true;
      case SAVE_DESCRIPTION: save_description(state); return true;
      case LOAD:
        // The click counts as handled although nothing is loaded. LOAD does not call apply, so
        // text still waiting in the fields is not taken over.
        if (!may_load(state)) return true;
        choice.load = true;
        choice.saved_path = state.saved_path;
        dialog.end(DIALOG_OK);
        return true;
      case CANCEL: dialog.end(DIALOG_CANCEL); return true;
      case HELP_BUTTON: ui().show_help(shell().help_path, load_data_box::HELP_TOPIC); return true;
      default: return false;
    }
  });
  set_dialog_owner(owner);
  return choice;
}

}  // namespace kolm
