#pragma once
// The end of the main program: the questions that keep work from being lost (the cross-tabulations
// not yet collected, the changed data sets), then the clean-up done once (shell/startup.h's
// finish_engine): the working folder remembered, the log closed, everything freed and the scratch
// files of ours deleted.

#include <functional>
#include <string>

namespace kolm {

struct ShutdownState {
  // Set by the cross-tabulations while tables wait to be collected: asks about them (and shows
  // their list on "Yes"). Called once, before the data-set questions; true when it asked.
  std::function<bool()> before_shutdown_crosstab;
  // Saves the data set in slot after the user said "Yes" (the main window opens the save dialog on
  // it); without it the short saving path asks for the file.
  std::function<void(int slot)> save_changed_data_set;
  bool running = false;  // the questions are being asked: a second close does not ask again
};

ShutdownState& shutdown_state();
void reset_shutdown_state();

// The scratch files the program makes, by the end of their names; the log files and the
// data-reading listing "errors" are not among them.
extern const char* const SCRATCH_PATTERNS[6];

// Deletes every file in folder (which ends in a separator) whose name ends in suffix; folders and
// other names are left alone. Failures are ignored.
void delete_matching_files(const std::string& folder, const std::string& suffix);

// Asks the questions, then runs finish_engine. Does nothing once the clean-up is done or while it
// runs.
void shutdown_cleanup();

}  // namespace kolm
