/*
 * Builds, splits and checks paths as plain strings, and asks the system about the files behind
 * them. A folder is handed around with its separator at the end, so callers can append a name
 * directly; folder_of and file_name_of rely on that to cut a path into two parts that join back to
 * the original. Failures come back as false or an empty string, with filesystem calls given an
 * error_code. The attribute queries share one stat-based lookup.
 */
#include "platform/paths.h"

#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace kolm {

namespace fs = std::filesystem;

namespace {
bool is_separator(char c) { return c == '/' || c == PATH_SEPARATOR; }

// The cast to unsigned char matters: tolower is undefined for the negative values that bytes above
// 127 take where char is signed.
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}
}  // namespace

std::string join_path(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (is_separator(dir.back())) return dir + name;
  return dir + PATH_SEPARATOR + name;
}

std::string with_trailing_separator(const std::string& dir) {
  if (dir.empty() || is_separator(dir.back())) return dir;
  return dir + PATH_SEPARATOR;
}

std::string resolve_in_folder(const std::string& folder, const std::string& name) {
  // An absolute name ignores folder, and an empty folder leaves the name relative, so it then
  // depends on the process's current folder.
  if (name.empty() || folder.empty() || fs::path(name).is_absolute()) return name;
  return join_path(folder, name);
}

// The cut keeps the separator: "/data/run/a.txt" gives "/data/run/" here and "a.txt" from
// file_name_of, while "a.txt" gives "" and "a.txt".
std::string folder_of(const std::string& path) {
  size_t cut = path.find_last_of(PATH_SEPARATOR == '/' ? "/" : "/\\");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string file_name_of(const std::string& path) { return path.substr(folder_of(path).size()); }

bool short_path(const std::string& path, std::string& result) {
  result.clear();
  if (path.empty() || !file_exists(path)) return false;
  result = path;
  return true;
}

std::string program_file_name(const std::string& path) {
#ifdef _WIN32
  return path;
#else
  struct Mapping {
    const char* windows;
    const char* here;
  };
  // The windows names must be in lower case, because program_file_name lowers the name before
  // comparing. "/opt/NOMINA.DLL" splits into "/opt/" and "nomina.dll" and returns
  // "/opt/libNomina.so".
  static constexpr Mapping kMappings[] = {
      {"ventrik.exe", "ventrik"},
      {"didovida.exe", "didovida"},
      {"graphic.exe", "graphic"},
      {"nomina.dll", "libNomina.so"},
  };
  const std::string folder = folder_of(path);
  const std::string name = lower(path.substr(folder.size()));
  for (const Mapping& m : kMappings) {
    if (name == m.windows) return folder + m.here;
  }
  return path;
#endif
}

std::string executable_dir() {
  std::error_code ec;
  // On Linux this link points to the running program file, whatever argv[0] or the current folder
  // says.
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) return std::string();
  return with_trailing_separator(self.parent_path().string());
}

bool temporary_dir(std::string& dir) {
  std::error_code ec;
  fs::path tmp = fs::temp_directory_path(ec);
  if (ec || tmp.empty()) {
    dir.clear();
    return false;
  }
  dir = with_trailing_separator(tmp.string());
  return true;
}

std::string current_dir() {
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  return ec ? std::string() : with_trailing_separator(cwd.string());
}

// stat follows links, so the answer describes the target and a dangling link counts as missing. On
// false, attributes keeps the values the caller gave it.
bool file_attributes(const std::string& path, FileAttributes& attributes) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
  attributes.directory = S_ISDIR(st.st_mode);
  // Mode bits first: a file nobody may write is read-only even for the superuser.
  const bool no_write_bits = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  attributes.read_only = no_write_bits || ::access(path.c_str(), W_OK) != 0;
  return true;
}

bool file_exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool is_directory(const std::string& path) {
  FileAttributes a;
  return file_attributes(path, a) && a.directory;
}

bool is_read_only(const std::string& path) {
  FileAttributes a;
  return file_attributes(path, a) && a.read_only;
}

bool create_folder(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  // The result is taken from is_directory below, not from ec, so a folder that was already there
  // counts as success and a plain file at path as failure.
  fs::create_directories(path, ec);
  return is_directory(path);
}

bool make_current_folder(const std::string& path) {
  return !path.empty() && ::chdir(path.c_str()) == 0;
}

// unlink removes a link itself, not its target.
bool delete_file(const std::string& path) {
  return !path.empty() && ::unlink(path.c_str()) == 0;
}

std::vector<std::string> list_files(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
  if (ec) return names;
  for (const fs::directory_entry& entry : it) {
    // A link to a regular file is listed too; an entry whose type cannot be read is skipped.
    if (!entry.is_regular_file(ec)) continue;
    std::string name = entry.path().filename().string();
    // FNM_PERIOD keeps hidden files out unless the pattern itself starts with a dot, so "*" does
    // not list ".x".
    if (::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0) {
      names.push_back(std::move(name));
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kolm
