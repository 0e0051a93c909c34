#pragma once
// The one way a failure is shown: report_error puts message_buffer in a warning box owned by the
// dialog that is open (dialog_owner), or by nobody when no dialog is open.

#include "core/status.h"

namespace kolm {

// Beeps and shows message_buffer (after message 259 when status is STATUS_FAIL) captioned
// message 260 (STATUS_FAIL) or 289 (any other status). Returns the box's answer.
int report_error(Status status);

// The window that owns error boxes; every dialog sets it to itself when it opens. Only compared
// and handed back, never dereferenced here.
void set_dialog_owner(const void* owner);
const void* dialog_owner();
void reset_errors();

}  // namespace kolm
