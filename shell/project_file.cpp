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
#include "core/quoted_text.h"

namespace kolm {
namespace {

constexpr int NO_FILES_MESSAGE = 922;    // data-set name
constexpr int LINE_BREAK_MESSAGE = 923;  // data-set name, path

// The fields of a project line: quoted ones by the rule of core/quoted_text.h, unquoted ones (written by hand) up
// to the next blank; outside quotes "#" begins a comment. False on a quote left open.
bool split_project_fields(const std::string& line, std::vector<std::string>& fields) {
  fields.clear();
  size_t i = 0;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  for (;;) {
    while (i < line.size() && blank(line[i])) ++i;
    if (i >= line.size() || line[i] == '#') return true;
    std::string field;
    if (line[i] != '"') {
      while (i < line.size() && !blank(line[i]) && line[i] != '#' && line[i] != '"') field.push_back(line[i++]);
      fields.push_back(field);
      continue;
    }
    for (++i;; ++i) {
      if (i >= line.size()) return false;
      if (line[i] != '"') {
        field.push_back(line[i]);
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        field.push_back('"');
        ++i;
      } else {
        break;
      }
    }
    ++i;
    fields.push_back(field);
  }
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
  const std::string param = param_path.empty() ? param_path : locate(param_path, project_path);
  for (const std::string* missing : {&data, &param}) {
    if (!missing->empty() || (missing == &param && param_path.empty())) continue;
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
  return quote_text(set.data_path) + " " + quote_text(set.param_path) + " " + quote_text(set.name) + "\n";
}

bool parse_project_line(const std::string& line, std::string& data_path, std::string& param_path, std::string& name) {
  std::vector<std::string> fields;
  if (!split_project_fields(line, fields) || fields.size() != 3) return false;
  // An empty parameter file: the data file describes itself.
  if (fields[0].empty() || fields[2].empty()) return false;
  data_path = fields[0];
  param_path = fields[1];
  name = fields[2];
  return true;
}

std::string project_entry_fault(const DataSet& set) {
  // A data file that describes itself is listed with an empty parameter file; a data set without a
  // data file (made by a utility and never saved) cannot be listed.
  if (set.data_path.empty()) return format_message(message(NO_FILES_MESSAGE), set.name.c_str());
  // A line end would split the project line: such a name cannot be listed.
  for (const std::string* text : {&set.data_path, &set.param_path, &set.name}) {
    if (text->find_first_of("\r\n") != std::string::npos)
      return format_message(message(LINE_BREAK_MESSAGE), set.name.c_str(), text->c_str());
  }
  return std::string();
}

Status write_project_file(const std::string& path) {
  const DataSetsState& state = data_sets();
  std::string text;
  for (const auto& set : state.open_data_sets) {
    if (!set || !set->saved) continue;
    const std::string fault = project_entry_fault(*set);
    if (!fault.empty()) {
      set_message(fault);
      return STATUS_FAIL;
    }
    text += project_line(*set);
  }
  OutputFile file;
  const bool writable = file.open(path) && std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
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
