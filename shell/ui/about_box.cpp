/*
 * Shows the modal "AboutBox": about_box_proc sets its title and text styles on Init and ends it on
 * the OK command. The dialog is registered as owner while it is open, and about_box clears that
 * pointer once the modal call has returned.
 */
#include "platform/dialog.h"
#include "core/errors.h"
#include "core/string_table.h"
#include "shell/ui/main_window.h"

namespace kolm {
namespace {

constexpr int BANNER = 60;
constexpr int LAST_TEXT = 68;
constexpr int OK_BUTTON = 1;

bool about_box_proc(Dialog& dialog, const DialogEvent& event) {
  if (event.kind == DialogEventKind::Init) {
    set_dialog_owner(&dialog);
    dialog.set_title(message(30));
    dialog.set_style(BANNER, STYLE_BANNER);
    for (int id = BANNER + 1; id <= LAST_TEXT; ++id) dialog.set_style(id, STYLE_PLAIN);
    return true;
  }
  if (event.kind == DialogEventKind::Command && event.id == OK_BUTTON) {
    dialog.end(DIALOG_OK);
    return true;
  }
  return false;
}

}  // namespace

void about_box() {
  run_modal_dialog("AboutBox", about_box_proc);
  set_dialog_owner(nullptr);
}

}  // namespace kolm
