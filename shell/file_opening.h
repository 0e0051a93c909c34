#pragma once
// What a file given from outside the menus is (on the command line, dropped on the main window,
// chosen among the recent files), and which files open it: a project, or a data set from its data
// file and its description (a parameter file or a dictionary), either of which may be the one
// given, the other being looked for beside it under the same name.

#include <string>
#include <vector>

namespace kolm {

enum class FileRole { Missing, Project, Description, Data };

struct FileOpening {
  FileRole role = FileRole::Missing;
  std::string data_path;   // data sets: the data file, "" when none was found
  std::string param_path;  // data sets: the parameter file or dictionary, "" when none was found
  std::string project_path;
  std::string name;        // data sets: the name proposed (the data file's name, no extension)
};

// The role of one file, by its content: a project's first line is its three quoted fields, a
// dictionary begins with "[Dictionary]", a parameter file has a VARIABLE line; anything else that
// can be read is taken as a data file.
FileRole file_role(const std::string& path);

// How to open what paths name (one file, or a data file and its description in either order).
FileOpening plan_file_opening(const std::vector<std::string>& paths);

}  // namespace kolm
