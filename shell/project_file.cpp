#include "shell/project_file.h"

#include <cstdio>

#include "core/diagnostics.h"
#include "core/fields.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/data_set_save.h"
#include "datasets/input_file.h"
#include "datasets/load_data_set.h"
#include "platform/output_file.h"
#include "platform/paths.h"
#include "shell/data_set_closing.h"
#include "shell/output.h"

namespace kolm {
namespace {

bool can_write_in_quotes(const std::string& text) {
  return text.find_first_of("\"\r\n") == std::string::npos;
}

// The path itself when it opens; else the file of the same name in the project's folder (a project
// moved with its files). Empty when neither opens.
std::string locate(const std::string& path, const std::string& project_path) {
  if (check_input_file(path) == InputOpen::Opened) return path;
  const size_t cut = path.find_last_of("/\\");
  const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  const std::string beside = folder_of(project_path) + name;
  if (!name.empty() && check_input_file(beside) == InputOpen::Opened) return beside;
  return std::string();
}

// One listed data set into a fresh slot; the project's result for it.
int load_entry(const std::string& line, int line_number, const std::string& project_path, ProjectLoad& load) {
  std::string data_path, param_path, name;
  if (!parse_project_line(line, data_path, param_path, name)) {
    // "errors in the project", the line's number and text, and the project file.
    set_message(format_text("%s: %d\n%s\n", message(829), line_number, line.c_str()) +
                format_message(message(136), project_path.c_str()));
    return PROJECT_FAULTY;
  }
  if (!new_data_set_slot()) {
    set_message(message(88));
    return PROJECT_NOT_READ;
  }
  const int slot = data_sets().current_data_set;
  load.slots.push_back(slot);
  const std::string not_found = format_message(message(136), project_path.c_str());
  const std::string data = locate(data_path, project_path);
  const std::string param = locate(param_path, project_path);
  for (const std::string* missing : {&data, &param}) {
    if (!missing->empty()) continue;
    const std::string& listed = missing == &data ? data_path : param_path;
    set_message(format_message(message(61), listed.c_str()) + not_found);
    return PROJECT_FAULTY;
  }
  if (find_data_set(name) >= 0) {
    set_message(format_message(message(185), name.c_str()) + not_found);
    return PROJECT_FAULTY;
  }
  DataSet& set = *data_set_at(slot);
  LoadRequest request{data, param, name};
  request.progress = load.progress;
  const LoadResult result = load_data_set(set, request);
  switch (result.outcome) {
    case LoadOutcome::Loaded: break;
    case LoadOutcome::DescriptionFaulty:
      load.faulty_file = param;
      load.faulty_line = result.first_error_line;
      append_message(format_message(message(136), param.c_str()));
      return PROJECT_FAULTY;
    case LoadOutcome::EntriesRefused:
      append_message(not_found);
      return PROJECT_FAULTY;
    default:
      // The load has shown its reason in its own box; an empty text was not shown.
      load.reported = !diagnostics().empty();
      if (diagnostics().empty()) set_message(format_message(message(61), data.c_str()));
      return PROJECT_NOT_READ;
  }
  ++data_sets().n_open_data_sets;
  if (result.data_errors > 0 && load.data_errors) load.data_errors(set);
  shell().line_buffer = format_message(message(398), set.name.c_str(), static_cast<int>(set.n_units));
  log_line();
  return PROJECT_LOADED;
}

}  // namespace

std::string project_line(const DataSet& set) {
  return format_text("\"%s\" \"%s\" \"%s\"\n", set.data_path.c_str(), set.param_path.c_str(), set.name.c_str());
}

bool parse_project_line(const std::string& line, std::string& data_path, std::string& param_path, std::string& name) {
  std::vector<std::string> fields;
  int status = 0;
  if (split_fields(line, 3, ' ', status, fields) != 3 || status != 0) return false;
  for (std::string& field : fields) {
    if (field.empty()) return false;
  }
  data_path = fields[0];
  param_path = fields[1];
  name = fields[2];
  return true;
}

Status write_project_file(const std::string& path) {
  OutputFile file;
  bool writable = file.open(path);
  const DataSetsState& state = data_sets();
  for (const auto& set : state.open_data_sets) {
    if (!writable || !set || !set->saved) continue;
    // A quote or a line end in a path could not be read back as one field.
    if (!can_write_in_quotes(set->data_path) || !can_write_in_quotes(set->param_path)) writable = false;
    else std::fputs(project_line(*set).c_str(), file.get());
  }
  if (!writable || !file.commit()) {
    set_message(format_message(message(62), path.c_str()));
    return STATUS_FAIL;
  }
  return STATUS_OK;
}

int load_project_file(const std::string& project_path, ProjectLoad& load) {
  diagnostics().clear();
  load.slots.clear();
  load.faulty_file.clear();
  load.faulty_line = 0;
  InputOpen opened = InputOpen::CannotOpen;
  std::FILE* file = open_input_file(project_path, opened);
  if (file == nullptr) {
    set_message(input_open_message(project_path, opened));
    return PROJECT_FAULTY;
  }
  std::string line;
  int result = PROJECT_LOADED;
  for (int number = 1; result == PROJECT_LOADED && read_text_line(file, line); ++number) {
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    result = load_entry(line, number, project_path, load);
  }
  std::fclose(file);
  return result;
}

void undo_project_load(ProjectLoad& load) {
  const std::vector<int> slots = std::move(load.slots);
  load.slots.clear();
  for (int slot : slots) {
    const DataSet* set = data_set_at(slot);
    if (set == nullptr) continue;
    // Only the loaded data sets were counted in; the one that failed was not.
    if (set->saved) close_open_data_set(slot);
    else free_data_set(slot);
  }
}

}  // namespace kolm
