// kolmbatch merge: reads a merge script, loads its data sets, builds the new data set as the
// merge dialog does, prints its statistics in the stats format and, with SAVE, writes it as a
// parameter file and a data file that load back.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console_ui.h"
#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/cache_layout.h"
#include "datasets/data_reader.h"
#include "datasets/data_set_save.h"
#include "datasets/load_data_set.h"
#include "datasets/param_file.h"
#include "datasets/statistics.h"
#include "merge_script.h"
#include "opened_sets.h"
#include "verbs.h"

namespace kolm::batch {
namespace {

constexpr std::uintmax_t MAX_SCRIPT_BYTES = 1 << 20;

int failure(const std::string& text) {
  const std::string shown = console_text(text);
  if (!shown.empty()) std::fprintf(stderr, "kolmbatch: %s\n", shown.c_str());
  return 1;
}

bool read_text(const std::string& path, std::string& text) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > MAX_SCRIPT_BYTES) return false;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return static_cast<bool>(in) || in.eof();
}

std::string beside(const std::filesystem::path& folder, const std::string& path) {
  const std::filesystem::path p(path);
  return p.is_absolute() ? path : (folder / p).string();
}

// Whether a SAVE path of the script stays in the script's folder or below: relative, without
// "..", and not led elsewhere by a link on the way. A received script cannot write anywhere else.
bool within_script_folder(const std::filesystem::path& folder, const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path p(path);
  if (p.empty() || p.is_absolute() || p.has_root_name()) return false;
  for (const fs::path& part : p)
    if (part == "..") return false;
  std::error_code error;
  const fs::path base = fs::weakly_canonical(folder.empty() ? fs::path(".") : folder, error);
  if (error) return false;
  const fs::path target = fs::weakly_canonical(base / p, error);
  if (error) return false;
  const auto [base_end, target_at] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
  return base_end == base.end() && target_at != target.end();
}

}  // namespace

int run_merge(const Arguments& given, Progress* progress) {
  Arguments arguments;
  bool replace = false;
  for (const std::string& argument : given) {
    if (argument == "--replace") {
      replace = true;
    } else {
      arguments.push_back(argument);
    }
  }
  std::vector<std::string> values;
  if (!parse_options(arguments, {"--script", "--save-param", "--save-data"}, values)) return 1;
  if (values[0].empty()) return failure("merge needs --script FILE");
  if (values[1].empty() != values[2].empty()) return failure("--save-param and --save-data go together");
  std::string text;
  if (!read_text(values[0], text)) return failure(format_message(message(61), values[0].c_str()));
  MergeScript script;
  std::string error;
  if (!read_merge_script(text, script, error)) return failure(values[0] + ", " + error);
  const std::filesystem::path folder = std::filesystem::path(values[0]).parent_path();
  std::vector<std::string> inputs;
  for (auto& [param, data] : script.data_sets) {
    if (!param.empty()) param = beside(folder, param);
    data = beside(folder, data);
    inputs.push_back(param);
    inputs.push_back(data);
  }
  if (!values[1].empty()) {  // the command line's files take the place of SAVE
    script.save_param = values[1];
    script.save_data = values[2];
  } else if (!script.save_param.empty()) {
    for (const std::string* path : {&script.save_param, &script.save_data}) {
      if (!within_script_folder(folder, *path))
        return failure(values[0] + ", SAVE " + *path +
                       ": a script writes only in its own folder or below; give --save-param and --save-data "
                       "to write elsewhere");
    }
    script.save_param = beside(folder, script.save_param);
    script.save_data = beside(folder, script.save_data);
  }
  if (!script.save_param.empty()) {
    if (!outputs_may_be_written({script.save_param, script.save_data}, inputs, replace)) return 1;
  }

  OpenedSets opened;
  std::vector<DataSet*> named;
  MergeRequest request;
  for (const auto& [param, data] : script.data_sets) {
    int slot = -1;
    if (!load_named_data_set(param, data, progress, opened, slot)) return 1;
    named.push_back(data_set_at(slot));
    request.named.push_back(slot);
  }
  std::vector<int> column_lines;
  if (!build_merge_request(script, named, request, error, &column_lines)) return failure(values[0] + ", " + error);
  request.progress = progress;
  diagnostics().clear();
  const MergeResult result = kolm::run_merge(request);
  if (result.status != STATUS_OK) {
    // A definition the merge refused names its script line, as the faults found before it do.
    const int line = merge_fault_line(request, result, column_lines);
    if (line > 0) return failure(values[0] + ", line " + std::to_string(line) + ": " + diagnostics().text());
    return failure(values[0] + ": " + diagnostics().text());
  }
  opened.slots.push_back(result.slot);
  DataSet& made = *data_set_at(result.slot);
  if (!script.save_param.empty()) {
    diagnostics().clear();
    const int delimiter = made.delimiter != 0 ? made.delimiter : ' ';
    // The two files land together or neither does.
    if (write_data_set_files(made, cache_path(made), script.save_data, script.save_param, delimiter) != STATUS_OK)
      return failure(diagnostics().text());
  }
  print_made_statistics(made);
  return 0;
}

}  // namespace kolm::batch
