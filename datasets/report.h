#pragma once
// How the data-set routines show a failure: the shell's report_error on message_buffer.

#include "core/errors.h"
#include "core/status.h"

namespace kolm {

inline int report_failure(Status status) { return report_error(status); }

}  // namespace kolm
