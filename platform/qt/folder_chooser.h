#pragma once
// The package's folder chooser: a dialog with a "Folder:" label, the folder the user is in shown
// in edit 4000, buttons 3000 "&OK", 3001 "&Cancel" and 3002 "&New Folder" (makes a folder inside
// the one shown and enters it), and a view of the folder's contents in area 1119. Double-clicking
// a folder enters it; choosing a file is refused. Its texts come from the message table.

#include <string>

namespace kolm {

constexpr int FOLDER_EDIT = 4000;
constexpr int FOLDER_OK = 3000;
constexpr int FOLDER_CANCEL = 3001;
constexpr int FOLDER_NEW = 3002;
constexpr int FOLDER_VIEW_AREA = 1119;

// Runs the chooser (a test script, if one is queued, drives it like any dialog). Returns true
// with the folder when the user confirmed a non-empty folder.
bool run_folder_chooser(const std::string& title, const std::string& initial_dir, std::string& folder);

}  // namespace kolm
