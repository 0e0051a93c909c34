#pragma once
// The engine side of start-up and of the end of the run: folders, defaults, settings, log and
// message table before the main window exists; working folder, log and table at the end.

#include <string>

#include "core/status.h"

namespace kolm {

// The program folder: the running program file's folder (fallback: the folder of argv0).
std::string find_program_dir(const std::string& argv0);

// The settings in force before the settings file is read.
void apply_startup_defaults();

// Program folder, scratch folders (shell/scratch_folder.h), defaults, settings file, log, message
// table and the list of open data sets, in that order. Any failure has been shown already;
// start-up must then end.
Status start_engine(const std::string& argv0);

// "LOG file: <path>." when the log is open, else "No LOG file will be written.".
std::string log_status_line();

// The end of the run, done once: remembers the working folder, closes the log, frees the open
// data sets and the message table, deletes the scratch files of ours (shell/shutdown.h) and
// removes the program's scratch folder. The questions before it: shutdown_cleanup.
void finish_engine();

}  // namespace kolm
