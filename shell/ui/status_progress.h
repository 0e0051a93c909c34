#pragma once
// The main window's status bar as the progress of long passes: "4096 / 320000" while a data file
// is read or an analysis runs, repainted at once. A window with a Stop button follows once a pass lasts, and stops it.

#include "core/progress.h"

namespace kolm {

// The main window's progress, or nullptr when there is no main window.
Progress* status_progress();
// Puts back the status-bar text that the progress replaced, once the pass is over.
void end_status_progress();

}  // namespace kolm
