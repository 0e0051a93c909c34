/*
 * Decides what a file is from its content and plans which files open together. plan_file_opening()
 * asks file_role() about the first path, then fills the other half of a data set from the second
 * path or from sibling(), which tests its candidates with file_role() as well. The caller gets
 * back only a role, paths and a proposed name; no file stays open.
 */
#include "shell/file_opening.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "core/fields.h"
#include "datasets/input_file.h"
#include "shell/project_file.h"

namespace kolm {
namespace {

namespace fs = std::filesystem;

constexpr int LINES_LOOKED_AT = 200;  // a description names a variable well before this line

// Only the line's letters are raised to upper case, so word must be given in capitals. With
// VARIABLE, an indented "Variable X" matches, while "VARIABLES" fails at the last test, where an S
// follows instead of a blank or the end.
bool starts_with_word(const std::string& line, const char* word) {
  size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos) return false;
  size_t k = 0;
  for (; word[k] != '\0'; ++k, ++at) {
    if (at >= line.size() || std::toupper(static_cast<unsigned char>(line[at])) != word[k]) return false;
  }
  return at == line.size() || line[at] == ' ' || line[at] == '\t';
}

bool is_file(const std::string& path) {
  std::error_code error;
  // The error-code form returns false instead of throwing when the path cannot be examined.
  return !path.empty() && fs::is_regular_file(path, error);
}

// The first existing file named like path with one of the extensions and a role that fits.
std::string sibling(const std::string& path, std::initializer_list<const char*> extensions, bool description) {
  for (const char* extension : extensions) {
    fs::path candidate(path);
    candidate.replace_extension(extension);
    const std::string name = candidate.string();
    if (name == path || !is_file(name)) continue;
    const FileRole role = file_role(name);
    // A project is ruled out separately because, not being a description, it would otherwise pass
    // when a data file is sought.
    if ((role == FileRole::Description) == description && role != FileRole::Project) return name;
  }
  return "";
}

std::string stem_of(const std::string& path) { return fs::path(path).stem().string(); }

}  // namespace

FileRole file_role(const std::string& path) {
  if (!is_file(path)) return FileRole::Missing;
  InputOpen opened = InputOpen::CannotOpen;
  std::FILE* file = open_input_file(path, opened);
  if (file == nullptr) return FileRole::Missing;
  FileRole role = FileRole::Data;
  std::string line;
  for (int n = 0; n < LINES_LOOKED_AT && read_text_line(file, line); ++n) {
    if (n == 0 && line.rfind("[Dictionary]", 0) == 0) {
      role = FileRole::Description;
      break;
    }
    // A project line is three quoted fields; a record of three blank-separated values is not.
    std::string data, param, name;
    const size_t first = line.find_first_not_of(" \t");
    if (n == 0 && first != std::string::npos && line[first] == '"' && parse_project_line(line, data, param, name)) {
      role = FileRole::Project;
      break;
    }
    if (starts_with_word(line, "VARIABLE")) {
      role = FileRole::Description;
      break;
    }
  }
  // Each finding leaves the loop by break, not by return, so that the file is closed here in every
  // case.
  std::fclose(file);
  return role;
}

FileOpening plan_file_opening(const std::vector<std::string>& paths) {
  FileOpening plan;
  if (paths.empty()) return plan;
  const std::string& first = paths[0];
  plan.role = file_role(first);
  switch (plan.role) {
    case FileRole::Missing: return plan;
    case FileRole::Project: plan.project_path = first; return plan;
    case FileRole::Description: plan.param_path = first; break;
    case FileRole::Data: plan.data_path = first; break;
  }
  // The other half: named on the command line, or beside the given file under the same name.
  if (paths.size() > 1 && file_role(paths[1]) != FileRole::Missing) {
    // The first path's role decides the places: for a description survey.txt followed by
    // survey.dat, survey.dat becomes data_path; in the other order both land in the same places.
    if (plan.role == FileRole::Data) plan.param_path = paths[1];
    else plan.data_path = paths[1];
  } else if (plan.role == FileRole::Data) {
    plan.param_path = sibling(first, {".TXT", ".txt", ".PAR", ".par", ".dcf", ".DCF"}, true);
  } else {
    plan.data_path = sibling(first, {".csv", ".CSV", ".dat", ".DAT", ".txt", ".TXT"}, false);
  }
  plan.name = stem_of(plan.data_path.empty() ? plan.param_path : plan.data_path);
  return plan;
}

}  // namespace kolm
