/*
 * Lets the user build a condition over data sets named by letters and runs the case selection it
 * describes. Events go through command to one handler per control: naming data sets fills the
 * letters, picking a letter lists its variables, and picking a variable shows its categories or
 * its facts. SelectState carries these choices from handler to handler, so a change higher up must
 * reset what depends on it. OK turns the fields into a request; only a successful selection fills
 * the caller's outcome and ends the dialog with DIALOG_OK, while a failure leaves it open for
 * correction.
 */
#include "utilities/ui/select1_dlg_box.h"

#include <algorithm>
#include <vector>

#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/cache_layout.h"
#include "datasets/data_set.h"
#include "datasets/documentation.h"
#include "datasets/ui/data_set_files.h"
#include "datasets/ui/data_set_lists.h"
#include "platform/dialog.h"
#include "platform/ui_port.h"
#include "shell/text_editor.h"
#include "utilities/case_selection.h"
#include "utilities/expression_tokens.h"

namespace kolm {
namespace {

using namespace select1_dlg_box;

// What the dialog keeps between events.
struct SelectState {
  std::vector<int> named;      // slots of the data sets chosen in NAMED, in list order: A, B, ...
  // Set back to -1 whenever the named data sets are read again, because the letter it was chosen
  // by may then stand for another one.
  int shown = -1;              // slot whose variables VARIABLES lists
  std::vector<int> variables;  // index in vars of each line of VARIABLES
  // Owned by the caller of run_select1_dlg_box; press_ok fills it on success.
  SelectionOutcome* outcome = nullptr;
};

// Ordered by control id, in three runs that begin at index 0, 4 and 10. insert_text depends on
// those starts, so adding an entry means adjusting them too. The blanks keep an inserted operator
// apart from the text around it.
const char* const INSERTS[] = {
    " AND ", " OR ", " XOR ", " NOT ",            // 468-471
    "(", ")", " + ", " - ", " * ", " / ",        // 473-478
    " < ", " > ", " = ", " <= ", " >= ", " <> ",  // 480-485
};

// Turns a button id into its text by its distance from the first button of its run: OPEN_BUTTON +
// 2 gives INSERTS[6], " + ". Null tells command that the id is not an inserting button.
const char* insert_text(int id) {
  if (id >= AND_BUTTON && id <= NOT_BUTTON) return INSERTS[id - AND_BUTTON];
  if (id >= OPEN_BUTTON && id <= DIVIDE_BUTTON) return INSERTS[4 + id - OPEN_BUTTON];
  if (id >= LESS_BUTTON && id <= DIFFERENT_BUTTON) return INSERTS[10 + id - LESS_BUTTON];
  return nullptr;
}

// While a condition is written over named data sets, they stay as they are (their letters are
// in the condition); a condition typed before any is named, or emptied, leaves them free.
void lock_data_sets(Dialog& dialog) {
  const bool writing = !dialog.text(CONDITION).empty() && dialog.item_count(LETTERS) > 0;
  dialog.enable(SOURCE, !writing);
  dialog.enable(NAMED, !writing);
}

// Inserted texts go where the user is writing: at the caret, in place of a selection.
void insert(Dialog& dialog, const std::string& text) {
  dialog.replace_selection(CONDITION, text);
  dialog.set_focus(CONDITION);
  lock_data_sets(dialog);
}

// The list lines are padded for alignment, so leading blanks are skipped first. The category line
// of code 12, two blanks and a quoted label, starts with three blanks; start is 3, end is 5 and
// the result is "12".
std::string first_word(const std::string& line) {
  const size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  const size_t end = line.find(' ', start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The label, list and button appear and vanish together; they are on only while exactly one
// CATEGORIAL variable is chosen.
void show_categories(Dialog& dialog, bool on) {
  for (int id : {CATEGORIES_LABEL, CATEGORIES, INSERT_CATEGORY}) dialog.show(id, on);
}

void init(Dialog& dialog) {
  dialog.set_checked(IDS_AS_NUMBERS, false);
  show_categories(dialog, false);
  dialog.set_text(FACTS, "");
  // Both lists are filled by the same call, which is why slot_of_listed can translate a position
  // from either of them.
  list_data_sets(dialog, SOURCE);
  list_data_sets(dialog, NAMED);
  dialog.set_style(CONDITION, STYLE_MONO_LARGE);
  // The condition can be typed at once (references are written A3, B12, ...); the lists only help.
  dialog.set_tooltip(CONDITION, message(1096));
  // choose_letter enables both and clears these tooltips once there are variables to act on.
  for (int id : {DISTRIBUTIONS, INSERT_VARIABLE}) {
    dialog.enable(id, false);
    dialog.set_tooltip(id, message(1093));  // why they cannot be used yet
  }
  dialog.set_help_topic(HELP_TOPIC);
  dialog.set_focus(SOURCE);
}

// Every data set named must have the source's number of cases; one that has not is deselected.
void choose_named(Dialog& dialog, SelectState& state) {
  const DataSet* source = data_set_at(slot_of_listed(dialog.selection(SOURCE)));
  // Without a source there is no number of cases to compare with, so the choice in NAMED is
  // undone.
  if (source == nullptr) {
    for (int position : dialog.selected_items(NAMED)) dialog.set_item_selected(NAMED, position, false);
    return;
  }
  state.named.clear();
  for (int position : dialog.selected_items(NAMED)) {
    const int slot = slot_of_listed(position);
    const DataSet* set = data_set_at(slot);
    if (set == nullptr) continue;
    if (set->n_units != source->n_units) {
      set_message(std::string(message(251)) + "\n" +
                  format_text("Data Set <%s> : %5d records\n", source->name.c_str(), source->n_units) +
                  format_text("Data Set <%s> : %5d records\n", set->name.c_str(), set->n_units));
      report_error(STATUS_FAIL);
      dialog.set_item_selected(NAMED, position, false);
      continue;
    }
    // Letters follow this vector, not the list positions: if the second of three chosen data sets
    // is refused, the third becomes B.
    state.named.push_back(slot);
  }
  if (state.named.size() > static_cast<size_t>(MAX_NAMED_DATA_SETS)) {
    set_message(format_message(message(75), message(340)));
    report_error(STATUS_FAIL);
  }
  dialog.clear_items(LETTERS);
  for (size_t k = 0; k < state.named.size(); ++k) {
    dialog.add_item(LETTERS, format_text("'%c'  %s", static_cast<char>('A' + k), data_set_at(state.named[k])->name.c_str()));
  }
  // The variables on show belong to a letter that may have changed its meaning, so everything
  // below the letters is emptied.
  dialog.clear_items(VARIABLES);
  state.shown = -1;
  state.variables.clear();
  show_categories(dialog, false);
  dialog.set_text(FACTS, "");
}

// The line in LETTERS is also the index in state.named, because choose_named fills both in step.
// Listing the variables refills state.variables, which maps each line back to its variable.
void choose_letter(Dialog& dialog, SelectState& state) {
  const int k = dialog.selection(LETTERS);
  if (k < 0 || static_cast<size_t>(k) >= state.named.size()) return;
  state.shown = state.named[static_cast<size_t>(k)];
  VariableListOptions options;
  options.number_char = static_cast<char>('a' + k);
  list_variables(dialog, VARIABLES, *data_set_at(state.shown), state.variables, options);
  show_categories(dialog, false);
  dialog.set_text(FACTS, "");
  for (int id : {DISTRIBUTIONS, INSERT_VARIABLE}) {
    dialog.enable(id, true);
    dialog.set_tooltip(id, "");
  }
}

// The pointers lead into the data set's vars and are meant for use within the current event.
// positions, when given, receives the list lines in step with the result, not the variable
// indices. Lines outside state.variables are passed over.
std::vector<const Variable*> chosen_variables(Dialog& dialog, const SelectState& state, std::vector<int>* positions) {
  std::vector<const Variable*> chosen;
  const DataSet* set = data_set_at(state.shown);
  if (set == nullptr) return chosen;
  for (int position : dialog.selected_items(VARIABLES)) {
    if (position < 0 || static_cast<size_t>(position) >= state.variables.size()) continue;
    chosen.push_back(&set->vars[static_cast<size_t>(state.variables[static_cast<size_t>(position)])]);
    if (positions != nullptr) positions->push_back(position);
  }
  return chosen;
}

// Drops the whole choice rather than the offending line, so the user starts the selection again.
void clear_choice(Dialog& dialog, int message_number) {
  set_message(message(message_number));
  report_error(STATUS_FAIL);
  for (int position : dialog.selected_items(VARIABLES)) dialog.set_item_selected(VARIABLES, position, false);
  dialog.set_text(FACTS, "");
}

// One variable shows its categories or its figures; several are accepted only as an unbroken run
// of numeric ones.
void choose_variables(Dialog& dialog, const SelectState& state) {
  std::vector<int> positions;
  const std::vector<const Variable*> chosen = chosen_variables(dialog, state, &positions);
  show_categories(dialog, false);
  dialog.set_text(FACTS, "");
  if (chosen.empty()) return;
  if (chosen.size() > 1) {
    // Each line must directly follow the one before: 2, 3, 4 passes, while 2, 4 stops at k = 1
    // because 4 is not 3. This test comes first, so a broken run is reported even if it also holds
    // a variable that is not numeric.
    for (size_t k = 1; k < positions.size(); ++k) {
      if (positions[k] != positions[k - 1] + 1) return clear_choice(dialog, 246);
    }
    for (const Variable* v : chosen) {
      if (!v->is_numeric()) return clear_choice(dialog, 249);
    }
    dialog.set_text(FACTS, message(247));
    return;
  }
  const Variable& v = *chosen[0];
  if (v.kind == CATEGORIAL) {
    dialog.clear_items(CATEGORIES);
    size_t widest = 0;
    // There may be fewer labels than codes; a code without one is shown with empty quotes.
    for (size_t c = 0; c < v.category_codes.size(); ++c) {
      const std::string line = format_text("%5s  \"%s\"", v.category_codes[c].c_str(),
                                           c < v.category_labels.size() ? v.category_labels[c].c_str() : "");
      dialog.add_item(CATEGORIES, line);
      widest = std::max(widest, line.size());
    }
    // The width is estimated from bytes, 8 for each plus 20: a line of 30 bytes gives 260.
    // Characters of several bytes only make the estimate more generous.
    dialog.set_horizontal_extent(CATEGORIES, static_cast<int>(widest) * 8 + 20);
    show_categories(dialog, true);
  } else if (v.is_numeric()) {
    dialog.set_text(FACTS, format_message(message(248), v.long_name.c_str(), v.kind == QUANTITATIVE ? "QUANTITATIVE" : "COUNT",
                                          v.min, v.max, v.weight >= 0 ? "(w)" : "", v.mean));
  } else {
    dialog.set_text(FACTS, message(296));
  }
}

void insert_variable(Dialog& dialog) {
  // The reference is read from the text of the list line, so its first word must remain something
  // the condition can contain.
  const std::vector<int> positions = dialog.selected_items(VARIABLES);
  if (positions.empty()) return;
  // Several chosen (for their distributions): the first reference; the language has no ranges.
  insert(dialog, first_word(dialog.item_text(VARIABLES, positions.front())));
}

// A code that is also a short name of data set A goes in quotes, so that it reads as the code.
void insert_category(Dialog& dialog, const SelectState& state) {
  const int position = dialog.selection(CATEGORIES);
  if (position < 0) return;
  const std::string code = first_word(dialog.item_text(CATEGORIES, position));
  const DataSet* first = state.named.empty() ? nullptr : data_set_at(state.named.front());
  insert(dialog, first != nullptr && find_short_name(*first, code) >= 0 ? "'" + code + "'" : code);
}

void distribution_report_of_choice(Dialog& dialog, const SelectState& state) {
  DataSet* set = data_set_at(state.shown);
  const std::vector<int> positions = dialog.selected_items(VARIABLES);
  if (set == nullptr || positions.empty()) return;
  // The marks live in the open data set and outlast this call, so those of an earlier report are
  // cleared before the chosen variables are marked.
  for (Variable& v : set->vars) v.needs_classes = false;
  for (int position : positions) {
    if (position >= 0 && static_cast<size_t>(position) < state.variables.size())
      set->vars[static_cast<size_t>(state.variables[static_cast<size_t>(position)])].needs_classes = true;
  }
  const std::string cache = cache_path(*set);
  // The report is written beside the data set's cache, and the editor opens it only when the call
  // returns 1.
  if (distribution_report(*set, cache, cache + ".stat") == 1) open_text_file(cache + ".stat", 1, 0, 0);
}

// The edit counts characters, the condition's places count bytes of its UTF-8 text.
int characters_before(const std::string& text, int bytes) {
  // Counts the bytes that begin a character. In "é > 1" the sign > is at byte 3, but é takes two
  // bytes, so the result is 2. Counting stops at the end of the text if bytes goes beyond it.
  int n = 0;
  for (int i = 0; i < bytes && static_cast<size_t>(i) < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[static_cast<size_t>(i)]) & 0xC0) != 0x80) ++n;
  }
  return n;
}

// The limit is in bytes. press_ok measures fault positions in this shortened text, the same one
// that select_cases received.
std::string typed(const Dialog& dialog, int id) { return dialog.text(id).substr(0, MAX_TYPED); }

void press_ok(Dialog& dialog, SelectState& state) {
  SelectionRequest request;
  request.source = slot_of_listed(dialog.selection(SOURCE));
  request.named = state.named;
  request.name = typed(dialog, NAME);
  request.condition = typed(dialog, CONDITION);
  request.ids_as_numbers = dialog.checked(IDS_AS_NUMBERS);
  // Messages from an earlier attempt must not mix with those of this one.
  diagnostics().clear();
  const SelectionResult result = select_cases(request);
  if (result.status == STATUS_OK) {
    state.outcome->slot = result.slot;
    // The replay command is made from the very request that succeeded, so it matches the selection
    // even if the fields change later.
    state.outcome->replay = selection_batch_command(request);
    dialog.end(DIALOG_OK);
    return;
  }
  report_error(result.pass_failed ? STATUS_OK : STATUS_FAIL);
  // A fault with a known place is selected in the condition, its byte offset and length converted
  // to characters first. Otherwise the focus goes to the name if that was left empty.
  if (result.condition_fault && result.condition.offset >= 0) {
    const int start = characters_before(request.condition, result.condition.offset);
    const int end = characters_before(request.condition, result.condition.offset + result.condition.length);
    dialog.set_selected_range(CONDITION, start, end);
    dialog.set_focus(CONDITION);
  } else if (request.name.empty()) {
    dialog.set_focus(NAME);
  }
}

// Sorts by kind of notification first and by control second, since one list can send both a
// selection change and a double click. The result says whether the event was dealt with here.
bool command(Dialog& dialog, const DialogEvent& event, SelectState& state) {
  const int id = event.id;
  if (event.notify == Notify::SelChange) {
    if (id == NAMED) choose_named(dialog, state);
    else if (id == LETTERS) choose_letter(dialog, state);
    else if (id == VARIABLES) choose_variables(dialog, state);
    else return id == SOURCE || id == CATEGORIES;
    return true;
  }
  if (event.notify == Notify::DoubleClick) {
    if (id == VARIABLES) insert_variable(dialog);
    else if (id == CATEGORIES) insert_category(dialog, state);
    else return false;
    return true;
  }
  if (event.notify == Notify::Changed || event.notify == Notify::SetFocus) {
    if (id != CONDITION) return false;
    lock_data_sets(dialog);
    return true;
  }
  if (event.notify != Notify::Clicked) return false;
  // Must come before the switch, which has no cases for the inserting buttons.
  if (const char* text = insert_text(id)) {
    insert(dialog, text);
    return true;
  }
  switch (id) {
    case SHOW_DATA:
    case SHOW_DOC:
    case SHOW_STATS: show_data_set_file(id, dialog, SOURCE, SHOW_DATA, SHOW_DOC, SHOW_STATS); return true;
    case INSERT_VARIABLE: insert_variable(dialog); return true;
    case INSERT_CATEGORY: insert_category(dialog, state); return true;
    case DISTRIBUTIONS: distribution_report_of_choice(dialog, state); return true;
    case OK_BUTTON: press_ok(dialog, state); return true;
    case CANCEL_BUTTON: dialog.end(DIALOG_CANCEL); return true;
    case HELP_BUTTON: ui().show_help(shell().help_path, HELP_TOPIC); return true;
    default: return false;
  }
}

}  // namespace

// The outcome is reset first, so after a cancel the caller finds default values rather than those
// of an earlier run. The handler holds state by reference, which works because the modal call
// returns only when the dialog is over.
int run_select1_dlg_box(SelectionOutcome& outcome) {
  outcome = SelectionOutcome{};
  SelectState state;
  state.outcome = &outcome;
  return run_modal_dialog("Select1DlgBox", [&state](Dialog& dialog, const DialogEvent& event) {
    if (event.kind == DialogEventKind::Init) {
      init(dialog);
      return true;
    }
    if (event.kind != DialogEventKind::Command) return false;
    return command(dialog, event, state);
  });
}

}  // namespace kolm
