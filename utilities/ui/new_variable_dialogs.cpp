// What the new-variable dialogs share: the lines they give the merge dialog, the display form of
// what they hold and the selection of a fault in an edit.

#include "utilities/ui/new_variable_dialogs.h"

#include "core/shell_state.h"
#include "core/string_table.h"
#include "platform/ui_port.h"
#include "utilities/expression.h"

namespace kolm {

std::string definition_line(char kind, int definition, const std::string& name) {
  return format_text("%c%d \"%s\"", kind, definition + 1, name.c_str());
}

int characters_before(const std::string& text, int bytes) {
  int n = 0;
  for (int i = 0; i < bytes && static_cast<size_t>(i) < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[static_cast<size_t>(i)]) & 0xC0) != 0x80) ++n;
  }
  return n;
}

void show_with_names(const MergeJob& job, const std::string& text) {
  const std::vector<const DataSet*> named = named_data_sets(job.named);
  // Short names first become references, which the display form shows as long names.
  const ExprContext context = program_expr_context(ExprUse::MergeCondition, named, false);
  const std::string shown =
      expression_display_form(expression_reference_form(context, text), named, static_cast<int>(named.size()));
  ui().message_box(shown, message(392), BOX_OK | BOX_ICON_INFO);
}

void select_fault(Dialog& dialog, int edit, const std::string& text, const ExprOutcome& place) {
  dialog.set_focus(edit);
  if (place.offset < 0) return;
  dialog.set_selected_range(edit, characters_before(text, place.offset),
                            characters_before(text, place.offset + place.length));
}

}  // namespace kolm
