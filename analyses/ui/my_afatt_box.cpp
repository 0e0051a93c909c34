// The factor-count dialog "MyAfattBox": how many factors the .PCS file, the two report tables and
// the plane file keep, with a preview of how well each column is represented.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "analyses/factorial_params.h"
#include "analyses/ui/afatt_dlg_box.h"
#include "platform/ui_port.h"
#include "core/errors.h"
#include "core/fields.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "shell/text_editor.h"

namespace kolm {
namespace {

using namespace my_afatt_box;

constexpr int HELP_TOPIC = 2001;

// A count typed in an edit; an empty field is 0, a text that is no whole number -1.
int read_factor_count(const std::string& typed) {
  std::string text = typed;
  if (text.empty()) return 0;
  const Status status = check_number(text, false, 0, 0);
  if (status == 0) return 0;
  if (status != STATUS_OK) return -1;
  const long long n = std::strtoll(text.c_str(), nullptr, 10);
  return n < 0 || n > MAX_COLUMNS ? -1 : static_cast<int>(n);
}

struct CountBox {
  int retained = 0;
  const QualityPreview* preview = nullptr;
  FactorCounts* counts = nullptr;
};

void confirm(Dialog& dialog, const CountBox& box) {
  const FactorCounts counts{read_factor_count(dialog.text(SAVED)), read_factor_count(dialog.text(OBJECTS)),
                            read_factor_count(dialog.text(VARIABLES)), read_factor_count(dialog.text(PLANE))};
  const std::string faults = factor_count_faults(counts, box.retained);
  set_message(faults);
  if (!faults.empty()) {
    report_error(STATUS_FAIL);
    return;
  }
  // No factor saved leaves the .PCS file without object coordinates, so no clustering can use it:
  // that is the user's choice only when confirmed (No, the default, goes back to the field).
  if (counts.saved == 0 &&
      ui().message_box(message(970), message(600), BOX_YES_NO | BOX_ICON_WARNING | BOX_DEFAULT_SECOND) != ANSWER_YES) {
    dialog.set_focus(SAVED);
    return;
  }
  *box.counts = counts;
  dialog.end(STATUS_OK);
}

void preview(Dialog& dialog, const CountBox& box) {
  std::string text = dialog.text(SAVED);
  if (text.empty() || check_number(text, false, 0, 0) == 0) return;
  const int n = read_factor_count(text);
  const std::string faults = factor_count_faults(FactorCounts{n, 0, 0, 0}, box.retained);
  if (!faults.empty()) {
    set_message(faults);
    report_error(STATUS_FAIL);
    return;
  }
  if (*box.preview == nullptr) return;
  const std::string path = (*box.preview)(n);
  if (!path.empty()) open_text_file(path, 1, 0, 0);
}

void init(Dialog& dialog, const CountBox& box) {
  set_dialog_owner(&dialog);
  dialog.set_help_topic(HELP_TOPIC);
  dialog.set_title(message(600));
  dialog.set_text(TEXT, std::string(message(601)) + message(602));
  // The factors the tables show are also those saved, unless the user asks for more: a clustering
  // can then classify the objects on them.
  const std::string three = std::to_string(std::min(3, box.retained));
  dialog.set_text(SAVED, three);
  dialog.set_text(OBJECTS, "");
  dialog.set_text(VARIABLES, three);
  dialog.set_text(PLANE, three);
  dialog.set_focus(SAVED);
  dialog.set_selected_range(SAVED, 0, -1);  // a number typed replaces the proposal
}

}  // namespace

int run_my_afatt_box(int retained, FactorCounts& counts, const QualityPreview& quality_preview) {
  const CountBox box{std::max(retained, 0), &quality_preview, &counts};
  const int result = run_modal_dialog("MyAfattBox", [&box](Dialog& dialog, const DialogEvent& event) {
    switch (event.kind) {
      case DialogEventKind::Init: init(dialog, box); return true;
      case DialogEventKind::Close: dialog.end(CANCELLED); return true;
      case DialogEventKind::Command: break;
    }
    if (event.notify != Notify::Clicked) return false;
    switch (event.id) {
      case OK_BUTTON: confirm(dialog, box); return true;
      case CANCEL_BUTTON: dialog.end(CANCELLED); return true;
      case PREVIEW: preview(dialog, box); return true;
      case HELP_BUTTON: ui().show_help(shell().help_path, HELP_TOPIC); return true;
      default: return false;
    }
  });
  set_dialog_owner(nullptr);
  // A dialog that could not be built counts as cancelled.
  return result == STATUS_OK ? STATUS_OK : CANCELLED;
}

}  // namespace kolm
