// "CategNamesLBox": the names of an IF ... VAL variable's categories, one line per category with
// its code and its name in double quotes.

#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/fields.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "utilities/ui/new_variable_dialogs.h"

namespace kolm {
namespace {

using namespace categ_names_l_box;

// Runs the modal dialog in which each category of an IF ... VAL variable gets its name. Init fills
// the edit with one line per code, and OK hands the whole text to take_names, which works on a
// copy of the labels and stores it in the caller's definition only after the last line has been
// accepted. A refused line leaves the dialog open with the fault selected; Cancel ends it without
// touching the definition.
std::string category_lines(const IfValDefinition& definition, bool edit) {
  std::string text;
  for (size_t k = 0; k < definition.codes.size(); ++k) {
    // Outside edit mode, or where there are fewer labels than codes, the name is made from the
    // position: k = 2 gives "cat3".
    const std::string name = edit && k < definition.labels.size() ? definition.labels[k]
                                                                    : format_text("cat%d", static_cast<int>(k) + 1);
    if (k > 0) text += "\n";
    text += format_text("    \"%s\"            \"%s\"", definition.codes[k].c_str(), name.c_str());
  }
  return text;
}

void init(Dialog& dialog, const IfValDefinition& definition, bool edit) {
  dialog.set_text(HEADING, format_message(message(371), definition.name.c_str(),
                                          static_cast<int>(definition.codes.size())) +
                               message(487));
  dialog.set_style(NAMES, STYLE_MONO_LARGE);
  dialog.set_text(NAMES, category_lines(definition, edit));
  dialog.set_focus(NAMES);
}

// Reads the names typed; the codes stay as they were (a changed code is only warned about).
// False with the message in the diagnostics and the offending line's place; the definition is then
// left as it was.
bool take_names(const std::string& text, IfValDefinition& definition, ExprOutcome& place) {
  // Starting from the present labels means that a category for which no line was typed keeps its
  // name, or gets an empty one if it had none.
  std::vector<std::string> names = definition.labels;
  names.resize(definition.codes.size());
  bool code_changed = false;
  size_t category = 0;
  int line_number = 0;
  std::vector<std::string> fields;
  // With <=, text that is empty or ends in a newline yields one last empty line, which the blank
  // test skips; begin is then past the size and the loop ends.
  for (size_t begin = 0; begin <= text.size();) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    place = ExprOutcome{STATUS_FAIL, static_cast<int>(begin), static_cast<int>(line.size())};
    begin = end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines count in line_number but use up no category, so the second filled line belongs
    // to codes[1] wherever it stands.
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    int status = 0;
    const int n = split_fields(line, 3, ' ', status, fields);
    if (status == ODD_QUOTES_STATUS) {
      set_message(format_message(message(474), line_number));
      return false;
    }
    // The category test refuses more filled lines than there are codes and keeps the indexing
    // below in range.
    if (n != 2 || category >= names.size()) {
      set_message(format_message(message(86), line_number));
      return false;
    }
    if (!same_text_nocase(fields[0], definition.codes[category])) code_changed = true;
    names[category++] = fields[1];
  }
  if (code_changed) {
    set_message(message(488));
    report_error(STATUS_OK);
  }
  definition.labels = std::move(names);
  return true;
}

}  // namespace

int run_categ_names_l_box(IfValDefinition& definition, bool edit) {
  return run_modal_dialog("CategNamesLBox", [&](Dialog& dialog, const DialogEvent& event) {
    if (event.kind == DialogEventKind::Init) {
      init(dialog, definition, edit);
      return true;
    }
    if (event.kind != DialogEventKind::Command || event.notify != Notify::Clicked) return false;
    if (event.id == OK_BUTTON) {
      diagnostics().clear();
      const std::string text = dialog.text(NAMES);
      ExprOutcome place;
      if (take_names(text, definition, place)) {
        dialog.end(DIALOG_OK);
      } else {
        report_error(STATUS_FAIL);
        select_fault(dialog, NAMES, text, place);
      }
      return true;
    }
    if (event.id == CANCEL_BUTTON) {
      dialog.end(DIALOG_CANCEL);
      return true;
    }
    return false;
  });
}

}  // namespace kolm
