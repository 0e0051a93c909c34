#pragma once
// Files and folders: native path joining, the "short path", program file names per platform, the
// program's own folder, the temporary folder, attributes, folder creation and wildcard listing.

#include <string>
#include <vector>

namespace kolm {

#ifdef _WIN32
constexpr char PATH_SEPARATOR = '\\';
#else
constexpr char PATH_SEPARATOR = '/';
#endif

// dir + name with one native separator between them (name alone when dir is empty).
std::string join_path(const std::string& dir, const std::string& name);
// The folder with a native separator at its end (an empty text stays empty).
std::string with_trailing_separator(const std::string& dir);
// A name the user typed, taken relative to folder (the working folder) when it is not absolute; an
// empty name stays empty. The process's current folder plays no part.
std::string resolve_in_folder(const std::string& folder, const std::string& name);
// The folder part of a path, with its trailing separator ("" when the path has no folder).
std::string folder_of(const std::string& path);
// The last component of a path.
std::string file_name_of(const std::string& path);

// The form of a path to pass on a command line. On Linux the path itself, after checking that it
// exists; false (and an empty result) when it does not.
bool short_path(const std::string& path, std::string& result);

// The package's program file names on this platform: "ventrik.exe" -> "ventrik",
// "DIDOVIDA.EXE" -> "didovida", "graphic.exe" -> "graphic", "NOMINA.DLL" -> "libNomina.so".
// The last component is matched without regard to case; the folder part is kept; any other name
// is returned unchanged.
std::string program_file_name(const std::string& path);

// The folder of the running program file, with its trailing separator; "" when unknown.
std::string executable_dir();
// The system temporary folder, with its trailing separator; false when it cannot be obtained.
bool temporary_dir(std::string& dir);
// The current folder, with its trailing separator; "" when unknown.
std::string current_dir();

struct FileAttributes {
  bool directory = false;
  bool read_only = false;  // no write permission for this user
};
// False when the path does not exist or its attributes cannot be read.
bool file_attributes(const std::string& path, FileAttributes& attributes);
bool file_exists(const std::string& path);
bool is_directory(const std::string& path);
bool is_read_only(const std::string& path);

// Creates the folder (and missing parents); an existing folder is fine.
bool create_folder(const std::string& path);
bool make_current_folder(const std::string& path);
bool delete_file(const std::string& path);

// Names (not paths) of the regular files in folder matching a wildcard pattern ("*", "?", "[...]",
// compared without regard to case as the package's users expect), sorted.
std::vector<std::string> list_files(const std::string& folder, const std::string& pattern);

}  // namespace kolm
