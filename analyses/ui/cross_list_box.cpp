// The list of the cross-tabulations made in this session: view a table in the editor, delete it,
// or collect them all into one text file.

#include <string>

#include "analyses/crosstab_list.h"
#include "analyses/ui/table_dialog_parts.h"
#include "analyses/ui/table_dialogs.h"
#include "core/errors.h"
#include "shell/output.h"
#include "shell/text_editor.h"

namespace kolm {
namespace {

using namespace cross_list_box;

// Rebuilds the whole list from the stored tables, so it must run again after each action that can
// change them. Lines have to keep the order of crosstab_list().tables, because view and DELETE use
// the line number as the index.
void fill(Dialog& dialog) {
  dialog.set_text(HEADING, saved_tables_heading());
  dialog.clear_items(LIST);
  for (const std::string& line : saved_table_lines()) dialog.add_item(LIST, line);
  const bool any = crosstab_tables_waiting();
  for (int id : {VIEW, DELETE, COLLECT}) dialog.enable(id, any);
  if (any) dialog.set_selection(LIST, 0);
}

void view(const Dialog& dialog) {
  const int line = dialog.selection(LIST);
  const auto& tables = crosstab_list().tables;
  // The selection is negative when no line is chosen, as after a double click on an empty list, so
  // the index is checked at both ends.
  if (line >= 0 && line < static_cast<int>(tables.size())) open_text_file(tables[static_cast<size_t>(line)].path, 1, EDITOR_NO_WAIT, 0);
}

bool command(Dialog& dialog, const DialogEvent& event) {
  switch (event.id) {
    case LIST:
      if (event.notify == Notify::DoubleClick) view(dialog);
      return true;
    case VIEW: view(dialog); return true;
    case DELETE: {
      const int line = dialog.selection(LIST);
      if (line < 0) return true;
      delete_saved_table(static_cast<size_t>(line));
      fill(dialog);
      return true;
    }
    case COLLECT:
      collect_tables_where_last([](const std::string& text) { print_line(text, 0, 1); });
      fill(dialog);
      return true;
    case CLOSE: dialog.end(DIALOG_OK); return true;
    default: return false;
  }
}

}  // namespace

void run_cross_list_box() {
  // Init makes this dialog the owner, so the owner found on entry is kept here and put back once
  // the modal loop returns.
  const void* owner = dialog_owner();
  run_modal_dialog("CrossListBox", [](Dialog& dialog, const DialogEvent& event) {
    switch (event.kind) {
      case DialogEventKind::Init:
        set_dialog_owner(&dialog);
        fill(dialog);
        return true;
      case DialogEventKind::Command: return command(dialog, event);
      case DialogEventKind::Close: return false;
    }
    return false;
  });
  set_dialog_owner(owner);
}

}  // namespace kolm
