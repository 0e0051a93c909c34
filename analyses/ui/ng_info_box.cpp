// The clustering's progress window "NGInfoBox": three lines the run fills in, and Cancel, which
// stops the run at its next step. Closing the window counts as Cancel.

#include "analyses/ui/clustering_dialogs.h"
#include "core/string_table.h"

namespace kolm {

using namespace ng_info_box;

std::shared_ptr<Dialog> open_ng_info_box(std::function<void()> on_cancel) {
  return open_modeless_dialog("NGInfoBox", [on_cancel](Dialog& dialog, const DialogEvent& event) {
    switch (event.kind) {
      case DialogEventKind::Init:
        dialog.set_title(message(800));
        for (int id : {LINE_1, LINE_2, LINE_3}) dialog.set_text(id, "");
        return true;
      case DialogEventKind::Close:
        on_cancel();
        dialog.end(DIALOG_CANCEL);
        return true;
      case DialogEventKind::Command:
        if (event.id != CANCEL_BUTTON || event.notify != Notify::Clicked) return false;
        on_cancel();
        dialog.end(DIALOG_CANCEL);
        return true;
    }
    return false;
  });
}

}  // namespace kolm
