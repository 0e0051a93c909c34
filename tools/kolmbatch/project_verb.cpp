// kolmbatch project: writes a project file listing data sets loaded as the load dialog does, or
// loads a project as File > Load a Project does and prints the statistics of each data set.

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "console_ui.h"
#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/shown_text.h"
#include "core/string_table.h"
#include "datasets/load_data_set.h"
#include "shell/project_file.h"
#include "verbs.h"

namespace kolm::batch {
namespace {

// The paths are stored whole, so that the project loads from any folder.
std::string absolute(const std::string& path) {
  std::error_code error;
  const std::filesystem::path whole = std::filesystem::absolute(path, error);
  return error ? path : whole.lexically_normal().string();
}

// One data set of project --save: its files and, with --name, its name.
struct ProjectEntry {
  std::string param, data, name;
};

// Each --param, --data or --name fills the current data set's field. --param opens a data set (its
// --data and --name follow, the parameter file being optional); --data or --name given again opens
// the next one.
bool parse_entries(const Arguments& rest, std::vector<ProjectEntry>& entries) {
  for (size_t i = 0; i < rest.size(); i += 2) {
    const std::string& option = rest[i];
    if ((option != "--param" && option != "--data" && option != "--name") || i + 1 >= rest.size()) {
      std::fprintf(stderr, "kolmbatch: unexpected or incomplete option %s\n", escape_controls(option, false).c_str());
      return false;
    }
    const auto field = [&option](ProjectEntry& e) -> std::string& {
      return option == "--param" ? e.param : option == "--data" ? e.data : e.name;
    };
    const bool opens = option == "--param" ? !entries.empty() && (!entries.back().param.empty() || !entries.back().data.empty())
                                           : !entries.empty() && !field(entries.back()).empty();
    if (entries.empty() || opens) entries.emplace_back();
    field(entries.back()) = rest[i + 1];
  }
  const bool complete = !entries.empty() && std::all_of(entries.begin(), entries.end(), [](const ProjectEntry& e) {
    return !e.data.empty();
  });
  if (!complete) std::fprintf(stderr, "kolmbatch: project --save needs [--param FILE] --data FILE for each data set\n");
  return complete;
}

int save_project(const std::string& project, const Arguments& rest, bool replace, Progress* progress) {
  std::vector<ProjectEntry> entries;
  if (!parse_entries(rest, entries)) return 1;
  std::vector<std::string> inputs;
  for (const ProjectEntry& e : entries) inputs.insert(inputs.end(), {e.param, e.data});
  if (!outputs_may_be_written({project}, inputs, replace)) return 1;
  for (const ProjectEntry& e : entries) {
    const std::string name = e.name.empty() ? std::filesystem::path(e.data).stem().string() : e.name;
    LoadRequest request{absolute(e.data), e.param.empty() ? e.param : absolute(e.param), name};
    request.progress = progress;
    if (!new_data_set_slot()) {
      set_message(message(88));
      return buffer_failure();
    }
    DataSet& set = *current_data_set();
    const LoadResult result = load_data_set(set, request);
    if (result.outcome == LoadOutcome::DescriptionFaulty) {
      append_message(format_message(message(136), request.param_path.c_str()));
      return buffer_failure();
    }
    if (result.outcome != LoadOutcome::Loaded) return 1;  // already shown on standard error
    ++data_sets().n_open_data_sets;
    if (result.data_errors > 0) show_data_errors(set);
  }
  if (write_project_file(project) != STATUS_OK) return buffer_failure();
  std::printf("%s\n", console_text(format_message(message(335), project.c_str())).c_str());
  return 0;
}

int load_project(const std::string& project, Progress* progress) {
  ProjectLoad load;
  load.progress = progress;
  load.data_errors = show_data_errors;
  if (load_project_file(project, load) != PROJECT_LOADED) {
    const int status = load.reported ? 1 : buffer_failure();  // not the same text twice
    undo_project_load(load);
    return status;
  }
  for (int slot : load.slots) {
    const DataSet& set = *data_set_at(slot);
    std::printf("# %s\n", escape_controls(set.name, false).c_str());
    print_statistics(set.vars);
  }
  return 0;
}

}  // namespace

int run_project(const Arguments& arguments, Progress* progress) {
  Arguments rest;
  std::string save_to;
  std::string load_from;
  bool replace = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (a == "--replace") {
      replace = true;
    } else if ((a == "--save" || a == "--load") && i + 1 < arguments.size()) {
      (a == "--save" ? save_to : load_from) = arguments[++i];
    } else {
      rest.push_back(a);
    }
  }
  int status = 1;
  if (save_to.empty() == load_from.empty()) {
    std::fprintf(stderr, "kolmbatch: project takes either --save FILE or --load FILE\n");
  } else if (!load_from.empty() && !rest.empty()) {
    std::fprintf(stderr, "kolmbatch: unexpected option %s\n", escape_controls(rest.front(), false).c_str());
  } else {
    status = save_to.empty() ? load_project(load_from, progress) : save_project(save_to, rest, replace, progress);
  }
  reset_data_sets();  // also removes the caches and their views from the scratch folder
  return status;
}

}  // namespace kolm::batch
