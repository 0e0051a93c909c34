// The group names: each group gets a line "code" "name" (new groupings start from "1" "Group 1");
// as the mouse pointer moves over the lines the list shows which source categories the group
// holds. OK checks the codes and stores the names; Back returns to the grouping as it was.

#include "utilities/ui/category_names_c_box.h"

#include <string>

#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "platform/dialog.h"
#include "platform/ui_port.h"
#include "utilities/recode.h"
#include "utilities/ui/recode_c_box.h"
#include "utilities/ui/recode_dialog_parts.h"

namespace kolm {
namespace {

using namespace category_names_c_box;

std::string group_lines(const RecodeDefinition& definition, bool defaults) {
  std::string text;
  for (int g = 0; g < definition.n_categories(); ++g) {
    if (defaults) {
      text += format_text("\"%d\"  \"%s\"\r\n", g + 1, format_message(message(383), g + 1).c_str());
    } else {
      text += format_text("\"%s\"  \"%s\"\r\n", definition.codes[static_cast<size_t>(g)].c_str(),
                          definition.labels[static_cast<size_t>(g)].c_str());
    }
  }
  return text;
}

// The categories of the group on line (from 0) of the edit: its non-blank lines are the groups.
void show_members(Dialog& d, const Variable& source, const RecodeDefinition& definition, int line) {
  d.clear_items(MEMBERS);
  const std::string text = d.text(LINES);
  int group = -1;
  size_t at = 0;
  for (int l = 0; at <= text.size() && l <= line; ++l) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const bool blank = text.substr(at, end - at).find_first_not_of(" \t\r") == std::string::npos;
    if (!blank) ++group;
    if (l == line && blank) return;
    at = end + 1;
  }
  if (line < 0 || group < 0) return;
  for (size_t c = 0; c < definition.category_map.size(); ++c) {
    if (definition.category_map[c] != group) continue;
    d.add_item(MEMBERS, format_text("%s  %s", source.category_codes[c].c_str(), source.category_labels[c].c_str()));
  }
}

}  // namespace

GroupNamesAnswer run_category_names_c_box(const Variable& source, RecodeDefinition& definition, bool fresh_names) {
  RecodeDefinition shown = definition;
  const void* owner = dialog_owner();
  const int result = run_modal_dialog("CategoryNames_C_Box", [&](Dialog& d, const DialogEvent& e) {
    switch (e.kind) {
      case DialogEventKind::Init:
        set_dialog_owner(&d);
        d.set_help_topic(recode_c_box::HELP_TOPIC);
        d.set_text(CAPTION, format_message(message(385), definition.name.c_str(), shown.n_categories()));
        d.set_text(LINES, group_lines(shown, fresh_names));
        d.set_selected_range(LINES, 0, 0);
        d.track_pointer(LINES);
        d.set_focus(LINES);
        return true;
      case DialogEventKind::Command:
        switch (e.id) {
          case LINES:
            if (e.notify == Notify::PointerMoved) show_members(d, source, shown, d.pointer_line(LINES));
            return true;
          case OK_BUTTON: {
            const std::string text = d.text(LINES);
            int line = 0;
            set_message("");
            if (!read_category_lines(text, shown, line)) {
              report_error(STATUS_FAIL);
              if (line > 0) select_edit_line(d, LINES, text, line);
              return true;
            }
            d.end(DIALOG_OK);
            return true;
          }
          case BACK_BUTTON: d.end(DIALOG_CANCEL); return true;
          case HELP_BUTTON: ui().show_help(shell().help_path, recode_c_box::HELP_TOPIC); return true;
          default: return false;
        }
      case DialogEventKind::Close: return false;  // as Back
    }
    return false;
  });
  set_dialog_owner(owner);
  if (result != DIALOG_OK) return GroupNamesAnswer::Back;
  definition.codes = shown.codes;
  definition.labels = shown.labels;
  return GroupNamesAnswer::Ok;
}

}  // namespace kolm
