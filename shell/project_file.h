#pragma once
// Projects: a small text file listing the open data sets, one line each in slot order,
//   "data file" "parameter file" "name"
// so that they can all be loaded again in one step. A project load opens each listed data set as
// the load dialog would; when one fails, the data sets it had opened are closed again.

#include <functional>
#include <string>
#include <vector>

#include "core/progress.h"
#include "core/status.h"
#include "datasets/data_set.h"

namespace kolm {

constexpr int PROJECT_LOADED = 1;
constexpr int PROJECT_FAULTY = 0;     // a file missing, a name in use, a faulty description or line
constexpr int PROJECT_NOT_READ = 88;  // memory ran out or a data file could not be read

// The line of one data set, and its reading back: false when the line does not hold the three
// fields. Each field is quoted; a quote inside it is written twice and "#" inside it is text, so
// any path or name reads back as it was. Unquoted fields (a line written by hand) end at a blank.
std::string project_line(const DataSet& data_set);
bool parse_project_line(const std::string& line, std::string& data_path, std::string& param_path,
                        std::string& name);

// Why a saved data set cannot be listed: it has no data file or parameter file of its own, or a
// path holds a line end. Empty when it can.
std::string project_entry_fault(const DataSet& data_set);

// Writes a line for every saved open data set. STATUS_FAIL with the text in message_buffer (not
// reported) when a data set cannot be listed (nothing is written) or when the file cannot be
// written (message 62); an earlier file then stays as it was.
Status write_project_file(const std::string& path);

struct ProjectLoad {
  // Told of a data set whose data file held faulty values (the error listing has entries).
  std::function<void(const DataSet&)> data_errors{};
  Progress* progress = nullptr;
  // Filled by the load: the slots it took, in order, and for a faulty description the file and
  // line to show first.
  std::vector<int> slots{};
  std::string faulty_file{};
  int faulty_line = 0;
  bool reported = false;  // PROJECT_NOT_READ: the load of the data set has shown the text already
};

// Loads every data set the project lists. PROJECT_LOADED when all were loaded (each one counted
// in and logged with message 398); otherwise PROJECT_FAULTY or PROJECT_NOT_READ with the texts in
// message_buffer, and the caller rolls back with undo_project_load.
int load_project_file(const std::string& project_path, ProjectLoad& load);

// Closes every data set the project load opened (the failed one included).
void undo_project_load(ProjectLoad& load);

}  // namespace kolm
