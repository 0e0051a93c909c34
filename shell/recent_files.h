#pragma once
// What the main program remembers for the user: the data sets and projects opened lately (the
// last ten, newest first) and the analyses' output folder, kept in the settings file so that they
// are there at the next start. Writing them is quiet: a settings file that cannot be written (a
// read-only one) only means they are not remembered.

#include <string>
#include <vector>

namespace kolm {

constexpr size_t RECENT_FILE_LIMIT = 10;

// A data set (its data and description files) or a project the user opened lately.
struct RecentFile {
  bool project = false;
  std::string path;        // the data file, or the project file
  std::string param_path;  // data sets: the parameter file or dictionary
  bool operator==(const RecentFile&) const = default;
};

// Where each kind of output went last: each analysis keeps its own folder, so that choosing one
// for a clustering does not move the factorial analyses' files.
enum class OutputKind : int {
  FACTORIAL = 0,   // the folder of the factorial analyses' files
  CLUSTERING = 1,  // the folder of the .PCS file classified (the clustering writes beside it)
  TABLES = 2,      // the folder of the last file of collected cross-tabulations
};
constexpr int OUTPUT_KIND_COUNT = 3;

// What the main program keeps in the settings file beyond the settings themselves (kolmbatch,
// which reads the same file, passes over these lines).
struct RememberedSettings {
  std::vector<RecentFile> recent_files;  // newest first
  std::string output_folders[OUTPUT_KIND_COUNT];  // by OutputKind
  std::string window_layout;             // the main window's panels as the toolkit saves them (base64)
  bool from_file = false;  // the settings came from the file or its dialog: writing keeps them
};
RememberedSettings& remembered();

// Reads the remembered lines of the settings file at path (missing lines leave things empty).
void read_remembered_settings(const std::string& path);
// Their lines as the settings file holds them; a path that a quote, "#" or a line end would cut is
// left out.
std::string remembered_settings_text();

// Puts file first in the list (moving it up when it was there already), drops what lies beyond
// the tenth, and rewrites the settings file.
void remember_recent_file(const RecentFile& file);
// Takes file off the list (it no longer exists) and rewrites the settings file.
void forget_recent_file(const RecentFile& file);
void clear_recent_files();
const std::vector<RecentFile>& recent_files();

// The output folder last chosen for kind, remembered across runs ("" when none yet).
const std::string& remembered_output_folder(OutputKind kind = OutputKind::FACTORIAL);
// Remembers folder for kind and rewrites the settings file when it changed.
void remember_output_folder(const std::string& folder, OutputKind kind = OutputKind::FACTORIAL);
// Remembers the folder of the file path for kind.
void remember_output_folder_of(const std::string& path, OutputKind kind);
// Where a chooser for kind opens: the remembered folder while it exists, else the working folder.
std::string output_chooser_folder(OutputKind kind);

// Rewrites the settings file with the current settings; false when it cannot be written.
bool store_settings_quietly();

}  // namespace kolm
