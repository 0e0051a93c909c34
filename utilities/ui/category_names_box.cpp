// The class names: new classes are offered default names built from their bounds ("age 18-29"),
// classes already named show their codes and names; OK checks the codes and stores both.

#include "utilities/ui/category_names_box.h"

#include <string>

#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "platform/dialog.h"
#include "utilities/recode.h"
#include "utilities/ui/recode_dialog_parts.h"

namespace kolm {
namespace {

using namespace category_names_box;

// One line per class. Default lines put a blank before the class numbers 1 to 9 so that the
// names line up with those of the classes from 10 on.
std::string class_lines(const RecodeDefinition& definition, bool defaults) {
  std::string text;
  const int n = definition.n_categories();
  for (int i = 0; i < n; ++i) {
    const std::string& code = definition.codes[static_cast<size_t>(i)];
    const std::string& name = definition.labels[static_cast<size_t>(i)];
    if (!defaults) {
      text += format_text("    \"%s\"            \"%s\"\r\n", code.c_str(), name.c_str());
      continue;
    }
    const char* pad = i + 1 < 10 ? " " : "";
    text += format_text(i + 1 < n ? "    %s\"%s\"      \"%s\"\r\n" : "    %s\"%s\"     \"%s\"\r\n", pad, code.c_str(),
                        name.c_str());
  }
  return text;
}

}  // namespace

bool run_category_names_box(const Variable& source, RecodeDefinition& definition, bool fresh_names) {
  RecodeDefinition shown = definition;
  if (fresh_names) default_class_names(source, shown);
  const void* owner = dialog_owner();
  const int result = run_modal_dialog("CategoryNamesBox", [&](Dialog& d, const DialogEvent& e) {
    switch (e.kind) {
      case DialogEventKind::Init:
        set_dialog_owner(&d);
        d.set_text(CAPTION, format_message(message(371), definition.name.c_str(), shown.n_categories()));
        d.set_text(LINES, class_lines(shown, fresh_names));
        d.set_selected_range(LINES, 0, 0);
        d.set_focus(LINES);
        return true;
      case DialogEventKind::Command:
        if (e.id == OK_BUTTON) {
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
        if (e.id == CANCEL_BUTTON) {
          d.end(DIALOG_CANCEL);
          return true;
        }
        return false;
      case DialogEventKind::Close: return false;
    }
    return false;
  });
  set_dialog_owner(owner);
  if (result != DIALOG_OK) return false;
  definition.codes = shown.codes;
  definition.labels = shown.labels;
  return true;
}

}  // namespace kolm
