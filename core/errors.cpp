/*
 * Shows the calling thread's diagnostics in a warning box after a beep, and keeps the owner that
 * decides whether the box is marked as ownerless. The diagnostics are only read, so clearing them
 * is left to the caller.
 */
#include "core/errors.h"

#include <string>

#include "platform/program_state.h"
#include "platform/ui_port.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "core/diagnostics.h"

namespace kolm {
namespace {
struct ErrorState {
  const void* owner = nullptr;
};
ErrorState& error_state() { return program_state().part<ErrorState>(); }
}  // namespace

int report_error(Status status) {
  ui().beep();
  std::string text = diagnostics().text();
  if (status == STATUS_FAIL) text = std::string(message(259)) + text;
  const char* caption = message(status == STATUS_FAIL ? 260 : 289);
  unsigned style = BOX_ICON_WARNING | BOX_FOREGROUND;
  if (error_state().owner == nullptr) style |= BOX_NO_OWNER;
  return ui().message_box(text, caption, style);
}

void set_dialog_owner(const void* owner) { error_state().owner = owner; }
const void* dialog_owner() { return error_state().owner; }
// Forgets the owner, so the next box carries BOX_NO_OWNER.
void reset_errors() { error_state() = ErrorState(); }

}  // namespace kolm
