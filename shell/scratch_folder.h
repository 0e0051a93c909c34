#pragma once
// The program's private folders in the temporary folder (TMPDIR honoured):
//   <temporary folder>/KOLMEN-<uid>/                 the per-user folder, mode 0700: the daily log,
//                                                    kostore.ini and one folder per running program
//   <temporary folder>/KOLMEN-<uid>/run-<pid>-XXXXXX/ this program's scratch_dir, removed at the end
// The user number in the name keeps users from standing in each other's way; the process number
// lets a later start remove the folders of programs that ended without cleaning up.

#include <string>

#include "core/status.h"

namespace kolm {

// The per-user folder with its trailing separator; "" when the temporary folder is unknown.
std::string user_folder_path();

// Makes or checks the per-user folder, removes the instance folders of programs that have ended
// and makes this program's instance folder; sets user_dir and scratch_dir. On a refusal the
// reason is shown in an error box (start-up must then end) and STATUS_FAIL is returned.
Status open_scratch_folders();

// Removes this program's instance folder with everything in it; scratch_dir becomes empty.
void close_scratch_folders();

}  // namespace kolm
